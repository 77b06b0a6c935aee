// The table creator: names, scripts and their run on the test MariaDB.
#include "DBTestUtil.h"
#include "settings/UQuenmarelSettings.h"
#include "db/UDBImportSettings.h"
#include "db/UDBObjectFactory.h"
#include "db/UMysqlDBClassInit.h"
#include "db/UMysqlTableCreator.h"
#include "db/UTableInfo.h"
#include "db/UUniSqlExecutor.h"
#include "platform/dac/DacTestSupport.h"

#include <QFile>
#include <QSet>
#include <utility>
#include <gtest/gtest.h>

namespace {

using dbtest::S;

// Builds table descriptions in memory and checks the MySQL table creator against them: the exact
// create script, its type lists, name normalisation and name checks, keys and indexes, renaming of
// clashing columns, default clauses, drawn suffixes for clashing index names and the default type
// taken from the settings file. MakeInfo and AddIndex fill a TTableInfo, and Generated hands it to
// a creator by SetTableInfo then Generate before reading GetScript; several tests reuse one
// creator across Generated calls. The server fixture also wires an executor on its connection into
// the creator, runs the script, and reads information_schema to confirm what the server made.
struct ColumnSpec {
    const char* name;
    const char* type;
    bool primaryKey = false;
    bool autoIncrement = false;
    const char* defaultValue = "";
};

// Each column is appended to Columns in the given order and gets one entry in every per-column
// list, so each column has a type, key and auto-increment flags, a NotNulls flag and a default
// value; an empty type or default is stored as given, and the tests below show the creator then
// writing the default type and no DEFAULT clause.
TTableInfo MakeInfo(const char* schema, const char* table, std::initializer_list<ColumnSpec> columns)
{
    TTableInfo info;
    info.Schema = S(schema);
    info.TableName = S(table);
    for (const ColumnSpec& c : columns) {
        const QString name = S(c.name);
        info.Columns << name;
        info.FieldTypes.SetValue(name, S(c.type));
        info.PrimaryKeys.SetFlag(name, c.primaryKey);
        info.AutoIncrements.SetFlag(name, c.autoIncrement);
        // NotNulls starts false for every column, but Generate rewrites this list: after the
        // Orders example only id and name remain, both as -1, and the false entry for created is
        // gone.
        info.NotNulls.SetFlag(name, false);
        info.DefaultValues.SetValue(name, S(c.defaultValue));
    }
    return info;
}

// SetValue replaces an entry of the same name, so adding ix_key again in KeysAndIndexes changes
// its columns instead of adding a second index; columns is a comma-separated list and kind is
// UNIQUE or NON_UNIQUE.
void AddIndex(TTableInfo& info, const char* name, const char* columns, const char* kind)
{
    info.IndexColumns.SetValue(S(name), S(columns));
    info.IndexTypes.SetValue(S(name), S(kind));
}

// The example of an orders table: key, auto increment, a unique index.
TTableInfo OrdersInfo(const char* schema)
{
    // The default text of created is arbitrary: for a timestamp column the creator writes DEFAULT
    // CURRENT_TIMESTAMP whatever the value, as the expected script shows.
    TTableInfo info = MakeInfo(schema, "Orders",
                               {{"id", "int", true, true}, {"name", "varchar(50)"},
                                {"created", "timestamp", false, false, "anything"}});
    AddIndex(info, "ix_name", "name", "UNIQUE");
    return info;
}

// SetTableInfo comes before Generate, and Generate may change the info it is given (NotNulls is
// rewritten), so callers pass a non-const info they can inspect afterwards.
QString Generated(TTableCreator& creator, TTableInfo& info)
{
    creator.SetTableInfo(&info);
    creator.Generate(&info);
    return creator.GetScript();
}

}  // namespace

