/*
 * Tests the field-editor viewers on real table rows: which tab a value opens on, Load and Save
 * through each tab, how encodings and line breaks are shown and stored, large values that load in
 * pieces, and files that cannot be read or written. Each test creates table t, opens a query and
 * binds an editor to one column with Bind, then drives the form inside Run's callback. Afterwards
 * it checks the server's value with Scalar or ServerSha. Prompter answers are queued before Run in
 * the order the form asks: a path per Load or Save, then Yes or No for "Save Changes?". Errors are
 * collected by an app exception handler that is reset to nullptr afterwards.
 */
#include "FieldEditorTestSupport.h"

#include "settings/URegUtil.h"
#include "base/UAppException.h"
#include "dataview/HexView.h"
#include "dataview/URtfReader.h"
#include "dataview/Pharostine.h"
#include "dataview/UBinaryEditor.h"
#include "dataview/UStringEditor.h"
#include "dataview/UValueTextEdit.h"
#include "dataview/viewers/UAlterBinaryHexDBViewForm.h"
#include "dataview/viewers/UAlterBlobHexDBViewForm.h"
#include "dataview/viewers/UMemoDBViewForm.h"
#include "dataview/viewers/USimpleRichDBViewForm.h"

#include <QCryptographicHash>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <sys/stat.h>

using namespace fetest;

