#include "UInterruptibleRead.h"

#include "UException.h"

#include <QFile>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int StopCheckMilliseconds = 200;
constexpr size_t ReadBlockSize = 64 * 1024;

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A regular file, a pipe, a socket or a terminal: each has an end, where a
// device such as /dev/zero would be read until memory runs out.
bool ReadableToItsEnd(int handle)
{
    struct stat info {};
    if (::fstat(handle, &info) != 0)
        return false;
    return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)
        || (S_ISCHR(info.st_mode) && ::isatty(handle));
}

QByteArray ReadAllUnlessStopped(const QString& fileName, const std::function<bool()>& stopped)
{
    // Opened without waiting for a writer (a named pipe has none yet), then
    // read only when poll says there is something: a read that waits would
    // outlast a stop signal, since the handler lets system calls go on.
    const int handle = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        throw FileError("open", fileName, ErrnoText());
    const auto closeHandle = qScopeGuard([handle] { ::close(handle); });
    if (!ReadableToItsEnd(handle))
        throw EInOutError(QStringLiteral("The file \"%1\" is neither a regular file nor a pipe.").arg(fileName));
    if (!ClearNonBlocking(handle))
        throw FileError("open", fileName, ErrnoText());
    QByteArray bytes;
    char block[ReadBlockSize];
    for (;;) {
        if (stopped && stopped())
            throw EAbort();
        pollfd wanted{handle, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, StopCheckMilliseconds);
        if (ready < 0 && errno != EINTR)
            throw FileError("read", fileName, ErrnoText());
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(handle, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileError("read", fileName, ErrnoText());
        if (got == 0)
            return bytes;
        bytes.append(block, qsizetype(got));
    }
}

}  // namespace

TTextAsWritten ReadTextAsWrittenUnlessStopped(const QString& fileName, const std::function<bool()>& stopped)
{
    return TextAsWritten(ReadAllUnlessStopped(fileName, stopped));
}
