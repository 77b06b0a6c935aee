/*
 * Implements one locked view of the registry file. The constructor creates the folder, tightens
 * modes when TParsedStores reports the file's first open, takes an exclusive flock on a side
 * ".lock" file and loads the tree. Load reuses the process's parsed copy from TParsedStores when
 * the lock is held and the file stamp matches; otherwise it parses the file with TStoreReader. A
 * parse failure renames the file aside and starts empty. Save writes through TStoreWriter to an
 * mkstemp file beside the link target, fsyncs it, renames it over the target and records the new
 * stamp and tree in TParsedStores.
 */
#include "UStore.h"

#include "URegNode.h"
#include "URegistry.h"
#include "UParsedStores.h"
#include "UStoreReader.h"
#include "UStoreWriter.h"
#include "base/ULog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace registry {

namespace {

// The file gets 0600 and the folder 0700. writableByOthers only tests the group and other write
// bits.
const mode_t ownerOnlyFile = S_IRUSR | S_IWUSR;
const mode_t ownerOnlyFolder = S_IRWXU;
const mode_t writableByOthers = S_IWGRP | S_IWOTH;

// Takes the code as an argument because callers pass an errno they saved before later calls could
// change it.
QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file a chain of symbolic links ends at (fileName itself when it is no
// link), so that a save replaces the target and the links stay.
QString LinkTarget(const QString& fileName)
{
    // The bound stops a cycle of links from looping forever. The path reached after 40 steps is
    // returned as it is.
    const int maxLinks = 40;   // the system's own limit for a path
    QString path = fileName;
    for (int i = 0; i < maxLinks && QFileInfo(path).isSymLink(); ++i)
        path = QFileInfo(path).symLinkTarget();
    return path;
}

// Takes write access from group and others; true when it had to.
bool MakeOwnerOnly(const QString& path, mode_t ownerOnly)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    // stat follows links, so the mode checked is the target's. A failed stat, or no group or other
    // write bit, changes nothing. chmod replaces every bit: a 0664 file becomes 0600, losing group
    // and other read too.
    if (::stat(name.constData(), &info) != 0 || (info.st_mode & writableByOthers) == 0)
        return false;
    return ::chmod(name.constData(), ownerOnly) == 0;
}

}  // namespace

// FRoot starts as an empty tree, so an empty fileName still gives a usable in-memory store, with
// no lock and no load.
TStore::TStore(const QString& fileName) : FFileName(fileName), FRoot(std::make_shared<TRegNode>())
{
    if (FFileName.isEmpty())
        return;
    const QString folder = QFileInfo(FFileName).absolutePath();
    // mkpath runs only when the folder is missing. Only the innermost folder is then set to
    // owner-only; parents that mkpath created keep the umask's mode.
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The stat and chmod checks run only when TParsedStores reports this file's first open, not
    // for every view.
    if (TParsedStores::Instance().FirstOpen(FFileName))
        TightenModes(folder);
    // Lock comes before Load, so the file is read under the exclusive lock and no other locking
    // process can replace it before this view's Save. When locking fails, FLock stays -1 and Load
    // still runs.
    Lock();
    Load();
}

TStore::~TStore()
{
    // Changes that were not saved must not outlive this view in the
    // process's copy of the store.
    if (Dirty && FShared)
        TParsedStores::Instance().Forget(FFileName);
    if (FLock >= 0)
        ::close(FLock);   // releases the lock
}

// Walks path one name at a time from the root, matching through FindKey; an empty path gives the
// root. A missing level gives nullptr without create. With create, an empty child is appended and
// Dirty is set so the change gets saved: path {"A","B"} with only A present adds B under A.
TRegNode* TStore::Find(const QStringList& path, bool create)
{
    TRegNode* node = FRoot.get();
    for (const QString& name : path) {
        TRegNode* next = node->FindKey(name);
        if (!next) {
            if (!create)
                return nullptr;
            TRegNode child;
            child.Name = name;
            node->Keys.push_back(std::move(child));
            next = &node->Keys.back();
            Dirty = true;
        }
        node = next;
    }
    return node;
}

void TStore::Save()
{
    // Without a home folder there is nothing to write to, so Save raises instead of silently
    // dropping the change.
    if (FFileName.isEmpty())
        throw ERegistryException(QStringLiteral("The registry has no file: there is no home folder"));
    // Without the lock another process could be writing too, so the reason Lock recorded in
    // FLockError is raised.
    if (FLock < 0)
        throw ERegistryException(Failure(QStringLiteral("Cannot lock the registry file"), FLockError));
    // Through a symbolic link the target is replaced, beside itself.
    const QString target = LinkTarget(FFileName);
    // mkstemp edits the buffer in place, so the pattern is copied into a writable vector. The +1
    // also copies the terminating NUL that QByteArray keeps after its data.
    const QByteArray pattern = QFile::encodeName(target + QStringLiteral(".XXXXXX"));
    std::vector<char> temp(pattern.constData(), pattern.constData() + pattern.size() + 1);
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw ERegistryException(Failure(QStringLiteral("Cannot write the registry file"), errno));
    ::fchmod(fd, ownerOnlyFile);
    // errno is saved before close, which could change it, so the message names the write or fsync
    // failure.
    const bool ok = TStoreWriter(fd).Write(*FRoot) && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    // When writing or renaming fails, the temporary file is removed and the target is left as it
    // was. The reason is rename's errno when writing succeeded, and the saved one otherwise.
    if (!ok || ::rename(temp.data(), QFile::encodeName(target).constData()) != 0) {
        const int renameError = ok ? errno : error;
        ::unlink(temp.data());
        throw ERegistryException(Failure(QStringLiteral("Cannot write the registry file"), renameError));
    }
    // The stamp is taken after the rename, so it matches the file just written. When the stamp
    // cannot be taken, the tree is not offered to other views.
    TFileStamp stamp;
    if (TFileStamp::Take(FFileName, stamp)) {
        TParsedStores::Instance().Keep(FFileName, stamp, FRoot);
        FShared = true;
    }
    Dirty = false;
}

