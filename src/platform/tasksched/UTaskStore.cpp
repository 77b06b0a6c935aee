/*
 * Keeps task definitions as one JSON file per task under a root folder, in jobs or tasks by kind,
 * with run states under state, a runner log and a run folder for the socket. Reads go through
 * Scan, which caches each parsed file by its lstat stamp and hands out copies with cloned
 * definitions. A file that fails the ownership, mode, size, format or name checks is warned about
 * once and listed as damaged. Save and Remove take a QLockFile on store.lock and rescan under it,
 * so the case-insensitive lookup and the change see the same folder. WriteState skips writes that
 * would not change the state file's bytes.
 */
#include "UTaskStore.h"

#include "base/UFileUtil.h"
#include "base/ULog.h"
#include "base/ULogUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tasksched {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Keeps the time's own UTC offset in the text, with milliseconds. An invalid time gives an empty
// string, which ParseDate reads back as an invalid QDateTime.
QString DateText(const QDateTime& time)
{
    return time.isValid() ? time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs) : QString();
}

QDateTime ParseDate(const QJsonValue& value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

constexpr mode_t privateFolderMode = 0700;
constexpr mode_t othersMayWrite = S_IWGRP | S_IWOTH;
const QString socketName = QStringLiteral("vantorquill-taskd.socket");

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Each missing folder of path is made owner-only, whatever the umask.
bool CreateFolders(const QString& path, QString* error)
{
    // Builds the absolute path one level at a time: "/home/u/a/b" tries /home, /home/u, /home/u/a
    // and /home/u/a/b. Existing levels (EEXIST) are accepted as they are, without checking their
    // mode. error is filled only when a pointer is given.
    QString made;
    for (const QString& part : QDir::cleanPath(QDir(path).absolutePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        made += QLatin1Char('/') + part;
        if (::mkdir(QFile::encodeName(made).constData(), privateFolderMode) != 0 && errno != EEXIST) {
            if (error != nullptr)
                *error = QStringLiteral("Cannot create the folder \"%1\": %2").arg(made, SystemError());
            return false;
        }
    }
    return true;
}

// Wraps CreateFolders for callers that raise EStoreError instead of returning false.
void MakeFolder(const QString& path)
{
    QString error;
    if (!CreateFolders(path, &error))
        throw EStoreError(error);
}

}  // namespace

struct TStoreLock::TImpl {
    explicit TImpl(const QString& file) : Lock(file) {}
    QLockFile Lock;
};

// The folder is made first because QLockFile creates its file there. A lock file older than 30000
// ms counts as stale and can be taken over. tryLock waits up to 30 seconds before raising. The
// lock is released when FImpl's QLockFile is destroyed.
TStoreLock::TStoreLock(const TTaskStore& store)
{
    MakeFolder(store.Root());
    FImpl = std::make_unique<TImpl>(store.Root() + QStringLiteral("/store.lock"));
    FImpl->Lock.setStaleLockTime(30000);
    if (!FImpl->Lock.tryLock(30000))
        throw EStoreError(QStringLiteral("The task store \"%1\" is locked.").arg(store.Root()));
}

TStoreLock::~TStoreLock() = default;

// An empty root falls back to a fixed subfolder of the platform's generic data location.
TTaskStore::TTaskStore(const QString& root) : FRoot(root)
{
    if (FRoot.isEmpty()) {
        FRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + QStringLiteral("/Corvanta/TaskScheduler");
    }
}

QString TTaskStore::Folder(TTaskKind kind) const
{
    return FRoot + (kind == tkJob10 ? QStringLiteral("/jobs") : QStringLiteral("/tasks"));
}

QString TTaskStore::StateFolder() const
{
    return FRoot + QStringLiteral("/state");
}

QString TTaskStore::RunnerLog() const
{
    return FRoot + QStringLiteral("/runner.log");
}

// Percent-encoding keeps any name to one file name: "a b" gives "a%20b.json" and "a/b" gives
// "a%2Fb.json"; CheckName rejects "/" anyway.
QString TTaskStore::FileOf(TTaskKind kind, const QString& name) const
{
    return Folder(kind) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name)) + QStringLiteral(".json");
}

