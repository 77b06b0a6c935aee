// Unattended runs against a server that misbehaves: one without strict mode,
// one that freezes behind a link that drops every packet. The server is a
// throwaway of this suite's own (the shared test server is never frozen nor
// reconfigured), and the dropped link is a firewall rule on its port only.
#include "CmdLineTestRun.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>

namespace {

using cmdtest::S;

// A MariaDB of this suite's own, started as the test servers are.
struct TOwnServer {
    // Holds the server's data plus the env and pid files the start script leaves there. The folder
    // is removed when the struct is deleted, which TearDownTestSuite does only after Stop.
    QTemporaryDir Dir;
    int Port = 0;
    // Process id from the server's pid file. The tests freeze and resume the server through it
    // with SIGSTOP and SIGCONT.
    qint64 Pid = 0;
    QString User;
    QString Password;

    // Runs the start script with this temporary folder as its target. It then reads port, user and
    // password from the env file there and the pid from server.pid. It reports success only when
    // both port and pid came out positive.
    bool Start()
    {
        // The scripts folder is found from the test data path: that path's parent directory, then
        // "/..".
        const QString root = QFileInfo(QStringLiteral(VQ_SOURCE_TESTS_DATA)).dir().path() + S("/..");
        QProcess script;
        script.start(S("bash"), {root + S("/scripts/testservers.sh"), S("start"), Dir.path(), S("mariadb")});
        // The script gets up to three minutes. A time-out or a non-zero exit fails the test with
        // the script's error output.
        if (!script.waitForFinished(180000) || script.exitCode() != 0) {
            ADD_FAILURE() << "the suite's own MariaDB did not start: " << script.readAllStandardError().toStdString();
            return false;
        }
        QFile env(Dir.path() + S("/env"));
        env.open(QIODevice::ReadOnly);
        for (const QByteArray& line : env.readAll().split('\n')) {
            // A shell line such as export VQ_TEST_DB_PORT='3307' becomes VQ_TEST_DB_PORT=3307. The
            // value is every section after the first '='.
            const QString text = QString::fromUtf8(line).remove(S("export ")).remove(QLatin1Char('\''));
            const QString value = text.section(QLatin1Char('='), 1);
            // Lines with none of the three names are skipped. A missing port line leaves Port at
            // 0, so Start fails.
            if (text.startsWith(S("VQ_TEST_DB_PORT=")))
                Port = value.toInt();
            else if (text.startsWith(S("VQ_TEST_DB_USER=")))
                User = value;
            else if (text.startsWith(S("VQ_TEST_DB_PASSWORD=")))
                Password = value;
        }
        QFile pid(Dir.path() + S("/mariadb/server.pid"));
        pid.open(QIODevice::ReadOnly);
        // An absent or empty pid file gives 0, which also makes Start fail.
        Pid = pid.readAll().trimmed().toLongLong();
        return Port > 0 && Pid > 0;
    }