TEST(TableCreator, TheOrdersExampleByteForByte)
{
    TMysqlTableCreator creator;
    TTableInfo info = OrdersInfo("shop");
    // Every line ends in CRLF; a non-null column keeps a blank before its comma, the key column
    // has two blanks before AUTO_INCREMENT, the key becomes a named constraint pk_<table>, and the
    // unique index is a separate statement after the charset line.
    EXPECT_EQ(Generated(creator, info),
              S("create table `shop`.`Orders` (\r\n"
                "`id` int not null  AUTO_INCREMENT,\r\n"
                "`name` varchar(50) not null ,\r\n"
                "`created` timestamp DEFAULT CURRENT_TIMESTAMP ,\r\n"
                "CONSTRAINT pk_Orders PRIMARY KEY(`id`)\r\n"
                ") default charset utf8 COLLATE utf8_general_ci\r\n"
                "create unique index ix_name on `shop`.`Orders` (`name`)\r\n"));
    EXPECT_EQ(info.NotNulls.Strings(), (QStringList{S("id=-1"), S("name=-1")}))
        << "only the key and the only column of a unique index stay marked";
}

TEST(TableCreator, TypeListsAndCapabilities)
{
    TMysqlTableCreator creator;
    // The count and the entry at index 9 pin the order of the type list, so inserting or moving a
    // type breaks this check.
    EXPECT_EQ(creator.Types().size(), 32);
    EXPECT_EQ(creator.Types().at(9), S("decimal(18, 2)"));
    EXPECT_EQ(creator.DefaultType(), S("varchar(255)"));
    EXPECT_EQ(creator.StringTypes(), (QStringList{S("varchar(255)"), S("text")}));
    EXPECT_EQ(creator.LobTypes().size(), 10);
    EXPECT_TRUE(creator.SupportsAutoIncrement() && creator.SupportsDefaultValue() && creator.SupportsNotNull()
                && creator.SupportsIndexes());
    // 64 is the limit that CheckTableName refuses beyond and NormalizeTableName truncates to
    // below.
    EXPECT_EQ(creator.MaxTableNameLength(), 64);
}

TEST(TableCreator, NameNormalisation)
{
    TMysqlTableCreator creator;
    // Seventy characters exceed the limit, so normalising keeps the first 64 and lowercases them.
    const QString seventy(70, QLatin1Char('T'));
    // Each case is normalised as a field name when field is true and as a table name otherwise.
    // The expectations show trimming, lowercasing, inner blanks and separators each becoming one
    // underscore, brackets and double quotes stripped, a run such as " ($)" leaving a single
    // underscore, and dotted names handled case by case: items.item.name gives item_name and
    // data-row.row gives data_row. "<br>" counts as one break while "<br/>" only has its slash
    // replaced, and each escaped byte sequence after x and y becomes an underscore.
    const struct {
        const char* text;
        bool field;
        QString expected;
    } cases[] = {
        {"  Order Date \t", true, S("order_date")},
        {"[Name]", true, S("name")},
        {"\"Quoted\"", false, S("quoted")},
        {"Price ($)", true, S("price_")},
        {"a.b", true, S("a_b")},
        {"a.b", false, S("a_b")},
        {"items.item.name", true, S("item_name")},
        {"data-row.row", true, S("data_row")},
        {"a<br>b", true, S("a_b")},
        {"a<br/>b", true, S("a<br_>b")},
        {"x\xEF\xBC\x88y\xEF\xBC\x89", true, S("x_y_")},
        {"a|b/c;d:e+f,g", false, S("a_b_c_d_e_f_g")},
    };
    for (const auto& c : cases) {
        const QString actual = c.field ? creator.NormalizeFieldName(S(c.text)) : creator.NormalizeTableName(S(c.text));
        EXPECT_EQ(actual, c.expected) << c.text;
    }
    EXPECT_EQ(creator.NormalizeTableName(seventy), seventy.left(64).toLower());
}

