/*
 * Tests the two ini file classes on files in a fresh temporary folder for each test. The fixture
 * writes raw bytes, a TMyIniFile or TIniFile is built on the path, and the tests compare what is
 * read, or the file's exact bytes after each write. Reads must follow the case, trimming, quoting
 * and duplicate rules shown in the tables. Writes through TIniFile must change only the line they
 * touch and keep the file's encoding and line ends. Update must hold several writes back until its
 * callback returns, and drop them if the callback throws.
 */
#include "platform/ini/UMyIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// dir is declared before file, so it is built first; file's initializer calls dir.filePath, and
// members are initialized in declaration order.
class IniFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("task.elt"));

    // WriteOnly truncates any earlier content. An ASSERT failure here returns only from this
    // helper, and the test goes on marked as failed. The QFile closes when it goes out of scope,
    // so the bytes are on disk before the class under test opens the path.
    void Write(const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A file that cannot be opened reads as an empty array, so a missing file compares equal to an
    // empty expectation.
    QByteArray Bytes()
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// A hand-written file: comments, blanks, odd spacing, LF line ends, a BOM.
const QByteArray Sample(
    "\xEF\xBB\xBF; saved by hand\n"
    "[Export]\n"
    "  FromType = 1  \n"
    "Query=\"select * from t where a = 'x'\"\n"
    "Where='single'\n"
    "Odd=\"unbalanced\n"
    "Ext=  \"\"  \n"
    "  ; comment inside\n"
    "\n"
    "[SourceDB]\n"
    "Server=db\n"
    "server=second\n"
    "\n"
    "[export]\n"
    "FromType=7\n");

}  // namespace

TEST_F(IniFile, ReadsWithThePrivateProfileRules)
{
    Write(Sample);
    const TMyIniFile ini(file);
    // The second [export] section sets FromType=7, yet "1" is read, so only the first section of a
    // name is used. "  \"\"  " is trimmed and loses its pair of quotes, giving an empty value, not
    // the default. An unbalanced quote stays. A comment line is never a key.
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"export", "fromtype", "1"},                     // names ignore case, values are trimmed
        {"Export", "Query", "select * from t where a = 'x'"},   // one pair of quotes removed
        {"Export", "Where", "single"},
        {"Export", "Odd", "\"unbalanced"},
        {"Export", "Ext", ""},
        {"SourceDB", "SERVER", "db"},                    // the first key of a name counts
        {"Export", "Missing", "default"},
        {"Missing", "Server", "default"},
        {"Export", "; comment inside", "default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadString(QLatin1String(c.section), QLatin1String(c.key), QStringLiteral("default")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
    // Sections are listed once each, in their first spelling. Keys are listed in file order
    // without comment lines. The second "server" line is left out of the values.
    EXPECT_EQ(ini.ReadSections(), (QStringList {"Export", "SourceDB"}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("EXPORT")), (QStringList {"FromType", "Query", "Where", "Odd", "Ext"}));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("SourceDB")), QStringList {QStringLiteral("Server=db")});
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("sourcedb")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("TargetDB")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Export"), QStringLiteral("ext")));
    // A file that does not exist reads as having no sections and does not throw.
    EXPECT_FALSE(TMyIniFile(dir.filePath(QStringLiteral("none.ini"))).SectionExists(QStringLiteral("Export")));
}

// Worked cases. "0x10" gives 16, "$FF" gives 255, " 2 " is trimmed to 2, and "1.5", "yes" and the
// 11-digit number fall back to the default 5. The booleans follow the integer reading: nonzero is
// true, and anything that is not an integer gives the default false.
TEST_F(IniFile, IntegersAndBooleans)
{
    Write("[S]\na=1\nb=yes\nc=0x10\nd=-1\ne= 2 \nf=1.5\ng=0\nh=$FF\ni=99999999999\n");
    const TIniFile ini(file);
    const struct {
        const char* key;
        int integer;   // default 5
        bool boolean;  // default false
    } cases[] = {
        {"a", 1, true}, {"b", 5, false}, {"c", 16, true}, {"d", -1, true}, {"e", 2, true},
        {"f", 5, false}, {"g", 0, false}, {"h", 255, true}, {"i", 5, false}, {"missing", 5, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QLatin1String(c.key), 5), c.integer) << c.key;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QLatin1String(c.key), false), c.boolean) << c.key;
    }
}

