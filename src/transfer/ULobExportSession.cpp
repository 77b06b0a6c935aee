/*
 * Holds one LOB export task: its source, how each file is named and where files go. It saves these
 * to, and loads them from, an INI section named by Kind(). It also builds the select statement
 * that fetches the LOBs, either from the user's own query or from a table with extra columns
 * chosen by the naming and sub-folder modes. The database dictionary quotes names and qualifies
 * the table, and SourceDBFactory must be set before the parameterless BuildSql or ResultColumnName
 * is called.
 */
#include "ULobExportSession.h"

#include "base/UException.h"
#include "base/UStringUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "platform/ini/UMyIniFile.h"

namespace {

// Whether text starts with the whole word (an identifier such as "limited"
// does not start with "limit").
bool StartsWithWord(const QString& text, const QString& word)
{
    // The match is case-sensitive, so WhereClause lowers the text first.
    if (!text.startsWith(word))
        return false;
    if (text.size() == word.size())
        return true;
    // For "limited", the next character is 'e', so this gives false. For "limit 10" it is a blank,
    // so this gives true. '_' and '$' count as identifier characters.
    const QChar next = text.at(word.size());
    return !next.isLetterOrNumber() && next != QLatin1Char('_') && next != QLatin1Char('$');
}

// A clause that starts with "where" or "limit" goes after one blank as it
// stands, a bare condition after " where "; blanks alone add nothing.
QString WhereClause(const QString& where)
{
    // Only the test uses the lowered copy; the user's text is appended unchanged. "  WHERE id>1"
    // gives " " + "  WHERE id>1", "id > 5" gives " where id > 5", and "   " gives an empty string.
    const QString start = TrimText(where).toLower();
    if (start.isEmpty())
        return QString();
    if (StartsWithWord(start, QStringLiteral("where")) || StartsWithWord(start, QStringLiteral("limit")))
        return QLatin1Char(' ') + where;
    return QStringLiteral(" where ") + where;
}

QString WithoutTrailingSemicolon(const QString& sql)
{
    // Only one semicolon at the very end is removed. "select 1;" becomes "select 1", while "select
    // 1; " is kept as it is.
    return sql.endsWith(QLatin1Char(';')) ? sql.chopped(1) : sql;
}

}  // namespace

const QString TLobExportSession::RecentKey = QStringLiteral("Software\\Corvanta\\Vantorquill\\ExportLobTasks");

TLobExportSession::TLobExportSession()
    : TTaskSession(RecentKey, QStringLiteral("Export Lob Task (*.elt)|*.elt"), QStringLiteral("elt"),
                   QStringLiteral("Export"))
{
}

bool TLobExportSession::IsSame(const TTaskSession& other) const
{
    // A session of another type fails the cast and compares unequal. The fields compared are the
    // ones WriteIni saves.
    const auto* task = dynamic_cast<const TLobExportSession*>(&other);
    return task && FromType == task->FromType && Schema == task->Schema && Table == task->Table
           && Where == task->Where && Query == task->Query && LobField == task->LobField
           && NameType == task->NameType && NameField == task->NameField && ExtType == task->ExtType
           && ExtField == task->ExtField && Ext == task->Ext && UnloadFolder == task->UnloadFolder
           && SubFolderCreateType == task->SubFolderCreateType && SubCount == task->SubCount
           && SubField == task->SubField;
}

void TLobExportSession::WriteIni(const QString& fileName) const
{
    PrepareTaskFile(fileName);
    TIniFile ini(fileName);
    const QString& section = Kind();
    // Enums are stored as integers, and ReadIni casts them back.
    ini.WriteInteger(section, QStringLiteral("FromType"), int(FromType));
    ini.WriteString(section, QStringLiteral("Schema"), IniText(Schema));
    ini.WriteString(section, QStringLiteral("Table"), IniText(Table));
    ini.WriteString(section, QStringLiteral("Where"), IniText(Where));
    ini.WriteString(section, QStringLiteral("Query"), IniText(Query));
    ini.WriteString(section, QStringLiteral("LobField"), IniText(LobField));
    ini.WriteInteger(section, QStringLiteral("NameType"), int(NameType));
    ini.WriteString(section, QStringLiteral("NameField"), IniText(NameField));
    ini.WriteInteger(section, QStringLiteral("ExtType"), int(ExtType));
    ini.WriteString(section, QStringLiteral("ExtField"), IniText(ExtField));
    ini.WriteString(section, QStringLiteral("Ext"), IniText(Ext));
    ini.WriteString(section, QStringLiteral("UnloadFolder"), IniText(UnloadFolder));
    ini.WriteInteger(section, QStringLiteral("SubFolderCreateType"), int(SubFolderCreateType));
    ini.WriteInteger(section, QStringLiteral("SubCount"), SubCount);
    ini.WriteString(section, QStringLiteral("SubField"), IniText(SubField));
}

