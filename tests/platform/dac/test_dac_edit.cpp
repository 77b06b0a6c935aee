/*
 * Tests TUniQuery editing against a live database server through gtest fixtures. Each test builds
 * its own tables through the fixture's connection and opens a query with PagedQuery, so rows
 * arrive fifteen at a time. It then moves, edits, posts, cancels or deletes, and checks both the
 * data set's state and the server's rows through Scalar or Snapshot. DataSetEdit adds the MakeRows
 * helper, and DataSetRoundTrip adds table r plus SHA-256 helpers that compare bytes on both sides.
 * Some tests use a second connection to delete rows or change columns behind the query, then
 * expect the query to notice on its next Post or Open.
 */
#include "DacTestSupport.h"

#include "platform/dac/UDataSource.h"
#include "platform/dac/UFieldDataLink.h"
#include "platform/dac/UUniError.h"
#include "platform/dac/UUniScript.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace dactest;

namespace {

// A query as the data window opens it: FetchRows 15, rows read on demand.
std::unique_ptr<TUniQuery> PagedQuery(TUniConnection& connection, const QString& sql)
{
    // The caller owns the returned query and must keep the connection alive for as long as the
    // query lives.
    auto query = std::make_unique<TUniQuery>();
    query->SetConnection(&connection);
    query->SetFetchRows(15);
    // With FetchAll off, Open reads only the first FetchRows rows, and later rows are read as
    // moves reach them; the tests below count on that via KeptRowCount.
    query->SpecificOptions().SetValue(QStringLiteral("FetchAll"), QStringLiteral("False"));
    query->SetSQL(sql);
    return query;
}

// Counts the rows a data set announces as read after its open.
struct TFetchProbe : TDataLink {
    // -1 means nothing has been announced yet; the first call fixes the index of the first row
    // reported, and later calls leave it unchanged.
    qint64 First = -1;
    qint64 Count = 0;
    void RowsFetched(qint64 first, qint64 count) override
    {
        if (First < 0)
            First = first;
        // Counts add up across calls, so two batches of 15 and 70 report 85, the same as one batch
        // would.
        Count += count;
    }
};

}  // namespace

// Fixture for tests that need a fresh table t of numbered rows or build their own tables; the
// connection and database come from DacTest.
class DataSetEdit : public DacTest {
protected:
    void MakeRows(int count)
    {
        // Column b is a blob so that rows carry large values; the drain test hashes those values
        // to prove every byte survived.
        Connection->ExecSQL(QStringLiteral("create table t (id int primary key, v varchar(20), b blob)"));
        // seq_1_to_N is the server's sequence table, giving ids 1..count. For id 3, v is "row 3"
        // and b is char(65 + 3) = 'D' repeated 2000 times.
        Connection->ExecSQL(QStringLiteral("insert into t select seq, concat('row ', seq), repeat(char(65 + seq % 26), 2000) "
                                           "from seq_1_to_%1").arg(count));
    }
};

TEST_F(DataSetEdit, MovesKeepRowsAsTheyAreRead)
{
    MakeRows(40);
    // With 40 rows and FetchRows 15, the result is read in three batches: 15 at open, 30 after
    // crossing row 15, and all 40 at the end.
    auto query = PagedQuery(*Connection, QStringLiteral("select id, v from t order by id"));
    query->Open();
    EXPECT_TRUE(query->Bof());
    EXPECT_FALSE(query->Eof());
    EXPECT_EQ(query->RecNo(), 1);
    EXPECT_EQ(query->KeptRowCount(), 15);
    // Each step is one move followed by the position, the Bof/Eof flags and the number of kept
    // rows expected after it. The id column equals RecNo, which proves the cursor is on the right
    // row.
    struct Step {
        const char* Move;
        qint64 RecNo;
        bool Bof;
        bool Eof;
        qint64 Kept;
    } steps[] = {
        {"prior", 1, true, false, 15},   {"next", 2, false, false, 15},  {"by13", 15, false, false, 15},
        {"next", 16, false, false, 30},  {"first", 1, true, false, 30},  {"by39", 40, false, false, 40},
        {"next", 40, false, true, 40},   {"next", 40, false, true, 40},  {"prior", 39, false, false, 40},
        {"last", 40, false, true, 40},
    };
    // Traced: prior on row 1 stays on 1 with Bof set; "by13" goes from 2 to 15 with no fetch; next
    // to 16 reads a second batch (kept 30); first returns to 1 and keeps all 30; "by39" reads the
    // rest (kept 40); next past the end keeps row 40 and sets Eof; prior clears Eof; last sets it
    // again.
    for (const Step& step : steps) {
        const QString move = QString::fromLatin1(step.Move);
        // Any name other than the four plain moves is taken as "by<n>": mid(2) drops the "by"
        // prefix, so "by39" becomes MoveBy(39).
        if (move == QLatin1String("next"))
            query->Next();
        else if (move == QLatin1String("prior"))
            query->Prior();
        else if (move == QLatin1String("first"))
            query->First();
        else if (move == QLatin1String("last"))
            query->Last();
        else
            query->MoveBy(move.mid(2).toInt());
        // Placed after the move so that a failure names the step whose checks failed.
        SCOPED_TRACE(step.Move);
        EXPECT_EQ(query->RecNo(), step.RecNo);
        EXPECT_EQ(query->Bof(), step.Bof);
        EXPECT_EQ(query->Eof(), step.Eof);
        EXPECT_EQ(query->KeptRowCount(), step.Kept);
        EXPECT_EQ(query->FieldByName(QStringLiteral("id"))->AsLargeInt(), step.RecNo);
    }
}