    // Resumes the server first, in case a test left it stopped, so the stop script finds it
    // running.
    void Stop()
    {
        if (Pid > 0)
            ::kill(pid_t(Pid), SIGCONT);
        const QString root = QFileInfo(QStringLiteral(VQ_SOURCE_TESTS_DATA)).dir().path() + S("/..");
        QProcess::execute(S("bash"), {root + S("/scripts/testservers.sh"), S("stop"), Dir.path()});
    }
};

// Drops every packet to and from one loopback port while it lives: to the
// programs on either end the link is dead, as a cut cable or a host gone.
class TDroppedPort {
public:
    // The table name carries the port, so each dropped port has a table of its own that the
    // destructor deletes whole.
    explicit TDroppedPort(int port) : FTable(S("vqtest_drop_%1").arg(port))
    {
        // One output-hook chain holds two rules: one for packets sent to the port and one for
        // packets sent from it. Loopback packets all pass the output hook, so both directions of
        // the link are dropped.
        const QString script = S("add table inet %1\n"
                                 "add chain inet %1 out { type filter hook output priority 0; }\n"
                                 "add rule inet %1 out tcp dport %2 drop\n"
                                 "add rule inet %1 out tcp sport %2 drop\n")
                                   .arg(FTable)
                                   .arg(port);
        QProcess nft;
        // With "-f -" nft reads the ruleset from standard input. Closing the write channel ends
        // that input so nft applies the rules and exits.
        nft.start(S("nft"), {S("-f"), S("-")});
        nft.write(script.toUtf8());
        nft.closeWriteChannel();
        // Active only when nft exits normally with code 0 within ten seconds. Only then does the
        // destructor delete the table.
        FActive = nft.waitForFinished(10000) && nft.exitStatus() == QProcess::NormalExit && nft.exitCode() == 0;
        if (!FActive)
            ADD_FAILURE() << "nft could not add the rule (root and nftables are needed): "
                          << nft.readAllStandardError().toStdString();
    }
    // Deleting the table removes its chain and both rules at once, so packets flow again.
    ~TDroppedPort()
    {
        if (FActive)
            QProcess::execute(S("nft"), {S("delete"), S("table"), S("inet"), FTable});
    }
    bool Active() const { return FActive; }

private:
    QString FTable;
    bool FActive = false;
};

class ServerFaults : public ::testing::Test {
protected:
    // One server serves every test of the suite. If it fails to start, Server stays null and each
    // test's SetUp fails its first assertion instead of running.
    static void SetUpTestSuite()
    {
        Server = new TOwnServer;
        if (!Server->Start()) {
            delete Server;
            Server = nullptr;
        }
    }
    // Stop resumes a frozen server before stopping it. Deleting the struct afterwards removes its
    // folder.
    static void TearDownTestSuite()
    {
        if (Server)
            Server->Stop();
        delete Server;
        Server = nullptr;
    }

    // Each test points HOME and the XDG data and config paths at its own fresh folder. It then
    // opens a checking connection to the faults database, created if absent. The database outlives
    // each test, so each test creates its tables under a name of its own.
    void SetUp() override
    {
        ASSERT_TRUE(Server) << "the suite's own MariaDB is needed";
        ASSERT_TRUE(Home.isValid() && Work.isValid());
        Env = vqtest::HeadlessEnvironment();
        Env.insert(S("HOME"), Home.path());
        Env.insert(S("XDG_DATA_HOME"), Home.path() + S("/data"));
        Env.insert(S("XDG_CONFIG_HOME"), Home.path() + S("/config"));
        Connection = std::make_unique<TUniConnection>();
        Connection->SetServer(S("127.0.0.1"));
        Connection->SetPort(Server->Port);
        Connection->SetUsername(Server->User);
        Connection->SetPassword(Server->Password);
        Connection->SpecificOptions().SetValue(S("UseUnicode"), S("True"));
        Connection->Connect();
        Connection->ExecSQL(S("CREATE DATABASE IF NOT EXISTS faults"));
        Connection->SetDatabase(S("faults"));
    }

    // Every file a test writes or reads lies under the test's own work folder.
    QString Path(const QString& relative) const { return Work.path() + QLatin1Char('/') + relative; }

