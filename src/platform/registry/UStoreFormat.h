#pragma once

#include <QByteArray>
#include <QString>

namespace registry {

// The rules of the registry file, which TStoreReader reads and TStoreWriter
// writes.
//
// The file is one JSON object:
//     {"format": Name, "root": <key>, "version": Version}
//     <key>:   {"keys": [<key>, ...], "name": <text>, "values": [<value>, ...]}
//     <value>: {"data": <text> or <number>, "name": <text>, "type": "string" or "integer"}
// The root key carries no "name". It is written in the layout of an indented
// QJsonDocument: members sorted by name, four spaces a level.
//
// Names compare without regard to letter case (SameName): the subkeys of a
// key are distinct that way, and so are its values. A subkey's name is not
// empty and holds no "\", the separator of key paths. An integer is a whole
// number in the range of a 32-bit integer.
//
// Texts are written as UTF-8 with JSON's escapes (AppendText). A lone
// surrogate has no UTF-8 form: it is written as the \u escape that the reader
// turns back into the same code unit, so that every text reads back as written.
class TStoreFormat {
public:
    static constexpr const char* Name = "Corvanta registry";
    static constexpr int Version = 1;

    // The members of the file, of a key and of a value.
    static constexpr const char* FormatMember = "format";
    static constexpr const char* RootMember = "root";
    static constexpr const char* VersionMember = "version";
    static constexpr const char* KeysMember = "keys";
    static constexpr const char* ValuesMember = "values";
    static constexpr const char* NameMember = "name";
    static constexpr const char* TypeMember = "type";
    static constexpr const char* DataMember = "data";
    // The value types.
    static constexpr const char* StringType = "string";
    static constexpr const char* IntegerType = "integer";

    static bool SameName(const QString& a, const QString& b);
    // Equal for names that are the same, letter case aside.
    static QString NameKey(const QString& name);
    static bool IsSubkeyName(const QString& name);
    // A whole number in the range of a 32-bit integer (casting any other
    // double to one is undefined).
    static bool IsInteger(double number);

    // text as a JSON string, quotes and escapes included, appended to out.
    static void AppendText(QByteArray& out, const QString& text);
};

}  // namespace registry