// The name is lowercased before encoding, so "Backup" and "BACKUP" share "task-backup". This
// matches the case-insensitive lookup of tasks.
QString TTaskStore::StateFileOf(TTaskKind kind, const QString& name) const
{
    const QString prefix = kind == tkJob10 ? QStringLiteral("job-") : QStringLiteral("task-");
    return StateFolder() + QLatin1Char('/') + prefix + QString::fromLatin1(QUrl::toPercentEncoding(name.toLower()));
}

QString TTaskStore::OutputFileOf(TTaskKind kind, const QString& name) const
{
    return StateFileOf(kind, name) + QStringLiteral(".out");
}

QString TTaskStore::RunnerLockPath() const
{
    return FRoot + QStringLiteral("/runner.lock");
}

// Uses run inside the store when the socket's encoded path fits MaxSocketPathBytes. Otherwise it
// uses a folder under /run/user/<euid> named with the first 16 hex digits of SHA-256 of the
// cleaned absolute root, so each root gets its own folder.
QString TTaskStore::RunFolder() const
{
    const QString inStore = FRoot + QStringLiteral("/run");
    if (QFile::encodeName(inStore + QLatin1Char('/') + socketName).size() <= MaxSocketPathBytes)
        return inStore;
    const QByteArray name =
        QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(QDir(FRoot).absolutePath())), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QStringLiteral("/run/user/%1/vantorquill-taskd-%2").arg(::geteuid()).arg(QString::fromLatin1(name));
}

QString TTaskStore::SocketPath() const
{
    return RunFolder() + QLatin1Char('/') + socketName;
}

// After creating the folder, lstat makes sure it is a real folder, not a link, and is owned by the
// effective user. Any group or other bit is removed with chmod 0700. Returns true only when none
// of these steps found a problem.
bool TTaskStore::MakePrivateFolder(const QString& folder, QString* error)
{
    if (!CreateFolders(folder, error))
        return false;
    struct stat info {};
    const QByteArray path = QFile::encodeName(folder);
    QString problem;
    if (::lstat(path.constData(), &info) != 0)
        problem = SystemError();
    else if (!S_ISDIR(info.st_mode))
        problem = QStringLiteral("it is not a folder");
    else if (info.st_uid != ::geteuid())
        problem = QStringLiteral("it is not the user's own");
    else if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), privateFolderMode) != 0)
        problem = SystemError();
    if (!problem.isEmpty() && error != nullptr)
        *error = QStringLiteral("The folder \"%1\" cannot be used: %2").arg(folder, problem);
    return problem.isEmpty();
}

void TTaskStore::WarnOpenFolders()
{
    // lstat checks each folder itself, not a link's target; missing folders are skipped. The
    // warning text is also the key in FWarned, so each folder is reported once for the life of
    // this object.
    for (const QString& folder : {FRoot, Folder(tkTask20), Folder(tkJob10), StateFolder()}) {
        struct stat info {};
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || (info.st_mode & othersMayWrite) == 0)
            continue;
        const QString text = QStringLiteral("The folder \"%1\" of the task store is writable by group or others.").arg(folder);
        if (FWarned.contains(text))
            continue;
        FWarned.insert(text);
        TLog::GetLogger()->Log(llWarn, text);
        AppendLog(QStringLiteral("[warn] ") + text);
    }
}

// Device and inode change when QSaveFile renames a new file in, so a rewrite is seen even when
// size and times match. When lstat fails, a default stamp is returned.
TTaskStore::TStamp TTaskStore::StampOf(const QString& file)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(file).constData(), &info) != 0)
        return {};
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
            qint64(info.st_mtim.tv_nsec), qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec)};
}

// Rejects empty names, "." and "..", and any name holding "/", "\" or a control character such as
// a tab.
void TTaskStore::CheckName(const QString& name)
{
    bool valid = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            valid = false;
    }
    if (!valid)
        throw EStoreError(QStringLiteral("The task name \"%1\" is not valid.").arg(name));
}

