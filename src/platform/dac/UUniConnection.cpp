/*
 * Manages one session with a MySQL or MariaDB server through the C client library. OpenSession
 * builds a handle with a fixed character set, packet limit, LOCAL INFILE off, a connect timeout,
 * keepalive and strict sql_mode. Connect stores the handle and bumps the generation, and
 * CloseSession notifies every registered client before closing it. Each statement calls
 * AcquireLine first, so a cursor still reading a result gives up the line or the call raises.
 * Errors pass through RaiseError, which reconnects when the code means the session is gone. When
 * stop-watched, the socket is registered for the stop signal and library waits poll in slices that
 * quit once StopCutConnection reports a cut.
 */
#include "UUniConnection.h"
#include "UUniSqlUtil.h"
#include "UUniTableCatalog.h"

#include "UUniCursor.h"
#include "UUniError.h"
#include "UUniTextCursor.h"
#include "base/UNetUtil.h"
#include "base/UStopRequest.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <poll.h>

namespace {

// The client never refuses a packet: the server's max_allowed_packet is the
// limit that counts.
constexpr unsigned long ClientMaxAllowedPacket = 1UL << 30;

// Errors after which the session is gone (or the server is closing it).
bool IsSessionLost(unsigned code)
{
    // RaiseError reconnects on exactly these codes before throwing.
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_SERVER_LOST_EXTENDED
        || code == ER_NET_PACKET_TOO_LARGE || code == ER_CONNECTION_KILLED;
}

// How soon a wait of the watched connection notices the stop cut.
constexpr int CutCheckMilliseconds = 200;

// Every wait of the client library on the watched connection's socket (the
// connect, the logon's handshake, each read and write): a poll in short
// slices that gives up once the stop cut came. Shutting the socket down
// cannot end every one of them: a connect under way has no registered socket.
extern "C" int WaitUnlessCut(my_socket socket, my_bool forRead, int timeoutMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, and a negative timeout means no deadline. With 500 ms the slices
    // are 200, 200, then about 100. A timeout in that last slice returns 0.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    pollfd wanted{int(socket), short(forRead ? POLLIN : POLLOUT), 0};
    for (;;) {
        if (StopCutConnection()) {
            // A cut is reported to the library as a failed wait with errno set, before any poll is
            // tried.
            errno = ECONNABORTED;
            return -1;
        }
        int slice = CutCheckMilliseconds;
        bool lastSlice = false;
        if (timeoutMilliseconds >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= slice) {
                slice = int(std::max<long long>(left, 0));
                lastSlice = true;
            }
        }
        const int ready = ::poll(&wanted, 1, slice);
        // EINTR and a quiet non-final slice both loop back, so the cut is checked again.
        if (ready > 0 || (ready < 0 && errno != EINTR) || (ready == 0 && lastSlice))
            return ready;
    }
}

void UseCutAwareWaits(MYSQL* handle, bool watched)
{
    // Unwatching passes nullptr in place of the hook.
    mysql_optionsv(handle, MARIADB_OPT_IO_WAIT, watched ? &WaitUnlessCut : nullptr);
}

}  // namespace

TUniConnection::TUniConnection(TComponent* owner) : TComponent(owner)
{
}

TUniConnection::~TUniConnection()
{
    // Disconnecting first gives clients ConnectionClosing while the handle is live. The list is
    // copied and cleared before ConnectionDestroyed, so a client calling RemoveClient meanwhile
    // cannot disturb the loop.
    Disconnect();
    const std::vector<TUniConnectionClient*> clients = FClients;
    FClients.clear();
    for (TUniConnectionClient* client : clients)
        client->ConnectionDestroyed();
}

void TUniConnection::SetConnected(bool value)
{
    if (value)
        Connect();
    else
        Disconnect();
}

