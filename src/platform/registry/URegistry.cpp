/*
 * Gives a key and value registry API over a store file. A current key path is set by OpenKey and
 * cleared by CloseKey, and value reads and writes act on the key at that path. Each call runs its
 * work through WithStore, which opens a TStore on the file, runs the work, and saves the store if
 * the work marked it dirty. Inside Update, all calls share one store, which is saved once at the
 * end. Paths are separated by backslashes: a leading one starts at the root, and any other path is
 * relative to the current key.
 */
#include "URegistry.h"

#include "URegNode.h"
#include "UParsedStores.h"
#include "UStore.h"
#include "base/USystemUtil.h"

#include <algorithm>

using registry::IndexOfName;
using registry::TParsedStores;
using registry::TRegNode;
using registry::TRegValue;
using registry::TStore;

TRegistry::TRegistry(const QString& fileName) : FFileName(fileName.isEmpty() ? DefaultFileName() : fileName) {}

TRegistry::~TRegistry() = default;

QStringList TRegistry::OpenAtStart(const QString& fileName)
{
    // An empty name means the default file; when even that is empty, nothing is looked up. Either
    // way, the damage notices gathered so far are returned and cleared.
    TRegistry registry(fileName);
    if (!registry.FileName().isEmpty())
        registry.KeyExists(QStringLiteral("\\"));
    return TParsedStores::Instance().TakeDamageNotices();
}

QString TRegistry::DefaultFileName()
{
    const QString config = GetConfigDir();
    // With no config directory there is no default file, and the empty name is returned.
    return config.isEmpty() ? QString() : config + QStringLiteral("/Corvanta/registry");
}

template <class F>
auto TRegistry::WithStore(F&& fn)
{
    // Inside Update the shared store is used and not saved here. Otherwise each call gets its own
    // store, saved only when dirty, and not saved at all if fn throws.
    if (FUpdate)
        return fn(*FUpdate);
    TStore store(FFileName);
    auto result = fn(store);
    if (store.Dirty)
        store.Save();
    return result;
}

// With current key A: "B\\C" gives A, B, C; "\\B" gives B; "\\" and "\\B\\" lose their trailing
// backslash, so "\\" is the root; an empty key is A itself. An empty segment, as in "B\\\\C",
// leaves the path invalid.
TRegistry::TKeyPath TRegistry::Resolve(const QString& key) const
{
    TKeyPath path;
    QString rest = key;
    if (rest.startsWith(QLatin1Char('\\')))
        rest.remove(0, 1);
    else
        path.names = FCurrent;
    if (rest.endsWith(QLatin1Char('\\')))
        rest.chop(1);
    if (!rest.isEmpty()) {
        for (const QString& name : rest.split(QLatin1Char('\\'))) {
            if (name.isEmpty())
                return path;   // "a\\b": not a key path
            path.names << name;
        }
    }
    path.valid = true;
    return path;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const TKeyPath path = Resolve(key);
    if (!path.valid)
        return false;
    bool found = false;
    try {
        found = WithStore([&](TStore& store) { return store.Find(path.names, canCreate) != nullptr; });
    } catch (const ERegistryException&) {
        return false;   // could not be created
    }
    // The current key and mode change only on success; a failed open keeps the previous key.
    if (found) {
        FCurrent = path.names;
        FReadOnly = false;
    }
    return found;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    // Never creates the key, and a failed open leaves the previous mode as it was.
    const bool found = OpenKey(key, false);
    if (found)
        FReadOnly = true;
    return found;
}

void TRegistry::CloseKey()
{
    FCurrent.clear();
    FReadOnly = false;
}

QString TRegistry::CurrentPath() const
{
    return FCurrent.join(QLatin1Char('\\'));
}

bool TRegistry::KeyExists(const QString& key)
{
    const TKeyPath path = Resolve(key);
    return path.valid && WithStore([&](TStore& store) { return store.Find(path.names, false) != nullptr; });
}

bool TRegistry::CreateKey(const QString& key)
{
    const TKeyPath path = Resolve(key);
    if (!path.valid)
        return false;
    try {
        return WithStore([&](TStore& store) { return store.Find(path.names, true) != nullptr; });
    } catch (const ERegistryException&) {
        return false;
    }
}

bool TRegistry::DeleteKey(const QString& key)
{
    const TKeyPath path = Resolve(key);
    // An empty resolved path is the root, which cannot be deleted.
    if (!path.valid || path.names.isEmpty())
        return false;   // the root stays
    return WithStore([&](TStore& store) {
        // The parent is every name but the last. A missing parent or child returns false, and
        // erasing the node removes its whole subtree.
        TRegNode* parent = store.Find(path.names.mid(0, path.names.size() - 1), false);
        const qsizetype at = parent ? IndexOfName(parent->Keys, path.names.back()) : -1;
        if (at < 0)
            return false;
        parent->Keys.erase(parent->Keys.begin() + at);
        store.Dirty = true;
        return true;
    });
}

