/*
 * Opens, reads and writes files for the rest of the program, and raises EInOutError with one
 * message shape on any failure. Byte reads go through TryOpenRegularFile, which opens without
 * blocking, checks with fstat what the descriptor is, and only then clears O_NONBLOCK.
 * OpenRegularFile turns that outcome into exceptions, and its QFile overload hands the descriptor
 * to a QFile. Text reads decode the bytes by their detected encoding and can rewrite line ends as
 * CR LF, while text writes go through QSaveFile as UTF-8.
 */
#include "UFileUtil.h"

#include "UException.h"
#include "UStringUtil.h"
#include "UTextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

EInOutError FileError(const char* action, const QString& fileName, const QString& reason)
{
    // The reason comes after the sentence: action "read", file "a.sql" and reason "Is a directory"
    // give Cannot read file "a.sql". Is a directory
    return EInOutError(QStringLiteral("Cannot %1 file \"%2\". %3").arg(QLatin1String(action), fileName, reason));
}

EInOutError NotRegularFileError(const QString& fileName, const char* kind)
{
    return EInOutError(QStringLiteral("The %1 \"%2\" is not a regular file.").arg(QLatin1String(kind), fileName));
}

bool ClearNonBlocking(int handle)
{
    const int status = ::fcntl(handle, F_GETFL);
    // Reads the status flags and writes them back without O_NONBLOCK; if either fcntl call fails,
    // the result is false and errno is left as that call set it.
    return status >= 0 && ::fcntl(handle, F_SETFL, status & ~O_NONBLOCK) == 0;
}

TRegularOpen TryOpenRegularFile(const QByteArray& nativeName, int flags, int& handle, struct stat& info)
{
    handle = ::open(nativeName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
    if (handle < 0)
        return TRegularOpen::Failed;
    // close may change errno, so every failure path puts it back and the caller's strerror still
    // names the open, fstat or fcntl failure; handle is reset to -1 so nothing closes it twice.
    auto closeKeepingErrno = [&handle] {
        const int error = errno;
        ::close(handle);
        handle = -1;
        errno = error;
    };
    if (::fstat(handle, &info) != 0) {
        closeKeepingErrno();
        return TRegularOpen::Failed;
    }
    // The check is made on the open descriptor, so a name that was swapped for a FIFO or device
    // after an earlier look is still refused.
    if (!S_ISREG(info.st_mode)) {
        closeKeepingErrno();
        return TRegularOpen::NotRegular;
    }
    if (!ClearNonBlocking(handle)) {
        closeKeepingErrno();
        return TRegularOpen::Failed;
    }
    return TRegularOpen::Opened;
}

int OpenRegularFile(const QByteArray& nativeName, const QString& fileName, struct stat& info, const char* kind)
{
    int handle = -1;
    switch (TryOpenRegularFile(nativeName, 0, handle, info)) {
    case TRegularOpen::Opened:
        break;
    case TRegularOpen::Failed:
        // errno still holds the cause here, because TryOpenRegularFile kept it across its close.
        throw FileError("open", fileName, QString::fromLocal8Bit(std::strerror(errno)));
    case TRegularOpen::NotRegular:
        throw NotRegularFileError(fileName, kind);
    }
    return handle;
}

void OpenRegularFile(QFile& file, const QString& fileName, const char* kind)
{
    struct stat info {};
    const int handle = OpenRegularFile(QFile::encodeName(fileName), fileName, info, kind);
    // When the open fails, QFile has not taken the descriptor, so it is closed here before
    // raising; when it succeeds, AutoCloseHandle makes file close it.
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        throw FileError("open", fileName, file.errorString());
    }
}

QByteArray ReadRegularFile(const QString& fileName)
{
    QFile file;
    OpenRegularFile(file, fileName);
    const QByteArray bytes = file.readAll();
    // readAll raises nothing, so the device's error state is what tells a failed read apart from a
    // short file.
    if (file.error() != QFileDevice::NoError)
        throw FileError("read", fileName, file.errorString());
    return bytes;
}

void WriteTextFile(const QString& text, const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    QSaveFile file(fileName);
    // When no temporary file can be made beside fileName, QSaveFile writes fileName directly
    // instead of failing.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError("create", fileName, file.errorString());
    const QByteArray bytes = text.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError("write", fileName, file.errorString());
}

QString TryWriteTextFile(const QString& fileName)
{
    try {
        // The empty text leaves the file holding only CR LF; an EInOutError, like any other
        // Exception, becomes its message.
        WriteTextFile(QString(), fileName);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

qint64 GetFileSize(const QString& fileName)
{
    QFile file(fileName);
    // Opening first makes a missing or unreadable file raise instead of giving a size of 0.
    if (!file.open(QIODevice::ReadOnly))
        throw FileError("open", fileName, file.errorString());
    return file.size();
}

QString ExtractFileNameOnly(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

TTextAsWritten ReadTextAsWritten(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError("open", fileName, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError("read", fileName, file.errorString());
    return TextAsWritten(bytes);
}

TTextAsWritten TextAsWritten(const QByteArray& bytes)
{
    const TTextEncoding encoding = DetectTextEncoding(bytes);
    TTextAsWritten result;
    result.Text = DecodeText(bytes, encoding);
    // A line is reported only when the bytes were decoded as Windows-1252; it counts the line
    // breaks before the offset of the first invalid UTF-8 byte.
    if (encoding == TTextEncoding::Windows1252)
        result.Windows1252Line = LineNumberAt(bytes, InvalidUtf8Offset(bytes));
    return result;
}

QString ReadTextFile(const QString& fileName)
{
    return WithCrLfLines(ReadTextAsWritten(fileName).Text);
}

QString WithCrLfLines(const QString& text)
{
    QString result;
    for (const QString& line : SplitLines(text))
        result += line + QStringLiteral("\r\n");
    return result;
}

QString ExtWithoutDot(const QString& ext)
{
    return ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
}

void ForceDirectoryPath(const QString& path)
{
    QStringList parts;
    SplitString(path, QLatin1Char('/'), parts);
    QString prefix;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Each later part is joined to the prefix with "/", so the parts "a" and "b" give "a" and
        // then "a/b"; an empty first part is skipped and the next prefix then starts with "/". Any
        // mkdir failure is ignored.
        prefix = i == 0 ? parts.at(0) : prefix + QLatin1Char('/') + parts.at(i);
        if (!prefix.isEmpty() && !QFileInfo(prefix).isDir())
            QDir().mkdir(prefix);
    }
}
