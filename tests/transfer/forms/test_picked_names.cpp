// Names picked from the catalogue's lists that the rules of typed names would
// read as another object: what a dialog stores for them, and the export,
// import and merge dialogs on a database whose name starts with a blank
// beside its plain namesake, and on a column named `data` in backticks beside
// data; the saved tasks run again by the built program.
#include "TransferFormsTestUtil.h"
#include "program/CmdLineTestRun.h"
#include "db/UMysqlDBHelper.h"
#include "transfer/forms/UBrowseFileEdit.h"
#include "transfer/forms/ULobExportForm.h"
#include "transfer/forms/ULobImportForm.h"
#include "transfer/forms/ULobMergeForm.h"
#include "transfer/forms/UPickedNames.h"
#include "transfer/forms/URadioGroup.h"
#include "widgets/UQsci.h"

using namespace transferforms;
using TKind = TPickedNames::TKind;

TEST(PickedNames, AlikeNamesAreStoredApartAndLeadBackToTheirItems)
{
    const TMysqlDBHelper dialect;
    const TPickedNames names(dialect);
    const struct {
        TKind kind;
        QStringList items;      // names of the catalogue that typed names confuse
        QStringList stored;     // what each is stored as
    } cases[] = {
        // Schemas and tables are trimmed and taken as quoted when in backticks.
        {TKind::Schema, {S(" px"), S("px"), S("`px`")}, {S("` px`"), S("px"), S("```px```")}},
        {TKind::Table, {S(" t"), S("t"), S("`t`"), S("a`b")}, {S("` t`"), S("t"), S("```t```"), S("a`b")}},
        // Columns are never trimmed: only one in backticks needs its quotes.
        {TKind::Column, {S(" data"), S("data"), S("`data`"), S("a``b")}, {S(" data"), S("data"), S("```data```"), S("a``b")}},
    };
    for (const auto& c : cases) {
        for (qsizetype i = 0; i < c.items.size(); ++i) {
            SCOPED_TRACE(c.items[i].toStdString());
            EXPECT_EQ(names.Stored(c.kind, c.items[i]), c.stored[i]);
            EXPECT_EQ(names.ItemOfStored(c.kind, c.items, c.stored[i]), i);
        }
    }
    // A typed name leads to the object a run reads; one that none is, to none.
    const QStringList schemas{S(" px"), S("px")};
    EXPECT_EQ(names.ItemOfStored(TKind::Schema, schemas, S(" px ")), 1);
    EXPECT_EQ(names.ItemOfStored(TKind::Schema, schemas, S("`px`")), 1);
    EXPECT_EQ(names.ItemOfStored(TKind::Column, {S("data"), S("`data`")}, S("`data`")), 0);
    EXPECT_EQ(names.ItemOfStored(TKind::Column, {S(" data")}, S("data")), -1);
    EXPECT_EQ(names.ItemOfStored(TKind::Table, {S("t")}, QString()), -1);
}

namespace {

// The same table victim(name, data, `data`) in the test's database and in
// one named like it with a leading blank, each value telling its database
// and column apart.
class PickedNameRun : public TransferFormTestOn<cmdtest::CmdLineTest> {
protected:
    struct Case {
        bool blankSchema;
        const char* column;
    };
    // Each fault alone: a schema that would be trimmed, a column that would
    // be read as quoted.
    static constexpr Case Cases[] = {{true, "data"}, {false, "`data`"}};

    void SetUp() override
    {
        TransferFormTestOn::SetUp();
        if (HasFatalFailure())
            return;
        Blank = S(" ") + Database;
        Exec(S("CREATE DATABASE `%1`").arg(Blank));
        Seed();
    }

    void TearDown() override
    {
        if (!Blank.isEmpty())
            Exec(S("DROP DATABASE IF EXISTS `%1`").arg(Blank));
        TransferFormTestOn::TearDown();
    }