TEST(TableCreator, NameChecks)
{
    TMysqlTableCreator creator;
    // The limit is inclusive: 64 characters pass with an empty message, while 65 or 70 are
    // refused.
    EXPECT_EQ(creator.CheckTableName(QString(70, QLatin1Char('t'))), S("Table Name length can not > 64."));
    EXPECT_EQ(creator.CheckTableName(QString(64, QLatin1Char('t'))), QString());
    EXPECT_EQ(creator.CheckFieldName(QString(65, QLatin1Char('f'))), S("Field Name length can not > 64."));
    EXPECT_EQ(creator.CheckFieldName(S("a# b")), S("Field Name can not contain char \" #    \"."))
        << "the forbidden list before the separators, each entry with a blank";
    // Both parentheses are reported while the digit passes.
    EXPECT_EQ(creator.CheckIndexName(S("ix(1)")), S("Index Name can not contain char \" ( )  \"."));
    EXPECT_EQ(creator.CheckTableName(S("my table")), S("Table Name can not contain char \"    \"."));
    EXPECT_EQ(creator.CheckFieldName(S("[quoted]\xEF\xBC\x88")), QString()) << "stripped texts are not reported";
}

TEST(TableCreator, KeysAndIndexes)
{
    TMysqlTableCreator creator;
    {
        // Two key columns give one composite constraint in column order; with an empty schema the
        // table name is quoted alone, with no schema prefix.
        TTableInfo info = MakeInfo("", "t", {{"a", "int", true}, {"b", "int", true}, {"c", ""}});
        // Marking c by hand shows that a caller's NotNulls entry does not survive Generate, since
        // only keys and sole unique-index columns are marked.
        info.NotNulls.SetFlag(S("c"), true);
        const QString script = Generated(creator, info);
        EXPECT_TRUE(script.contains(S("CONSTRAINT pk_t PRIMARY KEY(`a`,`b`)\r\n"))) << script.toStdString();
        EXPECT_TRUE(script.contains(S("`a` int not null ,\r\n`b` int not null ,\r\n`c` varchar(255),\r\n")))
            << "both key columns NOT NULL; the mark on c is dropped; no type gives the default";
        EXPECT_TRUE(script.startsWith(S("create table `t` (")));
    }
    {
        // With no key column no CONSTRAINT line is written and the last column ends without a
        // comma; the blank in "no key" stays inside the backticks.
        TTableInfo info = MakeInfo("s", "no key", {{"a", "int"}, {"b", "text"}});
        EXPECT_EQ(Generated(creator, info), S("create table `s`.`no key` (\r\n`a` int,\r\n`b` text\r\n) default "
                                              "charset utf8 COLLATE utf8_general_ci\r\n"));
    }
    {
        // The table name is quoted as given in the statements but normalised for the constraint
        // name: the hyphen becomes an underscore and the blank is dropped, giving pk_my_tx.
        TTableInfo info = MakeInfo("s", "my-t x", {{"id", "int", true}, {"a", "int"}, {"b", "int"}});
        AddIndex(info, "ix_key", "a,id", "NON_UNIQUE");
        AddIndex(info, "ix_ab", "a, b", "UNIQUE");
        AddIndex(info, "ix_b", " b ", "UNIQUE");
        Generated(creator, info);
        // IndexScripts holds one statement per emitted index, without the CRLF that the full
        // script adds after each.
        EXPECT_TRUE(creator.CreateScript().contains(S("CONSTRAINT pk_my_tx PRIMARY KEY(`id`)")));
        EXPECT_EQ(creator.IndexScripts(),
                  (QStringList{S("create unique index ix_ab on `s`.`my-t x` (`a`,`b`)"),
                               S("create unique index ix_b on `s`.`my-t x` (`b`)")}))
            << "an index with a key column is skipped; names are trimmed after the split";
        // Moving the key from id to b and redefining ix_key as "a , b" leaves every index covering
        // b, so all three are skipped; the creator is regenerated, so its index list is rebuilt
        // rather than appended to.
        info.PrimaryKeys.SetFlag(S("id"), false);
        info.PrimaryKeys.SetFlag(S("b"), true);
        AddIndex(info, "ix_key", "a , b", "NON_UNIQUE");
        Generated(creator, info);
        EXPECT_EQ(creator.IndexScripts(), QStringList()) << "\" b\" is the key column b";
    }
}

