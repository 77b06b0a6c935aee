// The data window against the real MariaDB: what a run sends and shows, the
// grid's pictures, buttons and typing, the navigator's writes, a refused
// post, paged reading, and SQL files.
#include "FieldEditorTestSupport.h"

#include "dataview/Pharostine.h"
#include "dataview/UDBGridModel.h"
#include "dataview/UDBNavigator.h"
#include "dataview/USqlForm.h"
#include "dataview/USqlGridDelegate.h"
#include "dataview/UStringEditor.h"
#include "base/UAppException.h"
#include "dataview/viewers/UMemoDBViewForm.h"
#include "platform/dac/UUniQuery.h"
#include "widgets/UQsci.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <sys/stat.h>

namespace {

// Reads test literals as UTF-8, so texts with non-ASCII characters compare correctly with QString
// results.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(SqlRunRules, TheSelectPrefixDecidesQueryOrScript)
{
    // A text counts as a query only when it starts with "select" in any case after leading
    // whitespace, CR LF included. A parenthesis or a WITH clause in front makes it a script, and
    // so does an empty text.
    const struct {
        const char* text;
        bool query;
    } cases[] = {
        {"SELECT * FROM t", true},     {"  select 1", true},          {"\r\nselect 1", true},
        {"show tables", false},        {"describe t", false},         {"(select 1)", false},
        {"with a as (select 1) select * from a", false},              {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSqlRunRules::IsQueryText(S(c.text)), c.query) << c.text;
}

TEST(SqlRunRules, OneTrailingSemicolonIsDropped)
{
    // The given text wins, then a non-empty selection, then the whole text. Selection and whole
    // text are trimmed, and exactly one trailing semicolon is dropped, so "select 1;;" keeps one.
    // A given text is not trimmed, so in "select 1;\r\n" the semicolon is not last and stays.
    const struct {
        std::optional<QString> given;
        const char* selection;
        const char* whole;
        const char* expected;
    } cases[] = {
        {std::nullopt, "", "select * from t;", "select * from t"},
        {std::nullopt, "", "select 1;;", "select 1;"},
        {std::nullopt, "", "  select 1;  \n", "select 1"},
        {std::nullopt, " select 2; ", "select 1;\nselect 2;", "select 2"},
        {S("select 1;\r\n"), "", "ignored", "select 1;\r\n"},   // a given text keeps it
        {S("select 1;"), "", "ignored", "select 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSqlRunRules::QueryText(c.given, S(c.selection), S(c.whole)), S(c.expected)) << c.whole;
    // With an empty first argument, ScriptText returns the second one unchanged, neither trimmed
    // nor stripped of its semicolon.
    EXPECT_EQ(TSqlRunRules::ScriptText(QString(), S(" a;\n")), S(" a;\n"));
    // The caption is "Query - " plus only the first line of the text, with its semicolon kept.
    EXPECT_EQ(TSqlRunRules::QueryCaption(S("select 1;\r\nselect 2")), S("Query - select 1;"));
}

TEST(SqlRunRules, ElapsedSecondsInTheLocalesGeneralFormat)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Milliseconds become seconds with the locale's decimal separator, no group separator and no
    // trailing zeros, followed by " seconds. " with a trailing space. For example, 1234567 ms
    // gives "1234,567" in German.
    const struct {
        double ms;
        const QLocale& locale;
        const char* expected;
    } cases[] = {
        {16, english, "0.016 seconds. "}, {16, german, "0,016 seconds. "}, {1500, english, "1.5 seconds. "},
        {0, english, "0 seconds. "},      {1234567, german, "1234,567 seconds. "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSqlRunRules::ElapsedText(c.ms, c.locale), S(c.expected));
}

TEST(SqlRunRules, ColumnKindsAndPicturesByFieldType)
{
    // Character types get a text button, binary types a binary button, numbers a plain cell, and
    // memo and blob types a picture. A zero length always pictures as "0", while the picture for a
    // non-zero length differs between ftMemo and the other two types.
    const struct {
        TFieldType type;
        TGridColumnKind kind;
        const char* picture;   // of a non-empty value
    } cases[] = {
        {ftString, TGridColumnKind::TextButton, ""},       {ftFixedChar, TGridColumnKind::TextButton, ""},
        {ftWideString, TGridColumnKind::TextButton, ""},   {ftBytes, TGridColumnKind::BinaryButton, ""},
        {ftVarBytes, TGridColumnKind::BinaryButton, ""},   {ftInteger, TGridColumnKind::Plain, ""},
        {ftCurrency, TGridColumnKind::Plain, ""},          {ftMemo, TGridColumnKind::Picture, "5"},
        {ftWideMemo, TGridColumnKind::Picture, "1"},       {ftBlob, TGridColumnKind::Picture, "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TSqlRunRules::ColumnKindOf(c.type), c.kind) << FieldTypeName(c.type).toStdString();
        if (c.kind == TGridColumnKind::Picture) {
            EXPECT_EQ(TSqlRunRules::LobCellPicture(c.type, 3, nullptr), S(c.picture));
            EXPECT_EQ(TSqlRunRules::LobCellPicture(c.type, 0, nullptr), S("0"));
        }
    }
}

// A data window on the test's own database; a latin1 session over latin1
// tables, so TEXT is ftMemo and every column can be written.
class SqlForm : public dactest::DacTest {
protected:
    // WidgetApp ensures an application object exists before any widget is built. If the base
    // set-up failed fatally, no form is built and gtest skips the test body.
    void SetUp() override
    {
        vqtest::WidgetApp();
        DacTest::SetUp();
        if (HasFatalFailure())
            return;
        Form = std::make_unique<TSqlForm>(nullptr, Connection.get());
        Form->resize(900, 600);
    }

    void TearDown() override
    {
        // The form is destroyed before the base tear-down runs, so no form still works on
        // Connection while DacTest cleans up.
        Form.reset();
        DacTest::TearDown();
    }

    // Returning false selects the non-Unicode session that the column kinds in these tests rely
    // on.
    bool UseUnicode() const override { return false; }

    void Run(const QString& sql)
    {
        // Triggering the action runs the same slot that the user's button does.
        Form->SetSqlText(sql);
        Form->actRunSql->trigger();
    }
    // After a run, either the grid or the info memo is visible. Checking both sides makes a state
    // with both or neither shown fail.
    bool GridShown() const { return !Form->pnlGrid->isHidden() && Form->pnlInfo->isHidden(); }
    bool InfoShown() const { return Form->pnlGrid->isHidden() && !Form->pnlInfo->isHidden(); }
    // The memo's text colour carries the outcome: red after an error, black otherwise.
    QColor InfoColor() const { return Form->memInfo->palette().color(QPalette::Text); }
    QStringList InfoLines() const { return Form->memInfo->toPlainText().split(QLatin1Char('\n')); }
    QModelIndex Cell(int row, int column) const { return Form->GridModel()->index(row, column); }
    // Return in a cell editor: the view commits and closes it from the event loop.
    static void PressReturn(QWidget* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        // Several passes also let events posted by the commit itself run before the caller checks
        // the result.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The table argument may carry a where clause, as in Rows("t where id = 1").
    int Rows(const char* table) { return Scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt(); }
    // Text opens the string editor on the current cell; replaces its text with
    // typed, closes it and answers "Save Changes?" with Yes.
    void TypeInStringEditorAndSave(const QString& typed)
    {
        // The Yes answer must be queued before the editor opens, because the "Save Changes?"
        // question comes up while the editor closes.
        Prompter.QueueAnswer(TPromptAnswer::Yes);
        // OnTextClick blocks in the modal editor's loop until the editor closes. The zero-delay
        // timer fires inside that loop, where the editor is the active modal widget. An ASSERT
        // there only leaves the lambda.
        QTimer::singleShot(0, [typed] {
            auto* form = static_cast<TFieldEditForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            auto* memo = static_cast<TMemoDBViewForm*>(form->CurrentView())->Memo();
            memo->selectAll();
            QTest::keyClicks(memo, typed);
            form->close();
        });
        GuardedCall([&] { Form->OnTextClick(); });   // as the button's slot runs it
    }

    std::unique_ptr<TSqlForm> Form;
    // Records each prompt the form shows and hands out queued answers and file names in order.
    vqtest::FakePrompter Prompter;
};

// Digits, an optional decimal part with either separator, then " seconds. " including its trailing
// space and nothing else.
const QRegularExpression elapsedLine(QStringLiteral("^\\d+([.,]\\d+)? seconds\\. $"));

TEST_F(SqlForm, OnlyTheSelectedQueryRunsAndTheCaptionTakesTheFirstLine)
{
    Form->SetSqlText(S("select 1 as a;\nselect 2 as b;"));
    // The selection spans columns 0 to 14 of the second line (line index 1), exactly "select 2 as
    // b;". Only that statement runs, so the one field is b, while the caption still comes from the
    // whole text's first line.
    Form->edtSql->setSelection(1, 0, 1, 14);
    Form->actRunSql->trigger();
    EXPECT_TRUE(GridShown());
    ASSERT_EQ(Form->DataSetSql()->FieldCount(), 1);
    EXPECT_EQ(Form->DataSetSql()->Fields(0)->FieldName(), S("b"));
    EXPECT_EQ(Form->windowTitle(), S("Query - select 1 as a;"));
    // The elapsed time is recorded for a query as well as for a script.
    EXPECT_GE(Form->ElapsedTime(), 0);
}

TEST_F(SqlForm, RunOutcomes)
{
    Connection->ExecSQL(S("create table t (id int primary key, s varchar(20)) charset latin1"));
    Form->show();
    // A refused query: its message in red, the caption changed all the same.
    Run(S("select * from nosuch"));
    EXPECT_TRUE(InfoShown());
    EXPECT_TRUE(Form->memInfo->toPlainText().contains(S("nosuch"))) << Form->memInfo->toPlainText().toStdString();
    EXPECT_EQ(InfoColor(), QColor(Qt::red));
    EXPECT_EQ(Form->windowTitle(), S("Query - select * from nosuch"));

    // A script without rows: only the elapsed line, black again.
    Run(S("insert into t values (9, 'x')"));
    EXPECT_TRUE(InfoShown());
    // A statement without rows prints nothing but the elapsed line, so the memo holds exactly one
    // line.
    EXPECT_EQ(InfoLines().size(), 1);
    EXPECT_TRUE(elapsedLine.match(InfoLines().value(0)).hasMatch()) << Form->memInfo->toPlainText().toStdString();
    EXPECT_EQ(InfoColor(), QColor(Qt::black));

    // A failing insert: message, empty line, elapsed line, all red.
    Run(S("insert into t values (9, 'again')"));
    const QStringList lines = InfoLines();
    ASSERT_EQ(lines.size(), 3) << Form->memInfo->toPlainText().toStdString();
    EXPECT_TRUE(lines[0].contains(S("Duplicate entry")));
    EXPECT_EQ(lines[1], QString());
    EXPECT_TRUE(elapsedLine.match(lines[2]).hasMatch());
    EXPECT_EQ(InfoColor(), QColor(Qt::red));

    // The rows of the script's last statement show, its insert sent once.
    Run(S("insert into t values (1, 'one');\nselect * from t order by id"));
    EXPECT_TRUE(GridShown());
    EXPECT_EQ(Rows("t where id = 1"), 1);
    // Row 1 plus row 9 from the earlier insert makes two rows.
    EXPECT_EQ(Form->GridModel()->rowCount(), 2);
    // Column 1 is the varchar column, so it gets a text button.
    EXPECT_EQ(Form->ColumnKind(1), TGridColumnKind::TextButton);

    // A select first runs as one query, which the server refuses: nothing inserted.
    Run(S("select * from t; insert into t values (2, 'two')"));
    EXPECT_TRUE(InfoShown());
    EXPECT_EQ(InfoColor(), QColor(Qt::red));
    // Still rows 1 and 9: the insert after the select was never sent.
    EXPECT_EQ(Rows("t"), 2);
}

TEST_F(SqlForm, TheElapsedLineFollowsTheLocale)
{
    // The default locale is restored right after the run and before any check, so a failing check
    // cannot leave German formatting for later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Sleeping about 20 ms keeps the elapsed time under a second, so the line has a decimal part
    // to check.
    Run(S("do sleep(0.02)"));
    QLocale::setDefault(previous);
    const QString line = InfoLines().value(0);
    EXPECT_TRUE(elapsedLine.match(line).hasMatch()) << line.toStdString();
    // A dot before the first space would mean the separator ignored the German locale.
    EXPECT_FALSE(line.contains(QLatin1Char('.')) && line.indexOf(QLatin1Char('.')) < line.indexOf(QLatin1Char(' ')))
        << "a German decimal comma: " << line.toStdString();
}

TEST_F(SqlForm, GridCellsShowPicturesButtonsAndRefuseTyping)
{
    Connection->ExecSQL(S("create table g (id int primary key, s varchar(10), v varbinary(10), tx text, bl blob) charset latin1"));
    // The text and blob columns mix NULL, empty and non-empty values over the three rows.
    Connection->ExecSQL(S("insert into g values (1, 'a', x'00', null, ''), (2, 'b', x'01', '', 'x'),"
                          " (3, 'c', null, 'text', null)"));
    Run(S("select * from g order by id"));
    ASSERT_TRUE(GridShown());
    const TSqlGridDelegate* delegate = Form->GridDelegate();
    const struct {
        int row;
        const char* tx;
        const char* bl;
    } pictures[] = {{0, "0", "0"}, {1, "0", "1"}, {2, "5", "0"}};
    for (const auto& p : pictures) {
        EXPECT_EQ(delegate->PictureOf(Cell(p.row, 3)), S(p.tx)) << p.row;
        EXPECT_EQ(delegate->PictureOf(Cell(p.row, 4)), S(p.bl)) << p.row;
    }
    // A plain string column has no picture.
    EXPECT_EQ(delegate->PictureOf(Cell(0, 1)), QString());
    const TGridColumnKind kinds[] = {TGridColumnKind::Plain, TGridColumnKind::TextButton,
                                     TGridColumnKind::BinaryButton, TGridColumnKind::Picture,
                                     TGridColumnKind::Picture};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(Form->ColumnKind(c), kinds[c]) << c;

    // Typing: refused in binary and large-object cells, taken in a string cell.
    for (int c : {2, 3, 4})
        EXPECT_FALSE(Form->GridModel()->flags(Cell(0, c)) & Qt::ItemIsEditable) << c;
    Form->show();
    Form->grdData->setCurrentIndex(Cell(0, 1));
    // A printable key on the view opens the current string cell's editor with that key as its
    // text.
    QTest::keyClicks(Form->grdData, S("z"));
    QLineEdit* cellEditor = Form->grdData->findChild<QLineEdit*>();
    ASSERT_NE(cellEditor, nullptr) << "typing opened the cell's editor";
    EXPECT_EQ(cellEditor->text(), S("z"));
    // The delegate writes the editor's text straight into the dataset, which enters edit mode
    // without posting.
    Form->GridDelegate()->setModelData(cellEditor, Form->GridModel(), Cell(0, 1));
    EXPECT_EQ(Form->DataSetSql()->State(), dsEdit);
    EXPECT_EQ(Form->DataSetSql()->FieldByName(S("s"))->AsString(), S("z"));
    // Cancel drops the edit so the clicks below start in browse mode.
    Form->dbnvgr1->Button(TDBNavigator::nbCancel)->trigger();

    // A click on a string or a numeric cell opens nothing.
    for (int c : {0, 1}) {
        const QRect rect = Form->grdData->visualRect(Cell(1, c));
        QTest::mouseClick(Form->grdData->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(3, 3));
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // RecNo counts from 1: the click on row index 1 only moved the current record, and no dialog
    // opened.
    EXPECT_EQ(Form->DataSetSql()->RecNo(), 2);
}

TEST_F(SqlForm, ALargeObjectClickOfAReadOnlyResultOpensTheEditorReadOnly)
{
    Connection->ExecSQL(S("create table r (tx text) charset latin1"));   // no key: read-only
    Connection->ExecSQL(S("insert into r values ('first'), ('second')"));
    Run(S("select tx from r"));
    ASSERT_FALSE(Form->DataSetSql()->CanModify());
    Form->show();
    QString caption;
    bool gridDisabled = false;
    // The grid is checked from inside the modal loop, because it is disabled only while the editor
    // is open.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        caption = modal->windowTitle();
        gridDisabled = !Form->grdData->isEnabled();
        modal->close();
    });
    const QRect rect = Form->grdData->visualRect(Cell(1, 0));
    QTest::mouseClick(Form->grdData->viewport(), Qt::LeftButton, {}, rect.center());
    // The caption names the column and marks the read-only result.
    EXPECT_EQ(caption, S("Column: tx  (ReadOnly)"));
    EXPECT_TRUE(gridDisabled);
    // Once the editor has closed, the grid is enabled again.
    EXPECT_TRUE(Form->grdData->isEnabled());
    EXPECT_EQ(Form->LobEditor()->DataSource(), nullptr) << "unbound after the run";
}

TEST_F(SqlForm, TheNavigatorInsertsAndDeletesOnTheServer)
{
    Connection->ExecSQL(S("create table n (id int primary key, s varchar(10)) charset latin1"));
    Connection->ExecSQL(S("insert into n values (1, 'a'), (2, 'b')"));
    Run(S("select * from n order by id"));
    TDBNavigator* nav = Form->dbnvgr1;
    // Right after the run the dataset browses its first row, so there is nothing to post and no
    // way back.
    EXPECT_FALSE(nav->Button(TDBNavigator::nbPost)->isEnabled());
    EXPECT_FALSE(nav->Button(TDBNavigator::nbFirst)->isEnabled()) << "on the first row";
    EXPECT_TRUE(nav->Button(TDBNavigator::nbInsert)->isEnabled());

    nav->BtnClick(TDBNavigator::nbInsert);
    EXPECT_TRUE(nav->Button(TDBNavigator::nbPost)->isEnabled());
    Form->DataSetSql()->FieldByName(S("id"))->SetAsString(S("3"));
    Form->DataSetSql()->FieldByName(S("s"))->SetAsString(S("c"));
    nav->Button(TDBNavigator::nbPost)->trigger();
    // Post sends the insert to the server at once.
    EXPECT_EQ(Scalar(S("select s from n where id = 3")), S("c"));

    const struct {
        TPromptAnswer answer;
        int left;
    } deletes[] = {{TPromptAnswer::Cancel, 3}, {TPromptAnswer::OK, 2}};
    for (const auto& d : deletes) {
        // Clearing the prompts makes the check below see only this delete's question.
        Prompter.Prompts.clear();
        Prompter.QueueAnswer(d.answer);
        nav->Button(TDBNavigator::nbDelete)->trigger();
        ASSERT_EQ(Prompter.Messages(), QStringList{S("Delete record?")});
        EXPECT_EQ(Prompter.Prompts[0].buttons, TPromptButtons(pbOK | pbCancel));
        EXPECT_EQ(Rows("n"), d.left);
    }
}

TEST_F(SqlForm, ARefusedPostShowsTheErrorAndKeepsTheRow)
{
    Connection->ExecSQL(S("create table d (id int primary key, s varchar(10) unique) charset latin1"));
    Connection->ExecSQL(S("insert into d values (1, 'a'), (2, 'b')"));
    Run(S("select * from d order by id"));
    // The abort that follows the box reaches the guards and says nothing more.
    QStringList handled;
    // Collects anything that reaches the application's exception handler. The test ends by
    // requiring that nothing did.
    SetAppExceptionHandler([&](const std::exception& e) { handled << ExceptionMessage(e); });
    // The guard resets the handler on every way out, including a failed ASSERT, so later tests get
    // the default handler again.
    struct Unset {
        ~Unset() { SetAppExceptionHandler({}); }
    } unset;
    // Each refused post must show one error box and write the server's message in red to the memo.
    // The grid stays visible, the dataset keeps its editing state and the table keeps its two
    // rows.
    const auto expectRefused = [&](TDataSetState state, const char* where) {
        SCOPED_TRACE(where);
        ASSERT_EQ(Prompter.Prompts.size(), 1);
        EXPECT_EQ(Prompter.Prompts[0].title, S("Error"));
        EXPECT_EQ(Prompter.Prompts[0].kind, TPromptKind::Error);
        EXPECT_TRUE(Prompter.Prompts[0].text.contains(S("Duplicate entry")));
        EXPECT_TRUE(Form->memInfo->toPlainText().contains(S("Duplicate entry")));
        EXPECT_EQ(InfoColor(), QColor(Qt::red));
        EXPECT_TRUE(GridShown()) << "the grid stays";
        EXPECT_EQ(Form->DataSetSql()->State(), state);
        EXPECT_EQ(Rows("d"), 2);
    };

    // From the grid's navigator: a new row with a taken key.
    Form->dbnvgr1->Button(TDBNavigator::nbInsert)->trigger();
    // Id 1 already exists, so the post fails on the primary key.
    Form->DataSetSql()->FieldByName(S("id"))->SetAsString(S("1"));
    Form->dbnvgr1->Button(TDBNavigator::nbPost)->trigger();
    expectRefused(dsInsert, "grid");
    EXPECT_EQ(Form->DataSetSql()->FieldByName(S("id"))->AsString(), S("1")) << "the typed value kept";
    // Cancel leaves insert mode so that the editor part starts from browse mode.
    Form->dbnvgr1->Button(TDBNavigator::nbCancel)->trigger();

    // From the string editor: "Save Changes?" Yes on a taken value.
    Prompter.Prompts.clear();
    Form->show();
    // Row 2 holds "b". Saving "a" there collides with row 1 on the unique column.
    Form->grdData->setCurrentIndex(Cell(1, 1));
    TypeInStringEditorAndSave(S("a"));
    ASSERT_GE(Prompter.Prompts.size(), 1);
    // The question is the first prompt. takeFirst removes it, so the shared check sees only the
    // error box.
    EXPECT_EQ(Prompter.Prompts.takeFirst().text, S("Save Changes?"));
    expectRefused(dsEdit, "field editor");
    EXPECT_TRUE(Form->grdData->isEnabled());
    // The server still holds "b" for row 2.
    EXPECT_EQ(Scalar(S("select s from d where id = 2")), S("b"));
    EXPECT_EQ(handled, QStringList());
}

// A cell's own editor, open when its button opens the string editor, is
// closed with the editor: it would hand its old text back.
TEST_F(SqlForm, TheFieldEditorClosesTheCellsEditor)
{
    Connection->ExecSQL(S("create table e (id int primary key, s varchar(10)) charset latin1"));
    Connection->ExecSQL(S("insert into e values (1, 'a'), (2, 'b')"));
    Run(S("select * from e order by id"));
    Form->show();
    Form->grdData->setCurrentIndex(Cell(0, 1));
    // Typing "z" opens the cell's own editor before the string editor is started.
    QTest::keyClicks(Form->grdData, S("z"));
    ASSERT_NE(Form->grdData->indexWidget(Cell(0, 1)), nullptr) << "typing opened the cell's editor";
    TypeInStringEditorAndSave(S("typed"));
    // One more pass lets the queued closing of the cell editor finish.
    QApplication::processEvents();
    EXPECT_EQ(Form->grdData->indexWidget(Cell(0, 1)), nullptr);
    EXPECT_EQ(Form->DataSetSql()->State(), dsBrowse);
    // The string editor's text reached the server, and the cell editor's stale "z" did not
    // overwrite it. Row 2 is untouched.
    EXPECT_EQ(Scalar(S("select s from e where id = 1")), S("typed"));
    EXPECT_EQ(Scalar(S("select s from e where id = 2")), S("b"));
}

TEST_F(SqlForm, ALargeTableReadsFifteenRowsAndAnotherWindowLeavesItWhole)
{
    Connection->ExecSQL(S("create table big (id int primary key) charset latin1"));
    // seq_1_to_100000 is the server's sequence table of the ids 1 to 100000.
    Connection->ExecSQL(S("insert into big select seq from seq_1_to_100000"));
    Run(S("select * from big order by id"));
    // Only the first 15 rows are fetched and kept, and the grid shows no more than those.
    EXPECT_EQ(Form->DataSetSql()->KeptRowCount(), 15);
    EXPECT_EQ(Form->GridModel()->rowCount(), 15);

    // A second window on the same connection while the first is partly read.
    TSqlForm second(nullptr, Connection.get());
    second.SetSqlText(S("select count(*) as c from big"));
    second.actRunSqlExecute();
    // The second window's query runs on the same connection while the first result is still open
    // and only partly read.
    EXPECT_EQ(second.DataSetSql()->Fields(0)->AsString(), S("100000"));
    TUniQuery* first = Form->DataSetSql();
    ASSERT_TRUE(first->Active());
    // Last fetches the rest, which shows the first result stayed usable. The grid grows to all
    // 100000 rows with it.
    first->Last();
    EXPECT_EQ(first->RecNo(), 100000);
    EXPECT_EQ(first->FieldByName(S("id"))->AsString(), S("100000"));
    EXPECT_EQ(Form->GridModel()->rowCount(), 100000);

    // Re-running a partly read result does not read it to its end.
    Run(S("select * from big order by id"));
    // A new run starts again from 15 kept rows instead of reading the old result to its end.
    EXPECT_EQ(Form->DataSetSql()->KeptRowCount(), 15);
}

TEST_F(SqlForm, SqlFilesRoundTrip)
{
    QTemporaryDir dir;
    // Non-ASCII characters and a trailing newline. All three files, whatever their encoding, must
    // load to this same text.
    const QString text = S("select 'Grüße €' from t;\n-- end\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"utf8.sql", text.toUtf8()},
        {"bom.sql", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"cp1252.sql", QByteArray("select 'Gr\xFC\xDF" "e \x80' from t;\n-- end\n")},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(QLatin1String(f.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        file.close();
        // The queued text answers the file dialog that the load button opens.
        Prompter.QueueText(path);
        Form->tbLoad->click();
        EXPECT_EQ(Form->GetSqlText(), text);
        const QString saved = dir.filePath(S("out.sql"));
        Prompter.QueueText(saved);
        Form->tbSave->click();
        QFile out(saved);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        // Saving writes UTF-8 without a mark, whatever encoding the loaded file used.
        EXPECT_EQ(out.readAll(), text.toUtf8()) << "UTF-8 without a mark";
    }
    // The first recorded prompt is the open dialog of the first load.
    const vqtest::RecordedPrompt& open = Prompter.Prompts[0];
    EXPECT_EQ(open.options.Filter, S("Sql file (*.sql)|*.sql"));
    EXPECT_EQ(open.options.DefaultExt, S("sql"));

    // A file that cannot be read, a FIFO without a writer or a link to a
    // device leaves the editor as it was, and says why at once.
    const QString fifo = dir.filePath(S("pipe.sql"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(S("zero.sql"));
    ASSERT_TRUE(QFile::link(S("/dev/zero"), zero));
    QStringList shown;
    SetAppExceptionHandler([&](const std::exception& e) { shown << ExceptionMessage(e); });
    struct Unset {
        ~Unset() { SetAppExceptionHandler({}); }
    } unset;
    // The missing file's message is only counted, not compared. The FIFO and the device link must
    // be refused without blocking the test.
    for (const QString& file : {dir.filePath(S("missing.sql")), fifo, zero}) {
        Prompter.QueueText(file);
        Form->tbLoad->click();
        EXPECT_EQ(Form->GetSqlText(), text);
    }
    // Each failed load reaches the handler exactly once.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.mid(1), QStringList({S("The file \"%1\" is not a regular file.").arg(fifo),
                                         S("The file \"%1\" is not a regular file.").arg(zero)}));
}

}  // namespace

namespace {

// The row of table e as "s|n|t" ("<null>" for NULL).
const char* const eRowSql = "select concat_ws('|', ifnull(s, '<null>'), ifnull(n, '<null>'), ifnull(t, '<null>')) "
                            "from e where id = %1";

}  // namespace

TEST_F(SqlForm, ACellEditorSetsOnlyWhatTheUserTyped)
{
    Connection->ExecSQL(S("create table e (id int primary key, s varchar(10), n int, t varchar(10)) charset latin1"));
    // Each case starts from the same two rows, inserted before the run so that the grid shows
    // them.
    const auto reset = [&] {
        Connection->ExecSQL(S("delete from e"));
        Connection->ExecSQL(S("insert into e values (1, null, null, 'text'), (2, null, null, 'other')"));
    };
    // None opens the editor and presses Return. TypedAndErased types two characters and erases
    // them, leaving an empty editor on a NULL cell. Erased deletes an existing text.
    enum class TTyping { None, TypedAndErased, Erased };
    const struct {
        int column;
        TTyping typing;
        bool sets;
        const char* row1;
    } cases[] = {
        {1, TTyping::None, false, "<null>|<null>|text"},
        {2, TTyping::None, false, "<null>|<null>|text"},
        {3, TTyping::None, false, "<null>|<null>|text"},
        {1, TTyping::TypedAndErased, true, "|<null>|text"},
        {3, TTyping::Erased, true, "<null>|<null>|"},
    };
    Form->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        reset();
        Run(S("select * from e order by id"));
        ASSERT_TRUE(GridShown());
        const QModelIndex cell = Cell(0, c.column);
        Form->grdData->setCurrentIndex(cell);
        Form->grdData->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(Form->grdData->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        if (c.typing == TTyping::TypedAndErased) {
            QTest::keyClicks(editor, S("ab"));
            QTest::keyClick(editor, Qt::Key_Backspace);
            QTest::keyClick(editor, Qt::Key_Backspace);
        } else if (c.typing == TTyping::Erased) {
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Delete);
        }
        // A NULL cell opens an empty editor. Only column 3 started with text.
        ASSERT_EQ(editor->text(), c.typing == TTyping::None && c.column == 3 ? S("text") : QString());
        PressReturn(editor);
        EXPECT_EQ(Form->grdData->indexWidget(cell), nullptr) << "the editor closed";
        EXPECT_EQ(Form->DataSetSql()->State(), c.sets ? dsEdit : dsBrowse);
        EXPECT_EQ(Form->DataSetSql()->Modified(), c.sets);
        // Post only when something was set. Row 2 must never change.
        if (c.sets)
            Form->dbnvgr1->Button(TDBNavigator::nbPost)->trigger();
        EXPECT_EQ(Scalar(S(eRowSql).arg(1)), S(c.row1));
        EXPECT_EQ(Scalar(S(eRowSql).arg(2)), S("<null>|<null>|other"));
    }
    // No prompt of any kind came up in any case.
    EXPECT_TRUE(Prompter.Prompts.isEmpty()) << Prompter.Messages().join(S("\n")).toStdString();
}

TEST_F(SqlForm, ATooLongValueStaysInTheCellEditorToBeShortened)
{
    Connection->ExecSQL(S("create table w (id int primary key, s varchar(3)) charset latin1"));
    Connection->ExecSQL(S("insert into w values (1, 'abc'), (2, 'xyz')"));
    Run(S("select * from w order by id"));
    QStringList shown;   // the application's handler shows a slot's error
    SetAppExceptionHandler([&](const std::exception& e) { shown << ExceptionMessage(e); });
    struct Unset {
        ~Unset() { SetAppExceptionHandler({}); }
    } unset;
    Form->show();
    const QModelIndex cell = Cell(0, 1);
    Form->grdData->setCurrentIndex(cell);
    Form->grdData->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(Form->grdData->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Six characters do not fit the varchar(3) column.
    QTest::keyClicks(editor, S("abcdef"));
    PressReturn(editor);

    // Return fails with the field's length error, shown once through the handler. The editor then
    // opens again with the typed text, so nothing is lost.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(S("too long"))) << shown[0].toStdString();
    editor = qobject_cast<QLineEdit*>(Form->grdData->indexWidget(cell));
    ASSERT_NE(editor, nullptr) << "the cell's editor is open again";
    EXPECT_EQ(editor->text(), S("abcdef"));
    EXPECT_EQ(Form->DataSetSql()->State(), dsEdit);

    // Moving the cursor to the end without selecting lets four backspaces leave "ab".
    editor->end(false);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(editor, Qt::Key_Backspace);
    PressReturn(editor);
    Form->dbnvgr1->Button(TDBNavigator::nbPost)->trigger();
    // The count is still one: the shortened value posts without a new error.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(Scalar(S("select group_concat(s order by id) from w")), S("ab,xyz"));
}

TEST_F(SqlForm, TheLargeObjectOfTheOtherAliasOfASelfJoinOpensReadOnly)
{
    Connection->ExecSQL(S("create table sj (id int primary key, parent int, tx text) charset latin1"));
    Connection->ExecSQL(S("insert into sj values (1, 2, 'first'), (2, 1, 'second')"));
    // Both text columns come from the same table. Only the column of the first alias is treated as
    // writable.
    Run(S("select a.id, a.tx, b.tx as btx from sj a join sj b on b.id = a.parent order by a.id"));
    // The result as a whole can be modified.
    ASSERT_TRUE(Form->DataSetSql()->CanModify());
    Form->show();
    const struct {
        int column;
        bool readOnly;
    } cases[] = {{1, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        QString caption;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            caption = modal->windowTitle();
            modal->close();
        });
        const QRect rect = Form->grdData->visualRect(Cell(0, c.column));
        QTest::mouseClick(Form->grdData->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(caption.contains(S("(ReadOnly)")), c.readOnly) << caption.toStdString();
    }
    // Opening and closing the editors changed no stored value.
    EXPECT_EQ(Scalar(S("select group_concat(tx order by id) from sj")), S("first,second"));
}