namespace {

// The static_cast assumes the view registered for TViewKind::Text is a TMemoDBViewForm; a
// different view type there would be undefined behaviour, not a null result.
QPlainTextEdit* MemoOf(TFieldEditForm& form)
{
    return static_cast<TMemoDBViewForm*>(form.Selector()->FindView(TViewKind::Text))->Memo();
}

// Same cast for the Rich view; callers reach either of its two editors through it.
TSimpleRichDBViewForm* RichViewOf(TFieldEditForm& form)
{
    return static_cast<TSimpleRichDBViewForm*>(form.Selector()->FindView(TViewKind::Rich));
}

// The rich editor holds RTF values; RichPlainOf gives the one used when ShowsPlainText is true.
QTextEdit* RichOf(TFieldEditForm& form)
{
    return RichViewOf(form)->RichEdit();
}

// The Rich tab's editor of a value that is no rich text.
QPlainTextEdit* RichPlainOf(TFieldEditForm& form)
{
    return RichViewOf(form)->PlainEdit();
}

// The choice of viewer on real rows; TEXT arrives as ftMemo with UseUnicode off.
class ViewerChoice : public LatinFieldEditorTest {};

// Walks five rows with NULL, RTF and other values in both a TEXT column and a LONGBLOB column, and
// checks the tab each row opens on as Next moves through them.
TEST_F(ViewerChoice, RowsOpenOnTheirViewer)
{
    Exec(QStringLiteral("create table t (id int primary key, m text, b longblob)"));
    // One row per insert; memoView and blobView are the tabs expected for the same row in the m
    // and b columns. Rows four and five differ only by one leading digit and open on different
    // tabs, so together they fix the limit of the memo's rich-text check.
    struct Row {
        const char* memo;     // nullptr: NULL
        const char* blob;
        TViewKind memoView;
        TViewKind blobView;
    } rows[] = {
        {nullptr, nullptr, TViewKind::Hex, TViewKind::Hex},
        {"{\\rtf1\\ansi hi}", "{\\rtf1\\ansi hi}", TViewKind::Rich, TViewKind::Rich},
        {"{\\RTF1 hi}", "%PDF-1.4 x", TViewKind::Text, TViewKind::Hex},
        {"1234567rtf", "PK\x03\x04zip", TViewKind::Rich, TViewKind::Hex},
        {"12345678rtf", "plain", TViewKind::Text, TViewKind::Hex},
    };
    int id = 0;
    for (const Row& row : rows) {
        // Doubles each backslash so the SQL literal stores a single one, e.g. {\rtf1 is sent as
        // '{\\rtf1'; a nullptr becomes an unquoted NULL.
        auto quoted = [](const char* v) { return v ? QStringLiteral("'%1'").arg(QString::fromLatin1(v).replace(QLatin1String("\\"), QLatin1String("\\\\"))) : QStringLiteral("NULL"); };
        // Ids run 1 to 5 in the order of rows[], which "order by id" keeps for the walk below.
        Exec(QStringLiteral("insert into t values (%1, %2, %3)").arg(++id).arg(quoted(row.memo), quoted(row.blob)));
    }
    OpenQuery(QStringLiteral("select id, m, b from t order by id"));
    ASSERT_EQ(Query->FieldByName(QStringLiteral("m"))->DataType(), ftMemo);
    for (const QString& column : {QStringLiteral("m"), QStringLiteral("b")}) {
        // Back to row 1 for each column, so NextExecute meets the rows in the same order as
        // rows[].
        Query->First();
        auto editor = Bind<TPharostine>(column);
        Run(*editor, [&](TCommonFieldEditForm& form) {
            // All nine tabs exist whatever the value; only the selected one changes.
            EXPECT_EQ(form.PageControl()->count(), 9);
            for (const Row& row : rows) {
                const TViewKind expected = column == QLatin1String("m") ? row.memoView : row.blobView;
                ASSERT_NE(Current(form), nullptr);
                EXPECT_EQ(Current(form)->Kind(), expected) << column.toStdString() << " " << (row.memo ? row.memo : "NULL");
                // Moving to the next row makes the form choose a tab again for the new value.
                form.NextExecute();
            }
        });
    }
}

// Under the default fixture TEXT arrives as ftWideMemo, and the same RTF text that opens on Rich
// as ftMemo opens on Hex here.
TEST_F(FieldEditorTest, WideMemoOpensOnHex)
{
    Exec(QStringLiteral("create table t (id int primary key, m text)"));
    // Four backslashes in C++ become two in the SQL literal, which stores one.
    Exec(QStringLiteral("insert into t values (1, '{\\\\rtf1 x}')"));
    OpenQuery(QStringLiteral("select id, m from t"));
    ASSERT_EQ(Query->FieldByName(QStringLiteral("m"))->DataType(), ftWideMemo);
    auto editor = Bind<TPharostine>(QStringLiteral("m"));
    Run(*editor, [&](TCommonFieldEditForm& form) { EXPECT_EQ(Current(form)->Kind(), TViewKind::Hex); });
}

class TextViewer : public FieldEditorTest {
protected:
    // One row per value with ids from 1. The blob is sent as a hex literal so any bytes, NUL
    // included, arrive unchanged; m gets 'memo' so tests can check that the other column is left
    // alone.
    void MakeBlobs(const QList<QByteArray>& values)
    {
        Exec(QStringLiteral("create table t (id int primary key, b longblob, m text)"));
        for (int i = 0; i < values.size(); ++i)
            Exec(QStringLiteral("insert into t values (%1, x'%2', 'memo')").arg(i + 1).arg(QString::fromLatin1(values[i].toHex())));
        OpenQuery(QStringLiteral("select id, b, m from t order by id"));
    }
};

// Load and Save of every tab that has them, on files of each kind: the Text
// tab maps lines to LF and writes UTF-8; the others keep the bytes.
TEST_F(TextViewer, LoadAndSaveByTabAndFile)
{
    MakeBlobs({"seed"});
    // The explicit length of 7 keeps the bytes after the NUL; the const char* constructor alone
    // would stop at it.
    const QByteArray binary("a\0b\x1A\r\nc", 7);
    const struct {
        const char* name;
        QByteArray file;
        QByteArray textStored;   // stored by the Text tab, and what its Save writes
    } files[] = {
        {"LF text", "one\ntwo\n", "one\ntwo\n"},
        {"CR LF text", "one\r\ntwo\r\n", "one\ntwo\n"},
        {"no final break", "one\ntwo", "one\ntwo\n"},
        // Windows-1252 read, stored in the value's encoding (UTF-8 for "seed").
        {"invalid UTF-8", "caf\xE9\n", "caf\xC3\xA9\n"},
        {"binary with 00 and 1A", binary, QByteArray("a\0b\x1A\nc\n", 7)},
    };
    auto editor = Bind<TPharostine>(QStringLiteral("b"));
    // Each of the five tabs loads and saves every file; only the Text tab's result differs from
    // the file's bytes.
    for (TViewKind tab : {TViewKind::Text, TViewKind::Rich, TViewKind::Json, TViewKind::Image, TViewKind::Hex}) {
        for (const auto& f : files) {
            const QByteArray expected = tab == TViewKind::Text ? f.textStored : f.file;
            const std::string trace = f.name + std::string(" in tab ") + std::to_string(int(tab));
            // The value goes back to 'seed' and the query is refreshed before each case, so no
            // load from an earlier case carries over.
            Exec(QStringLiteral("update t set b = 'seed' where id = 1"));
            Query->Refresh();
            const QString in = WriteFile(QStringLiteral("in.bin"), f.file);
            const QString out = Files.filePath(QStringLiteral("out.bin"));
            // Removing the old output makes ReadFile see only what this case's Save wrote.
            QFile::remove(out);
            // Queue order matches the calls below: the Load path, the Save path, then Yes when Run
            // closes the changed form.
            Prompter.QueueText(in);
            Prompter.QueueText(out);
            Prompter.QueueAnswer(TPromptAnswer::Yes);   // Save Changes?
            Run(*editor, [&](TCommonFieldEditForm& form) {
                ClickTab(form, tab);
                ASSERT_EQ(Current(form)->Kind(), tab);
                form.LoadAction()->trigger();
                form.SaveAction()->trigger();
            });
            // hex() returns uppercase digits, hence toUpper on the expected bytes.
            EXPECT_EQ(Scalar(QStringLiteral("select hex(b) from t where id = 1")),
                      QString::fromLatin1(expected.toHex().toUpper()))
                << trace;
            // The m column must still hold what MakeBlobs put there.
            EXPECT_EQ(Scalar(QStringLiteral("select hex(m) from t where id = 1")), QStringLiteral("6D656D6F")) << trace;
            // Save writes the value as loaded into the tab, so the file equals what the server
            // stored.
            EXPECT_EQ(ReadFile(out), expected) << trace;
        }
    }
    // The output path is the same in every case, so one message check covers them all.
    EXPECT_TRUE(Prompter.Messages().contains(QStringLiteral("File ") + Files.filePath(QStringLiteral("out.bin")) +
                                             QStringLiteral(" saved.")));
}

// The stored value, not the typing, is what Save writes; NUL bytes show
// read-only with a note.
TEST_F(TextViewer, SaveWritesTheStoredValue)
{
    // Row 1 has CR LF text; row 2 holds a NUL, which the Text tab cannot edit.
    MakeBlobs({"a\r\nb", QByteArray("x\0y", 3)});
    auto editor = Bind<TPharostine>(QStringLiteral("b"));
    const QString saved = Files.filePath(QStringLiteral("saved.txt"));
    const QString savedNul = Files.filePath(QStringLiteral("nul.txt"));
    Prompter.QueueText(saved);
    // Declines keeping the typed text when NextExecute leaves row 1.
    Prompter.QueueAnswer(TPromptAnswer::No);   // the typing, at Next
    Prompter.QueueText(savedNul);
    Run(*editor, [&](TCommonFieldEditForm& form) {
        ClickTab(form, TViewKind::Text);
        // The typing changes only the editor; the Save right after it must still write the stored
        // value.
        MemoOf(form)->moveCursor(QTextCursor::End);
        QTest::keyClicks(MemoOf(form), QStringLiteral("typed"));
        form.SaveAction()->trigger();
        form.NextExecute();
        ClickTab(form, TViewKind::Text);
        // The NUL in row 2 makes the memo read-only and puts a note in the status bar.
        EXPECT_TRUE(MemoOf(form)->isReadOnly());
        EXPECT_FALSE(form.StatusBar()->currentMessage().isEmpty());
        form.SaveAction()->trigger();
    });
    // The stored CR LF comes out as LF with a final line break, as the Text tab stores lines, and
    // "typed" is absent.
    EXPECT_EQ(ReadFile(saved), QByteArray("a\nb\n"));
    // The NUL is kept and a final LF is added.
    EXPECT_EQ(ReadFile(savedNul), QByteArray("x\0y\n", 4));
    // The No at Next left row 1 as it was on the server.
    EXPECT_EQ(ServerSha(QStringLiteral("b"), 1), Sha("a\r\nb"));
}

// A value of more than one piece loads from the event loop into the Text and
// Rich tabs: read-only until the whole value is in, then as a small one.
TEST_F(TextViewer, LargeValueLoadsInPiecesAndStopsWhenLeft)
{
    Exec(QStringLiteral("create table t (id int primary key, b longblob, m text)"));
    // 200000 lines of "line é" give a value large enough to need several pieces; the SQL's \n is a
    // newline.
    Exec(QStringLiteral("insert into t values (1, repeat('line \u00E9\\n', 200000), 'memo')"));
    OpenQuery(QStringLiteral("select id, b, m from t"));
    const QString expected = QStringLiteral("line \u00E9\n").repeated(200000);
    auto editor = Bind<TPharostine>(QStringLiteral("b"));
    Run(*editor, [&](TCommonFieldEditForm& form) {
        for (TViewKind tab : {TViewKind::Text, TViewKind::Rich}) {
            ClickTab(form, tab);
            auto* memo = static_cast<TMemoDBViewForm*>(form.Selector()->FindView(TViewKind::Text));
            auto* rich = RichViewOf(form);
            // The Text tab loads into its memo; the Rich tab loads a value that is no RTF into its
            // plain editor.
            QPlainTextEdit* edit = tab == TViewKind::Text ? MemoOf(form) : RichPlainOf(form);
            auto loading = [&] { return tab == TViewKind::Text ? memo->Loading() : rich->Loading(); };
            auto text = [&] { return edit->toPlainText(); };
            auto readOnly = [&] { return edit->isReadOnly(); };
            // A plain value in the Rich tab leaves the rich editor's document empty.
            if (tab == TViewKind::Rich) {
                EXPECT_TRUE(rich->ShowsPlainText());
                EXPECT_TRUE(RichOf(form)->document()->isEmpty());
            }
            // Right after the click only part of the value is in and the editor refuses typing.
            EXPECT_TRUE(loading());
            EXPECT_TRUE(readOnly());
            EXPECT_LT(text().size(), expected.size());
            // Left while loading: the rest is dropped.
            ClickTab(form, TViewKind::Hex);
            EXPECT_FALSE(loading());
            // Waiting lets any piece still queued on the event loop run; the empty text shows none
            // lands once the tab is left.
            QTest::qWait(50);
            EXPECT_TRUE(text().isEmpty());
            ClickTab(form, tab);
            // Coming back starts the load again from the beginning and the test waits up to 30
            // seconds for the whole value.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !loading(); }, 30000));
            EXPECT_FALSE(readOnly());
            EXPECT_EQ(text(), expected) << int(tab);
        }
    });
    // Nothing was changed, so closing asked nothing.
    EXPECT_TRUE(Prompter.Prompts.isEmpty());
}

TEST_F(TextViewer, EncodingsShownRightAndKept)
{
    // Row 1 is UTF-8 with CR LF, row 2 is Windows-1252 with CR LF.
    const QByteArray utf8 = "caf\xC3\xA9\r\nna\xC3\xAFve";
    const QByteArray cp1252 = "caf\xE9\r\n";
    MakeBlobs({utf8, cp1252});
    auto editor = Bind<TPharostine>(QStringLiteral("b"));
    // Answers "Save Changes?" for the edit made to row 2 when Run closes the form.
    Prompter.QueueAnswer(TPromptAnswer::Yes);
    Run(*editor, [&](TCommonFieldEditForm& form) {
        ClickTab(form, TViewKind::Text);
        // CR LF shows as a single line break and the UTF-8 bytes as é and ï.
        EXPECT_EQ(MemoOf(form)->toPlainText(), QStringLiteral("café\nnaïve"));
        form.NextExecute();   // untouched: nothing asked, nothing written
        ClickTab(form, TViewKind::Text);
        // Row 2's bytes are read as Windows-1252, so 0xE9 still shows as é.
        EXPECT_EQ(MemoOf(form)->toPlainText(), QStringLiteral("café\n"));
        MemoOf(form)->moveCursor(QTextCursor::End);
        MemoOf(form)->insertPlainText(QStringLiteral("ü"));
    });
    EXPECT_EQ(ServerSha(QStringLiteral("b"), 1), Sha(utf8));
    // Edited, written back in the encoding it was read in.
    EXPECT_EQ(ServerSha(QStringLiteral("b"), 2), Sha("caf\xE9\r\n\xFC"));
}

class LatinTextViewer : public LatinFieldEditorTest {};

TEST_F(LatinTextViewer, CharacterTheEncodingLacksIsRefused)
{
    // A latin1 table cannot store a CJK character, so adding one must be refused.
    Exec(QStringLiteral("create table t (id int primary key, m text) character set latin1"));
    Exec(QStringLiteral("insert into t values (1, 'abc')"));
    OpenQuery(QStringLiteral("select id, m from t"));
    // TStringEditor opens straight on the Text view, so MemoOf reaches its memo.
    auto editor = Bind<TStringEditor>(QStringLiteral("m"));
    QString error;
    SetAppExceptionHandler([&](const std::exception& e) { error = ExceptionMessage(e); });
    Prompter.QueueAnswer(TPromptAnswer::No);
    Run(*editor, [&](TCommonFieldEditForm& form) {
        MemoOf(form)->moveCursor(QTextCursor::End);
        MemoOf(form)->insertPlainText(QStringLiteral("中"));
        form.close();   // refused: the form stays open, the text kept
        EXPECT_TRUE(error.contains(QStringLiteral("中"))) << error.toStdString();
        EXPECT_EQ(MemoOf(form)->toPlainText(), QStringLiteral("abc中"));
        EXPECT_TRUE(form.isVisible());
        // Undo removes the character, so the close at the end of Run is no longer refused.
        MemoOf(form)->undo();
    });
    // The string editor is destroyed before a second editor is bound to the same column.
    editor.reset();

    // Leaving the Text tab is refused the same way: the tab stays.
    auto blob = Bind<TPharostine>(QStringLiteral("m"));
    error.clear();
    Prompter.QueueAnswer(TPromptAnswer::No);
    Run(*blob, [&](TCommonFieldEditForm& form) {
        // Under the latin fixture the TEXT column arrives as ftMemo and "abc" is no RTF, so it
        // opens on Text.
        EXPECT_EQ(Current(form)->Kind(), TViewKind::Text);
        MemoOf(form)->insertPlainText(QStringLiteral("中"));
        ClickTab(form, TViewKind::Hex);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(Current(form)->Kind(), TViewKind::Text);
        EXPECT_TRUE(MemoOf(form)->toPlainText().contains(QStringLiteral("中")));
        MemoOf(form)->undo();
    });
    SetAppExceptionHandler(nullptr);
    // Both refusals left the stored value as inserted.
    EXPECT_EQ(Scalar(QStringLiteral("select m from t")), QStringLiteral("abc"));
}

TEST_F(FieldEditorTest, FontsOfTextViewersStayApart)
{
    // Clearing the stored font makes every new viewer start from a default TFontInfo.
    RegWriteString(TMemoDBViewForm::FontKey, TMemoDBViewForm::FontValueName, QString());
    TMemoDBViewForm first;
    TMemoDBViewForm second;
    TFontInfo font;
    font.Name = QStringLiteral("DejaVu Sans Mono");
    font.Size = 13;
    font.Bold = true;
    first.ApplyFont(font);
    EXPECT_EQ(first.CurrentFont(), font);
    EXPECT_EQ(second.CurrentFont(), TFontInfo());
    EXPECT_EQ(first.Memo()->font().pointSize(), 13);
    // A viewer created later takes it, read under either spelling of the key.
    TMemoDBViewForm third;
    EXPECT_EQ(third.CurrentFont(), font);
    // The saved font is one string holding a number, the quoted name, the size, the style set and
    // the colour.
    EXPECT_EQ(RegReadString(QStringLiteral("Software\\Corvanta\\Vantorquill"), QStringLiteral("font")),
              QStringLiteral("1, \"DejaVu Sans Mono\", 13, [Bold], [clWindowText]"));
}

TEST_F(FieldEditorTest, RichTypingSurvivesATabSwitch)
{
    Exec(QStringLiteral("create table t (id int primary key, b longblob)"));
    // Row 1 is RTF with a bold run; row 2 holds a picture group, which the Rich tab cannot edit.
    Exec(QStringLiteral("insert into t values (1, '{\\\\rtf1\\\\ansi\\\\deff0{\\\\fonttbl{\\\\f0 Arial;}}\\\\f0\\\\b Bold\\\\b0  text\\\\par}'), "
                        "(2, '{\\\\rtf1\\\\ansi {\\\\pict\\\\pngblip 89}}')"));
    OpenQuery(QStringLiteral("select id, b from t order by id"));
    // The hash taken before opening shows below that a plain tab switch wrote nothing.
    const QString before = ServerSha(QStringLiteral("b"), 1);
    auto editor = Bind<TPharostine>(QStringLiteral("b"));
    // Untouched: a tab switch writes nothing.
    Run(*editor, [&](TCommonFieldEditForm& form) {
        EXPECT_EQ(Current(form)->Kind(), TViewKind::Rich);
        EXPECT_FALSE(RichViewOf(form)->ShowsPlainText());
        ClickTab(form, TViewKind::Hex);
        ClickTab(form, TViewKind::Rich);
    });
    EXPECT_TRUE(Prompter.Prompts.isEmpty());
    EXPECT_EQ(ServerSha(QStringLiteral("b"), 1), before);

    // Answers "Save Changes?" when NextExecute leaves the typed row 1.
    Prompter.QueueAnswer(TPromptAnswer::Yes);
    Run(*editor, [&](TCommonFieldEditForm& form) {
        QTextCursor cursor = RichOf(form)->textCursor();
        cursor.movePosition(QTextCursor::End);
        RichOf(form)->setTextCursor(cursor);
        QTest::keyClicks(RichOf(form), QStringLiteral(" more"));
        ClickTab(form, TViewKind::Hex);
        // The Text tab shows the value as RTF source, not the rich editor's text.
        ClickTab(form, TViewKind::Text);
        EXPECT_EQ(MemoOf(form)->toPlainText().left(5), QStringLiteral("{\\rtf"));
        ClickTab(form, TViewKind::Rich);
        // The typed words survived both switches.
        EXPECT_EQ(RichOf(form)->toPlainText(), QStringLiteral("Bold text\n more"));
        form.NextExecute();
        // A picture makes the tab read-only, with a note.
        EXPECT_TRUE(RichOf(form)->isReadOnly());
        EXPECT_TRUE(form.StatusBar()->currentMessage().startsWith(QStringLiteral("Read-only")));
    });
    // The stored RTF is parsed again to check that the bold run and the typing were both written.
    const QByteArray stored = Scalar(QStringLiteral("select b from t where id = 1")).toLatin1();
    QTextDocument document;
    TRtfReader::Read(stored, &document);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Bold text\n more"));
    EXPECT_EQ(document.find(QStringLiteral("Bold")).charFormat().fontWeight(), QFont::Bold);
}

// A value that is no rich text shows in the Rich tab's plain-text editor and
// is written as rich text once typed into; an RTF value keeps the rich editor.
TEST_F(FieldEditorTest, RichTabShowsPlainValueInPlainEditor)
{
    // Row 2 is RTF and row 3 plain text; rows 2 and 3 are checked below to be left untouched.
    Exec(QStringLiteral("create table t (id int primary key, b longblob, m text)"));
    // Row 1: "café\nline" in Windows-1252.
    Exec(QStringLiteral("insert into t values (1, x'636166E90A6C696E65', 'memo'), "
                        "(2, '{\\\\rtf1\\\\ansi x}', 'memo'), (3, 'third', 'memo')"));
    OpenQuery(QStringLiteral("select id, b, m from t order by id"));
    const QString row2 = ServerSha(QStringLiteral("b"), 2);

    // Untouched, read-only or not: nothing is written, nothing asked.
    for (bool readOnly : {true, false}) {
        // The second argument opens the viewer read-only on the first pass and editable on the
        // second.
        auto viewer = Bind<TPharostine>(QStringLiteral("b"), readOnly);
        Run(*viewer, [&](TCommonFieldEditForm& form) {
            ClickTab(form, TViewKind::Rich);
            ASSERT_TRUE(RichViewOf(form)->ShowsPlainText());
            EXPECT_EQ(RichPlainOf(form)->toPlainText(), QStringLiteral("café\nline"));
            EXPECT_EQ(RichPlainOf(form)->isReadOnly(), readOnly);
            // The plain editor uses Tahoma, the same font the written RTF names below.
            EXPECT_EQ(RichPlainOf(form)->font().family(), QStringLiteral("Tahoma"));
            if (readOnly)
                QTest::keyClicks(RichPlainOf(form), QStringLiteral("refused"));
            ClickTab(form, TViewKind::Hex);
            ClickTab(form, TViewKind::Rich);
            EXPECT_EQ(RichPlainOf(form)->toPlainText(), QStringLiteral("café\nline"));
        });
        // Row 1 keeps its Windows-1252 bytes whether the viewer was read-only or not.
        EXPECT_EQ(ServerSha(QStringLiteral("b"), 1), Sha("caf\xE9\nline")) << readOnly;
        EXPECT_TRUE(Prompter.Prompts.isEmpty()) << readOnly;
    }

    // Typed into, it becomes rich text in the editor's font; Next shows the
    // RTF row in the rich editor.
    auto editor = Bind<TPharostine>(QStringLiteral("b"));
    Prompter.QueueAnswer(TPromptAnswer::Yes);   // Save Changes?
    Run(*editor, [&](TCommonFieldEditForm& form) {
        ClickTab(form, TViewKind::Rich);
        RichPlainOf(form)->moveCursor(QTextCursor::End);
        QTest::keyClicks(RichPlainOf(form), QStringLiteral(" more"));
        RichPlainOf(form)->insertPlainText(QStringLiteral("\n\u4E2D\ttab"));
        form.NextExecute();
        EXPECT_EQ(Current(form)->Kind(), TViewKind::Rich);
        EXPECT_FALSE(RichViewOf(form)->ShowsPlainText());
        EXPECT_EQ(RichOf(form)->toPlainText(), QStringLiteral("x"));
        EXPECT_TRUE(RichPlainOf(form)->document()->isEmpty());
    });
    EXPECT_EQ(Scalar(QStringLiteral("select b from t where id = 1")),
              QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}}\n"
                             "\\uc1\\pard\\plain \\pard\\plain\\f0\\fs16 caf\\'e9\\par\n"
                             "\\pard\\plain\\f0\\fs16 line more\\par\n"
                             "\\pard\\plain\\f0\\fs16 \\u20013?\\tab tab}"));
    EXPECT_EQ(ServerSha(QStringLiteral("b"), 2), row2);
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(m) from t")), QStringLiteral("memo,memo,memo"));

    // A loaded file takes the editor its content wants.
    Query->Last();
    const QString rtf = WriteFile(QStringLiteral("in.rtf"), "{\\rtf1\\ansi loaded}");
    const QString txt = WriteFile(QStringLiteral("in.txt"), "plain again");
    Prompter.QueueText(rtf);
    Prompter.QueueText(txt);
    // Declines saving the loads when Run closes the form.
    Prompter.QueueAnswer(TPromptAnswer::No);   // Save Changes?
    Run(*editor, [&](TCommonFieldEditForm& form) {
        ClickTab(form, TViewKind::Rich);
        EXPECT_TRUE(RichViewOf(form)->ShowsPlainText());
        form.LoadAction()->trigger();
        EXPECT_FALSE(RichViewOf(form)->ShowsPlainText());
        EXPECT_EQ(RichOf(form)->toPlainText(), QStringLiteral("loaded"));
        form.LoadAction()->trigger();
        EXPECT_TRUE(RichViewOf(form)->ShowsPlainText());
        EXPECT_EQ(RichPlainOf(form)->toPlainText(), QStringLiteral("plain again"));
        // Loading plain text empties the rich editor, so no RTF from the first load is left
        // behind.
        EXPECT_TRUE(RichOf(form)->document()->isEmpty());
    });
    // The No left row 3 as stored.
    EXPECT_EQ(ServerSha(QStringLiteral("b"), 3), Sha("third"));
}

