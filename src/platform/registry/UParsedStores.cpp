/*
 * Keeps a process-wide cache of parsed registry trees, keyed by file name and checked against a
 * stamp of the file. It also records which files have been opened and gathers damage notices. A
 * caller takes a stamp with TFileStamp::Take and asks Find for a tree kept with the same stamp.
 * After parsing or writing the file, the caller hands the tree to Keep with the new stamp. Every
 * method of the single Instance locks one mutex.
 */
#include "UParsedStores.h"

#include <QFile>

#include <sys/stat.h>
#include <utility>

namespace registry {

bool TFileStamp::Take(const QString& fileName, TFileStamp& stamp)
{
    struct stat info {};
    // stat follows links, so the stamp describes the target. Any failure returns false and leaves
    // stamp as it was.
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return false;
    stamp.Device = info.st_dev;
    stamp.Inode = info.st_ino;
    stamp.Size = info.st_size;
    stamp.Modified = info.st_mtim;
    stamp.Changed = info.st_ctim;
    return true;
}

bool TFileStamp::operator==(const TFileStamp& other) const
{
    // All fields must match, down to nanoseconds of both times; the change time also moves on
    // metadata changes such as a chmod.
    return Device == other.Device && Inode == other.Inode && Size == other.Size
           && Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec
           && Changed.tv_sec == other.Changed.tv_sec && Changed.tv_nsec == other.Changed.tv_nsec;
}

TParsedStores& TParsedStores::Instance()
{
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static TParsedStores stores;
    return stores;
}

std::shared_ptr<TRegNode> TParsedStores::Find(const QString& fileName, const TFileStamp& stamp)
{
    const std::lock_guard<std::mutex> guard(FMutex);
    const auto it = FStores.find(fileName);
    // A stale entry stays in the map until Keep replaces it or Forget drops it.
    if (it == FStores.end() || !(it->second.Stamp == stamp))
        return nullptr;
    return it->second.Root;
}

void TParsedStores::Keep(const QString& fileName, const TFileStamp& stamp, std::shared_ptr<TRegNode> root)
{
    const std::lock_guard<std::mutex> guard(FMutex);
    FStores[fileName] = TEntry {stamp, std::move(root)};
}

void TParsedStores::Forget(const QString& fileName)
{
    const std::lock_guard<std::mutex> guard(FMutex);
    FStores.erase(fileName);
}

bool TParsedStores::FirstOpen(const QString& fileName)
{
    const std::lock_guard<std::mutex> guard(FMutex);
    // insert().second is true only when the name was new, so each name gives true once per
    // process.
    return FOpened.insert(fileName).second;
}

void TParsedStores::AddDamageNotice(const QString& text)
{
    const std::lock_guard<std::mutex> guard(FMutex);
    FDamageNotices << text;
}

QStringList TParsedStores::TakeDamageNotices()
{
    const std::lock_guard<std::mutex> guard(FMutex);
    // Takes the notices and leaves an empty list in one locked step, so each notice is returned
    // once.
    return std::exchange(FDamageNotices, QStringList());
}

}  // namespace registry
