#include "UPickedNames.h"

#include "db/UDBHelper.h"

TPickedNames::TPickedNames(const TDBHelper& dialect) : FDialect(dialect) {}

QString TPickedNames::RunIdentifier(TKind kind, const QString& stored) const
{
    // A schema is read through the qualification, which trims it; with an
    // empty object both qualifications end alike, so the schema decides.
    switch (kind) {
    case TKind::Schema:
        return FDialect.QualifiedName(stored, QString());
    case TKind::Table:
        return FDialect.QualifiedName(QString(), stored);
    case TKind::Column:
        break;
    }
    return FDialect.QuoteIdentifier(stored);
}

QString TPickedNames::ExactIdentifier(TKind kind, const QString& name) const
{
    switch (kind) {
    case TKind::Schema:
        return FDialect.CatalogueQualifiedName(name, QString());
    case TKind::Table:
        return FDialect.CatalogueQualifiedName(QString(), name);
    case TKind::Column:
        break;
    }
    return FDialect.QuoteCatalogueName(name);
}

QString TPickedNames::Stored(TKind kind, const QString& picked) const
{
    return RunIdentifier(kind, picked) == ExactIdentifier(kind, picked) ? picked : FDialect.QuoteCatalogueName(picked);
}

qsizetype TPickedNames::ItemOfStored(TKind kind, const QStringList& items, const QString& stored) const
{
    const QString identifier = RunIdentifier(kind, stored);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (ExactIdentifier(kind, items[i]) == identifier)
            return i;
    }
    return -1;
}