class HexViewers : public FieldEditorTest {};

TEST_F(HexViewers, NullShowsEmptyAndSavesAnEmptyFile)
{
    Exec(QStringLiteral("create table t (id int primary key, b longblob, v varbinary(8))"));
    Exec(QStringLiteral("insert into t values (1, NULL, NULL)"));
    OpenQuery(QStringLiteral("select id, b, v from t"));
    for (const QString& column : {QStringLiteral("b"), QStringLiteral("v")}) {
        std::unique_ptr<TFieldEditor> editor;
        // The LONGBLOB column uses TPharostine and the VARBINARY one TBinaryEditor.
        if (column == QLatin1String("b"))
            editor = Bind<TPharostine>(column);
        else
            editor = Bind<TBinaryEditor>(column);
        // The file starts with content, so the empty result proves that Save truncates it.
        const QString saved = WriteFile(column + QStringLiteral(".bin"), "old content");
        Prompter.QueueText(saved);
        Run(*editor, [&](TCommonFieldEditForm& form) {
            // A NULL value opens on the Hex tab with no bytes to show.
            EXPECT_EQ(Current(form)->Caption(), QStringLiteral("Hex"));
            EXPECT_EQ(Current(form)->findChild<HexView*>(QStringLiteral("HexEditor"))->SourceSize(), 0);
            form.SaveAction()->trigger();
        });
        EXPECT_EQ(ReadFile(saved), QByteArray()) << column.toStdString();
    }
}

