#pragma once

#include <QString>
#include <QStringList>

class TDBHelper;

// What a schema, table or column name picked from a list of the server's
// catalogue is stored as, and the list item a stored name stands for. A run
// reads stored names by the rules of typed names (a schema or table trimmed,
// a name in backticks taken as quoted); a catalogue name that those rules
// would read as another object is stored quoted, every other one as it is.
class TPickedNames {
public:
    enum class TKind { Schema, Table, Column };

    explicit TPickedNames(const TDBHelper& dialect);

    // The picked name as a task or a merge stores it.
    QString Stored(TKind kind, const QString& picked) const;
    // The index of the item that a run of the stored name reads, -1 when
    // none is.
    qsizetype ItemOfStored(TKind kind, const QStringList& items, const QString& stored) const;

private:
    // How a name is read: by the rules of typed names, as a run reads a
    // stored name, or exactly, as the catalogue's name of an object.
    enum class TReading { AsTyped, Exactly };
    // The identifier of the name in SQL texts.
    QString Identifier(TKind kind, const QString& name, TReading reading) const;

    const TDBHelper& FDialect;
};