TEST(TableCreator, DuplicateColumnNamesStayWithinTheLimit)
{
    TMysqlTableCreator creator;
    const QString n64(64, QLatin1Char('x'));
    const QString n63(63, QLatin1Char('y'));
    // Column names are compared without regard to case: A clashes with a and becomes A_2, which
    // then pushes the literal a_2 on to a_2_2.
    TTableInfo info = MakeInfo("", "t", {{"a", "int", true}, {"A", "int"}, {"a_2", ""}});
    // Names appended straight to Columns have no entries in the per-column lists, so they get the
    // default type and no flags.
    for (const QString& name : {n64, n64, n63, n63, n63})
        info.Columns << name;
    for (int i = 0; i < 9; ++i)
        info.Columns << n63;
    Generated(creator, info);
    const QStringList& names = creator.ColumnNames();
    // A suffix never pushes a name past 64: the second 64-character name keeps 62 characters plus
    // _2, and since 63 + 2 would be 65 the copies of n63 are cut to 62 for _2 to _9 and to 61 once
    // the suffix has two digits, as in the twelfth copy, 61 + 3 = 64.
    EXPECT_EQ(names.mid(0, 7), (QStringList{S("a"), S("A_2"), S("a_2_2"), n64, n64.left(62) + S("_2"), n63,
                                            n63.left(62) + S("_2")}));
    EXPECT_EQ(names.at(7), n63.left(62) + S("_3"));
    EXPECT_EQ(names.last(), n63.left(61) + S("_12"));
    for (const QString& name : names)
        EXPECT_LE(name.size(), 64) << name.toStdString();
    EXPECT_TRUE(creator.CreateScript().contains(S("`A_2` varchar(255),")))
        << "a renamed column has the default type and no flags";
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

TEST(TableCreator, DefaultClausesAndThePrimaryKeyInAType)
{
    TMysqlTableCreator creator;
    // Defaults depend on the type: timestamp gives CURRENT_TIMESTAMP and date or datetime give
    // NOW() whatever text was supplied, bit and boolean take the value bare after trimming (" true
    // " becomes true), and character types get a single-quoted literal with a quote or backslash
    // escaped by a backslash.
    TTableInfo info = MakeInfo("", "t",
                               {{"id", "int", true},
                                {"ts", "timestamp", false, false, "x"},
                                {"d", "date", false, false, "2020-01-01"},
                                {"dt", "datetime", false, false, "x"},
                                {"flag", "bit", false, false, "1"},
                                {"yes", "boolean", false, false, " true "},
                                {"plain", "varchar(10)", false, false, "abc"},
                                {"quote", "varchar(10)", false, false, "it's"},
                                {"path", "varchar(10)", false, false, "C:\\temp"},
                                {"note", "varchar(50)", false, false, "no PRIMARY key here"}});
    const QString script = Generated(creator, info);
    for (const char* line : {"`ts` timestamp DEFAULT CURRENT_TIMESTAMP ,", "`d` date DEFAULT NOW() ,",
                             "`dt` datetime DEFAULT NOW() ,", "`flag` bit DEFAULT 1 ,", "`yes` boolean DEFAULT true ,",
                             "`plain` varchar(10) DEFAULT 'abc' ,", "`quote` varchar(10) DEFAULT 'it\\'s' ,",
                             "`path` varchar(10) DEFAULT 'C:\\\\temp' ,"})
        EXPECT_TRUE(script.contains(S(line) + S("\r\n"))) << line << "\n" << script.toStdString();
    EXPECT_TRUE(script.contains(S("CONSTRAINT pk_t PRIMARY KEY(`id`)")))
        << "a default value's text does not count as a key declaration";

    // When the type text already carries "primary key", no CONSTRAINT line is written, so the key
    // appears only in the column definition, followed by not null.
    TTableInfo typed = MakeInfo("", "t", {{"id", "int primary key", true}, {"a", "int"}});
    EXPECT_EQ(Generated(creator, typed), S("create table `t` (\r\n`id` int primary key not null ,\r\n`a` int\r\n) "
                                           "default charset utf8 COLLATE utf8_general_ci\r\n"));
}

TEST(TableCreator, AlikeIndexNamesGetASuffixFromTheGenerator)
{
    TMysqlTableCreator creator;
    // The draws are taken in order. ix _a and ix.a both become ix_a, which is already taken: the
    // first draw, 7, gives i_7; for ix.a the second draw, 7 again, meets the taken i_7, so a third
    // draw, 42, gives _42. ix.b c becomes ix_bc, which is free.
    QList<int> draws{7, 7, 42};
    creator.SetRandomGenerator([&] { return draws.takeFirst(); });
    TTableInfo info = MakeInfo("", "t", {{"a", "int"}, {"b", "int"}});
    // Index names differ as typed and meet once blanks and points are dealt with.
    const std::pair<const char*, const char*> indexes[] = {{"ix_a", "a"}, {"ix _a", "b"}, {"ix.a", "a,b"},
                                                           {"ix.b c", "b"}, {"ix", "a"}, {"IX", "b"}};
    for (const auto& [name, columns] : indexes) {
        // Add is used instead of SetValue because SetValue looks names up without regard to case
        // and would let IX replace ix.
        info.IndexColumns.Add(S(name), S(columns));
        info.IndexTypes.Add(S(name), S("NON_UNIQUE"));
    }
    Generated(creator, info);
    EXPECT_EQ(creator.IndexScripts(), (QStringList{S("create index ix_a on `t` (`a`)"),
                                                   S("create index i_7 on `t` (`b`)"),
                                                   S("create index _42 on `t` (`a`,`b`)"),
                                                   S("create index ix_bc on `t` (`b`)"),
                                                   S("create index ix on `t` (`a`)"),
                                                   S("create index IX on `t` (`b`)")}))
        << "a taken name draws again until it is free; names of 3 or fewer characters stay";
}

TEST(TableCreator, DefaultFieldTypeFromTheSettings)
{
    // The test writes the settings file itself and, at the end, removes it and loads again, so
    // later tests see the built-in defaults.
    const QString config = TQuenmarelSettings::ConfigFileName();
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // DecimalSeparator is given as ",x"; the check below shows only its first character is kept.
    file.write("[DBImport]\r\nDefaultFieldType=Text Not Null\r\nDecimalSeparator=,x\r\n");
    file.close();
    TDBImportSettings::Load();
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, S("Text Not Null"));
    EXPECT_EQ(TDBImportSettings::DecimalSeparator, QLatin1Char(','));
    {
        // A creator made after Load takes the configured type as its default and writes it for a
        // column with no type, while StringTypes still begins with varchar(255).
        TMysqlTableCreator creator;
        EXPECT_EQ(creator.DefaultType(), S("Text Not Null"));
        EXPECT_EQ(creator.StringTypes().first(), S("varchar(255)")) << "the dialog keeps the built-in default";
        TTableInfo info = MakeInfo("", "t", {{"a", ""}});
        EXPECT_TRUE(Generated(creator, info).contains(S("`a` Text Not Null\r\n")));
    }
    // With the file gone, Load resets DefaultFieldType to empty and a new creator falls back to
    // varchar(255).
    QFile::remove(config);
    TDBImportSettings::Load();
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, QString());
    EXPECT_EQ(TMysqlTableCreator().DefaultType(), S("varchar(255)"));
}