void TLobExportSession::ReadIni(const TMyIniFile& ini)
{
    const QString& section = Kind();
    FromType = TExportFromType(ini.ReadInteger(section, QStringLiteral("FromType"), 0));
    Schema = ini.ReadString(section, QStringLiteral("Schema"), QString());
    Table = ini.ReadString(section, QStringLiteral("Table"), QString());
    Where = ini.ReadString(section, QStringLiteral("Where"), QString());
    Query = ini.ReadString(section, QStringLiteral("Query"), QString());
    LobField = ini.ReadString(section, QStringLiteral("LobField"), QString());
    NameType = TExportNameType(ini.ReadInteger(section, QStringLiteral("NameType"), 0));
    NameField = ini.ReadString(section, QStringLiteral("NameField"), QString());
    ExtType = TExportExtType(ini.ReadInteger(section, QStringLiteral("ExtType"), 0));
    ExtField = ini.ReadString(section, QStringLiteral("ExtField"), QString());
    Ext = ini.ReadString(section, QStringLiteral("Ext"), QString());
    UnloadFolder = ini.ReadString(section, QStringLiteral("UnloadFolder"), QString());
    // Older files only knew "CreateSubFolder": on is one sub-folder per
    // SubCount rows.
    int subFolderType;
    // The new key wins whenever it exists, even when it is 0. Otherwise an old
    // CreateSubFolder=true maps to 1.
    if (ini.ValueExists(section, QStringLiteral("SubFolderCreateType")))
        subFolderType = ini.ReadInteger(section, QStringLiteral("SubFolderCreateType"), 0);
    else
        subFolderType = ini.ReadBool(section, QStringLiteral("CreateSubFolder"), false) ? 1 : 0;
    // Any other number, such as 0, 7 or -1, falls back to None.
    SubFolderCreateType = subFolderType == 1 || subFolderType == 2 ? TSubFolderCreateType(subFolderType)
                                                                   : TSubFolderCreateType::None;
    SubCount = ini.ReadInteger(section, QStringLiteral("SubCount"), 0);
    SubField = ini.ReadString(section, QStringLiteral("SubField"), QString());
}

bool TLobExportSession::IsBlank() const
{
    // A session is blank when it has never been saved to a file and has no folder, or only
    // NoFolderText as its folder.
    return FileName().isEmpty() && (UnloadFolder.isEmpty() || UnloadFolder == NoFolderText);
}

std::unique_ptr<TTaskSession> TLobExportSession::CreateSame() const
{
    // This returns a fresh default session of the same type, not a copy of this one's fields.
    return std::make_unique<TLobExportSession>();
}

QString TLobExportSession::GetDescription() const
{
    // The table name is shown without its schema.
    const QString& source = FromType == TExportFromType::Query ? Query : Table;
    return QStringLiteral("From : ") + source + QStringLiteral("\r\nTo : ") + UnloadFolder;
}

bool TLobExportSession::ReadsQuery() const
{
    // A query left over from Query mode counts only in Query mode.
    return FromType == TExportFromType::Query && !Query.isEmpty();
}

QString TLobExportSession::BuildSql(const TDBDictionary& dictionary) const
{
    // The query is sent as written, with no where clause, quoting or extra columns added; only one
    // trailing semicolon is cut.
    if (ReadsQuery())
        return WithoutTrailingSemicolon(Query);
    // The LOB column always comes first, followed by the name, extension and sub-folder columns,
    // each only when its mode reads from a field. With NameType FromField alone, this gives
    // "select <LobField>,<NameField> from <schema.table>" plus the where clause.
    QString sql = QStringLiteral("select ") + dictionary.QuoteName(LobField);
    if (NameType == TExportNameType::FromField)
        sql += QLatin1Char(',') + dictionary.QuoteName(NameField);
    if (ExtType == TExportExtType::FromField)
        sql += QLatin1Char(',') + dictionary.QuoteName(ExtField);
    if (SubFolderCreateType == TSubFolderCreateType::ByField)
        sql += QLatin1Char(',') + dictionary.QuoteName(SubField);
    // The Where text goes into the statement as the user wrote it.
    sql += QStringLiteral(" from ") + dictionary.GetQualifiedName(Schema, Table) + WhereClause(Where);
    return WithoutTrailingSemicolon(sql);
}

const TDBDictionary& TLobExportSession::ProgramDictionary() const
{
    // This throws instead of falling back, so a missing factory fails both BuildSql() and
    // ResultColumnName.
    if (!SourceDBFactory)
        throw Exception(QStringLiteral("No database objects exist to build the export statement."));
    return *SourceDBFactory->GetDictionary();
}

QString TLobExportSession::BuildSql() const
{
    return BuildSql(ProgramDictionary());
}

QString TLobExportSession::ResultColumnName(const QString& field) const
{
    // In table mode the stored name goes through the dictionary's UnquoteName; a query's column
    // names are used as they stand.
    return ReadsQuery() ? field : ProgramDictionary().UnquoteName(field);
}

bool TLobExportSession::TableMissing() const
{
    // Only Query mode with query text needs no table. For example, Query mode with both Query and
    // Table empty gives true.
    return !ReadsQuery() && Table.isEmpty();
}
