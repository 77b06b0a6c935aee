/*
 * Unit tests pinning down the base utility routines: string splitting and cutting, file names,
 * directory creation, text file reading and writing with encoding detection and CR LF line ends,
 * reading only regular files, 64-bit file sizes, codec round trips, time formatting and version
 * strings. Most tests loop over tables of inputs and expected results and call the routines
 * directly. The two helpers in the anonymous namespace read and write raw bytes, so each check
 * sees exactly what a routine wrote or must decode. Files live only in QTemporaryDir folders,
 * which are removed when they go out of scope.
 */
#include "base/UCommandLine.h"
#include "base/UException.h"
#include "base/UFileUtil.h"
#include "base/UStringUtil.h"
#include "base/UTextCodec.h"
#include "base/UTimeUtil.h"
#include "base/UVersionUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Reads a file's raw bytes for comparison. A failed open is recorded as a non-fatal failure that
// names the file; the empty result from the unopened file then fails the caller's comparison as
// well.
QByteArray ReadBytes(const QString& fileName)
{
    QFile f(fileName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return f.readAll();
}

// Writes raw bytes as a test fixture. ASSERT inside a void helper only returns from the helper, so
// the calling test keeps running after a failed open.
void WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}

// SplitString replaces the list's content. Surrounding whitespace and control characters are
// trimmed first: the leading tab and control character and the trailing CR LF disappear. Empty
// pieces between or after delimiters are kept. A null text gives one empty piece, not an empty
// list.
TEST(StringUtil, SplitStringTrimsFirstAndKeepsEmptyPieces)
{
    const struct {
        QString text;
        QChar delimiter;
        QStringList expected;
    } cases[] = {
        {QStringLiteral(" a,b,,c "), QLatin1Char(','), {"a", "b", "", "c"}},
        {QString(), QLatin1Char(','), {""}},
        {QStringLiteral("\t\x01x.y.\r\n"), QLatin1Char('.'), {"x", "y", ""}},
        {QStringLiteral("D:/out/2021/a"), QLatin1Char('/'), {"D:", "out", "2021", "a"}},
    };
    for (const auto& c : cases) {
        // The list starts non-empty so that each case also checks the output is cleared rather
        // than appended to.
        QStringList list {QStringLiteral("stale")};
        SplitString(c.text, c.delimiter, list);
        EXPECT_EQ(list, c.expected) << c.text.toStdString();
    }
}

TEST(StringUtil, MarkersPaddingAndCuts)
{
    const QString text = QStringLiteral("From t1 To t2");
    // TextBetween needs both markers; a missing end marker gives an empty string, not the rest of
    // the text.
    EXPECT_EQ(TextBetween(text, QStringLiteral("From "), QStringLiteral(" To")), QStringLiteral("t1"));
    EXPECT_EQ(TextBetween(text, QStringLiteral("From "), QStringLiteral(" Until")), QString());
    EXPECT_EQ(TextAfter(text, QStringLiteral("missing")), QString());
    // An empty marker counts as not found and gives an empty result.
    EXPECT_EQ(TextAfter(text, QString()), QString());
    EXPECT_EQ(TextBefore(text, QStringLiteral(" To")), QStringLiteral("From t1"));

    EXPECT_EQ(PadLeft(QStringLiteral("7"), 3, QLatin1Char('0')), QStringLiteral("007"));
    // PadLeft never truncates: a text longer than the width comes back unchanged.
    EXPECT_EQ(PadLeft(QStringLiteral("1234"), 3, QLatin1Char('0')), QStringLiteral("1234"));

    EXPECT_EQ(CountOccurrences(QStringLiteral("aa"), QStringLiteral("aaaa a")), 2);   // no overlap
    EXPECT_EQ(CountOccurrences(QStringLiteral("select"), QStringLiteral("select (select 1)")), 2);
    // An empty search text counts zero rather than matching at every position.
    EXPECT_EQ(CountOccurrences(QString(), QStringLiteral("abc")), 0);

    EXPECT_EQ(CutRight(QStringLiteral("abcd"), 2), QStringLiteral("ab"));
    // Cutting more characters than the text holds gives an empty string, not an error.
    EXPECT_EQ(CutRight(QStringLiteral("ab"), 5), QString());
    EXPECT_EQ(RemoveTrailingChar(QStringLiteral("a/b/"), QLatin1Char('/')), QStringLiteral("a/b"));
    // Only a trailing delimiter is removed; a text that does not end with it is returned
    // unchanged.
    EXPECT_EQ(RemoveTrailingChar(QStringLiteral("a/b"), QLatin1Char('/')), QStringLiteral("a/b"));
}