MYSQL* TUniConnection::OpenSession(bool forKill) const
{
    const QString provider = FProviderName.trimmed();
    // A blank provider or "MySQL" in any letter case is accepted. Anything else raises before a
    // handle exists.
    if (!provider.isEmpty() && provider.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) != 0)
        throw EUniError(QStringLiteral("Unknown provider: %1").arg(FProviderName));
    MYSQL* handle = mysql_init(nullptr);
    if (!handle)
        throw EUniError(QStringLiteral("Out of memory"), CR_OUT_OF_MEMORY);
    const bool unicode = FSpecificOptions.BoolValue(QStringLiteral("UseUnicode"), false);
    // Connect reads the same UseUnicode option into FUnicode, so EncodeText matches the session's
    // character set.
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, unicode ? "utf8mb4" : "latin1");
    const unsigned long packet = ClientMaxAllowedPacket;
    mysql_options(handle, MYSQL_OPT_MAX_ALLOWED_PACKET, &packet);
    const unsigned int localInfile = 0;
    mysql_options(handle, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    // A server that never answers ends the logon instead of holding it.
    const int timeout = FSpecificOptions.Value(QStringLiteral("ConnectionTimeout")).toInt();
    // A missing, zero, negative or non-numeric value ("abc" gives 0) falls back to
    // ConnectTimeoutSeconds.
    const unsigned int seconds = unsigned(timeout > 0 ? timeout : ConnectTimeoutSeconds);
    mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &seconds);
    // The kill session gets no cut-aware waits, no database and no strict mode, so it can still
    // reach the server.
    if (FStopWatched && !forKill)
        UseCutAwareWaits(handle, true);
    const QByteArray host = FServer.trimmed().toUtf8();
    const QByteArray user = FUsername.toUtf8();
    const QByteArray password = FPassword.toUtf8();
    const QByteArray database = forKill ? QByteArray() : FDatabase.trimmed().toUtf8();
    const QByteArray socket = FSpecificOptions.Value(QStringLiteral("Socket")).toUtf8();
    // No CLIENT_MULTI_STATEMENTS: one statement per call, always.
    if (!mysql_real_connect(handle, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                            password.constData(), database.isEmpty() ? nullptr : database.constData(),
                            unsigned(std::max(FPort, 0)), socket.isEmpty() ? nullptr : socket.constData(),
                            CLIENT_MULTI_RESULTS)) {
        // Error details are read before mysql_close frees the handle.
        const unsigned code = mysql_errno(handle);
        // Before the handshake settles a character set the server writes UTF-8.
        const QString message = QString::fromUtf8(mysql_error(handle));
        const QString state = QString::fromLatin1(mysql_sqlstate(handle));
        mysql_close(handle);
        throw EUniError(message, int(code), state);
    }
    // Statements get no time limit; a dead link is noticed by keepalive.
    SetTcpKeepAlive(int(mysql_get_socket(handle)));
    if (!forKill)
        MakeSessionStrict(handle);
    return handle;
}

// A value too long for its column is refused, never stored cut, whatever the
// server's own sql_mode; its other modes stay.
void TUniConnection::MakeSessionStrict(MYSQL* handle)
{
    // The strict flag is appended to the current modes. An empty mode becomes just
    // STRICT_ALL_TABLES to avoid a leading comma, and 'ANSI_QUOTES' becomes
    // 'ANSI_QUOTES,STRICT_ALL_TABLES'.
    static const char sql[] = "SET SESSION sql_mode = IF(@@SESSION.sql_mode = '', 'STRICT_ALL_TABLES', "
                              "CONCAT(@@SESSION.sql_mode, ',STRICT_ALL_TABLES'))";
    if (mysql_real_query(handle, sql, sizeof sql - 1) == 0)
        return;
    const unsigned code = mysql_errno(handle);
    const QString message = QString::fromUtf8(mysql_error(handle));
    const QString state = QString::fromLatin1(mysql_sqlstate(handle));
    // On failure the handle is closed here, so OpenSession never returns a half-prepared session.
    mysql_close(handle);
    throw EUniError(message, int(code), state);
}

