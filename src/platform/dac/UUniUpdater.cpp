/*
 * Builds and runs single-row UPDATE, INSERT and DELETE statements for the table in an update plan,
 * and sends every value as a bound parameter. Each public method collects its clauses into a local
 * TBoundStatement. Parameters are numbered in the order they are added, so the SET or column list
 * must be bound before the key condition that follows it in the SQL. The finished SQL is encoded
 * by the connection, prepared and executed with the bound values. UPDATE and DELETE then check the
 * row count and raise the not-found error when it is zero.
 */
#include "UUniUpdater.h"

#include "UParam.h"
#include "UUniConnection.h"
#include "UUniError.h"
#include "UUniStatement.h"
#include "base/UException.h"

#include <mysql.h>

#include <algorithm>

namespace {

// Doubles each backtick inside the name and wraps the result in backticks, so a`b becomes `a``b`
// and cannot close the quoted identifier early.
QString QuoteName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

// "Rows matched: N" of the server's report on an UPDATE: a row whose values
// did not change still counts as found.
qint64 MatchedRows(MYSQL* handle, qint64 affected)
{
    // Falls back to the affected count when there is no handle, no info text, no "matched:" label,
    // or no number after it.
    const char* info = handle ? mysql_info(handle) : nullptr;
    if (!info)
        return affected;
    const QByteArray text(info);
    const qsizetype at = text.indexOf("matched:");
    if (at < 0)
        return affected;
    bool ok = false;
    // mid(at + 8) skips the eight characters of "matched:", and the first word after trimming is
    // the count: "Rows matched: 1  Changed: 0" gives 1, even though 0 rows were affected.
    const qint64 matched = text.mid(at + 8).trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? matched : affected;
}

}  // namespace

// The connection and plan are held by reference, so both must outlive the updater; the text flags
// are copied into a member.
TUniUpdater::TUniUpdater(TUniConnection& connection, const TUniUpdatePlan& plan, const std::vector<bool>& textFields)
    : FConnection(connection), FPlan(plan), FTextFields(textFields)
{
}

QString TUniUpdater::NotFoundMessage()
{
    return QStringLiteral("The row was not found: it was changed or deleted since it was read.");
}

QString TUniUpdater::QualifiedTable() const
{
    // Quotes schema and table separately as `schema`.`table`, so a dot inside either name stays
    // part of that name.
    return QuoteName(FPlan.Schema) + QLatin1Char('.') + QuoteName(FPlan.Table);
}

namespace {

// The unsigned integer whose bits a BIT value holds, most significant byte
// first (a BIT value has 8 bytes at most).
quint64 BitsOf(const TValueSource& source)
{
    // Reads at most 8 bytes and drops any beyond them. A short read throws rather than build a
    // number from part of the value. Example: bytes 0x01 0x02 give (1 << 8) | 2 = 258.
    char bytes[sizeof(quint64)];
    const qint64 size = std::min(source.Size(), qint64(sizeof bytes));
    if (source.Read(0, bytes, size) != size)
        throw EInOutError(QStringLiteral("A value could not be read whole"));
    quint64 bits = 0;
    for (qint64 i = 0; i < size; ++i)
        bits = bits << 8 | uchar(bytes[i]);
    return bits;
}

// The SQL text and its parameters, kept in placeholder order; each parameter is owned here until
// the statement object is destroyed.
struct TBoundStatement {
    QString Sql;
    std::vector<std::unique_ptr<TParam>> Params;

    // A null value clears the parameter; any other is streamed from its source, as memo for a text
    // column and as blob otherwise.
    void Bind(const TUniUpdater::TValue& value, bool text)
    {
        TParam& param = Add();
        if (value.Null)
            param.Clear();
        else
            param.SetAsStream(value.Source, text ? ftMemo : ftBlob);
    }

    // The server compares a BIT column with bytes as with a number written in
    // digits ("Truncated incorrect DECIMAL value"): a BIT key goes as the
    // number its bits make.
    void BindKey(const TUniUpdater::TValue& value, bool text, bool bit)
    {
        if (!bit || value.Null) {
            Bind(value, text);
            return;
        }
        Add().SetAsUnsignedLargeInt(BitsOf(*value.Source));
    }

    TParam& Add()
    {
        // The parameter is named by the count before the push, so the parameters are named "0",
        // "1" and so on.
        Params.push_back(std::make_unique<TParam>(QString::number(Params.size())));
        return *Params.back();
    }

