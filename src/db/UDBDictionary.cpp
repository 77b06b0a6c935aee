/*
 * Reads table metadata through a connection's metadata catalogue and builds SQL text for a table.
 * SetConnection chooses a helper by provider name, and every quoting and name-qualifying call goes
 * through that helper. The metadata methods open a TUniMetaData restricted by schema and table,
 * with both names passed through NormalizeName, then copy its rows into a TTableInfo or a
 * name-value list. Any method that needs the connection throws if none has been set. Here
 * NormalizeName returns names unchanged and FillPrimaryKey adds nothing.
 */
#include "UDBDictionary.h"

#include "UDBHelper.h"
#include "UDBObjectFactory.h"
#include "base/UException.h"
#include "base/ULog.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniMetaData.h"

namespace {

// One row of the "Columns" catalogue read as a type text. lengthTypes get
// "(" + DATA_LENGTH + ")"; with maxForMinusOne a length of -1 is "MAX".
QString ColumnTypeText(const TUniMetaData& row, const QStringList& lengthTypes, bool maxForMinusOne)
{
    const QString type = row.FieldByName(QStringLiteral("DATA_TYPE"))->AsString().toLower();
    // The type is lower-cased, so a DATA_TYPE of "NUMERIC" with precision 10 and scale 2 gives
    // "numeric(10,2)".
    if (type == QLatin1String("decimal") || type == QLatin1String("numeric"))
        return type + QLatin1Char('(') + row.FieldByName(QStringLiteral("DATA_PRECISION"))->AsString()
               + QLatin1Char(',') + row.FieldByName(QStringLiteral("DATA_SCALE"))->AsString() + QLatin1Char(')');
    if (lengthTypes.contains(type)) {
        QString length = row.FieldByName(QStringLiteral("DATA_LENGTH"))->AsString();
        // For example, nvarchar with a length of -1 gives "nvarchar(MAX)"; without the flag it
        // gives "nvarchar(-1)".
        if (maxForMinusOne && length == QLatin1String("-1"))
            length = QStringLiteral("MAX");
        return type + QLatin1Char('(') + length + QLatin1Char(')');
    }
    return type;
}

// The trailing blanks and semicolons of a statement, which a sub-query
// cannot hold.
QString WithoutStatementEnd(const QString& sql)
{
    qsizetype end = sql.size();
    // Only the end of the text is trimmed, and every character at or below 0x20 counts as blank.
    // "select 1; \n" becomes "select 1", while semicolons earlier in the text stay.
    while (end > 0 && (sql.at(end - 1).unicode() <= 0x20 || sql.at(end - 1) == QLatin1Char(';')))
        --end;
    return sql.left(end);
}

}  // namespace

TDBDictionary::TDBDictionary() = default;

TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::SetConnection(TUniConnection* connection)
{
    FConnection = connection;
    // The helper is replaced on every call. QuoteName, UnquoteName and the name builders all use
    // it.
    FHelper = TDBObjectFactory::CreateHelper(connection ? connection->ProviderName() : QString());
}

TUniConnection& TDBDictionary::CheckedConnection() const
{
    if (!FConnection)
        throw Exception(QStringLiteral("The dictionary has no connection."));
    return *FConnection;
}

QString TDBDictionary::GetProviderName() const
{
    return CheckedConnection().ProviderName();
}

bool TDBDictionary::IsServerDatabase() const
{
    const QString provider = GetProviderName().toLower();
    // The provider name is compared without regard to case. Every provider other than these three,
    // including an unknown one, counts as a server database.
    return provider != QLatin1String("access") && provider != QLatin1String("sqlite")
           && provider != QLatin1String("dbf");
}

QString TDBDictionary::GetDatabaseName() const
{
    return CheckedConnection().Database();
}

QString TDBDictionary::GetSelectAllSql(const QString& schema, const QString& table) const
{
    return QStringLiteral("select * from ") + GetQualifiedName(schema, table);
}

QString TDBDictionary::GetCatalogueSelectAllSql(const QString& schema, const QString& table) const
{
    return QStringLiteral("select * from ") + GetCatalogueQualifiedName(schema, table);
}