bool TTaskStore::ReadFile(const QString& file, TTaskKind kind, TStoredTask& task, QString& error) const
{
    // The rule of cron and ssh: only the user's own file, which nobody else
    // may change, is run as the user.
    int handle = -1;
    struct stat info {};
    // O_NOFOLLOW makes a symbolic link fail to open with ELOOP, which is reported as a link.
    switch (TryOpenRegularFile(QFile::encodeName(file), O_NOFOLLOW, handle, info)) {
    case TRegularOpen::Opened:
        break;
    case TRegularOpen::Failed:
        error = errno == ELOOP ? QStringLiteral("it is a symbolic link") : SystemError();
        return false;
    case TRegularOpen::NotRegular:
        error = QStringLiteral("it is not a regular file");
        return false;
    }
    QFile input;
    // With AutoCloseHandle, the descriptor now belongs to input and is closed on every return
    // below.
    input.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // These checks use the info returned with the opened handle. The size limit is also enforced
    // by reading at most MaxTaskFileBytes below.
    if (info.st_uid != ::geteuid())
        error = QStringLiteral("it is not owned by the user");
    else if ((info.st_mode & othersMayWrite) != 0)
        error = QStringLiteral("it is writable by group or others");
    else if (info.st_size > MaxTaskFileBytes)
        error = QStringLiteral("it is larger than %1 bytes").arg(MaxTaskFileBytes);
    if (!error.isEmpty())
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(input.read(MaxTaskFileBytes), &parseError);
    if (!document.isObject()) {
        error = parseError.error == QJsonParseError::NoError ? QStringLiteral("not a JSON object") : parseError.errorString();
        return false;
    }
    const QJsonObject json = document.object();
    const QJsonValue format = json.value(QLatin1String("format"));
    // The format must be a JSON number equal to FormatVersion; a string holding the same digits is
    // refused.
    if (!format.isDouble() || format.toDouble() != FormatVersion) {
        error = QStringLiteral("unknown format %1").arg(format.toVariant().toString());
        return false;
    }
    if (!json.value(QLatin1String("name")).isString() || !json.value(QLatin1String("definition")).isObject()) {
        error = QStringLiteral("no name or definition");
        return false;
    }
    // FromJson and CheckName raise Exception for bad content; the message becomes the reason the
    // file is skipped.
    try {
        task.Kind = kind;
        task.Name = json.value(QLatin1String("name")).toString();
        CheckName(task.Name);
        task.Definition = TTaskDefinition::FromJson(json.value(QLatin1String("definition")).toObject());
        task.Extras = json.value(QLatin1String("extras")).toObject();
    } catch (const Exception& e) {
        error = e.Message();
        return false;
    }
    // A file copied under another name would make two tasks of one.
    if (QFileInfo(file).fileName() != QFileInfo(FileOf(kind, task.Name)).fileName()) {
        error = QStringLiteral("the name does not match the file");
        return false;
    }
    return true;
}

void TTaskStore::Warn(const QString& file, const QString& error)
{
    // The key pairs the file with its modification time, so a file is warned about again only
    // after it changes and still fails.
    const QString key = file + QLatin1Char('|') + QFileInfo(file).lastModified().toString(Qt::ISODateWithMs);
    if (FWarned.contains(key))
        return;
    FWarned.insert(key);
    const QString text = QStringLiteral("The task file \"%1\" is skipped: %2").arg(file, error);
    TLog::GetLogger()->Log(llWarn, text);
    AppendLog(QStringLiteral("[warn] ") + text);
}

// QDir::System also lists entries such as broken links, which ReadFile then rejects. The list is
// sorted by name. Damaged entries are cached too, so they are not re-read until their stamp
// changes; a negative Size forces a re-read every time.
QList<TTaskStore::TFileEntry> TTaskStore::Scan(TTaskKind kind)
{
    QList<TFileEntry> entries;
    const QDir folder(Folder(kind));
    QSet<QString> seen;
    // A file is read again only when it changed.
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::System, QDir::Name)) {
        const QString file = folder.filePath(name);
        const TStamp stamp = StampOf(file);
        seen.insert(file);
        auto cached = FFiles.find(file);
        if (cached == FFiles.end() || !(cached->Stamp == stamp) || stamp.Size < 0) {
            TFileEntry entry;
            entry.File = file;
            QString error;
            if (!ReadFile(file, kind, entry.Task, error)) {
                entry.Damaged = true;
                entry.Task = TStoredTask();
                Warn(file, error);
            }
            cached = FFiles.insert(file, TCachedFile{stamp, entry});
        }
        // Callers get a copy. Only the definition needs an explicit Clone because it is held by
        // pointer.
        TFileEntry entry = cached->Entry;
        // Callers may change what they get: the cache keeps its own.
        if (entry.Task.Definition)
            entry.Task.Definition = entry.Task.Definition->Clone();
        entries << entry;
    }
    // FFiles holds both kinds, so only entries under this folder whose files are gone are dropped.
    const QString prefix = folder.path() + QLatin1Char('/');
    for (auto it = FFiles.begin(); it != FFiles.end();) {
        if (it.key().startsWith(prefix) && !seen.contains(it.key()))
            it = FFiles.erase(it);
        else
            ++it;
    }
    return entries;
}

