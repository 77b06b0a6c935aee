#pragma once

#include "URegistry.h"
#include "UStoreFormat.h"

#include <QList>
#include <QString>
#include <vector>

namespace registry {

// The store in memory: a tree of keys, each with its values in the order
// they were created.

struct TRegValue {
    QString Name;
    TRegDataType Type = TRegDataType::rdString;
    QString Text;
    qint32 Number = 0;
};

// Where the entry named name stands in list; -1 when missing.
template <class List>
qsizetype IndexOfName(const List& list, const QString& name)
{
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
        if (TStoreFormat::SameName(list[i].Name, name))
            return i;
    }
    return -1;
}

struct TRegNode {
    QString Name;
    QList<TRegValue> Values;
    std::vector<TRegNode> Keys;

    TRegNode* FindKey(const QString& name)
    {
        const qsizetype at = IndexOfName(Keys, name);
        return at < 0 ? nullptr : &Keys[at];
    }

    TRegValue* FindValue(const QString& name)
    {
        const qsizetype at = IndexOfName(Values, name);
        return at < 0 ? nullptr : &Values[at];
    }
};

}  // namespace registry