QString TDBDictionary::QuoteName(const QString& name) const
{
    return FHelper->QuoteIdentifier(name);
}

QString TDBDictionary::UnquoteName(const QString& name) const
{
    return FHelper->UnquoteIdentifier(name);
}

QString TDBDictionary::GetQualifiedName(const QString& schema, const QString& table) const
{
    return FHelper->QualifiedName(schema, table);
}

QString TDBDictionary::GetCatalogueQualifiedName(const QString& schema, const QString& table) const
{
    return FHelper->CatalogueQualifiedName(schema, table);
}

// Counts the rows of any query by wrapping it as a derived table named a. For example, "select *
// from t;" becomes "select count(1) from (select * from t\n) a". Any std::exception is logged and
// 0 is returned, so 0 means either no rows or a failure.
qint64 TDBDictionary::GetRecordCount(const QString& sql) const
{
    try {
        TUniQuery query;
        query.SetConnection(&CheckedConnection());
        query.Options().QueryRecCount = false;
        query.SetUniDirectional(true);
        query.SetFetchRows(1);
        // The user's text runs as it is: a colon in it is no parameter.
        query.SetParamCheck(false);
        // The line break ends a trailing "-- comment" before the alias.
        query.SetSQL(QStringLiteral("select count(1) from (") + WithoutStatementEnd(sql) + QStringLiteral("\n) a"));
        query.Execute();
        // A query that leaves no active result or no row also gives 0.
        if (!query.Active() || query.Eof())
            return 0;
        return query.Fields(0)->AsLargeInt();
    } catch (const std::exception& e) {
        TLog::GetLogger()->Debug(QStringLiteral("GetRecordCount: ") + ExceptionMessage(e));
        return 0;
    }
}

void TDBDictionary::FillColumns(const QString& schema, const QString& table, TTableInfo& info) const
{
    // Unlike the list in GetDBFieldTypes, this one includes varchar2 and nvarchar2 and maps a
    // length of -1 to MAX, so the two methods can give different text for the same column.
    static const QStringList lengthTypes = {
        QStringLiteral("varchar"),  QStringLiteral("nvarchar"),   QStringLiteral("varchar2"), QStringLiteral("nvarchar2"),
        QStringLiteral("vargraphic"), QStringLiteral("varbinary"), QStringLiteral("char"),     QStringLiteral("nchar"),
    };
    TUniMetaData meta;
    OpenMetaData(meta, QStringLiteral("Columns"), schema, table);
    for (; !meta.Eof(); meta.Next()) {
        const QString column = meta.FieldByName(QStringLiteral("COLUMN_NAME"))->AsString();
        info.Columns.append(column);
        info.FieldTypes.SetValue(column, ColumnTypeText(meta, lengthTypes, true));
        // Only a NULLABLE value of "0" marks a column not-null; any other text, including an empty
        // one, counts as nullable.
        info.NotNulls.SetFlag(column, meta.FieldByName(QStringLiteral("NULLABLE"))->AsString() == QLatin1String("0"));
        info.DefaultValues.SetValue(column, meta.FieldByName(QStringLiteral("DEFAULT_VALUE"))->AsString());
    }
}

// Works in two passes over the same metadata object: index kinds from "Indexes", then each index's
// columns from "IndexColumns" in row order.
void TDBDictionary::FillIndexes(const QString& schema, const QString& table, TTableInfo& info) const
{
    TUniMetaData meta;
    OpenMetaData(meta, QStringLiteral("Indexes"), schema, table);
    for (; !meta.Eof(); meta.Next()) {
        const bool unique = TNameValueList::IsTrueFlag(meta.FieldByName(QStringLiteral("UNIQUE"))->AsString());
        info.IndexTypes.SetValue(meta.FieldByName(QStringLiteral("INDEX_NAME"))->AsString(),
                                 unique ? QStringLiteral("UNIQUE") : QStringLiteral("NON_UNIQUE"));
    }
    OpenMetaData(meta, QStringLiteral("IndexColumns"), schema, table);
    for (; !meta.Eof(); meta.Next()) {
        const QString index = meta.FieldByName(QStringLiteral("INDEX_NAME"))->AsString();
        const QString column = meta.FieldByName(QStringLiteral("COLUMN_NAME"))->AsString();
        AppendIndexColumn(info, index, column);
    }
}

