/*
 * The generic SQL dialect that product dialects override: names pass through as they are, literals
 * double each single quote, parameters are written ":name", and no limit clause or now query is
 * added. QualifiedName and CatalogueQualifiedName are not virtual; they build on the overridable
 * QuoteIdentifier and QuoteCatalogueName, so a dialect changes qualification only through those
 * two.
 */
#include "UDBHelper.h"

#include "base/UException.h"
#include "base/UStringUtil.h"

QString TDBHelper::QuoteIdentifier(const QString& name) const
{
    return name;
}

QString TDBHelper::UnquoteIdentifier(const QString& name) const
{
    return name;
}

QString TDBHelper::EscapeLiteral(const QString& text) const
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString TDBHelper::GetParamName(const QString& name, const QString&) const
{
    return QLatin1Char(':') + name;
}

QString TDBHelper::GetParamPlaceholder(const QString& name, const QString&) const
{
    return QLatin1Char(':') + name;
}

QString TDBHelper::GetStringToDateFunction() const
{
    // Only a dialect that reports NeedsStringToDate reaches the raise; any other gets an empty
    // name.
    if (NeedsStringToDate())
        throw Exception(QStringLiteral("Class: ") + ClassName() + QStringLiteral(" Should implement GetStringToDateFunction"));
    return QString();
}

QString TDBHelper::GetNowSql() const
{
    return QString();
}

QString TDBHelper::AddLimit(const QString& sql, int) const
{
    return sql;
}

QString TDBHelper::GetBlobTypeName() const
{
    return QStringLiteral("BLOB");
}

QString TDBHelper::GetClobTypeName() const
{
    return QStringLiteral("CLOB");
}

QString TDBHelper::GetLongTextTypeName() const
{
    // Follows GetClobTypeName, so a dialect that overrides only that one (MySQL gives "TEXT")
    // changes long text too.
    return GetClobTypeName();
}

bool TDBHelper::IsSingleSelect(const QString&) const
{
    return true;
}

void TDBHelper::AdjustColumnTypes(TNameValueList&) const {}

QString TDBHelper::QualifiedName(const QString& schema, const QString& objectName) const
{
    // Both parts are trimmed before quoting: with the MySQL dialect, " s " and " t " give
    // "`s`.`t`".
    const QString name = QuoteIdentifier(TrimText(objectName));
    const QString trimmedSchema = TrimText(schema);
    if (trimmedSchema.isEmpty())
        return name;
    return QuoteIdentifier(trimmedSchema) + QLatin1Char('.') + name;
}

QString TDBHelper::QuoteCatalogueName(const QString& name) const
{
    return name;
}

QString TDBHelper::CatalogueQualifiedName(const QString& schema, const QString& objectName) const
{
    const QString name = QuoteCatalogueName(objectName);
    // Only the blank test trims; the names themselves are quoted untrimmed.
    if (TrimText(schema).isEmpty())
        return name;
    return QuoteCatalogueName(schema) + QLatin1Char('.') + name;
}

QString TDBHelper::QuoteNameWhenNeeded(const QString& name) const
{
    return name;
}