void TUniConnection::Connect()
{
    // Connect does nothing when already connected; changed settings take effect only after a
    // Disconnect.
    if (FHandle)
        return;
    // After a cut, no new session is opened.
    if (FStopWatched && StopCutConnection())
        throw EUniError(QStringLiteral("The run was stopped by a signal."), CR_CONNECTION_ERROR);
    FHandle = OpenSession(false);
    FUnicode = FSpecificOptions.BoolValue(QStringLiteral("UseUnicode"), false);
    // The packet size is read again for the new session, and the generation change marks older
    // prepared statements stale.
    FMaxAllowedPacket = -1;
    ++FGeneration;
    if (FStopWatched)
        SetStopSocket(int(mysql_get_socket(FHandle)));
}

void TUniConnection::SetStopWatched(bool watched)
{
    // Turning watching off unregisters the socket. Without a handle only the flag changes, and the
    // next Connect applies it.
    if (FStopWatched && !watched)
        SetStopSocket(-1);
    FStopWatched = watched;
    if (!FHandle)
        return;
    UseCutAwareWaits(FHandle, watched);
    if (watched)
        SetStopSocket(int(mysql_get_socket(FHandle)));
}

void TUniConnection::CloseSession(bool lost)
{
    if (!FHandle)
        return;
    // The list is copied because a client may remove itself while being notified.
    const std::vector<TUniConnectionClient*> clients = FClients;
    for (TUniConnectionClient* client : clients) {
        if (lost)
            client->ConnectionLost();
        else
            client->ConnectionClosing();
    }
    // The line holder is dropped after clients are told, since their results belong to the session
    // being closed.
    FLineHolder = nullptr;
    if (FStopWatched)
        SetStopSocket(-1);
    mysql_close(FHandle);
    FHandle = nullptr;
    FMaxAllowedPacket = -1;
}

void TUniConnection::Disconnect()
{
    CloseSession(false);
}

void TUniConnection::Reconnect()
{
    // Clients hear ConnectionLost, so they free native handles without talking to the dead
    // session.
    CloseSession(true);
    try {
        Connect();
    } catch (const Exception&) {
        // Stays disconnected; the original error is what the caller reports.
    }
}

QString TUniConnection::ServerVersion() const
{
    return FHandle ? QString::fromLatin1(mysql_get_server_info(FHandle)) : QString();
}

unsigned long TUniConnection::ThreadId() const
{
    return FHandle ? mysql_thread_id(FHandle) : 0;
}

MYSQL* TUniConnection::CheckedHandle() const
{
    if (!FHandle)
        throw EUniError(QStringLiteral("Connection is not opened"), CR_CONNECTION_ERROR);
    return FHandle;
}

void TUniConnection::AcquireLine()
{
    // CheckedHandle raises when not connected.
    CheckedHandle();
    if (!FLineHolder)
        return;
    if (TUniCursorOwner* owner = FLineHolder->Owner())
        owner->YieldLine();
    // Success is judged only by FLineHolder being null after YieldLine. A holder with no owner, or
    // one that keeps the line, raises CR_COMMANDS_OUT_OF_SYNC.
    if (FLineHolder)
        throw EUniError(QStringLiteral("The connection is busy: a unidirectional result is still being "
                                       "read. Close that query before running another statement."),
                        CR_COMMANDS_OUT_OF_SYNC);
}

void TUniConnection::RaiseError(unsigned errorCode, const QString& message, const QString& sqlState)
{
    if (IsSessionLost(errorCode))
        Reconnect();
    throw EUniError(message, int(errorCode), sqlState);
}

void TUniConnection::RaiseLastError()
{
    if (!FHandle)
        throw EUniError(QStringLiteral("Connection is not opened"), CR_CONNECTION_ERROR);
    // The message is decoded in the session's character set, and -1 means it ends at its NUL.
    RaiseError(mysql_errno(FHandle), DecodeText(mysql_error(FHandle), -1),
               QString::fromLatin1(mysql_sqlstate(FHandle)));
}