TEST_F(HexViewers, EmptyFileIntoBinaryIsNullAndLoadedFilesShowAtOnce)
{
    Exec(QStringLiteral("create table t (id int primary key, v varbinary(8), b longblob)"));
    Exec(QStringLiteral("insert into t values (1, x'0102', 'aaaa'), (2, x'0304', 'bb')"));
    OpenQuery(QStringLiteral("select id, v, b from t order by id"));
    const QString empty = WriteFile(QStringLiteral("empty.bin"), QByteArray());
    auto binary = Bind<TBinaryEditor>(QStringLiteral("v"));
    // Loading an empty file into the VARBINARY column stores NULL, not an empty string; Yes saves
    // it at close.
    Prompter.QueueText(empty);
    Prompter.QueueAnswer(TPromptAnswer::Yes);
    Run(*binary, [&](TCommonFieldEditForm& form) { form.LoadAction()->trigger(); });
    EXPECT_EQ(Scalar(QStringLiteral("select v is null from t where id = 1")), QStringLiteral("1"));

    // Too long for the column: the layer's error, the value unchanged.
    Query->Next();
    const QString tooLong = WriteFile(QStringLiteral("long.bin"), QByteArray(9, 'x'));
    QString error;
    SetAppExceptionHandler([&](const std::exception& e) { error = ExceptionMessage(e); });
    Prompter.QueueText(tooLong);
    // Declines saving when Run closes, so the stored value stays 0304.
    Prompter.QueueAnswer(TPromptAnswer::No);
    Run(*binary, [&](TCommonFieldEditForm& form) {
        form.LoadAction()->trigger();
        // The value stays on show.
        HexView* hex = static_cast<TAlterBinaryHexDBViewForm*>(Current(form))->HexEditor();
        EXPECT_EQ(hex->SourceSize(), 2);
        EXPECT_TRUE(hex->LineTextAt(0).contains(QStringLiteral("03 04"))) << hex->LineTextAt(0).toStdString();
    });
    SetAppExceptionHandler(nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("select hex(v) from t where id = 2")), QStringLiteral("0304"));
    binary.reset();
    Query->First();

    // Eight bytes with the NUL and 0xFF up front; the length keeps the bytes after the NUL.
    const QByteArray bytes("\x00\xFFloaded", 8);
    const QString loaded = WriteFile(QStringLiteral("loaded.bin"), bytes);
    auto blob = Bind<TPharostine>(QStringLiteral("b"));
    Prompter.QueueText(loaded);
    Prompter.QueueAnswer(TPromptAnswer::No);   // at Next
    Run(*blob, [&](TCommonFieldEditForm& form) {
        auto hex = [&] { return static_cast<TAlterBlobHexDBViewForm*>(Current(form))->HexEditor(); };
        form.LoadAction()->trigger();
        EXPECT_EQ(hex()->SourceSize(), 8);
        // The two non-printable bytes show as dots in the character column.
        EXPECT_TRUE(hex()->LineTextAt(0).endsWith(QStringLiteral("..loaded")));
        form.NextExecute();
        // Row 2's value is two bytes; nothing from the load carries over to it.
        EXPECT_EQ(hex()->SourceSize(), 2);   // row 2's own value, nothing appended
        form.PriorExecute();
        // Row 1's stored 'aaaa' is back, since the No at Next dropped the load.
        EXPECT_EQ(hex()->SourceSize(), 4);   // the stored value, the load was not saved
    });
}

}  // namespace

