#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace registry {

struct TRegNode;

// One locked, loaded view of the registry file: the file lock is held from
// construction to destruction, and Save writes the tree through a temporary
// file and an atomic rename.
class TStore {
public:
    // fileName empty: no file, an empty store in memory that cannot be saved.
    explicit TStore(const QString& fileName);
    ~TStore();
    TStore(const TStore&) = delete;
    TStore& operator=(const TStore&) = delete;

    bool Dirty = false;

    // The node of path; created when create is set (marking the store dirty).
    TRegNode* Find(const QStringList& path, bool create);
    // Raises ERegistryException when the file cannot be written.
    void Save();

private:
    QString Failure(const QString& what, int error) const;
    // A store that others may write could be made to hold their settings.
    void TightenModes(const QString& folder) const;
    void Lock();
    void Load();
    // A damaged file is kept for inspection under a new name, never
    // overwritten; behind a link, the target is, and the link stays.
    void KeepAside(const QString& reason);

    QString FFileName;
    std::shared_ptr<TRegNode> FRoot;   // without a file: empty, in memory
    // FRoot is the process's copy of the store.
    bool FShared = false;
    int FLock = -1;
    int FLockError = 0;
};

}  // namespace registry