TEST_F(DataSetEdit, EditPostAndCancel)
{
    MakeRows(3);
    auto query = PagedQuery(*Connection, QStringLiteral("select id, v from t order by id"));
    query->Open();
    // Editing needs a primary key in the result; id covers it here.
    ASSERT_TRUE(query->CanModify());
    query->Edit();
    query->FieldByName(QStringLiteral("v"))->SetAsString(QStringLiteral("changed"));
    // Cancel drops the pending value, so the field shows the value as read again.
    query->Cancel();
    EXPECT_EQ(query->FieldByName(QStringLiteral("v"))->AsString(), QStringLiteral("row 1"));
    query->Edit();
    query->FieldByName(QStringLiteral("v"))->SetAsString(QStringLiteral("changed"));
    query->Next();   // leaving the row posts it
    // Scalar runs on the same connection; the query already posted before moving, so the server
    // sees the change.
    EXPECT_EQ(Scalar(QStringLiteral("select v from t where id = 1")), QStringLiteral("changed"));
}

// The result is left partly read on purpose: running another statement on the connection has to
// pull in the unread rows first.
TEST_F(DataSetEdit, AnotherStatementDrainsThePartlyReadResult)
{
    MakeRows(100);
    auto query = PagedQuery(*Connection, QStringLiteral("select id, v, b from t order by id"));
    // The data source links the probe to the query, so RowsFetched reports are caught from the
    // first Open on.
    TDataSource source;
    source.SetDataSet(query.get());
    TFetchProbe link;
    link.SetDataSource(&source);
    query->Open();
    // Moves from row 1 to row 4, which is still inside the first batch of 15, so no extra rows are
    // read.
    query->MoveBy(3);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from t")), QStringLiteral("100"));
    // All 100 rows are kept after Scalar: 15 read at open plus 85 drained.
    EXPECT_EQ(query->KeptRowCount(), 100);
    // The drained rows begin at index 15, just after the first batch. Count 85 shows they were
    // announced to the link; 15 + 85 = 100.
    EXPECT_EQ(link.First, 15);
    EXPECT_EQ(link.Count, 85);
    // Draining must not move the cursor, so row 4 stays current.
    EXPECT_EQ(query->RecNo(), 4);
    EXPECT_EQ(query->FieldByName(QStringLiteral("id"))->AsLargeInt(), 4);
    // Every kept row byte for byte, the large values read back from the spill file.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Walks from first to Eof over every kept row, feeding b into the hash in id order, to match
    // the server's group_concat order.
    for (query->First(); !query->Eof(); query->Next())
        hash.addData(query->FieldByName(QStringLiteral("b"))->AsBytes());
    // hex() and the server's sha2 both give lowercase hex, so the two strings compare directly.
    EXPECT_EQ(QString::fromLatin1(hash.result().toHex()),
              Scalar(QStringLiteral("select sha2(group_concat(b order by id separator ''), 256) from t")));
}