namespace {

TEST_F(HexViewers, LargeValueLoadsPostsAndPaintsItsLastLine)
{
    Exec(QStringLiteral("create table t (id int primary key, b longblob)"));
    Exec(QStringLiteral("insert into t values (1, 'small')"));
    OpenQuery(QStringLiteral("select id, b from t"));
    const QString path = Files.filePath(QStringLiteral("big.bin"));
    // Writes a pattern file of 64 MiB and returns its digest; an empty digest means the write
    // failed.
    const QByteArray digest = vqtest::WritePatternFile(path, 64);
    ASSERT_FALSE(digest.isEmpty());
    auto editor = Bind<TPharostine>(QStringLiteral("b"));
    Prompter.QueueText(path);
    Prompter.QueueAnswer(TPromptAnswer::Yes);
    Run(*editor, [&](TCommonFieldEditForm& form) {
        ClickTab(form, TViewKind::Hex);
        form.LoadAction()->trigger();
        // 64 << 20 bytes, i.e. 64 MiB, all in the view right after the Load.
        EXPECT_EQ(static_cast<TAlterBlobHexDBViewForm*>(Current(form))->HexEditor()->SourceSize(), 64 << 20);
    });
    // Yes at close saved the whole file, and the server's hash matches the one WritePatternFile
    // returned.
    EXPECT_EQ(ServerSha(QStringLiteral("b"), 1), QString::fromLatin1(digest.toHex()));

    // Refreshing makes the second Run show the value as read back from the server.
    Query->Refresh();
    Run(*editor, [&](TCommonFieldEditForm& form) {
        ASSERT_EQ(Current(form)->Kind(), TViewKind::Hex);
        HexView* hex = static_cast<TAlterBlobHexDBViewForm*>(Current(form))->HexEditor();
        // 16 bytes per line: 64 MiB / 16 = 4 << 20 lines.
        EXPECT_EQ(hex->LineCount(), 4 << 20);
        hex->verticalScrollBar()->setValue(hex->verticalScrollBar()->maximum());
        // Grabbing the viewport forces a paint at the scrolled position, which LastPaintedLine
        // then reports.
        hex->viewport()->grab();
        EXPECT_EQ(hex->LastPaintedLine(), hex->LineCount() - 1);
        // The last line starts at 64 MiB − 16 = 0x4000000 − 16 = 0x3FFFFF0, printed as eight hex
        // digits.
        EXPECT_TRUE(hex->LineTextAt(hex->LineCount() - 1).startsWith(QStringLiteral("03FFFFF0  ")));
    });
}

}  // namespace

