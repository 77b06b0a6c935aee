/*
 * Serializes a TRegNode tree to a file descriptor in the text layout of an indented QJsonDocument,
 * with members in name order. Output builds up in FOut and is flushed whenever it reaches
 * BufferSize after an array item, and once at the end. After a failed write FOk stays false, so
 * later flushes write nothing and Write reports the failure.
 */
#include "UStoreWriter.h"

#include "URegNode.h"
#include "UStoreFormat.h"

#include <QString>

#include <cerrno>
#include <unistd.h>

namespace registry {

namespace {

// Loops because write may take fewer bytes than asked. An interrupted call is retried; any other
// error returns false with errno set.
bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

TStoreWriter::TStoreWriter(int fd) : FFile(fd)
{
    // The buffer is checked only after a whole item, so it can pass BufferSize. The extra quarter
    // leaves room for that.
    FOut.reserve(BufferSize + BufferSize / 4);
}

bool TStoreWriter::Write(const TRegNode& root)
{
    FOut += "{\n";
    Member(1, TStoreFormat::FormatMember);
    TStoreFormat::AppendText(FOut, QString::fromLatin1(TStoreFormat::Name));
    FOut += ",\n";
    Member(1, TStoreFormat::RootMember);
    Key(root, 1, false);
    FOut += ",\n";
    Member(1, TStoreFormat::VersionMember);
    FOut += QByteArray::number(TStoreFormat::Version);
    FOut += "\n}\n";
    return Flush();
}

bool TStoreWriter::Flush()
{
    // Once FOk is false, WriteAll is skipped, so no later bytes land after a gap. The buffer is
    // emptied even on failure, so memory does not keep growing.
    FOk = FOk && WriteAll(FFile, FOut);
    FOut.resize(0);   // keeps the buffer's memory
    return FOk;
}

void TStoreWriter::Indent(int depth)
{
    FOut.append(4 * depth, ' ');
}

void TStoreWriter::Member(int depth, const char* name)
{
    Indent(depth);
    FOut += '"';
    FOut += name;
    FOut += "\": ";
}

template <class List, class Item>
void TStoreWriter::Array(const List& list, int depth, Item item)
{
    // An empty list gives "[", a newline, the indent and "]". Items are separated by ",\n", and
    // each item starts one level deeper.
    FOut += "[\n";
    bool first = true;
    for (const auto& entry : list) {
        if (!first)
            FOut += ",\n";
        first = false;
        Indent(depth + 1);
        item(entry);
        // On a failed flush the array is left unfinished in memory. Write's last Flush still
        // returns false, since FOk stays false.
        if (FOut.size() >= BufferSize && !Flush())
            return;
    }
    if (!first)
        FOut += '\n';
    Indent(depth);
    FOut += ']';
}

// Writes the members in the order data, name, type. data is a bare number for integers and an
// escaped text otherwise.
void TStoreWriter::Value(const TRegValue& value, int depth)
{
    const bool integer = value.Type == TRegDataType::rdInteger;
    FOut += "{\n";
    Member(depth + 1, TStoreFormat::DataMember);
    if (integer)
        FOut += QByteArray::number(value.Number);
    else
        TStoreFormat::AppendText(FOut, value.Text);
    FOut += ",\n";
    Member(depth + 1, TStoreFormat::NameMember);
    TStoreFormat::AppendText(FOut, value.Name);
    FOut += ",\n";
    Member(depth + 1, TStoreFormat::TypeMember);
    TStoreFormat::AppendText(FOut, QString::fromLatin1(integer ? TStoreFormat::IntegerType : TStoreFormat::StringType));
    FOut += '\n';
    Indent(depth);
    FOut += '}';
}

// Members sit one level deeper than the brace and array items two levels deeper. The name member
// appears only for subkeys, between keys and values.
void TStoreWriter::Key(const TRegNode& node, int depth, bool named)
{
    FOut += "{\n";
    Member(depth + 1, TStoreFormat::KeysMember);
    Array(node.Keys, depth + 1, [&](const TRegNode& key) { Key(key, depth + 2, true); });
    FOut += ",\n";
    if (named) {
        Member(depth + 1, TStoreFormat::NameMember);
        TStoreFormat::AppendText(FOut, node.Name);
        FOut += ",\n";
    }
    Member(depth + 1, TStoreFormat::ValuesMember);
    Array(node.Values, depth + 1, [&](const TRegValue& value) { Value(value, depth + 2); });
    FOut += '\n';
    Indent(depth);
    FOut += '}';
}

}  // namespace registry