// A 400000-character value is cut to MaxValueLength. A value of exactly that length comes back
// whole. TIniFile applies no cut.
TEST_F(IniFile, LongValuesAreCutAt307200)
{
    const QByteArray longValue(400000, 'v');
    const QByteArray exact(TMyIniFile::MaxValueLength, 'e');
    Write("[Export]\nQuery=" + longValue + "\r\nWhere=" + exact + "\r\n");
    const TMyIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Export"), QStringLiteral("Query"), QString()),
              QString(TMyIniFile::MaxValueLength, QLatin1Char('v')));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Export"), QStringLiteral("Where"), QString()).size(),
              TMyIniFile::MaxValueLength);
    // The plain reader reads the whole value.
    EXPECT_EQ(TIniFile(file).ReadString(QStringLiteral("Export"), QStringLiteral("Query"), QString()).size(), 400000);
}

TEST_F(IniFile, WritingOneKeyKeepsEveryOtherByte)
{
    Write(Sample);
    TIniFile ini(file);

    // Section and key are matched regardless of case. The line keeps its leading spaces and the
    // key spelling from the file, while the spaces around "=" and at the end are dropped: "
    // FromType = 1  " becomes "  FromType = 0".
    ini.WriteString(QStringLiteral("EXPORT"), QStringLiteral("fromtype"), QStringLiteral("0"));
    QByteArray expected = Sample;
    expected.replace("  FromType = 1  \n", "  FromType = 0\n");
    EXPECT_EQ(Bytes(), expected);

    // A new key goes after the section's last line, before the blank line.
    ini.WriteInteger(QStringLiteral("Export"), QStringLiteral("SubCount"), 3);
    // The new key goes into the first Export section, not the later [export], and it uses the
    // file's LF line end.
    expected.replace("  ; comment inside\n\n", "  ; comment inside\nSubCount=3\n\n");
    EXPECT_EQ(Bytes(), expected);

    // A new section is appended.
    ini.WriteBool(QStringLiteral("TargetDB"), QStringLiteral("UseSSH"), true);
    expected += "[TargetDB]\nUseSSH=1\n";
    EXPECT_EQ(Bytes(), expected);

    // Writing the same value leaves the file alone; line breaks become blanks.
    ini.WriteString(QStringLiteral("Export"), QStringLiteral("SubCount"), QStringLiteral("3"));
    EXPECT_EQ(Bytes(), expected);
    // Each CR LF or LF becomes one blank: "a\r\nb\nc" is stored as "a b c", so a value can never
    // start a new line in the file.
    ini.WriteString(QStringLiteral("SourceDB"), QStringLiteral("Server"), QStringLiteral("a\r\nb\nc"));
    expected.replace("Server=db\n", "Server=a b c\n");
    EXPECT_EQ(Bytes(), expected);
    // The same object reads back the value it just wrote.
    EXPECT_EQ(ini.ReadString(QStringLiteral("SourceDB"), QStringLiteral("Server"), QString()), QStringLiteral("a b c"));
}

TEST_F(IniFile, DeletingKeysAndSectionsKeepsTheRest)
{
    Write(Sample);
    TIniFile ini(file);
    // The key is matched regardless of case, and only its line is removed.
    ini.DeleteKey(QStringLiteral("export"), QStringLiteral("WHERE"));
    QByteArray expected = Sample;
    expected.replace("Where='single'\n", "");
    EXPECT_EQ(Bytes(), expected);

    // The header, both Server lines and the blank line up to the next section go together.
    ini.EraseSection(QStringLiteral("SourceDB"));
    expected.replace("[SourceDB]\nServer=db\nserver=second\n\n", "");
    EXPECT_EQ(Bytes(), expected);

    // A key or section that is not there leaves every byte unchanged.
    ini.DeleteKey(QStringLiteral("Missing"), QStringLiteral("x"));
    ini.EraseSection(QStringLiteral("Missing"));
    EXPECT_EQ(Bytes(), expected);
}