namespace {

// A missing file, a FIFO without a writer and a link to a device: each Load
// says why at once, and the value stays.
TEST_F(TextViewer, UnreadableFileChangesNothing)
{
    MakeBlobs({"kept"});
    const QString missing = Files.filePath(QStringLiteral("missing.txt"));
    const QString fifo = Files.filePath(QStringLiteral("pipe.txt"));
    // A FIFO with no writer would block a plain open, so Load must refuse it before reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = Files.filePath(QStringLiteral("zero.bin"));
    // A link to a device must be refused like the FIFO, although the name looks like a file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // One error per file in the order of the loop below: the missing file, the FIFO, the device
    // link.
    const QStringList loadErrors = {
        QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing),
        QStringLiteral("The file \"%1\" is not a regular file.").arg(fifo),
        QStringLiteral("The file \"%1\" is not a regular file.").arg(zero)};
    QStringList errors;
    SetAppExceptionHandler([&](const std::exception& e) { errors << ExceptionMessage(e); });
    auto editor = Bind<TPharostine>(QStringLiteral("b"));
    Run(*editor, [&](TCommonFieldEditForm& form) {
        for (TViewKind kind : {TViewKind::Text, TViewKind::Rich, TViewKind::Hex}) {
            ClickTab(form, kind);
            for (const QString& file : {missing, fifo, zero}) {
                Prompter.QueueText(file);
                form.LoadAction()->trigger();
                // A failed Load leaves the query in browse, so no edit was started on the row.
                EXPECT_EQ(Query->State(), dsBrowse);
            }
        }
        // A file that cannot be written.
        Prompter.QueueText(Files.filePath(QStringLiteral("no/such/folder/out.bin")));
        form.SaveAction()->trigger();
    });
    SetAppExceptionHandler(nullptr);
    // Three files in each of three tabs give nine Load errors, plus one for the Save.
    ASSERT_EQ(errors.size(), 10) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(errors.mid(0, 9), loadErrors + loadErrors + loadErrors);
    // The failed loads changed nothing, so closing did not ask about saving.
    EXPECT_FALSE(Prompter.Messages().contains(QStringLiteral("Save Changes?")));
    EXPECT_EQ(ServerSha(QStringLiteral("b"), 1), Sha("kept"));
}

}  // namespace