    void WriteFile(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Writes a CRLF task file that loads the work folder's in directory into the given table of
    // faults. It returns that file's path for the program's task argument.
    QString ImportTask(const QString& table) const
    {
        QByteArray text = "[Import]\r\nSchema=faults\r\nTable=" + table.toUtf8() + "\r\nLobField=body\r\nLoadFolder="
                          + Path(S("in")).toUtf8()
                          + "\r\nIncludeSubFolder=0\r\nNameField=name\r\nIncludeNameExt=0\r\nImportType=0\r\n"
                            "ExtType=0\r\n";
        WriteFile(S("import.ilt"), text);
        return Path(S("import.ilt"));
    }

    // All calls pass Server->Port; the port stays a parameter of the argument list.
    QStringList LogonArgs(int port) const
    {
        return {S("mysql_server=127.0.0.1"), S("mysql_port=") + QString::number(port),
                S("mysql_username=") + Server->User, S("mysql_password=") + Server->Password,
                S("mysql_database=faults"), S("mysql_unicode=True")};
    }

    // Reads the whole log and splits it on CRLF through cmdtest::NormalizedLines. The tests
    // compare the result line by line.
    QStringList LogLines(const QString& file) const
    {
        QFile log(file);
        log.open(QIODevice::ReadOnly);
        return cmdtest::NormalizedLines(log.readAll(), "\r\n");
    }

    // Returns the first column of each row, in result order, through the checking connection.
    QStringList Rows(const QString& sql)
    {
        TUniQuery query;
        query.SetConnection(Connection.get());
        query.SetSQL(sql);
        query.Open();
        QStringList rows;
        for (; !query.Eof(); query.Next())
            rows << query.Fields(0)->AsString();
        return rows;
    }

    static TOwnServer* Server;
    QTemporaryDir Home;
    QTemporaryDir Work;
    QProcessEnvironment Env;
    std::unique_ptr<TUniConnection> Connection;
};

TOwnServer* ServerFaults::Server = nullptr;

TEST_F(ServerFaults, WithoutStrictModeOnTheServerTooLongValuesAreRefusedNotCut)
{
    // Every session adds strict mode to the server's modes, keeping them.
    Connection->ExecSQL(S("SET GLOBAL sql_mode = 'NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO'"));
    {
        // A fresh session shows the modes the server grants on connect. With the global mode set
        // above, the test expects STRICT_ALL_TABLES added to the two set modes. The list is sorted
        // because its order is not fixed.
        TUniConnection session;
        session.SetServer(S("127.0.0.1"));
        session.SetPort(Server->Port);
        session.SetUsername(Server->User);
        session.SetPassword(Server->Password);
        session.Connect();
        TUniQuery query;
        query.SetConnection(&session);
        query.SetSQL(S("SELECT @@SESSION.sql_mode"));
        query.Open();
        QStringList modes = query.Fields(0)->AsString().split(QLatin1Char(','));
        modes.sort();
        EXPECT_EQ(modes, QStringList({S("ERROR_FOR_DIVISION_BY_ZERO"), S("NO_ZERO_DATE"), S("STRICT_ALL_TABLES")}));
    }
    // With an empty global mode, the server alone would cut too-long values. The run must still
    // refuse them.
    Connection->ExecSQL(S("SET GLOBAL sql_mode = ''"));
    Connection->ExecSQL(S("CREATE TABLE small (name VARCHAR(5) PRIMARY KEY, body TEXT)"));
    // 70000 bytes exceed a TEXT column's 65535. The name toolongname has 11 characters for a
    // VARCHAR(5) key. Only ok.txt fits both columns.
    WriteFile(S("in/big.txt"), QByteArray(70000, 'b'));
    WriteFile(S("in/ok.txt"), "fine");
    WriteFile(S("in/toolongname.txt"), "key too long");
    const QString task = ImportTask(S("small"));

    const auto run = vqtest::RunProcess(vqtest::ProgramPath(),
                                        LogonArgs(Server->Port) << S("task=") + task << S("logfile=") + Path(S("run.log")),
                                        Env);
    ASSERT_TRUE(run.finished);
    // Exit code 2 means the run ended with rows refused. The table then holds only ok with its
    // body.
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_EQ(Rows(S("SELECT CONCAT(name, '|', body) FROM small")), QStringList({S("ok|fine")}));
    EXPECT_EQ(LogLines(Path(S("run.log"))),
              QStringList({S("[T] [info]\t") + task, S("[T] ") + Path(S("in/big.txt")),
                           S("The LOB file size is big then LOB Max Column Size."), S(""),
                           S("Data too long for column 'body' at row 1"), S("[T] ") + Path(S("in/toolongname.txt")),
                           S("Data too long for column 'name' at row 1"),
                           S("[T] 1 records    Elapsed: T.  2 rows can not convert.")}));
}

// The server process stopped and its port dropping every packet: the host
// is gone as far as the network can tell. (A stopped process alone is not
// detectable: its kernel still answers every probe, as for a long query.)
TEST_F(ServerFaults, AFrozenServerBehindADeadLinkEndsTheRunAndALogonWithinTheirBounds)
{
    // This table is created anew in the faults database; the other tests use tables of other
    // names.
    Connection->ExecSQL(S("CREATE TABLE slow (name VARCHAR(20) PRIMARY KEY, body LONGBLOB)"));
    // Each row takes a while, so the run is surely in the middle when frozen.
    Connection->ExecSQL(S("CREATE TRIGGER slow_insert BEFORE INSERT ON slow FOR EACH ROW "
                          "SET NEW.body = IF(SLEEP(0.3) = 0, NEW.body, NEW.body)"));
    // Twenty files at about 0.3 s each keep the import busy for roughly 6 s. Freezing after two
    // rows therefore finds it in the middle.
    for (int i = 0; i < 20; ++i)
        WriteFile(S("in/f%1.txt").arg(i, 2, 10, QLatin1Char('0')), "value");
    const QString task = ImportTask(S("slow"));

    QProcess import;
    import.setProcessEnvironment(Env);
    import.start(vqtest::ProgramPath(),
                 LogonArgs(Server->Port) << S("task=") + task << S("logfile=") + Path(S("import.log")));
    ASSERT_TRUE(import.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms for up to 30 s until at least two rows are stored.
    while (Rows(S("SELECT COUNT(*) FROM slow")).value(0).toInt() < 2 && waited.elapsed() < 30000)
        QThread::msleep(50);
    ASSERT_GE(Rows(S("SELECT COUNT(*) FROM slow")).value(0).toInt(), 2) << "the import did not get going";
    // The checking connection is closed now, since with the port dropped any query through it
    // would get no answer.
    Connection.reset();

    // The link is dropped before the server stops. dead outlives the guard below, so at the end
    // the server is resumed first and only then is the rule removed.
    TDroppedPort dead(Server->Port);
    ASSERT_TRUE(dead.Active());
    ::kill(pid_t(Server->Pid), SIGSTOP);
    // Resumes the server on every way out of the test, failed assertions included.
    const auto resume = qScopeGuard([] { ::kill(pid_t(Server->Pid), SIGCONT); });
    QElapsedTimer frozen;
    frozen.start();

    // A logon meanwhile gets no answer at all and gives up after its time-out.
    const auto logon = vqtest::RunProcess(vqtest::ProgramPath(),
                                          LogonArgs(Server->Port) << S("logfile=") + Path(S("logon.log")), Env, 60000);
    // Measured from the freeze. The logon's time-out is expected to fall between 14 and 25 s.
    const qint64 logonTime = frozen.elapsed();
    ASSERT_TRUE(logon.finished) << "the logon waited on";
    EXPECT_EQ(logon.exitCode, 1);
    EXPECT_GE(logonTime, 14000);
    EXPECT_LE(logonTime, 25000);
    EXPECT_EQ(LogLines(Path(S("logon.log"))).value(0), S("[T] [error]\tException on logon."));

    // Keepalive ends the waiting statement (60 s idle, 6 probes 10 s apart),
    // the reconnect gives up after its time-out, the other files fail at once.
    ASSERT_TRUE(import.waitForFinished(240000)) << "the import waited on";
    // Also measured from the freeze, so the logon's wait counts too. About 120 s of keepalive plus
    // the reconnect's time-out must land between 100 and 200 s.
    const qint64 importTime = frozen.elapsed();
    EXPECT_LE(importTime, 200000);
    EXPECT_GE(importTime, 100000);
    EXPECT_EQ(import.exitCode(), 2) << import.readAllStandardError().toStdString();
    const QStringList lines = LogLines(Path(S("import.log")));
    // The summary's counts vary with how many rows were stored before the freeze, so only its form
    // is checked.
    ASSERT_GE(lines.size(), 4) << lines.join(S("\n")).toStdString();
    EXPECT_TRUE(lines.join(S("\n")).contains(S("Lost connection"))) << lines.join(S("\n")).toStdString();
    EXPECT_TRUE(QRegularExpression(S("^\\[T\\] \\d+ records    Elapsed: T\\.  \\d+ rows can not convert\\.$"))
                    .match(lines.last())
                    .hasMatch())
        << lines.last().toStdString();
}

// A server stopped while the run waits for its answer: its kernel still
// acknowledges every packet, so only the stop signal can end the wait. The
// run ends 10 s after it, with the summary so far, and the server, resumed,
// has the rows stored before. The item cut off is failed, with a word that
// the server, resumed, may still store it.
TEST_F(ServerFaults, AStopSignalEndsARunWhoseServerFroze)
{
    // Same slow trigger as the test above. Here no port is dropped: the server is only stopped.
    Connection->ExecSQL(S("CREATE TABLE frozen (name VARCHAR(20) PRIMARY KEY, body LONGBLOB)"));
    Connection->ExecSQL(S("CREATE TRIGGER frozen_insert BEFORE INSERT ON frozen FOR EACH ROW "
                          "SET NEW.body = IF(SLEEP(0.3) = 0, NEW.body, NEW.body)"));
    for (int i = 0; i < 20; ++i)
        WriteFile(S("in/f%1.txt").arg(i, 2, 10, QLatin1Char('0')), "value");
    const QString task = ImportTask(S("frozen"));

    QProcess import;
    import.setProcessEnvironment(Env);
    import.start(vqtest::ProgramPath(),
                 LogonArgs(Server->Port) << S("task=") + task << S("logfile=") + Path(S("import.log")));
    ASSERT_TRUE(import.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (Rows(S("SELECT COUNT(*) FROM frozen")).value(0).toInt() < 2 && waited.elapsed() < 30000)
        QThread::msleep(50);
    ASSERT_GE(Rows(S("SELECT COUNT(*) FROM frozen")).value(0).toInt(), 2) << "the import did not get going";

    ::kill(pid_t(Server->Pid), SIGSTOP);
    // Not const, so it can be dismissed once the server is resumed by hand.
    auto resume = qScopeGuard([] { ::kill(pid_t(Server->Pid), SIGCONT); });
    QThread::msleep(1000);   // surely waiting now
    QElapsedTimer stopped;
    stopped.start();
    ::kill(pid_t(import.processId()), SIGTERM);
    // Waits up to 20 s. A run still alive by then is killed, so no program outlives the test.
    const bool ended = import.waitForFinished(20000);
    const qint64 stopTime = stopped.elapsed();
    if (!ended)
        import.kill();
    // The server is resumed before the checks because they query it through the checking
    // connection, which stays open in this test.
    resume.dismiss();
    ::kill(pid_t(Server->Pid), SIGCONT);

    ASSERT_TRUE(ended) << "the run waited on";
    // The run is expected to end about 10 s after the signal, not at once.
    EXPECT_GE(stopTime, 9000);
    EXPECT_EQ(import.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(import.exitCode(), 1) << import.readAllStandardError().toStdString();
    const QStringList lines = LogLines(Path(S("import.log")));
    // The last five lines are checked in turn: the file under way, the lost connection, the word
    // on the cut item, a summary with exactly one row refused, and the stop line.
    ASSERT_GE(lines.size(), 6) << lines.join(S("\n")).toStdString();
    EXPECT_TRUE(QRegularExpression(S("^\\[T\\] ") + QRegularExpression::escape(Path(S("in/f"))) + S("\\d\\d\\.txt$"))
                    .match(lines[lines.size() - 5])
                    .hasMatch())
        << lines.join(S("\n")).toStdString();
    EXPECT_TRUE(lines[lines.size() - 4].startsWith(S("Lost connection"))) << lines.join(S("\n")).toStdString();
    EXPECT_EQ(lines[lines.size() - 3],
              S("[T] The connection was cut while it was written; whether it was stored is not known."));
    EXPECT_TRUE(QRegularExpression(S("^\\[T\\] \\d+ records    Elapsed: T\\.  1 rows can not convert\\.$"))
                    .match(lines[lines.size() - 2])
                    .hasMatch())
        << lines.join(S("\n")).toStdString();
    EXPECT_EQ(lines.last(), S("[T] [error]\tThe run was stopped by a signal."));
    // Rows stored before the freeze are still there once the server runs again.
    EXPECT_GE(Rows(S("SELECT COUNT(*) FROM frozen")).value(0).toInt(), 2);
}

}  // namespace