    // Non-owning pointers, valid only while this statement lives; each caller keeps it alive
    // across Execute.
    std::vector<const TParam*> Values() const
    {
        std::vector<const TParam*> values;
        for (const auto& param : Params)
            values.push_back(param.get());
        return values;
    }
};

// "a = ? AND b = ?" over the key columns, with the row's values of them bound.
QString KeyCondition(const TUniUpdatePlan& plan, const std::vector<bool>& textFields, TBoundStatement& statement,
                     const TUniUpdater::TRow& row)
{
    // Appends one parameter per key field, in KeyFields order, after those already bound, matching
    // the placeholders of the WHERE that follows the SET. Each .at() throws on an index beyond the
    // row or the flags.
    QStringList where;
    for (int field : plan.KeyFields) {
        const size_t i = size_t(field);
        where.append(QuoteName(plan.Fields[i].Column) + QStringLiteral(" = ?"));
        statement.BindKey(row.at(i), textFields.at(i), plan.Columns.at(i).NativeType == MYSQL_TYPE_BIT);
    }
    return where.join(QStringLiteral(" AND "));
}

}  // namespace

void TUniUpdater::Update(const TRow& oldRow, const TRow& newRow, const std::vector<bool>& changed)
{
    TBoundStatement statement;
    QStringList sets;
    // Only columns that are both marked changed and editable enter SET; if none qualify, nothing
    // is sent and nothing is checked.
    for (size_t i = 0; i < FPlan.Fields.size(); ++i) {
        if (!changed.at(i) || !FPlan.Editable(int(i)))
            continue;
        sets.append(QuoteName(FPlan.Fields[i].Column) + QStringLiteral(" = ?"));
        statement.Bind(newRow.at(i), FTextFields.at(i));
    }
    if (sets.isEmpty())
        return;
    // The key is bound from oldRow, so the row is found by the key it had when read, even when
    // this update changes the key itself.
    statement.Sql = QStringLiteral("UPDATE ") + QualifiedTable() + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
        + QStringLiteral(" WHERE ") + KeyCondition(FPlan, FTextFields, statement, oldRow) + QStringLiteral(" LIMIT 1");
    TUniStatement prepared(FConnection);
    prepared.Prepare(FConnection.EncodeText(statement.Sql));
    prepared.Execute(statement.Values());
    // Uses the matched count, so an update that writes the values already stored still counts as
    // finding its row and does not raise.
    if (MatchedRows(FConnection.Handle(), prepared.AffectedRows()) == 0)
        throw EUniError(NotFoundMessage());
}

qint64 TUniUpdater::Insert(const TRow& newRow, const std::vector<bool>& given)
{
    TBoundStatement statement;
    QStringList names;
    // With no column given, the statement becomes INSERT INTO t () VALUES (), which asks the
    // server for a row of defaults.
    for (size_t i = 0; i < FPlan.Fields.size(); ++i) {
        if (!given.at(i) || !FPlan.Editable(int(i)))
            continue;
        names.append(QuoteName(FPlan.Fields[i].Column));
        statement.Bind(newRow.at(i), FTextFields.at(i));
    }
    QStringList marks;
    // One "?" per bound column, so the placeholder count always equals the parameter count.
    for (qsizetype i = 0; i < names.size(); ++i)
        marks.append(QStringLiteral("?"));
    statement.Sql = QStringLiteral("INSERT INTO ") + QualifiedTable() + QStringLiteral(" (") + names.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    TUniStatement prepared(FConnection);
    prepared.Prepare(FConnection.EncodeText(statement.Sql));
    prepared.Execute(statement.Values());
    return prepared.InsertId();
}

void TUniUpdater::Delete(const TRow& row)
{
    TBoundStatement statement;
    statement.Sql = QStringLiteral("DELETE FROM ") + QualifiedTable() + QStringLiteral(" WHERE ")
        + KeyCondition(FPlan, FTextFields, statement, row) + QStringLiteral(" LIMIT 1");
    TUniStatement prepared(FConnection);
    prepared.Prepare(FConnection.EncodeText(statement.Sql));
    prepared.Execute(statement.Values());
    // Unlike Update, uses the affected count directly: any deleted row counts as affected.
    if (prepared.AffectedRows() == 0)
        throw EUniError(NotFoundMessage());
}