TEST_F(DataSetEdit, CloseWithRowsLeftDoesNotDrain)
{
    // 2000 rows of 2000-byte blobs make draining costly, so closing must give up the unread rows
    // rather than read them.
    MakeRows(2000);
    auto query = PagedQuery(*Connection, QStringLiteral("select id, v, b from t order by id"));
    TDataSource source;
    source.SetDataSet(query.get());
    TFetchProbe link;
    link.SetDataSource(&source);
    query->Open();
    query->Close();
    // No RowsFetched call at all: the 15 rows read by Open are not reported, and nothing was read
    // after it.
    EXPECT_EQ(link.Count, 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from t")), QStringLiteral("2000"));
    query->Open();
    // Refresh runs the query again, dropping the unread rows of the first run; the fresh run again
    // keeps just its first 15.
    query->Refresh();   // re-running closes early too
    EXPECT_EQ(link.Count, 0);
    EXPECT_EQ(query->KeptRowCount(), 15);
}

// Each case opens its SQL on a new connection, with or without Unicode, and compares CanModify and
// the per-field ReadOnly flags.
TEST_F(DataSetEdit, CanModifyOnlyWithOneTablesWholeKey)
{
    Connection->ExecSQL(QStringLiteral("create table p (id int primary key, v varchar(10))"));
    Connection->ExecSQL(QStringLiteral("create table c (a int, b int, v varchar(10), primary key (a, b))"));
    // A unique key on a not-null column counts as a row key; table n has the same key on a
    // nullable column and must not count.
    Connection->ExecSQL(QStringLiteral("create table u (x int not null, v varchar(10), unique key (x))"));
    Connection->ExecSQL(QStringLiteral("create table n (x int null, v varchar(10), unique key (x))"));
    Connection->ExecSQL(QStringLiteral("create table k (v varchar(10))"));
    // Column m is utf8mb4 and l is latin1. On a non-Unicode connection m is read-only, while l
    // stays editable.
    Connection->ExecSQL(QStringLiteral("create table w (id int primary key, l varchar(10) character set latin1, "
                                       "m varchar(10) character set utf8mb4)"));
    Connection->ExecSQL(QStringLiteral("create table wk (k varchar(10) character set utf8mb4 primary key, v int)"));
    // The table name holds a single quote and a doubled backtick, so the generated statements must
    // quote it correctly.
    Connection->ExecSQL(QStringLiteral("create table `q'b``t` (id int primary key, v varchar(10))"));
    Connection->ExecSQL(QStringLiteral("create view pv as select id, v from p"));
    struct Case {
        const char* Sql;
        bool Unicode;
        bool CanModify;
        const char* ReadOnlyFields;   // comma-separated
    } cases[] = {
        {"select id, v from p", true, true, ""},
        {"select v from p", true, false, ""},
        {"select a, v from c", true, false, ""},
        {"select b, a, v from c", true, true, ""},
        {"select x, v from u", true, true, ""},
        {"select x, v from n", true, false, ""},
        {"select v from k", true, false, ""},
        {"select p.id, p.v, k.v as kv from p join k", true, true, "kv"},
        {"select id, concat(v, 'x') as e, v from p", true, true, "e"},
        {"select z.id as i, z.v as w from p z", true, true, ""},
        {"select id, v from pv", true, false, ""},
        {"select id, l, m from w", false, true, "m"},
        {"select id, l, m from w", true, true, ""},
        {"select k, v from wk", false, false, ""},   // a key that arrived with "?" names no row
        {"select k, v from wk", true, true, ""},
        {"select id, v from `q'b``t`", true, true, ""},
    };
    // Cases traced: a key column missing from the select makes the query read-only ("select v from
    // p", "select a, v from c"); key columns in any order are enough ("select b, a, v"); a join
    // keeps only the keyed table writable and marks k's column read-only; computed columns such as
    // concat are read-only; a view is not writable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sql);
        // Each case uses its own connection because the Unicode setting is chosen when a
        // connection is created.
        auto connection = NewConnection(c.Unicode);
        connection->Connect();
        connection->SetDatabase(Database);
        auto query = PagedQuery(*connection, QString::fromLatin1(c.Sql));
        query->Open();
        EXPECT_EQ(query->CanModify(), c.CanModify);
        // Read-only queries have nothing further to check.
        if (!c.CanModify)
            continue;
        // SkipEmptyParts turns an empty list string into no fields, not one empty name.
        const QStringList readOnly = QString::fromLatin1(c.ReadOnlyFields).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 0; i < query->FieldCount(); ++i)
            EXPECT_EQ(query->Fields(i)->ReadOnly(), readOnly.contains(query->Fields(i)->FieldName()))
                << query->Fields(i)->FieldName().toStdString();
    }
}

// Each case writes one target row through Edit/Post and then Delete. The server's row list must
// change only at that row, which shows the key written into the WHERE clause names exactly one
// row.
TEST_F(DataSetEdit, BitKeysNameTheirRowInEditsAndDeletes)
{
    // Keys that share their low bytes, the sign bit of a signed 64-bit
    // number, and bytes of 00 inside the value.
    const struct {
        const char* Type;
        QStringList Keys;   // in key order
        int Target;
    } cases[] = {
        {"bit(1)", {"0", "1"}, 1},
        {"bit(1)", {"0", "1"}, 0},
        {"bit(64)", {"5", "9223372036854775808", "9223372036854775813", "18446744073709551615"}, 2},
        {"bit(64)", {"5", "9223372036854775808", "9223372036854775813", "18446744073709551615"}, 3},
        {"bit(64)", {"255", "72057594037927936", "72057594037928191"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Type) + " " + c.Keys.at(c.Target).toStdString());
        // The table is rebuilt for each case, because the bit width differs and the last case
        // leaves a row deleted.
        Connection->ExecSQL(QStringLiteral("drop table if exists b"));
        Connection->ExecSQL(QStringLiteral("create table b (k %1 primary key, v varchar(30), l blob)").arg(QLatin1String(c.Type)));
        QStringList expected;
        for (const QString& key : c.Keys) {
            Connection->ExecSQL(QStringLiteral("insert into b values (%1, 'v%1', 'l%1')").arg(key));
            expected << QStringLiteral("%1|v%1|l%1").arg(key);
        }
        // k + 0 prints the bit value as a decimal number, so rows compare with the key strings
        // used at insert.
        const QString rows = QStringLiteral("select group_concat(concat_ws('|', k + 0, v, l) order by k separator ' ') from b");
        auto query = PagedQuery(*Connection, QStringLiteral("select k, v, l from b order by k"));
        query->Open();
        ASSERT_TRUE(query->CanModify());
        // Next moves from row 0 to row Target, in key order.
        for (int i = 0; i < c.Target; ++i)
            query->Next();
        query->Edit();
        query->FieldByName(QStringLiteral("l"))->SetAsString(QStringLiteral("edited"));
        ASSERT_NO_THROW(query->Post());
        // Only the target's l column changes; its key and v stay as inserted.
        expected[c.Target] = QStringLiteral("%1|v%1|edited").arg(c.Keys.at(c.Target));
        EXPECT_EQ(Scalar(rows), expected.join(QLatin1Char(' ')));
        ASSERT_NO_THROW(query->Delete());
        // Delete removes the current row, which is still the one just edited, so the expected list
        // loses the same index.
        expected.removeAt(c.Target);
        EXPECT_EQ(Scalar(rows), expected.join(QLatin1Char(' ')));
    }
}