TEST(TableCreator, CreatedByItsQualifiedName)
{
    // Registers the Mysql classes so the factory can resolve the name Mysql; DoneMysqlDBClasses
    // undoes the registration at the end.
    InitMysqlDBClasses();
    const std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(S("Mysql"));
    EXPECT_NE(dynamic_cast<TMysqlTableCreator*>(creator.get()), nullptr);
    DoneMysqlDBClasses();
}

class TableCreatorServerTest : public dactest::DacTest {
protected:
    // Wires a new executor on the fixture's connection into the creator and runs the script
    // through it; the executor lives only for this call, so the creator must not run anything
    // through it afterwards.
    bool Run(TTableCreator& creator, const QString& script)
    {
        TUniSqlExecutor executor;
        executor.SetConnection(Connection.get());
        creator.SetExecutor(&executor);
        return creator.ExecuteSql(script);
    }
};

TEST_F(TableCreatorServerTest, TheExampleScriptMakesTheTableAndItsUniqueIndex)
{
    TMysqlTableCreator creator;
    // The fixture's database name is the schema, so the table lands in the test database; ASSERT
    // stops the test if the server rejects the script, because the catalogue reads below would
    // then find nothing.
    TTableInfo info = OrdersInfo(Database.toUtf8().constData());
    ASSERT_TRUE(Run(creator, Generated(creator, info)));
    // Ordering by ordinal_position checks the columns were created in the order of Columns;
    // non_unique 0 then confirms ix_name is unique, and extra confirms AUTO_INCREMENT took effect.
    EXPECT_EQ(Scalar(S("select group_concat(column_name order by ordinal_position) from information_schema.columns "
                       "where table_schema = '%1' and table_name = 'Orders'").arg(Database)),
              S("id,name,created"));
    EXPECT_EQ(Scalar(S("select concat(non_unique, ':', column_name) from information_schema.statistics "
                       "where table_schema = '%1' and table_name = 'Orders' and index_name = 'ix_name'").arg(Database)),
              S("0:name"));
    EXPECT_EQ(Scalar(S("select extra from information_schema.columns where table_schema = '%1' and "
                       "table_name = 'Orders' and column_name = 'id'").arg(Database)),
              S("auto_increment"));
}