// Builds a message of the form: what "fileName": strerror text.
QString TStore::Failure(const QString& what, int error) const
{
    return what + QStringLiteral(" \"") + FFileName + QStringLiteral("\": ") + SystemError(error);
}

// Checks the folder and the file separately and logs one warning for each one whose mode had to
// change.
void TStore::TightenModes(const QString& folder) const
{
    const auto warn = [](const QString& path) {
        TLog::GetLogger()->Log(llWarn, QStringLiteral("The settings ") + path
                                           + QStringLiteral(" could be written by other users; it is now the "
                                                            "owner's only"));
    };
    if (MakeOwnerOnly(folder, ownerOnlyFolder))
        warn(QStringLiteral("folder \"") + folder + QLatin1Char('"'));
    if (MakeOwnerOnly(FFileName, ownerOnlyFile))
        warn(QStringLiteral("file \"") + FFileName + QLatin1Char('"'));
}

// O_CLOEXEC keeps child processes from inheriting the descriptor and with it the lock. flock with
// LOCK_EX blocks until other holders release it.
void TStore::Lock()
{
    // A link in place of the lock file could make the store lock, and
    // create, a file elsewhere.
    const QByteArray lockName = QFile::encodeName(FFileName + QStringLiteral(".lock"));
    FLock = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, ownerOnlyFile);
    if (FLock < 0) {
        FLockError = errno;
        return;   // reads go on unlocked; a write raises
    }
    // An interrupted wait is retried; any other error closes the file and leaves FLock at -1, so
    // writes raise with FLockError.
    while (::flock(FLock, LOCK_EX) != 0) {
        if (errno != EINTR) {
            FLockError = errno;
            ::close(FLock);
            FLock = -1;
            return;
        }
    }
}

void TStore::Load()
{
    // Each load starts from a fresh tree. When the file has no stamp, for example because it does
    // not exist yet, the cached copy is dropped and the store starts empty without counting as
    // damaged.
    FRoot = std::make_shared<TRegNode>();
    TFileStamp stamp;
    if (!TFileStamp::Take(FFileName, stamp)) {
        TParsedStores::Instance().Forget(FFileName);
        return;
    }
    // Unlocked, another process may be writing: nothing is kept then.
    if (FLock >= 0) {
        // Reusing the cached tree makes FRoot the very object the process shares, which is why
        // FShared is set and the destructor forgets it when changes were not saved.
        if (std::shared_ptr<TRegNode> parsed = TParsedStores::Instance().Find(FFileName, stamp)) {
            FRoot = std::move(parsed);
            FShared = true;
            return;
        }
    }
    QFile file(FFileName);
    QString error;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        file.close();
        // Read fills *FRoot in place. A good tree is offered to other views only when it was read
        // under the lock.
        if (TStoreReader::Read(bytes, *FRoot, error)) {
            if (FLock >= 0) {
                TParsedStores::Instance().Keep(FFileName, stamp, FRoot);
                FShared = true;
            }
            return;
        }
    }
    // The reader may leave a partly filled tree behind, so FRoot is replaced by an empty one
    // before the file is set aside.
    FRoot = std::make_shared<TRegNode>();
    TParsedStores::Instance().Forget(FFileName);
    KeepAside(error);
}

void TStore::KeepAside(const QString& reason)
{
    QString aside;
    // The file is renamed only under the lock. The new name is the target's name plus ".damaged-"
    // and the local time as yyyyMMdd-hhmmss; when that name exists, "-2", "-3" and so on are
    // appended until one is free.
    if (FLock >= 0) {
        const QString target = LinkTarget(FFileName);
        const QString stem = target + QStringLiteral(".damaged-")
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        aside = stem;
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = stem + QLatin1Char('-') + QString::number(n);
        // When the rename fails, aside is cleared, so the message does not claim a copy was kept.
        if (!QFile::rename(target, aside))
            aside.clear();
    }
    QString message = QStringLiteral("The registry file \"") + FFileName + QStringLiteral("\" is damaged (")
                      + reason + QStringLiteral("); the settings start empty");
    // A notice for the user is queued only when the file was actually moved aside; the warning is
    // logged in every case.
    if (!aside.isEmpty()) {
        message += QStringLiteral(" and the damaged file was kept as \"") + aside + QLatin1Char('"');
        TParsedStores::Instance().AddDamageNotice(
            QStringLiteral("The settings file %1 was damaged. It was kept as %2 and the settings start empty.")
                .arg(FFileName, aside));
    }
    TLog::GetLogger()->Log(llWarn, message);
}

}  // namespace registry