TEST_F(DataSetEdit, CatalogueIsReadAgainAfterAStatementOtherThanSelect)
{
    Connection->ExecSQL(QStringLiteral("create table t (id int, v varchar(10))"));
    auto query = PagedQuery(*Connection, QStringLiteral("select id, v from t"));
    query->Open();
    // Table t has no key yet, so the query is read-only.
    EXPECT_FALSE(query->CanModify());
    Connection->ExecSQL(QStringLiteral("alter table t add primary key (id)"));
    // Refresh must read the table's keys again after the ALTER, so the new primary key makes the
    // query writable.
    query->Refresh();
    EXPECT_TRUE(query->CanModify());
}

// Fixture for round-trip tests; table r has an auto-increment id, a unique not-null k, a longblob
// b and a text t.
class DataSetRoundTrip : public DataSetEdit {
protected:
    void SetUp() override
    {
        DataSetEdit::SetUp();
        Connection->ExecSQL(QStringLiteral("create table r (id int auto_increment primary key, k varchar(10) not null, "
                                           "b longblob, t text, unique key (k))"));
    }
    // Server-side SHA-256 of one row's blob as lowercase hex, which compares directly with Sha
    // below.
    QString ServerSha(int id) { return Scalar(QStringLiteral("select sha2(b, 256) from r where id = %1").arg(id)); }
    static QString Sha(const QByteArray& bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
};

TEST_F(DataSetRoundTrip, ValuesKeepEveryByte)
{
    // all holds the bytes 0 to 255 once each, so every byte value, including 00, passes through.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    struct Case {
        const char* Name;
        QByteArray Value;
        bool Null;
    } cases[] = {{"null", {}, true}, {"empty", QByteArray(""), false}, {"all bytes", all, false},
                 {"all bytes x 100", all.repeated(100), false}};
    Connection->ExecSQL(QStringLiteral("insert into r (k) values ('a')"));
    auto query = PagedQuery(*Connection, QStringLiteral("select id, k, b from r"));
    query->Open();
    // The field pointer stays valid across Edit and Post while the query stays open.
    TField* b = query->FieldByName(QStringLiteral("b"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        query->Edit();
        if (c.Null)
            b->Clear();
        else
            b->SetAsBytes(c.Value);
        query->Post();
        if (c.Null) {
            // On the server, "is null" gives 1 only for a real NULL, which tells the null case
            // apart from the empty one that follows.
            EXPECT_EQ(Scalar(QStringLiteral("select b is null from r")), QStringLiteral("1"));
            EXPECT_TRUE(b->IsNull());
        } else {
            EXPECT_EQ(ServerSha(1), Sha(c.Value));
            EXPECT_EQ(b->AsBytes(), c.Value);
            // DataSize must equal the byte count: 0 for empty, 256, and 25600.
            EXPECT_EQ(b->DataSize(), c.Value.size());
        }
    }
}

TEST_F(DataSetRoundTrip, LargeFileStreamsThroughTheSpillFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    // Writes a 64 MiB pattern file; the returned SHA-256 digest is empty if writing failed.
    const QByteArray digest = vqtest::WritePatternFile(path, 64);
    ASSERT_FALSE(digest.isEmpty());
    Connection->ExecSQL(QStringLiteral("insert into r (k) values ('a')"));
    auto query = PagedQuery(*Connection, QStringLiteral("select id, k, b from r"));
    query->Open();
    query->Edit();
    query->FieldByName(QStringLiteral("b"))->LoadFromFile(path);
    // 64 << 20 is 67108864 bytes, the full file.
    EXPECT_EQ(query->FieldByName(QStringLiteral("b"))->DataSize(), 64 << 20);
    query->Post();
    const QString sha = QString::fromLatin1(digest.toHex());
    EXPECT_EQ(ServerSha(1), sha);
    // Read back and saved as a file, through a reader in pieces.
    query->Refresh();
    const QString saved = dir.filePath(QStringLiteral("saved.bin"));
    query->FieldByName(QStringLiteral("b"))->SaveToFile(saved);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QCryptographicHash back(QCryptographicHash::Sha256);
    // addData reads the open file to its end, hashing the saved copy without loading it into one
    // array.
    back.addData(&file);
    EXPECT_EQ(QString::fromLatin1(back.result().toHex()), sha);
    auto reader = query->FieldByName(QStringLiteral("b"))->CreateReader();
    EXPECT_EQ(reader->size(), 64 << 20);
    // 3 << 20 is offset 3145728, 3 MiB into the value.
    ASSERT_TRUE(reader->seek(3 << 20));
    const QByteArray piece = reader->read(4);
    ASSERT_EQ(piece.size(), 4);
    // The expected second byte is (3 * 31 + 1 * 7) & 0xFF = 100, the value the test expects at 3
    // MiB + 1.
    EXPECT_EQ(piece[1], char((3 * 31 + 1 * 7) & 0xFF));
}

TEST_F(DataSetRoundTrip, KeysInsertsAndDeletes)
{
    Connection->ExecSQL(QStringLiteral("insert into r (k, t) values ('a', 'x'), ('b', 'y')"));
    auto query = PagedQuery(*Connection, QStringLiteral("select id, k, t from r order by id"));
    query->Open();
    // A changed key: the row is found by the key as it was read.
    query->Edit();
    query->FieldByName(QStringLiteral("id"))->SetAsString(QStringLiteral("10"));
    // The update finds the row by id 1, as it was read. The next Edit must then use 10, or the
    // second Post would miss the row.
    query->Post();
    query->Edit();
    query->FieldByName(QStringLiteral("t"))->SetAsString(QStringLiteral("after"));
    query->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select t from r where id = 10")), QStringLiteral("after"));
    // An insert before the current row; the auto-increment key is filled in,
    // so the new row can be edited again.
    query->Next();
    // Insert opens the new row in front of row 2, so it becomes row 2 and 'b' moves to row 3.
    query->Insert();
    EXPECT_EQ(query->RecNo(), 2);
    query->FieldByName(QStringLiteral("k"))->SetAsString(QStringLiteral("new"));
    // Post fills the id the server generated, so the read-back id matches the server's row for k =
    // 'new'.
    query->Post();
    const QString id = query->FieldByName(QStringLiteral("id"))->AsString();
    EXPECT_EQ(id, Scalar(QStringLiteral("select id from r where k = 'new'")));
    // This edit finds the new row by that generated id.
    query->Edit();
    query->FieldByName(QStringLiteral("t"))->SetAsString(QStringLiteral("again"));
    query->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select t from r where k = 'new'")), QStringLiteral("again"));
    // A cancelled insert leaves nothing behind.
    query->Insert();
    query->Cancel();
    // After Cancel, the count is back to three rows and the cursor returns to the 'new' row.
    EXPECT_EQ(query->KeptRowCount(), 3);
    EXPECT_EQ(query->FieldByName(QStringLiteral("k"))->AsString(), QStringLiteral("new"));
    // Delete removes 'new'; 'b', the row after it, becomes current.
    query->Delete();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from r")), QStringLiteral("2"));
    EXPECT_EQ(query->KeptRowCount(), 2);
    EXPECT_EQ(query->FieldByName(QStringLiteral("k"))->AsString(), QStringLiteral("b"));
    // Unchanged values still count as the row found.
    query->Edit();
    query->FieldByName(QStringLiteral("k"))->SetAsString(QStringLiteral("b"));
    EXPECT_NO_THROW(query->Post());
}

TEST_F(DataSetRoundTrip, UpdateErrorsKeepTheRowAndItsValues)
{
    Connection->ExecSQL(QStringLiteral("insert into r (k) values ('a'), ('b')"));
    auto query = PagedQuery(*Connection, QStringLiteral("select id, k from r order by id"));
    query->Open();
    QList<TUpdateKind> kinds;
    TUpdateAction answer = uaFail;
    // The handler records each failing kind and answers with whatever answer holds at the time.
    query->SetOnUpdateError([&](TUniDataSet*, const Exception&, TUpdateKind kind, TUpdateAction& action) {
        kinds << kind;
        action = answer;
    });
    // A duplicate key, answered fail and then abort.
    for (TUpdateAction action : {uaFail, uaAbort}) {
        answer = action;
        query->Edit();
        query->FieldByName(QStringLiteral("k"))->SetAsString(QStringLiteral("b"));
        if (action == uaFail)
            EXPECT_THROW(query->Post(), EUniError);
        else
            EXPECT_THROW(query->Post(), EAbort);
        // After the failed Post, the query stays in edit with the typed value, so the user can
        // correct it or cancel.
        EXPECT_EQ(query->State(), dsEdit);
        EXPECT_EQ(query->FieldByName(QStringLiteral("k"))->AsString(), QStringLiteral("b"));
        query->Cancel();
    }
    // A row deleted by another session before Post.
    auto other = NewConnection();
    other->Connect();
    other->SetDatabase(Database);
    other->ExecSQL(QStringLiteral("delete from r where k = 'a'"));
    answer = uaFail;
    query->Edit();
    query->FieldByName(QStringLiteral("k"))->SetAsString(QStringLiteral("c"));
    try {
        query->Post();
        ADD_FAILURE() << "Post of a deleted row passed";
    } catch (const EUniError& e) {
        // An update that reaches no row is reported with this message rather than passing.
        EXPECT_EQ(e.Message(), QStringLiteral("The row was not found: it was changed or deleted since it was read."));
    }
    EXPECT_EQ(query->State(), dsEdit);
    query->Cancel();
    // Delete of the same vanished row fails too; the handler sees it as ukDelete.
    EXPECT_THROW(query->Delete(), EUniError);
    // Three modify reports, for fail, abort and not found, then one delete report.
    EXPECT_EQ((kinds), (QList<TUpdateKind>{ukModify, ukModify, ukModify, ukDelete}));
}

TEST_F(DataSetEdit, ValueOverTheColumnWidthIsRefusedWhenSet)
{
    Connection->ExecSQL(QStringLiteral("create table f (id int primary key, b binary(4), c varchar(3))"));
    Connection->ExecSQL(QStringLiteral("insert into f values (1, 'abcd', 'abc')"));
    auto query = PagedQuery(*Connection, QStringLiteral("select id, b, c from f"));
    query->Open();
    query->Edit();
    // binary(4) takes at most 4 bytes, so 5 is refused at SetAsBytes, before Post.
    EXPECT_THROW(query->FieldByName(QStringLiteral("b"))->SetAsBytes("12345"), EUniError);
    EXPECT_NO_THROW(query->FieldByName(QStringLiteral("b"))->SetAsBytes("1234"));
    // Characters, not bytes, for character columns.
    EXPECT_NO_THROW(query->FieldByName(QStringLiteral("c"))->SetAsString(QStringLiteral("äöü")));
    EXPECT_THROW(query->FieldByName(QStringLiteral("c"))->SetAsString(QStringLiteral("äöüx")), EUniError);
    query->Post();
    // hex of the bytes "1234" is 31323334, followed by c unchanged.
    EXPECT_EQ(Scalar(QStringLiteral("select concat(hex(b), c) from f")), QStringLiteral("31323334äöü"));
}

TEST_F(DataSetEdit, DataLinksFollowTheDataSet)
{
    MakeRows(3);
    auto query = PagedQuery(*Connection, QStringLiteral("select id, v from t order by id"));
    TDataSource source;
    source.SetDataSet(query.get());
    // Each probe wraps a link on field v and counts its OnDataChange and OnUpdateData calls.
    // Pending holds the text that OnUpdateData writes into the field.
    struct TProbe {
        TFieldDataLink Link;
        int Changes = 0;
        int Updates = 0;
        QString Pending;
    };
    TProbe first, second;
    for (TProbe* probe : {&first, &second}) {
        probe->Link.SetFieldName(QStringLiteral("v"));
        probe->Link.SetDataSource(&source);
        probe->Link.SetOnDataChange([probe] { ++probe->Changes; });
        probe->Link.SetOnUpdateData([probe] {
            ++probe->Updates;
            probe->Link.Field()->SetAsString(probe->Pending);
        });
    }
    // Before Open there is no field to bind, so the link's Field is null.
    EXPECT_EQ(first.Link.Field(), nullptr);
    query->Open();
    ASSERT_NE(first.Link.Field(), nullptr);
    EXPECT_EQ(first.Link.Field()->AsString(), QStringLiteral("row 1"));
    const int before = first.Changes;
    query->Next();
    EXPECT_GT(first.Changes, before);
    // Edit through one link; Post runs only the modified link's hook.
    EXPECT_TRUE(first.Link.Edit());
    EXPECT_TRUE(second.Link.Editing());
    first.Pending = QStringLiteral("typed");
    // Only a link marked modified has its OnUpdateData run at Post, so only first writes its
    // pending text.
    first.Link.SetModified();
    query->Post();
    EXPECT_EQ(first.Updates, 1);
    EXPECT_EQ(second.Updates, 0);
    // Post clears the link's modified flag.
    EXPECT_FALSE(first.Link.Modified());
    // The write lands on row 2, where Next left the cursor.
    EXPECT_EQ(Scalar(QStringLiteral("select v from t where id = 2")), QStringLiteral("typed"));
    // Cancel forgets the pending edit and shows the value again.
    first.Link.Edit();
    first.Link.SetModified();
    const int beforeCancel = second.Changes;
    query->Cancel();
    EXPECT_FALSE(first.Link.Editing());
    // Cancel sends a data change to the links, so the second link redisplays the value; no update
    // hook runs.
    EXPECT_GT(second.Changes, beforeCancel);
    EXPECT_EQ(first.Updates, 1);
    // A read-only link does not edit.
    second.Link.SetReadOnly(true);
    // A read-only link refuses Edit and leaves the data set in browse.
    EXPECT_FALSE(second.Link.Edit());
    EXPECT_EQ(query->State(), dsBrowse);
    query->Close();
    // Close unbinds the field; the next Open binds the link to the new field object.
    EXPECT_EQ(first.Link.Field(), nullptr);
    query->Open();
    EXPECT_EQ(first.Link.Field(), query->FieldByName(QStringLiteral("v")));
}

namespace {

// Every value of the tables as "table/id/column" = value ("<null>" for NULL).
QMap<QString, QString> Snapshot(TUniConnection& connection, const QStringList& tables)
{
    // Keys are "table/id/column", so each table must have an id column. Two snapshots compare
    // equal only when every value matches.
    QMap<QString, QString> values;
    for (const QString& table : tables) {
        TUniQuery query;
        query.SetConnection(&connection);
        // The snapshot only reads, so it opens read-only and its own query leaves the caller's
        // queries untouched.
        query.SetReadOnly(true);
        query.SetSQL(QStringLiteral("select * from ") + table);
        query.Open();
        for (; !query.Eof(); query.Next()) {
            const QString id = query.FieldByName(QStringLiteral("id"))->AsString();
            for (int i = 0; i < query.FieldCount(); ++i) {
                const TField* field = query.Fields(i);
                // NULL is stored as "<null>", which keeps it distinct from an empty string.
                values[table + QLatin1Char('/') + id + QLatin1Char('/') + field->FieldName()] =
                    field->IsNull() ? QStringLiteral("<null>") : field->AsString();
            }
        }
    }
    return values;
}

}  // namespace

// In self-joins and two-table joins, only the columns of the alias whose key is in the result may
// be written. Each write must land on that alias's row and nowhere else.
TEST_F(DataSetEdit, JoinsWriteOnlyThroughTheAliasOfTheKey)
{
    Connection->ExecSQL(QStringLiteral("create table t (id int primary key, parent int, name varchar(10), body text)"));
    Connection->ExecSQL(QStringLiteral("create table o (id int primary key, note varchar(10))"));
    struct Edit {
        const char* Field;
        const char* Table;
        const char* Column;
        // The result column that holds the id of the row being written.
        const char* KeyField;   // the result column that holds the written row's id
    };
    struct Case {
        const char* Sql;
        const char* Editable;   // comma-separated
        std::vector<Edit> Edits;
    } cases[] = {
        {"select a.id, a.name, b.name as bname, b.body as bbody from t a join t b on b.id = a.parent order by a.id",
         "id,name",
         {{"name", "t", "name", "id"}}},
        {"select a.name as aname, b.id, b.name, b.body from t a join t b on b.id = a.parent order by a.id",
         "id,name,body",
         {{"name", "t", "name", "id"}, {"body", "t", "body", "id"}}},
        {"select a.id, a.name, b.id as bid, b.name as bname from t a join t b on b.id = a.parent order by a.id",
         "id,name",
         {{"name", "t", "name", "id"}}},
        {"select b.name as bname, a.body, a.id from t a join t b on b.id = a.parent order by a.id",
         "body,id",
         {{"body", "t", "body", "id"}}},
        {"select t.id, t.name, o.note from t join o on o.id = t.id order by t.id",
         "id,name",
         {{"name", "t", "name", "id"}}},
        {"select o.note, t.name, t.id from o join t on t.id = o.id order by o.id",
         "name,id",
         {{"name", "t", "name", "id"}}},
        {"select o.id as oid, o.note, t.name from o join t on t.id = o.id order by o.id",
         "oid,note",
         {{"note", "o", "note", "oid"}}},
    };
    const QStringList tables = {QStringLiteral("t"), QStringLiteral("o")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sql);
        // Both tables are refilled for each case, because edits from the case before changed them.
        Connection->ExecSQL(QStringLiteral("delete from t"));
        Connection->ExecSQL(QStringLiteral("delete from o"));
        Connection->ExecSQL(QStringLiteral("insert into t values (1, 2, 'one', 'body 1'), (2, 3, 'two', 'body 2'),"
                                           " (3, 1, 'three', 'body 3')"));
        Connection->ExecSQL(QStringLiteral("insert into o values (1, 'note 1'), (2, 'note 2'), (3, 'note 3')"));
        auto query = PagedQuery(*Connection, QString::fromLatin1(c.Sql));
        query->Open();
        ASSERT_TRUE(query->CanModify());
        const QStringList editable = QString::fromLatin1(c.Editable).split(QLatin1Char(','));
        for (int i = 0; i < query->FieldCount(); ++i) {
            const TField* field = query->Fields(i);
            EXPECT_EQ(field->CanModify(), editable.contains(field->FieldName())) << field->FieldName().toStdString();
            EXPECT_EQ(field->ReadOnly(), !editable.contains(field->FieldName())) << field->FieldName().toStdString();
        }
        // Each read-only field must refuse a value inside Edit; Cancel then returns to browse for
        // the next field.
        for (int i = 0; i < query->FieldCount(); ++i) {
            TField* field = query->Fields(i);
            if (!field->ReadOnly())
                continue;
            query->Edit();
            EXPECT_THROW(field->SetAsString(QStringLiteral("never")), EUniError) << field->FieldName().toStdString();
            query->Cancel();
        }
        for (const Edit& e : c.Edits) {
            SCOPED_TRACE(e.Field);
            // Traced for the b alias: the second row ordered by a.id is a = 2, whose partner is b
            // = 3. So the id field reads 3, and only t/3/name may change.
            query->Next();   // the second row: its key differs from its partner's
            QMap<QString, QString> expected = Snapshot(*Connection, tables);
            const QString id = query->FieldByName(QLatin1String(e.KeyField))->AsString();
            const QString value = QStringLiteral("E ") + QLatin1String(e.Field);
            expected[QLatin1String(e.Table) + QLatin1Char('/') + id + QLatin1Char('/') + QLatin1String(e.Column)] = value;
            query->Edit();
            query->FieldByName(QLatin1String(e.Field))->SetAsString(value);
            query->Post();
            EXPECT_EQ(Snapshot(*Connection, tables), expected);
            // Back to row 1, so the next edit's Next lands on the second row again.
            query->First();
        }
    }
}