TEST_F(TableCreatorServerTest, DefaultsWithQuoteAndBackslashReadBackUnchanged)
{
    TMysqlTableCreator creator;
    TTableInfo info = MakeInfo(Database.toUtf8().constData(), "d",
                               {{"id", "int", true, true},
                                {"quote", "varchar(20)", false, false, "it's"},
                                {"path", "varchar(20)", false, false, "C:\\temp\\n"}});
    ASSERT_TRUE(Run(creator, Generated(creator, info)));
    // An insert with no values lets every column take its default, id from AUTO_INCREMENT, so
    // reading back shows the escaped literals arrive unchanged, including the backslash before n.
    Connection->ExecSQL(S("insert into d () values ()"));
    EXPECT_EQ(Scalar(S("select quote from d")), S("it's"));
    EXPECT_EQ(Scalar(S("select path from d")), S("C:\\temp\\n"));
}

TEST_F(TableCreatorServerTest, ARejectedStatementRaisesTheServerMessage)
{
    TMysqlTableCreator creator;
    // The message must name the unknown type, showing that the server's error text reaches the
    // caller of ExecuteSql.
    const QString message = dbtest::MessageOf([&] { Run(creator, S("create table x (a nosuchtype)")); });
    EXPECT_TRUE(message.contains(S("nosuchtype"))) << message.toStdString();
}

TEST_F(TableCreatorServerTest, TablesAndIndexesWithNamesThatNeedQuotesAreMade)
{
    const struct {
        const char* table;
        const char* index;
    } cases[] = {
        {"a@b", "ix@name"},
        {"x$y", "9ix"},
        {"tick`s", "ix`q"},
        {"quoted", "`ix`"},   // as read from the catalogue: the backticks are the name's
        {"orders", "order"},  // reserved words
        {"key", "key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        TMysqlTableCreator creator;
        TTableInfo info = MakeInfo(Database.toUtf8().constData(), c.table, {{"id", "int", true}, {"name", "varchar(20)"}});
        AddIndex(info, c.index, "name", "NON_UNIQUE");
        ASSERT_TRUE(Run(creator, Generated(creator, info)));
        // The table name goes into an SQL string literal, so its single quotes are doubled; the
        // index name read back must equal the name as given, showing the creator kept characters
        // such as @ and backticks and the reserved words.
        const QString where = S("where table_schema = '%1' and table_name = '%2'").arg(Database, S(c.table).replace(S("'"), S("''")));
        EXPECT_EQ(Scalar(S("select group_concat(column_name) from information_schema.statistics ") + where
                         + S(" and index_name = 'PRIMARY'")),
                  S("id"));
        EXPECT_EQ(Scalar(S("select group_concat(index_name) from information_schema.statistics ") + where
                         + S(" and index_name <> 'PRIMARY' and column_name = 'name'")),
                  S(c.index));
    }
}
