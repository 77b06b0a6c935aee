/*
 * Parses the registry file with QJsonDocument and checks it into a TRegNode tree. Read checks the
 * top object's format name, version and root object, then ReadKey recurses through each key. It
 * reads values first, each needing a unique name and a type that matches its data, then subkeys,
 * each needing a valid, unique name. The first broken rule stops the read with a message naming
 * the key, and the node keeps whatever was appended before.
 */
#include "UStoreReader.h"

#include "URegNode.h"
#include "UStoreFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <utility>

namespace registry {

namespace {

QLatin1String Member(const char* name)
{
    return QLatin1String(name);
}

// False when a name equal to name is in seen already. A hash of the name
// keys finds a duplicate in one pass.
bool InsertNew(QSet<QString>& seen, const QString& name)
{
    // The set grows only when the case-folded key is new: "Color" after "color" folds to the same
    // key, so the size stays the same and the result is false.
    const qsizetype before = seen.size();
    seen.insert(TStoreFormat::NameKey(name));
    return seen.size() != before;
}

}  // namespace

bool TStoreReader::Read(const QByteArray& bytes, TRegNode& root, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // The offset helps locate the fault in the file; it goes into the damage notice through the
    // caller's error.
    if (parseError.error != QJsonParseError::NoError) {
        error = parseError.errorString() + QStringLiteral(" at offset ") + QString::number(parseError.offset);
        return false;
    }
    // A top-level array gives an empty object here, so it fails the checks below with the version
    // message rather than crashing.
    const QJsonObject top = document.object();
    if (top.value(Member(TStoreFormat::FormatMember)).toString() != QLatin1String(TStoreFormat::Name)
        || top.value(Member(TStoreFormat::VersionMember)).toInt() != TStoreFormat::Version
        || !top.value(Member(TStoreFormat::RootMember)).isObject()) {
        error = QStringLiteral("not a registry file of version ") + QString::number(TStoreFormat::Version);
        return false;
    }
    return ReadKey(top.value(Member(TStoreFormat::RootMember)).toObject(), root, error);
}

bool TStoreReader::ReadKey(const QJsonObject& o, TRegNode& node, QString& error)
{
    const QJsonValue values = o.value(Member(TStoreFormat::ValuesMember));
    const QJsonValue keys = o.value(Member(TStoreFormat::KeysMember));
    if (!values.isArray() || !keys.isArray()) {
        // Every key, even an empty one, must have both arrays, as the writer always writes them.
        error = QStringLiteral("key \"") + node.Name + QStringLiteral("\" lacks its lists");
        return false;
    }
    const QJsonArray valueItems = values.toArray();
    QSet<QString> seen;
    seen.reserve(valueItems.size());
    node.Values.reserve(valueItems.size());
    for (const QJsonValue& item : valueItems) {
        // A non-object item gives an empty object, whose missing name fails the check below.
        const QJsonObject v = item.toObject();
        const QJsonValue name = v.value(Member(TStoreFormat::NameMember));
        const QString type = v.value(Member(TStoreFormat::TypeMember)).toString();
        const QJsonValue data = v.value(Member(TStoreFormat::DataMember));
        TRegValue value;
        value.Name = name.toString();
        // Value names are only checked for being strings and unique. Unlike subkey names, they may
        // be empty or contain "\".
        if (!name.isString() || !InsertNew(seen, value.Name)) {
            error = QStringLiteral("bad value name in key \"") + node.Name + QLatin1Char('"');
            return false;
        }
        // The data must fit the stated type. Integer data must pass IsInteger before the cast: 3.0
        // reads as 3, while 3.5 or 1e10 make the file damaged.
        if (type == QLatin1String(TStoreFormat::StringType) && data.isString()) {
            value.Type = TRegDataType::rdString;
            value.Text = data.toString();
        } else if (type == QLatin1String(TStoreFormat::IntegerType) && data.isDouble()
                   && TStoreFormat::IsInteger(data.toDouble())) {
            value.Type = TRegDataType::rdInteger;
            value.Number = static_cast<qint32>(data.toDouble());
        } else {
            error = QStringLiteral("bad value \"") + value.Name + QStringLiteral("\" in key \"") + node.Name
                    + QLatin1Char('"');
            return false;
        }
        node.Values.append(value);
    }
    const QJsonArray keyItems = keys.toArray();
    // The set is emptied for subkeys, so values and subkeys are separate name spaces: a value and
    // a subkey may share a name.
    seen.clear();
    seen.reserve(keyItems.size());
    node.Keys.reserve(keyItems.size());
    for (const QJsonValue& item : keyItems) {
        const QJsonObject k = item.toObject();
        const QJsonValue name = k.value(Member(TStoreFormat::NameMember));
        if (!name.isString() || !TStoreFormat::IsSubkeyName(name.toString()) || !InsertNew(seen, name.toString())) {
            error = QStringLiteral("bad subkey name in key \"") + node.Name + QLatin1Char('"');
            return false;
        }
        TRegNode child;
        child.Name = name.toString();
        // The child is appended only after its whole subtree has been read; on failure its error
        // is already set and passed up.
        if (!ReadKey(k, child, error))
            return false;
        node.Keys.push_back(std::move(child));
    }
    return true;
}

}  // namespace registry