QStringList TRegistry::GetKeyNames()
{
    QStringList names = WithStore([&](TStore& store) {
        QStringList result;
        if (const TRegNode* node = store.Find(FCurrent, false)) {
            for (const TRegNode& key : node->Keys)
                result << key.Name;
        }
        return result;
    });
    // Key names are sorted without case, while GetValueNames keeps the order of creation; a
    // missing current key gives an empty list.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QStringList TRegistry::GetValueNames()
{
    return WithStore([&](TStore& store) {
        QStringList result;
        if (const TRegNode* node = store.Find(FCurrent, false)) {
            for (const TRegValue& value : node->Values)
                result << value.Name;
        }
        return result;
    });
}

bool TRegistry::HasSubKeys()
{
    return WithStore([&](TStore& store) {
        const TRegNode* node = store.Find(FCurrent, false);
        return node && !node->Keys.empty();
    });
}

bool TRegistry::ValueExists(const QString& name)
{
    return GetDataType(name) != TRegDataType::rdUnknown;
}

namespace {
// The value of that name in the key at path; nullptr when either is missing.
const TRegValue* ValueAt(TStore& store, const QStringList& path, const QString& name)
{
    TRegNode* node = store.Find(path, false);
    return node ? node->FindValue(name) : nullptr;
}
}

TRegDataType TRegistry::GetDataType(const QString& name)
{
    return WithStore([&](TStore& store) {
        const TRegValue* value = ValueAt(store, FCurrent, name);
        return value ? value->Type : TRegDataType::rdUnknown;
    });
}

// A missing value reads as an empty string, while ReadInteger throws. A value of another type
// throws in both.
QString TRegistry::ReadString(const QString& name)
{
    return WithStore([&](TStore& store) {
        const TRegValue* value = ValueAt(store, FCurrent, name);
        if (!value)
            return QString();
        if (value->Type != TRegDataType::rdString)
            throw ERegistryException(QStringLiteral("Registry value \"") + name + QStringLiteral("\" is not a string"));
        return value->Text;
    });
}

int TRegistry::ReadInteger(const QString& name)
{
    return WithStore([&](TStore& store) {
        const TRegValue* value = ValueAt(store, FCurrent, name);
        if (!value)
            throw ERegistryException(QStringLiteral("Registry value \"") + name + QStringLiteral("\" does not exist"));
        if (value->Type != TRegDataType::rdInteger)
            throw ERegistryException(QStringLiteral("Registry value \"") + name
                                     + QStringLiteral("\" is not an integer"));
        return static_cast<int>(value->Number);
    });
}

bool TRegistry::ReadBool(const QString& name)
{
    return ReadInteger(name) != 0;
}

void TRegistry::CheckWritable() const
{
    // Only a key opened by OpenKeyReadOnly is read-only; OpenKey and CloseKey clear the flag.
    if (FReadOnly)
        throw ERegistryException(QStringLiteral("Registry key \"") + CurrentPath()
                                 + QStringLiteral("\" is open for reading only"));
}

namespace {
// A new name is appended, so values keep their creation order. An existing value is overwritten in
// place, keeping its position and its first name spelling.
void PutValue(TRegNode& node, const TRegValue& data, bool& dirty)
{
    TRegValue* target = node.FindValue(data.Name);
    if (!target) {
        node.Values.append(data);
        dirty = true;
    } else if (target->Type != data.Type || target->Text != data.Text || target->Number != data.Number) {
        target->Type = data.Type;
        target->Text = data.Text;
        target->Number = data.Number;
        dirty = true;
    }
}
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    WriteValue(name, TRegDataType::rdString, value, 0);
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    WriteValue(name, TRegDataType::rdInteger, QString(), value);
}

void TRegistry::WriteValue(const QString& name, TRegDataType type, const QString& text, int number)
{
    CheckWritable();
    TRegValue data;
    data.Name = name;
    data.Type = type;
    data.Text = text;
    data.Number = number;
    WithStore([&](TStore& store) {
        // Find is asked to create, so a current key deleted since it was opened is made again
        // before the write.
        PutValue(*store.Find(FCurrent, true), data, store.Dirty);
        return true;
    });
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

bool TRegistry::DeleteValue(const QString& name)
{
    CheckWritable();
    return WithStore([&](TStore& store) {
        TRegNode* node = store.Find(FCurrent, false);
        const qsizetype at = node ? IndexOfName(node->Values, name) : -1;
        if (at < 0)
            return false;
        node->Values.removeAt(at);
        store.Dirty = true;
        return true;
    });
}

void TRegistry::Update(const std::function<void()>& fn)
{
    // The store is a local, so FUpdate is cleared on both the normal path and the exception path.
    // After an exception nothing is saved.
    if (FUpdate) {   // nested: part of the outer change
        fn();
        return;
    }
    TStore store(FFileName);
    FUpdate = &store;
    try {
        fn();
    } catch (...) {
        FUpdate = nullptr;
        throw;
    }
    FUpdate = nullptr;
    if (store.Dirty)
        store.Save();
}