TEST(FileUtil, NamesAndExtensions)
{
    // Only the directory and the last extension are dropped, so "b.tar.gz" gives "b.tar". A dot in
    // a directory name is not taken for an extension, and a bare name passes through.
    EXPECT_EQ(ExtractFileNameOnly(QStringLiteral("/any/b.tar.gz")), QStringLiteral("b.tar"));
    EXPECT_EQ(ExtractFileNameOnly(QStringLiteral("dir.x/plain")), QStringLiteral("plain"));
    EXPECT_EQ(ExtractFileNameOnly(QStringLiteral("Vantorquill")), QStringLiteral("Vantorquill"));
    EXPECT_EQ(ExtWithoutDot(QStringLiteral(".txt")), QStringLiteral("txt"));
    EXPECT_EQ(ExtWithoutDot(QStringLiteral("txt")), QStringLiteral("txt"));
    // At most one leading dot is stripped, so "..x" keeps its second dot.
    EXPECT_EQ(ExtWithoutDot(QStringLiteral("..x")), QStringLiteral(".x"));
}

TEST(FileUtil, ForceDirectoryPathCreatesEachMissingLevel)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // One level already exists and holds a file, so the call must pass existing levels and leave
    // their content alone.
    QDir().mkpath(root + QStringLiteral("/out"));
    WriteBytes(root + QStringLiteral("/out/keep.txt"), "x");

    // Both "2021" and "a" are missing under "out", so two levels are created in one call.
    ForceDirectoryPath(root + QStringLiteral("/out/2021/a"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/out/2021/a")).isDir());
    EXPECT_EQ(ReadBytes(root + QStringLiteral("/out/keep.txt")), QByteArray("x"));   // existing left alone

    // A level blocked by a file is not reported.
    WriteBytes(root + QStringLiteral("/blocker"), "");
    // "blocker" is a file, so "blocker/sub" cannot be made. ForceDirectoryPath neither throws nor
    // creates anything, so a caller that needs the directory has to check for it.
    EXPECT_NO_THROW(ForceDirectoryPath(root + QStringLiteral("/blocker/sub")));
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/blocker/sub")).exists());
}

TEST(FileUtil, WriteTextFileWritesUtf8WithCrLf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.txt"));
    // The text is stored as UTF-8 without a byte order mark, and CR LF is appended.
    WriteTextFile(QStringLiteral("Grüße €"), file);
    EXPECT_EQ(ReadBytes(file), QByteArray("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\r\n"));

    // Called with the file alone, TryWriteTextFile reports success with an empty string and leaves
    // a file holding only CR LF.
    EXPECT_EQ(TryWriteTextFile(file), QString());
    EXPECT_EQ(ReadBytes(file), QByteArray("\r\n"));

    // For a folder that does not exist, the Try form returns a non-empty message, while
    // WriteTextFile throws EInOutError.
    const QString error = TryWriteTextFile(dir.filePath(QStringLiteral("missing/t.txt")));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_THROW(WriteTextFile(QStringLiteral("x"), dir.filePath(QStringLiteral("missing/t.txt"))), EInOutError);
    // An empty file name is not an error: WriteTextFile returns without throwing.
    EXPECT_NO_THROW(WriteTextFile(QStringLiteral("x"), QString()));
}

TEST(FileUtil, ReadTextFileDecodesAndEndsEveryLineWithCrLf)
{
    QTemporaryDir dir;
    // Each case expects every line, including an unterminated last line, to end in CR LF. LF, CR
    // LF and a lone CR all count as line ends. A UTF-8 mark or a UTF-16 mark in either byte order
    // chooses the decoding and is dropped. An empty file yields an empty string, not a lone CR LF.
    const struct {
        const char* name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"utf8", QByteArray("caf\xC3\xA9\nb"), QStringLiteral("café\r\nb\r\n")},
        {"utf8 bom", QByteArray("\xEF\xBB\xBFx\r\n"), QStringLiteral("x\r\n")},
        {"cp1252", QByteArray("caf\xE9 \x80\x93\r"), QStringLiteral("café €“\r\n")},
        {"utf16le", QByteArray("\xFF\xFEh\0i\0\n\0", 8), QStringLiteral("hi\r\n")},
        {"utf16be", QByteArray("\xFE\xFF\0h\0i", 6), QStringLiteral("hi\r\n")},
        {"empty lines", QByteArray("a\r\n\r\n\n"), QStringLiteral("a\r\n\r\n\r\n")},
        {"empty", QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        // Each case has its own file named after it, so no case reads bytes left by another.
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        WriteBytes(file, c.bytes);
        EXPECT_EQ(ReadTextFile(file), c.expected) << c.name;
    }
    // A missing file raises EInOutError instead of returning empty text.
    EXPECT_THROW(ReadTextFile(dir.filePath(QStringLiteral("none"))), EInOutError);
}

// Only a regular file is read, decided on the open descriptor: a FIFO without
// a writer or a device neither holds the reader nor is read as a value.
TEST(FileUtil, ReadRegularFileRefusesWhatIsNoRegularFileWithoutWaiting)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    WriteBytes(plain, QByteArray("a\0b", 3));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // A named pipe with no writer: a blocking open for reading would wait forever, so this case
    // also shows the check does not hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString linkToPlain = dir.filePath(QStringLiteral("to-plain"));
    const QString linkToZero = dir.filePath(QStringLiteral("to-zero"));
    ASSERT_TRUE(QFile::link(plain, linkToPlain));
    // A symbolic link to a character device that would yield endless zeros if it were read as
    // content.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), linkToZero));
    const QString missing = dir.filePath(QStringLiteral("missing"));

    const struct {
        QString file;
        QString error;   // empty: read; ending in "*": a prefix
    } cases[] = {
        {plain, QString()},
        {linkToPlain, QString()},
        {pipe, QStringLiteral("The file \"%1\" is not a regular file.").arg(pipe)},
        {linkToZero, QStringLiteral("The file \"%1\" is not a regular file.").arg(linkToZero)},
        {dir.path(), QStringLiteral("The file \"%1\" is not a regular file.").arg(dir.path())},
        {missing, QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // A case that expects an error but reads successfully fails the EXPECT_TRUE. A case that
        // expects a read but throws fails the message comparison against the empty string.
        try {
            EXPECT_EQ(ReadRegularFile(c.file), QByteArray("a\0b", 3));
            EXPECT_TRUE(c.error.isEmpty());
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
    }

    // The descriptor of a regular file reads as any other: it does not stay
    // non-blocking. A refusal names the kind of file it was asked for.
    struct stat info {};
    // The encoded path goes to the system call and the display path goes into messages. info is
    // filled from the open descriptor, and the caller must close the returned descriptor.
    const int handle = OpenRegularFile(QFile::encodeName(plain), plain, info);
    // The descriptor handed back must be blocking: O_NONBLOCK is clear in its status flags.
    EXPECT_EQ(::fcntl(handle, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(info.st_size, 3);
    ::close(handle);
    try {
        // The optional fourth argument replaces the word "file" in the refusal, so "task file"
        // gives "The task file ... is not a regular file."
        OpenRegularFile(QFile::encodeName(pipe), pipe, info, "task file");
        ADD_FAILURE() << "a FIFO was opened";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The task file \"%1\" is not a regular file.").arg(pipe));
    }
}

TEST(FileUtil, GetFileSizeIs64BitAndRaisesForMissingFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big"));
    {
        // The inner block closes the file before its size is read back.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // qint64(3) << 30 is 3221225472, above the signed 32-bit maximum of 2147483647, so a
        // truncated size would show. Resize leaves a sparse file, so little disk space is used.
        ASSERT_TRUE(f.resize(qint64(3) << 30));   // sparse 3 GiB
    }
    EXPECT_EQ(GetFileSize(file), qint64(3) << 30);
    EXPECT_THROW(GetFileSize(dir.filePath(QStringLiteral("none"))), EInOutError);
}

TEST(TextCodec, RoundTripsKeepTheBytes)
{
    // All 256 byte values in order. Whatever encoding DetectTextEncoding picks for them, encoding
    // the decoded text must give the same bytes back.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QByteArray samples[] = {all, QByteArray("\xEF\xBB\xBFtext \xE2\x82\xAC"), QByteArray("\xFF\xFEx\0", 4),
                                  QByteArray("plain")};
    for (const QByteArray& bytes : samples) {
        const TTextEncoding encoding = DetectTextEncoding(bytes);
        // Starting at false shows that EncodeText actively sets the flag to true.
        bool lossless = false;
        EXPECT_EQ(EncodeText(DecodeText(bytes, encoding), encoding, &lossless), bytes);
        EXPECT_TRUE(lossless);
    }
    // Starting at true shows the flag is cleared. The character outside Windows-1252 is replaced
    // by '?' instead of failing the whole text.
    bool lossless = true;
    EXPECT_EQ(EncodeText(QStringLiteral("a\u4E2D"), TTextEncoding::Windows1252, &lossless), QByteArray("a?"));
    EXPECT_FALSE(lossless);
}

TEST(TimeUtil, FormatMilliseconds)
{
    // The layout is hours:minutes:seconds, two digits each at least, with optional milliseconds.
    // For example, 3723004 ms is 1 h 2 min 3 s 4 ms, giving "01:02:03.004". Rounded seconds do not
    // carry into the minutes, so 59600 gives "00:00:60". For negative values the sign sits only on
    // the seconds.
    const struct {
        double ms;
        bool withMs;
        const char* expected;
    } cases[] = {
        {3723004, true, "01:02:03.004"},
        {61500, false, "00:01:02"},
        {59600, false, "00:00:60"},      // seconds are rounded, not cut
        {59600, true, "00:00:59.600"},
        {62500, false, "00:01:02"},      // a half goes to the even number
        {63500, false, "00:01:04"},
        {-5000, false, "00:00:-05"},
        {-5000, true, "00:00:-05.000"},
        {0, true, "00:00:00.000"},
        {360000000, false, "100:00:00"},   // more hours print in full
        {59999.6, true, "00:00:60.000"},   // a rounded-up rest carries into the seconds
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMilliseconds(c.ms, c.withMs).toStdString(), c.expected) << c.ms;
}

TEST(TimeUtil, EstimateRemaining)
{
    // 1000 ms spent on 25 of 100 gives 1000 / 25 × 75 = 3000 ms left. Nothing done or a zero total
    // gives 0, while a negative total gives a negative estimate instead of 0.
    EXPECT_DOUBLE_EQ(EstimateRemaining(1000, 25, 100), 3000);
    EXPECT_DOUBLE_EQ(EstimateRemaining(1000, 0, 100), 0);
    EXPECT_DOUBLE_EQ(EstimateRemaining(1000, 10, 0), 0);
    EXPECT_LT(EstimateRemaining(1000, 10, -1), 0);   // uncounted total
}

TEST(VersionUtil, SplitAndFileVersions)
{
    // Each version has four parts. A missing or empty part becomes "x", so "1..2.3" gives 1, x, 2,
    // 3, and "4.5" is filled with two "x" parts.
    const struct {
        QString text;
        QStringList parts;
    } cases[] = {
        {QStringLiteral("3.3.1.210811"), {"3", "3", "1", "210811"}},
        {QStringLiteral("x.x.x.x"), {"x", "x", "x", "x"}},
        {QStringLiteral("1..2.3"), {"1", "x", "2", "3"}},
        {QStringLiteral("4.5"), {"4", "5", "x", "x"}},
        {QString(), {"x", "x", "x", "x"}},
    };
    for (const auto& c : cases) {
        QString major, minor, release, build;
        SplitVersion(c.text, major, minor, release, build);
        EXPECT_EQ((QStringList {major, minor, release, build}), c.parts) << c.text.toStdString();
    }

    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.exe"));
    // A two-byte file carries no version. GetFileVersion reports four "x" parts for it and
    // GetMajorMinorVersion reports "x.x".
    WriteBytes(other, "MZ");
    EXPECT_EQ(GetFileVersion(other), QStringLiteral("x.x.x.x"));
    EXPECT_EQ(GetMajorMinorVersion(other), QStringLiteral("x.x"));

    // The running program carries the version of the build.
    EXPECT_EQ(GetFileVersion(QStringLiteral("/proc/self/exe")), QStringLiteral(VQ_VERSION));
    QString major, minor, release, build;
    // The expected major.minor is derived from the same macro instead of being written out a
    // second time.
    SplitVersion(QStringLiteral(VQ_VERSION), major, minor, release, build);
    EXPECT_EQ(GetMajorMinorVersion(QStringLiteral("/proc/self/exe")), major + QLatin1Char('.') + minor);
}
