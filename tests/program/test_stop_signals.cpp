// One stop signal ends an unattended run wherever it waits: between the
// statements of a script, on a script that is still being piped in, in a
// logon that gets no answer. Each run is the built program against the test
// MariaDB (or a port that never answers), its log read back.
#include "CmdLineTestRun.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using cmdtest::S;

const QString StopLine = S("[T] [error]\tThe run was stopped by a signal.");

class StopSignals : public cmdtest::CmdLineTest {
protected:
    void Start(QProcess& process, const QStringList& arguments) const
    {
        process.setProcessEnvironment(Env);
        process.start(vqtest::ProgramPath(), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    // Waits until the log holds text.
    bool AwaitLog(const QString& text, int timeoutMs = 30000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (!ReadFile(LogFile()).contains(text.toUtf8())) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // Sends SIGTERM and waits for the end: the milliseconds that took, -1
    // when the run went on (it is then killed). signalled: the wall-clock
    // time in seconds right after the signal was sent.
    static qint64 StopAndTime(QProcess& process, int timeoutMs, double* signalled = nullptr)
    {
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(process.processId()), SIGTERM);
        if (signalled)
            *signalled = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        if (process.waitForFinished(timeoutMs))
            return clock.elapsed();
        process.kill();
        process.waitForFinished();
        return -1;
    }
};

// Each statement takes a few milliseconds and notes when it ran: a stop lets
// the statement under way end and runs no other.
TEST_F(StopSignals, AScriptStopsBetweenTwoStatements)
{
    constexpr int Statements = 3000;
    Exec(S("CREATE TABLE ticks (n INT, at DOUBLE)"));
    QByteArray script;
    for (int i = 1; i <= Statements; ++i)
        script += "INSERT INTO ticks VALUES (" + QByteArray::number(i) + ", UNIX_TIMESTAMP(SYSDATE(6)) + SLEEP(0.002));\n";
    WriteFile(S("script.sql"), script);

    QProcess process;
    Start(process, LogonArgs() << S("sql=") + Path(S("script.sql")) << LogArg());
    ASSERT_TRUE(AwaitLog(S("start execute sql.")));
    QThread::msleep(2000);
    double signalled = 0;
    const qint64 took = StopAndTime(process, 5000, &signalled);
    ASSERT_GE(took, 0) << "the script ran on";

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << process.readAllStandardError().toStdString();
    const int stored = Rows(S("SELECT COUNT(*) FROM ticks")).value(0).toInt();
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, Statements);
    // At most the statement under way as the signal came, or sent after a
    // check just before it.
    EXPECT_LE(Rows(S("SELECT COUNT(*) FROM ticks WHERE at > %1").arg(signalled, 0, 'f', 6)).value(0).toInt(), 1);
    const QStringList lines = LogLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({S("[T] [info]\tend execute sql."), StopLine}))
        << "no server error, the stop line last";
}

// A statement that does not end is cut off at the cut; nothing after it runs.
TEST_F(StopSignals, AScriptStatementThatDoesNotEndIsCutOff)
{
    Exec(S("CREATE TABLE s (v INT)"));
    WriteFile(S("script.sql"), "INSERT INTO s VALUES (1);\nSELECT SLEEP(60);\nINSERT INTO s VALUES (3);\n");
    QProcess process;
    Start(process, LogonArgs() << S("sql=") + Path(S("script.sql")) << LogArg());
    ASSERT_TRUE(AwaitLog(S("start execute sql.")));
    QThread::msleep(1000);
    const qint64 took = StopAndTime(process, 20000);
    ASSERT_GE(took, 0) << "the statement was never cut";
    EXPECT_GE(took, 9000);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(Rows(S("SELECT v FROM s")), QStringList({S("1")}));
    const QStringList lines = LogLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[lines.size() - 3].startsWith(S("[T] [error]\tException on execute sql: ")));
    EXPECT_TRUE(lines[lines.size() - 3].endsWith(S(" at line 2 of the script"))) << lines.join(S("\n")).toStdString();
    EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({S("[T] [info]\tend execute sql."), StopLine}));
}