    void Seed()
    {
        for (const QString& db : {Database, Blank}) {
            Exec(S("DROP TABLE IF EXISTS `%1`.victim").arg(db));
            Exec(S("CREATE TABLE `%1`.victim (name VARCHAR(20) PRIMARY KEY, data LONGBLOB, ```data``` LONGBLOB)").arg(db));
            Exec(S("INSERT INTO `%1`.victim VALUES ('one', '%2-data', '%2-tick')").arg(db, Tag(db)));
        }
    }

    QString Tag(const QString& db) const { return db == Blank ? S("blank") : S("plain"); }
    QString Schema(const Case& c) const { return c.blankSchema ? Blank : Database; }
    // The value of row one that the case reads.
    QByteArray Value(const Case& c) const
    {
        return (Tag(Schema(c)) + (S(c.column) == S("data") ? S("-data") : S("-tick"))).toUtf8();
    }

    // Every cell of both tables: database, name, data, `data` ("~" for NULL).
    QStringList Cells()
    {
        QStringList cells;
        for (const QString& db : {Database, Blank})
            cells << Rows(S("SELECT '%1', name, IFNULL(data, '~'), IFNULL(```data```, '~') FROM `%2`.victim ORDER BY name")
                              .arg(Tag(db), db));
        return cells;
    }

    // The cells once the case's column of row name holds value.
    QStringList CellsWith(const Case& c, const QString& name, const QString& value) const
    {
        QStringList cells;
        for (const QString& db : {Database, Blank}) {
            const QString tag = Tag(db);
            QMap<QString, QStringList> rows{{S("one"), {tag + S("-data"), tag + S("-tick")}}};
            if (db == Schema(c)) {
                QStringList& row = rows[name];
                if (row.isEmpty())
                    row = {S("~"), S("~")};
                row[S(c.column) == S("data") ? 0 : 1] = value;
            }
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                cells << QStringList{tag, it.key(), it.value()[0], it.value()[1]}.join(QLatin1Char('|'));
        }
        return cells;
    }

    // A choice from the combo's list, as a user makes it.
    static void Pick(QWidget* form, const char* name, const QString& text)
    {
        auto* combo = Child<QComboBox>(form, name);
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << name << ": " << text.toStdString();
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    static void Choose(QWidget* form, const char* group, int index)
    {
        Child<TRadioGroup>(form, group)->findChildren<QAbstractButton*>().at(index)->click();
    }

    // The picks of a case on a dialog's schema, table and large-object combos.
    void PickTable(QWidget* form, const Case& c)
    {
        Pick(form, "cbbSchema", Schema(c));
        Pick(form, "cbTable", S("victim"));
        Pick(form, "cbLobField", S(c.column));
    }

    // A dialog of the saved task shows the case's picks again.
    template <class Form>
    void ExpectLoadedPicks(const QString& taskFile, const Case& c)
    {
        Form loaded(nullptr, Services());
        loaded.FillSchemas();
        loaded.LoadTask(taskFile);
        EXPECT_EQ(Text(&loaded, "cbbSchema"), Schema(c));
        EXPECT_EQ(Text(&loaded, "cbTable"), S("victim"));
        EXPECT_EQ(Text(&loaded, "cbLobField"), S(c.column));
    }

    void RunTask(const QString& taskFile)
    {
        const vqtest::ProcessResult run = Run(LogonArgs() << S("task=") + taskFile);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    QString Blank;
};

}  // namespace

TEST_F(PickedNameRun, ExportReadsThePickedSchemaAndColumnAlsoFromItsTask)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(S("%1.%2").arg(Schema(c), S(c.column)).toStdString());
        const QString out = Path(S("out"));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        TLobExportForm form(nullptr, Services());
        form.FillSchemas();
        form.show();
        PickTable(&form, c);
        Choose(&form, "rgName", 0);
        Pick(&form, "cbNameField", S("name"));
        Child<TBrowseFileEdit>(&form, "deSaveTo")->SetFileName(out);
        Click(&form, "btnExport");
        EXPECT_TRUE(Prompter.Messages().isEmpty()) << Prompter.Messages().join(S("|")).toStdString();
        const QMap<QString, QByteArray> expected{{S("one.dat"), Value(c)}};
        EXPECT_EQ(FilesBelow(out), expected);

