#include "UInterruptibleRead.h"

#include "UException.h"

#include <QFile>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int StopCheckMilliseconds = 200;
constexpr size_t ReadBlockSize = 64 * 1024;

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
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
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags < 0 || ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) < 0)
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
