#pragma once

#include <QByteArray>

namespace registry {

struct TRegNode;
struct TRegValue;

// Writes the registry file (see TStoreFormat) straight from the tree, a
// buffer at a time: a store of many keys is written in one pass, without a
// document or the whole text in memory.
class TStoreWriter {
public:
    explicit TStoreWriter(int fd);

    // False when the file could not be written (errno tells why).
    bool Write(const TRegNode& root);

private:
    static constexpr qsizetype BufferSize = 1 << 20;

    bool Flush();
    void Indent(int depth);
    void Member(int depth, const char* name);
    // An array's items, each by item(), in the layout of "[ ... ]".
    template <class List, class Item>
    void Array(const List& list, int depth, Item item);
    void Value(const TRegValue& value, int depth);
    // named: a subkey, which carries its name; the root does not.
    void Key(const TRegNode& node, int depth, bool named);

    int FFile;
    bool FOk = true;
    QByteArray FOut;
};

}  // namespace registry