// Damaged files are left out, so callers see only tasks that passed every check.
QList<TStoredTask> TTaskStore::List(TTaskKind kind)
{
    QList<TStoredTask> tasks;
    for (const TFileEntry& entry : Scan(kind)) {
        if (!entry.Damaged)
            tasks << entry.Task;
    }
    return tasks;
}

// Returns the first match in name order, comparing names without regard to case.
bool TTaskStore::Find(TTaskKind kind, const QString& name, TStoredTask& task)
{
    for (const TFileEntry& entry : Scan(kind)) {
        if (!entry.Damaged && entry.Task.Name.compare(name, Qt::CaseInsensitive) == 0) {
            task = entry.Task;
            return true;
        }
    }
    return false;
}

// QSaveFile writes a temporary file and renames it on commit, so readers see the old file or the
// new one. Modes are set to 0600 before any data is written. Any failed step raises, and the old
// file stays.
void TTaskStore::WriteJson(const QString& file, const QJsonObject& json) const
{
    MakeFolder(QFileInfo(file).path());
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Indented);
    QSaveFile output(file);
    if (!output.open(QIODevice::WriteOnly) || !output.setPermissions(ownerOnly) || output.write(bytes) != bytes.size()
        || !output.commit()) {
        throw EStoreError(QStringLiteral("Cannot write the file \"%1\": %2").arg(file, output.errorString()));
    }
}