void TUniConnection::SetDatabase(const QString& value)
{
    // The server is switched only on a live session with a non-blank, different name. Otherwise
    // the name is just stored for the next connect. A failed switch raises before FDatabase
    // changes.
    if (FHandle && !value.trimmed().isEmpty() && value != FDatabase) {
        AcquireLine();
        const QByteArray name = EncodeText(value.trimmed());
        if (mysql_select_db(FHandle, name.constData()) != 0)
            RaiseLastError();
    }
    FDatabase = value;
}

qint64 TUniConnection::ExecSQL(const QString& sql)
{
    AcquireLine();
    // The table catalog is cleared for any non-reading statement before it runs.
    StatementRun(sql);
    const QByteArray text = EncodeText(sql);
    if (mysql_real_query(FHandle, text.constData(), (unsigned long)(text.size())) != 0)
        RaiseLastError();
    // A statement that returns rows has them read away through a cursor and closed, and reports 0.
    // Otherwise the affected count is taken before SkipMoreResults drains any further results that
    // CLIENT_MULTI_RESULTS allows.
    if (mysql_field_count(FHandle) > 0) {
        MYSQL_RES* result = mysql_use_result(FHandle);
        if (!result)
            RaiseLastError();
        TUniTextCursor cursor(this, nullptr, result);
        cursor.Close();
        return 0;
    }
    const qint64 affected = qint64(mysql_affected_rows(FHandle));
    SkipMoreResults(*this);
    return affected;
}

bool TUniConnection::KillRunningQuery()
{
    if (!FHandle)
        return false;
    try {
        // A second session is opened with the same login, because the busy one cannot send
        // commands until its statement ends.
        MYSQL* killer = OpenSession(true);
        const QByteArray sql = "KILL QUERY " + QByteArray::number(qulonglong(mysql_thread_id(FHandle)));
        const bool done = mysql_real_query(killer, sql.constData(), (unsigned long)(sql.size())) == 0;
        mysql_close(killer);
        return done;
    } catch (const Exception&) {
        return false;   // the rows are then read away instead
    }
}

qint64 TUniConnection::MaxAllowedPacket()
{
    // -1 means not yet read for this session, and it is returned as is when disconnected.
    if (FMaxAllowedPacket >= 0 || !FHandle)
        return FMaxAllowedPacket;
    AcquireLine();
    static const char sql[] = "SELECT @@max_allowed_packet";
    if (mysql_real_query(FHandle, sql, sizeof sql - 1) != 0)
        RaiseLastError();
    MYSQL_RES* result = mysql_store_result(FHandle);
    if (!result)
        RaiseLastError();
    MYSQL_ROW row = mysql_fetch_row(result);
    // A missing row or NULL value is cached as 0.
    FMaxAllowedPacket = row && row[0] ? QByteArray(row[0]).toLongLong() : 0;
    mysql_free_result(result);
    return FMaxAllowedPacket;
}

void TUniConnection::AddClient(TUniConnectionClient* client)
{
    // Adding a client that is already registered does nothing.
    if (std::find(FClients.begin(), FClients.end(), client) == FClients.end())
        FClients.push_back(client);
}

void TUniConnection::RemoveClient(TUniConnectionClient* client)
{
    // Every occurrence of the client is removed.
    FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
}

QByteArray TUniConnection::EncodeText(const QString& text) const
{
    return ::EncodeText(text, SessionEncoding());
}

QString TUniConnection::DecodeText(const char* data, qsizetype size) const
{
    if (!data)
        return {};
    // A negative size means the text ends at its NUL.
    if (size < 0)
        size = qsizetype(qstrlen(data));
    return ::DecodeText(QByteArray::fromRawData(data, size), SessionEncoding());
}

TUniTableCatalog& TUniConnection::TableCatalog()
{
    // The catalog is created on first use and lives as long as the connection.
    if (!FTableCatalog)
        FTableCatalog = std::make_unique<TUniTableCatalog>();
    return *FTableCatalog;
}

void TUniConnection::StatementRun(const QString& sql)
{
    // Nothing is done while no catalog exists. IsReadingStatement decides which statements leave
    // it intact.
    if (FTableCatalog && !IsReadingStatement(sql))
        FTableCatalog->Clear();
}