        const QString task = Path(S("export.elt"));
        form.FormToSession();
        form.Session().SaveToFile(task);
        ExpectLoadedPicks<TLobExportForm>(task, c);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        RunTask(task);
        EXPECT_EQ(FilesBelow(out), expected);
    }
}

TEST_F(PickedNameRun, ImportWritesOnlyThePickedSchemaAndColumnAlsoFromItsTask)
{
    const struct {
        TImportType type;
        const char* file;   // its name is the row's key
    } modes[] = {{TImportType::Insert, "two.dat"}, {TImportType::Update, "one.dat"}};
    for (const auto& mode : modes) {
        for (const Case& c : Cases) {
            SCOPED_TRACE(S("%1 %2.%3").arg(S(mode.file), Schema(c), S(c.column)).toStdString());
            Seed();
            const QString in = Path(S("in"));
            QDir(in).removeRecursively();
            WriteFile(S("in/") + S(mode.file), "new");
            TLobImportForm form(nullptr, Services());
            form.FillSchemas();
            form.show();
            PickTable(&form, c);
            Pick(&form, "cbNameField", S("name"));
            Choose(&form, "rgImportType", static_cast<int>(mode.type));
            Child<TBrowseFileEdit>(&form, "edtLoadFolder")->SetFileName(in);
            Click(&form, "btnImport");
            EXPECT_TRUE(Prompter.Messages().isEmpty()) << Prompter.Messages().join(S("|")).toStdString();
            const QStringList expected = CellsWith(c, QFileInfo(S(mode.file)).baseName(), S("new"));
            EXPECT_EQ(Cells(), expected);

            const QString task = Path(S("import.ilt"));
            form.FormToSession();
            form.Session().SaveToFile(task);
            ExpectLoadedPicks<TLobImportForm>(task, c);
            Seed();
            RunTask(task);
            EXPECT_EQ(Cells(), expected);
        }
    }
}

TEST_F(PickedNameRun, MergeReadsThePickedSchemaAndColumn)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(S("%1.%2").arg(Schema(c), S(c.column)).toStdString());
        TLobMergeForm form(nullptr, Services());
        form.FillSchemas();
        form.show();
        PickTable(&form, c);
        const QString file = Path(S("merged.bin"));
        Child<TBrowseFileEdit>(&form, "edtSaveFile")->SetFileName(file);
        Click(&form, "btnSave");
        EXPECT_TRUE(Prompter.Messages().isEmpty()) << Prompter.Messages().join(S("|")).toStdString();
        EXPECT_EQ(ReadFile(file), Value(c) + "\r\n");
    }
}

TEST_F(PickedNameRun, QueryModeKeepsTheColumnNamesOfTheQuery)
{
    // The query's result names the column `data` in backticks: it is looked
    // up by that name, also when the saved task runs.
    const QString out = Path(S("out"));
    QDir().mkpath(out);
    TLobExportForm form(nullptr, Services());
    form.FillSchemas();
    form.show();
    Choose(&form, "rgFromType", 1);
    Child<QsciScintilla>(&form, "edtQuery")->setText(S("select name, ```data``` from `%1`.victim").arg(Blank));
    Click(&form, "btnShowLob");
    Pick(&form, "cbLobField", S("`data`"));
    Choose(&form, "rgName", 0);
    Pick(&form, "cbNameField", S("name"));
    Child<TBrowseFileEdit>(&form, "deSaveTo")->SetFileName(out);
    Click(&form, "btnExport");
    EXPECT_TRUE(Prompter.Messages().isEmpty()) << Prompter.Messages().join(S("|")).toStdString();
    const QMap<QString, QByteArray> expected{{S("one.dat"), QByteArray("blank-tick")}};
    EXPECT_EQ(FilesBelow(out), expected);

    const QString task = Path(S("query.elt"));
    form.FormToSession();
    form.Session().SaveToFile(task);
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    RunTask(task);
    EXPECT_EQ(FilesBelow(out), expected);
}
