#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/types.h>
#include <time.h>

namespace registry {

struct TRegNode;

// What identifies one version of a file: a write through a temporary file
// and a rename gives a new inode, a write in place a new size or time.
struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified {};
    timespec Changed {};

    // False when the file (reached through links) is missing.
    static bool Take(const QString& fileName, TFileStamp& stamp);

    bool operator==(const TFileStamp& other) const;
};

// The stores this process has read, as it last read or wrote them: a file
// that has not changed since is not parsed again. A tree is only used under
// the store's file lock, which also keeps threads of this process apart.
class TParsedStores {
public:
    static TParsedStores& Instance();

    // The tree read or written at stamp; nullptr when the file has changed.
    std::shared_ptr<TRegNode> Find(const QString& fileName, const TFileStamp& stamp);
    void Keep(const QString& fileName, const TFileStamp& stamp, std::shared_ptr<TRegNode> root);
    void Forget(const QString& fileName);

    // True the first time for fileName in this process.
    bool FirstOpen(const QString& fileName);

    void AddDamageNotice(const QString& text);
    QStringList TakeDamageNotices();

private:
    struct TEntry {
        TFileStamp Stamp;
        std::shared_ptr<TRegNode> Root;
    };
    std::mutex FMutex;
    std::map<QString, TEntry> FStores;
    std::set<QString> FOpened;
    QStringList FDamageNotices;
};

}  // namespace registry