// The name is checked before the lock is taken. The lock is held across the scan and the write, so
// two Saves of one name, differing only in case, cannot make two files.
QString TTaskStore::Save(const TStoredTask& task)
{
    CheckName(task.Name);
    TStoreLock lock(*this);
    // The spelling already stored stays: names are one task ignoring case.
    QString name = task.Name;
    bool replaces = false;
    for (const TFileEntry& entry : Scan(task.Kind)) {
        if (!entry.Damaged && entry.Task.Name.compare(task.Name, Qt::CaseInsensitive) == 0) {
            name = entry.Task.Name;
            replaces = true;
        }
    }
    const QString file = FileOf(task.Kind, name);
    // Reaching here with the file present means the scan found it damaged. It is renamed with a
    // UTC time to the millisecond before the new file takes its place.
    if (!replaces && QFileInfo::exists(file)) {
        // Only a damaged file is left under this name: keep it for inspection.
        const QString aside = file + QStringLiteral(".damaged-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
        if (!QFile::rename(file, aside))
            throw EStoreError(QStringLiteral("Cannot move the damaged file \"%1\" aside.").arg(file));
    }
    // task.Definition is dereferenced, so a task must have a definition. extras is written only
    // when it holds something.
    QJsonObject json{{"format", FormatVersion}, {"name", name}, {"definition", task.Definition->ToJson()}};
    if (!task.Extras.isEmpty())
        json["extras"] = task.Extras;
    WriteJson(file, json);
    return name;
}

// Only valid matching tasks are deleted. A damaged file under the name is left alone and false is
// returned.
bool TTaskStore::Remove(TTaskKind kind, const QString& name)
{
    TStoreLock lock(*this);
    for (const TFileEntry& entry : Scan(kind)) {
        if (!entry.Damaged && entry.Task.Name.compare(name, Qt::CaseInsensitive) == 0) {
            if (!QFile::remove(entry.File))
                throw EStoreError(QStringLiteral("Cannot delete the file \"%1\".").arg(entry.File));
            return true;
        }
    }
    return false;
}

// A file whose stamp matches the cache is not read again. A missing file caches empty bytes under
// the default stamp. At most MaxTaskFileBytes are read.
QByteArray TTaskStore::ReadStateBytes(const QString& file) const
{
    const TStamp stamp = StampOf(file);
    const auto cached = FStates.constFind(file);
    if (cached != FStates.constEnd() && cached->Stamp == stamp)
        return cached->Bytes;
    QFile input(file);
    const QByteArray bytes = input.open(QIODevice::ReadOnly) ? input.read(MaxTaskFileBytes) : QByteArray();
    FStates.insert(file, TCachedState{stamp, bytes});
    return bytes;
}

TRunState TTaskStore::ReadState(TTaskKind kind, const QString& name) const
{
    TRunState state;
    const QByteArray bytes = ReadStateBytes(StateFileOf(kind, name) + QStringLiteral(".json"));
    // No state file means the task has not run, and the default TRunState is returned.
    if (bytes.isEmpty())
        return state;
    // Text that is not valid JSON gives an empty object, so every field keeps its default and
    // every time is invalid.
    const QJsonObject json = QJsonDocument::fromJson(bytes).object();
    state.LastRunTime = ParseDate(json.value(QLatin1String("lastRunTime")));
    state.HasRun = state.LastRunTime.isValid();
    state.LastResult = json.value(QLatin1String("lastResult")).toInt(state.LastResult);
    state.Running = json.value(QLatin1String("running")).toBool();
    state.Pid = json.value(QLatin1String("pid")).toInteger();
    state.PidStart = json.value(QLatin1String("pidStart")).toInteger();
    state.LastCheck = ParseDate(json.value(QLatin1String("lastCheck")));
    state.ExpiredSince = ParseDate(json.value(QLatin1String("expiredSince")));
    return state;
}

void TTaskStore::WriteState(TTaskKind kind, const QString& name, const TRunState& state)
{
    const QString file = StateFileOf(kind, name) + QStringLiteral(".json");
    // pid and pidStart are stored as JSON doubles, which hold integers exactly up to 2^53.
    const QJsonObject json{{"lastRunTime", DateText(state.LastRunTime)},
                           {"lastResult", state.LastResult},
                           {"running", state.Running},
                           {"pid", double(state.Pid)},
                           {"pidStart", double(state.PidStart)},
                           {"lastCheck", DateText(state.LastCheck)},
                           {"expiredSince", DateText(state.ExpiredSince)}};
    // The bytes are made exactly as WriteJson would make them, so the comparison below shows
    // whether a write would change the file.
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Indented);
    // A state the file holds already is not written again.
    if (ReadStateBytes(file) == bytes)
        return;
    WriteJson(file, json);
    // The stamp taken after the write lets the next read find the bytes in the cache.
    FStates.insert(file, TCachedState{StampOf(file), bytes});
}

void TTaskStore::RemoveState(TTaskKind kind, const QString& name)
{
    // The cache entry goes first, so a later read never returns the removed state. A failed or
    // needless remove is ignored.
    const QString file = StateFileOf(kind, name) + QStringLiteral(".json");
    FStates.remove(file);
    QFile::remove(file);
}

// A missing or unreadable file and text that is not JSON all give an empty object.
QJsonObject TTaskStore::ReadRunnerState() const
{
    QFile file(StateFolder() + QStringLiteral("/runner.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void TTaskStore::WriteRunnerState(const QJsonObject& state)
{
    WriteJson(StateFolder() + QStringLiteral("/runner.json"), state);
}

// Writes nothing and reports nothing when the folder or the file cannot be opened. Each line is
// prefixed with the local time to the millisecond, passed through EscapeLogText and written as
// UTF-8. The mode is reset to 0600 on each call.
void TTaskStore::AppendLog(const QString& line) const
{
    if (!CreateFolders(FRoot, nullptr))
        return;
    QFile file(RunnerLog());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.setPermissions(ownerOnly);
    file.write((QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"))
                + QStringLiteral("] ") + EscapeLogText(line) + QLatin1Char('\n'))
                   .toUtf8());
}

}  // namespace tasksched
