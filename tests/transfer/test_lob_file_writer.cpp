// The file writer on values read from the test MariaDB: a file appears under
// its name whole or not at all, both where the folder takes unnamed files and
// where they are refused and a hidden temporary name stands in.
#include "LobExportTestDb.h"
#include "transfer/ULobFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using exporttest::S;

class LobFileWriter : public exporttest::LobDbTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override
    {
        TLobFileWriter::SetUnnamedFilesRefused(false);
        LobDbTest::TearDown();
    }

    // Names in the folder other than the files meant: the temporary ones.
    QStringList Others(const QStringList& meant) const
    {
        QStringList others;
        for (const QString& name : FilesBelow(OutPath()).keys())
            if (!meant.contains(name))
                others.append(name);
        return others;
    }
};

}  // namespace

TEST_P(LobFileWriter, AFileTakesItsNameOnlyWhenWhole)
{
    const bool refused = GetParam();
    TLobFileWriter::SetUnnamedFilesRefused(refused);
    QByteArray all(256 * 16, Qt::Uninitialized);
    for (qsizetype i = 0; i < all.size(); ++i)
        all[i] = char(i);
    MakeValues({all, QByteArray("two"), QByteArray("never named")});
    QFile earlier(OutPath(S("2.b")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier, longer copy");
    earlier.close();
    TUniQuery query;
    query.SetConnection(Connection);
    query.SetSQL(S("select body from t order by id"));
    query.Open();
    const QStringList names{S("1.b"), S("2.b")};

    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        TLobFileWriter file;
        file.Create(QFile::encodeName(OutPath(name)));
        file.WriteValue(*query.Fields(0));
        // Written, not committed: the name holds what it held before.
        const QMap<QString, QByteArray> during = FilesBelow(OutPath());
        EXPECT_EQ(during.value(name), name == S("2.b") ? QByteArray("an earlier, longer copy") : QByteArray());
        EXPECT_EQ(during.contains(name), name == S("2.b"));
        const QStringList temporary = Others(names);
        ASSERT_EQ(temporary.size(), refused ? 1 : 0) << temporary.join(S(", ")).toStdString();
        if (refused) {
            EXPECT_TRUE(temporary.first().startsWith(S(".vq-")));
        }
        file.Commit();
        query.Next();
    }
    {
        // Given up before the commit: nothing stays behind.
        TLobFileWriter file;
        file.Create(QFile::encodeName(OutPath(S("3.b"))));
        file.WriteValue(*query.Fields(0));
    }

    EXPECT_EQ(FilesBelow(OutPath()), (QMap<QString, QByteArray>{{S("1.b"), all}, {S("2.b"), "two"}}));
}

// Replacing a file of another owner, whether the new file starts unnamed or
// under a temporary name (as a merge's output does too): the permission bits
// stay, set-id and sticky bits and the owner do not.
TEST_P(LobFileWriter, AReplacedFileKeepsOnlyItsPermissionBits)
{
    ASSERT_EQ(::geteuid(), 0u) << "files of another owner need root";
    TLobFileWriter::SetUnnamedFilesRefused(GetParam());
    constexpr uid_t nobody = 65534;
    const struct {
        const char* name;
        mode_t mode;
        mode_t kept;
    } cases[] = {{"setid", 06755, 0755}, {"sticky", 01600, 0600}, {"plain", 0640, 0640}};
    MakeValues({QByteArray("new")});
    TUniQuery query;
    query.SetConnection(Connection);
    query.SetSQL(S("select body from t"));
    query.Open();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = QFile::encodeName(OutPath(S(c.name)));
        QFile earlier(OutPath(S(c.name)));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier copy");
        earlier.close();
        ASSERT_EQ(::chown(path.constData(), nobody, nobody), 0);
        ASSERT_EQ(::chmod(path.constData(), c.mode), 0);

        TLobFileWriter file;
        file.Create(path);
        file.WriteValue(*query.Fields(0));
        file.Commit();

        struct stat info {};
        ASSERT_EQ(::stat(path.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.kept) << std::oct << info.st_mode;
        EXPECT_EQ(info.st_uid, ::geteuid());
    }
    EXPECT_EQ(FilesBelow(OutPath()).values(), QList<QByteArray>(std::size(cases), "new"));
}

INSTANTIATE_TEST_SUITE_P(Folders, LobFileWriter, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnnamedFilesRefused" : "UnnamedFiles";
                         });