// The query is opened once to build its write plan, then closed while another connection moves,
// renames or swaps columns. After reopening, an edit must land on the column now named.
TEST_F(DataSetEdit, AKeptPlanIsMadeAgainWhenAnotherClientChangedTheColumns)
{
    struct Case {
        const char* Sql;
        const char* Alter;      // statements split at ";"
        const char* Field;      // edited after the change
        const char* Column;     // where the edit must land
    } cases[] = {
        {"select * from r", "alter table r modify b varchar(10) after id", "b", "b"},
        {"select * from r", "alter table r change b c varchar(10)", "c", "c"},
        {"select * from r",
         "alter table r change a b2 varchar(10); alter table r change b a varchar(10); "
         "alter table r change b2 b varchar(10)",
         "a", "a"},
        {"select a, b, id from r", "alter table r modify b varchar(10) after id", "b", "b"},
    };
    auto other = NewConnection();
    other->Connect();
    other->SetDatabase(Database);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Alter);
        Connection->ExecSQL(QStringLiteral("drop table if exists r"));
        Connection->ExecSQL(QStringLiteral("create table r (id int primary key, a varchar(10), b varchar(10))"));
        Connection->ExecSQL(QStringLiteral("insert into r values (1, 'a1', 'b1'), (2, 'a2', 'b2')"));
        auto query = PagedQuery(*Connection, QString::fromLatin1(c.Sql));
        query->Open();
        ASSERT_TRUE(query->CanModify());
        // Closing first lets the ALTER run while the query holds no open result.
        query->Close();

        for (const QString& alter : QString::fromLatin1(c.Alter).split(QLatin1Char(';')))
            other->ExecSQL(alter);
        const QStringList tables = {QStringLiteral("r")};
        // Taken after the ALTER, so it already reflects the new column names and order.
        QMap<QString, QString> expected = Snapshot(*other, tables);
        // Assumes the query's second row is id 2, as the expected key shows.
        expected[QStringLiteral("r/2/") + QLatin1String(c.Column)] = QStringLiteral("new");

        query->Open();
        ASSERT_TRUE(query->CanModify());
        query->Next();
        query->Edit();
        query->FieldByName(QLatin1String(c.Field))->SetAsString(QStringLiteral("new"));
        query->Post();
        EXPECT_EQ(Snapshot(*other, tables), expected);
    }
}