void TDBDictionary::OpenMetaData(TUniMetaData& meta, const QString& kind, const QString& schema,
                                 const QString& table) const
{
    meta.SetConnection(&CheckedConnection());
    meta.SetMetaDataKind(kind);
    meta.Restrictions().SetValue(QStringLiteral("TABLE_SCHEMA"), NormalizeName(schema));
    meta.Restrictions().SetValue(QStringLiteral("TABLE_NAME"), NormalizeName(table));
    meta.Open();
}

// Joins columns in the order they arrive, so index IX with rows A then B stores "A,B".
void TDBDictionary::AppendIndexColumn(TTableInfo& info, const QString& index, const QString& column)
{
    const QString columns = info.IndexColumns.Value(index);
    info.IndexColumns.SetValue(index, columns.isEmpty() ? column : columns + QLatin1Char(',') + column);
}

void TDBDictionary::FillPrimaryKey(const QString&, const QString&, TTableInfo&) const {}

QString TDBDictionary::NormalizeName(const QString& name) const
{
    return name;
}

TNameValueList TDBDictionary::GetDBFieldTypes(const QString& schema, const QString& table) const
{
    static const QStringList lengthTypes = {
        QStringLiteral("varchar"), QStringLiteral("nvarchar"),   QStringLiteral("char"),
        QStringLiteral("nchar"),   QStringLiteral("vargraphic"), QStringLiteral("varbinary"),
    };
    TLog::GetLogger()->Info(QStringLiteral("TDBDictionary.GetDBFieldTypes: ") + NormalizeName(schema)
                            + QLatin1Char('.') + NormalizeName(table));
    TUniMetaData meta;
    OpenMetaData(meta, QStringLiteral("Columns"), schema, table);
    TNameValueList types;
    for (; !meta.Eof(); meta.Next())
        types.SetValue(meta.FieldByName(QStringLiteral("COLUMN_NAME"))->AsString(),
                       ColumnTypeText(meta, lengthTypes, false));
    return types;
}

// Fills columns, then indexes, then the primary key into a new record that the caller owns.
std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const QString& schema, const QString& table) const
{
    TLog::GetLogger()->Info(QStringLiteral("TDBDictionary.GetTableInfo: ") + NormalizeName(schema)
                            + QLatin1Char('.') + NormalizeName(table));
    auto info = std::make_unique<TTableInfo>();
    info->Schema = schema;
    info->TableName = table;
    FillColumns(schema, table, *info);
    FillIndexes(schema, table, *info);
    FillPrimaryKey(schema, table, *info);
    return info;
}

// Returns the columns of single-column unique indexes only. Any list holding a comma counts as
// multi-column and is skipped, as is an index with no column rows. A column covered by two unique
// indexes is listed twice.
QStringList TDBDictionary::GetUniqueColumns(const QString& schema, const QString& table) const
{
    TTableInfo info;
    FillIndexes(schema, table, info);
    QStringList columns;
    for (int i = 0; i < info.IndexTypes.Count(); ++i) {
        if (info.IndexTypes.ValueFromIndex(i) != QLatin1String("UNIQUE"))
            continue;
        const QString indexColumns = info.IndexColumns.Value(info.IndexTypes.Names(i));
        if (!indexColumns.isEmpty() && !indexColumns.contains(QLatin1Char(',')))
            columns.append(indexColumns);
    }
    return columns;
}

QString TDBDictionary::GetDropTableSql(const QString& schema, const QString& table) const
{
    // Uses the catalogue-qualified name, the same as GetCatalogueSelectAllSql.
    return QStringLiteral("drop table ") + GetCatalogueQualifiedName(schema, table);
}