TEST_F(IniFile, NewFilesAndEncodings)
{
    // A new file is UTF-8 with CR LF.
    TIniFile ini(file);
    // The file does not exist yet; the first write creates it with CR LF line ends and UTF-8 text.
    ini.WriteString(QStringLiteral("Import"), QStringLiteral("LoadFolder"), QStringLiteral("/home/zoë"));
    ini.WriteString(QStringLiteral("Import"), QStringLiteral("Table"), QStringLiteral("t"));
    EXPECT_EQ(Bytes(), QByteArray("[Import]\r\nLoadFolder=/home/zo\xC3\xAB\r\nTable=t\r\n"));

    // A Windows-1252 file without a final line end keeps its bytes.
    Write("[Import]\r\nLoadFolder=C:\\caf\xE9");
    // The same object sees the bytes that Write put there. The é is stored as the single byte the
    // file's code page uses, and a CR LF is added before the new line because the last line had
    // none.
    ini.WriteString(QStringLiteral("Import"), QStringLiteral("Table"), QStringLiteral("t\xE9"));
    EXPECT_EQ(Bytes(), QByteArray("[Import]\r\nLoadFolder=C:\\caf\xE9\r\nTable=t\xE9\r\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Import"), QStringLiteral("LoadFolder"), QString()),
              QStringLiteral("C:\\café"));

    // A text the code page cannot hold turns the file into UTF-8, text intact.
    ini.WriteString(QStringLiteral("Import"), QStringLiteral("Ext"), QStringLiteral("\u4E2D"));
    EXPECT_EQ(Bytes(), QByteArray("[Import]\r\nLoadFolder=C:\\caf\xC3\xA9\r\nTable=t\xC3\xA9\r\nExt=\xE4\xB8\xAD\r\n"));

    // A UTF-16 file stays UTF-16.
    Write(QByteArray("\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0\n\0", 18));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("w"));
    EXPECT_EQ(Bytes(), QByteArray("\xFF\xFE[\0S\0]\0\n\0k\0=\0w\0\n\0", 18));

    // The folder "missing" does not exist, so the write throws EIniFileException instead of
    // failing silently.
    TIniFile nowhere(dir.filePath(QStringLiteral("missing/x.ini")));
    EXPECT_THROW(nowhere.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")), EIniFileException);
}

TEST_F(IniFile, UpdateWritesSeveralKeysAtOnceOrNotAtAll)
{
    Write(Sample);
    TIniFile ini(file);
    // Inside the callback a read already returns the pending value, while the file on disk is
    // still the sample.
    ini.Update([&] {
        ini.WriteString(QStringLiteral("SourceDB"), QStringLiteral("Server"), QStringLiteral("db2"));
        ini.WriteString(QStringLiteral("SourceDB"), QStringLiteral("Port"), QStringLiteral("3307"));
        EXPECT_EQ(ini.ReadString(QStringLiteral("SourceDB"), QStringLiteral("Port"), QString()), QStringLiteral("3307"));
        EXPECT_EQ(Bytes(), Sample) << "nothing is written before the end";
    });
    QByteArray expected = Sample;
    // Both changes land in one write: only the first Server line changes, and Port goes after the
    // section's last line.
    expected.replace("Server=db\nserver=second\n", "Server=db2\nserver=second\nPort=3307\n");
    EXPECT_EQ(Bytes(), expected);

    // The callback writes and then throws. The pending change is dropped, and the exception passes
    // out of Update to EXPECT_THROW.
    EXPECT_THROW(ini.Update([&] {
        ini.WriteString(QStringLiteral("SourceDB"), QStringLiteral("Server"), QStringLiteral("half"));
        throw EIniFileException(QStringLiteral("a value could not be made"));
    }),
                 EIniFileException);
    EXPECT_EQ(Bytes(), expected) << "a failed change leaves the file as it was";
}

// A name that stands for a FIFO without a writer or a device neither holds the
// reader nor reads as a file of defaults; a missing file still does.
TEST_F(IniFile, AFifoOrADeviceIsRefusedAtOnceAndAMissingFileGivesTheDefaults)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.elt"));
    // A FIFO with no writer: opening it for reading would block until some process opens it for
    // writing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.elt"));
    // A symbolic link to /dev/zero, a character device whose reads never reach an end of file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& name : {fifo, zero}) {
        SCOPED_TRACE(name.toStdString());
        TMyIniFile ini(name);
        // ReadSections must throw; ADD_FAILURE records the case where it returns. The message
        // names the path as given, not the link target.
        try {
            ini.ReadSections();
            ADD_FAILURE() << "read as an ini file";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The file \"%1\" is not a regular file.").arg(name));
        }
        EXPECT_THROW(ini.WriteString(QStringLiteral("Export"), QStringLiteral("Table"), QStringLiteral("t")), Exception);
    }
    // A missing file is not refused like the two above; it simply reads as defaults.
    EXPECT_EQ(TMyIniFile(dir.filePath(QStringLiteral("missing.elt")))
                  .ReadString(QStringLiteral("Export"), QStringLiteral("Table"), QStringLiteral("default")),
              QStringLiteral("default"));
}