TEST_F(DataSetEdit, AKeptPlanIsMadeAgainWhenAnotherClientChangedAWidthOrAKey)
{
    auto other = NewConnection();
    other->Connect();
    other->SetDatabase(Database);
    // Builds r, opens and closes the query to build its plan, runs the statements from the other
    // connection, reopens and hands the query to edit.
    const auto run = [&](const QString& alter, const std::function<void(TUniQuery&)>& edit) {
        Connection->ExecSQL(QStringLiteral("drop table if exists r"));
        Connection->ExecSQL(QStringLiteral("create table r (id int primary key, a varchar(10), b varchar(10))"));
        Connection->ExecSQL(QStringLiteral("insert into r values (1, 'a1', 'b1'), (2, 'a2', 'b2')"));
        auto query = PagedQuery(*Connection, QStringLiteral("select * from r"));
        query->Open();
        ASSERT_TRUE(query->CanModify());
        query->Close();
        for (const QString& statement : alter.split(QLatin1Char(';')))
            other->ExecSQL(statement);
        query->Open();
        ASSERT_TRUE(query->CanModify());
        edit(*query);
    };
    // group_concat joins each row's id, a and b with no separator, and rows with commas:
    // "1a1b1,2a2b2".
    const auto rows = [&] { return Scalar(QStringLiteral("select group_concat(id, a, b order by a) from r")); };

    // A narrower column: the old width would let a value through that the
    // server cuts or refuses.
    run(QStringLiteral("alter table r modify b varchar(3)"), [](TUniQuery& query) {
        query.Next();
        query.Edit();
        // varchar(3) now refuses the four characters of "four"; with the old width of 10 the value
        // would be let through.
        EXPECT_THROW(query.FieldByName(QStringLiteral("b"))->SetAsString(QStringLiteral("four")), EUniError);
        query.Cancel();
    });
    // The refused value never reached the server.
    EXPECT_EQ(rows(), QStringLiteral("1a1b1,2a2b2"));

    // Another key: id now repeats, so a write by id would reach the first
    // row of id 2, not the one edited.
    run(QStringLiteral("alter table r drop primary key, add primary key (a); insert into r values (2, 'a3', 'b3')"),
        [](TUniQuery& query) {
            query.Next();
            // The rows are not ordered, so the assert checks the cursor is on a3 before editing.
            query.Next();
            ASSERT_EQ(query.FieldByName(QStringLiteral("a"))->AsString(), QStringLiteral("a3"));
            query.Edit();
            query.FieldByName(QStringLiteral("b"))->SetAsString(QStringLiteral("new"));
            query.Post();
        });
    // Only the row with a = a3 changes; the other id 2 row keeps b2.
    EXPECT_EQ(rows(), QStringLiteral("1a1b1,2a2b2,2a3new"));
}
