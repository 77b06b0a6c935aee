/*
 * Decides how a picked catalogue name is stored by reading it in two ways through the dialect and
 * comparing the results. Schemas and tables are qualified, and columns are only quoted.
 */
#include "UPickedNames.h"

#include "db/UDBHelper.h"

TPickedNames::TPickedNames(const TDBHelper& dialect) : FDialect(dialect) {}

QString TPickedNames::Identifier(TKind kind, const QString& name, TReading reading) const
{
    const bool exactly = reading == TReading::Exactly;
    // A member-function pointer chooses between the catalogue reading and the typed reading, so
    // both cases share one call.
    const auto qualify = exactly ? &TDBHelper::CatalogueQualifiedName : &TDBHelper::QualifiedName;
    switch (kind) {
    case TKind::Schema:
        // Read through the qualification, which trims it; with an empty
        // object both readings end alike, so the schema decides.
        return (FDialect.*qualify)(name, QString());
    case TKind::Table:
        return (FDialect.*qualify)(QString(), name);
    case TKind::Column:
        break;
    }
    return exactly ? FDialect.QuoteCatalogueName(name) : FDialect.QuoteIdentifier(name);
}

QString TPickedNames::Stored(TKind kind, const QString& picked) const
{
    const bool same = Identifier(kind, picked, TReading::AsTyped) == Identifier(kind, picked, TReading::Exactly);
    // A name is quoted only when the typed reading would give another identifier.
    return same ? picked : FDialect.QuoteCatalogueName(picked);
}

qsizetype TPickedNames::ItemOfStored(TKind kind, const QStringList& items, const QString& stored) const
{
    const QString identifier = Identifier(kind, stored, TReading::AsTyped);
    // The first matching item wins; an empty list gives -1.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (Identifier(kind, items[i], TReading::Exactly) == identifier)
            return i;
    }
    return -1;
}