// A script piped in is read to its end, in whatever pieces it comes, and
// then runs.
TEST_F(StopSignals, AScriptFromAPipeRunsOnceWhole)
{
    Exec(S("CREATE TABLE s (v INT)"));
    QProcess process;
    Start(process, LogonArgs() << S("sql=/dev/stdin") << LogArg());
    process.write("INSERT INTO s VALUES (1);\nINSERT INTO s ");
    QThread::msleep(300);
    process.write("VALUES (2);\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << LogLines().join(S("\n")).toStdString();
    EXPECT_EQ(Rows(S("SELECT v FROM s ORDER BY v")), QStringList({S("1"), S("2")}));
}

// A device has no end to wait for: the script is refused before anything of
// it is read, where /dev/zero would otherwise fill the memory.
TEST_F(StopSignals, AScriptThatIsADeviceWithoutEndIsRefusedAtOnce)
{
    const QString zero = Path(S("zero.sql"));
    ASSERT_TRUE(QFile::link(S("/dev/zero"), zero));
    const auto run = vqtest::RunProcess(vqtest::ProgramPath(), LogonArgs() << S("sql=") + zero << LogArg(), Env, 10000);
    ASSERT_TRUE(run.finished) << "still reading after 10 s";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LogLines(),
              QStringList({S("[T] [info]\tstart execute sql."),
                           S("[T] [error]\tException on execute sql: The file \"%1\" is neither a regular file nor a "
                             "pipe.")
                               .arg(zero),
                           S("[T] [info]\tend execute sql.")}));
}

// While the script's pipe stays open, or a named pipe has no writer at all,
// the run waits for it; a stop ends that wait with nothing of it run.
TEST_F(StopSignals, AStopEndsTheWaitForAScriptPipe)
{
    Exec(S("CREATE TABLE s (v INT)"));
    const QString fifo = Path(S("script.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char* what;
        QString script;
    } cases[] = {
        {"standard input, written in part", S("/dev/stdin")},
        {"a named pipe nobody writes to", fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(LogFile());
        QProcess process;
        Start(process, LogonArgs() << S("sql=") + c.script << LogArg());
        ASSERT_TRUE(AwaitLog(S("start execute sql.")));
        process.write("INSERT INTO s VALUES (3);\n");
        QThread::msleep(1000);
        const qint64 took = StopAndTime(process, 3000);
        ASSERT_GE(took, 0) << "the run waited on for the pipe's end";
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(Rows(S("SELECT v FROM s")), QStringList());
        EXPECT_EQ(LogLines(), QStringList({S("[T] [info]\tstart execute sql."), S("[T] [info]\tend execute sql."),
                                           StopLine}));
    }
}

// A port that takes the connection but never says a word: the logon waits
// for the server's greeting. The stop cuts it at the cut's time, before the
// logon's own time-out.
TEST_F(StopSignals, AStopEndsALogonThatGetsNoAnswerAtTheCut)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    const auto closeListener = qScopeGuard([listener] { ::close(listener); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    WriteFile(S("script.sql"), "SELECT 1;\n");
    QStringList arguments = LogonArgs();
    arguments.replaceInStrings(QRegularExpression(S("^mysql_port=.*")),
                               S("mysql_port=%1").arg(ntohs(address.sin_port)));

    QProcess process;
    Start(process, arguments << S("sql=") + Path(S("script.sql")) << LogArg());
    QThread::msleep(1000);
    const qint64 took = StopAndTime(process, 30000);
    ASSERT_GE(took, 0);
    EXPECT_GE(took, 9000) << "the logon is the run's current item: it has until the cut";
    EXPECT_LE(took, 12000) << "the logon ran to its own time-out";
    EXPECT_EQ(process.exitCode(), 1);
    const QStringList lines = LogLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.first(), S("[T] [error]\tException on logon."));
    EXPECT_EQ(lines.last(), StopLine);
}

}  // namespace
