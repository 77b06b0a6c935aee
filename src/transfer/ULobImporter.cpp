/*
 * Imports the files of a folder tree into a table, one file per row. Each file's bytes go into the
 * large-object column, and its name, cut at the first dot unless the extension is kept, becomes
 * the key. Its folder can also go into a third column. BeforeConvert probes the two columns' types
 * to choose how a key is read, and StartConvert builds the insert or update statement and scans
 * the folder. The converter then calls HasNext, ConvertOneRecord and Next for each row. Rows count
 * the scanner's folder failures first and its files after them, so RowIndex walks both lists in
 * one range.
 */
#include "ULobImporter.h"

#include "UDateFormatParser.h"
#include "UFolderScanner.h"
#include "ULobImportSession.h"
#include "base/UException.h"
#include "base/UFileUtil.h"
#include "base/ULogUtil.h"
#include "base/UStopRequest.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/UDBUtil.h"
#include "platform/dac/UUniError.h"
#include "platform/dac/UUniQuery.h"

#include <QFile>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

// The parameters have names of their own: a column's name may hold ":",
// a backtick or anything else that the parameter parsing reads differently.
const QString KeyParamName = QStringLiteral("p1");
const QString LobParamName = QStringLiteral("p2");
const QString FolderParamName = QStringLiteral("p3");

// The key of a number column: "_" left out, then an optional sign and
// decimal digits within the range of a 64-bit signed integer.
bool ReadNumberKey(QStringView key, qint64& value)
{
    quint64 magnitude = 0;
    bool negative = false;
    bool signAllowed = true;
    bool digits = false;
    const quint64 limit = quint64(std::numeric_limits<qint64>::max());
    for (const QChar c : key) {
        if (c == QLatin1Char('_'))
            continue;
        // A sign is taken only before the first digit, and only once: "_-1_000" gives -1000, while
        // "1-" and "+-1" fail, and a key of only a sign or underscores fails because it has no
        // digits.
        if (signAllowed && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            negative = c == QLatin1Char('-');
            signAllowed = false;
            continue;
        }
        signAllowed = false;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        magnitude = magnitude * 10 + quint64(c.unicode() - '0');
        // The negative bound is one higher, so "-9223372036854775808" is read: its magnitude 2^63
        // becomes the least qint64 through the unsigned negation below.
        if (magnitude > limit + (negative ? 1 : 0))
            return false;
        digits = true;
    }
    if (!digits)
        return false;
    value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

constexpr int ErDataTooLong = 1406;

}  // namespace

const QString TLobImporter::OversizeHint = QStringLiteral("The LOB file size is big then LOB Max Column Size.");

TLobImporter::TLobImporter() = default;

TLobImporter::~TLobImporter() = default;

// The per-run state (row index, scanner, date parser, probed types) is made fresh here, and
// ProbeFields comes last because it quotes names through the dictionary checked just before it.
void TLobImporter::BeforeConvert()
{
    if (!FImportSession)
        throw Exception(QStringLiteral("No import task is set"));
    SetSession(FImportSession);
    SaveRecentSession();

    RowIndex = 0;
    FScanner = std::make_unique<TFolderScanner>();
    FDictionary = SourceDBFactory ? SourceDBFactory->GetDictionary() : nullptr;
    if (!FDictionary)
        throw Exception(QStringLiteral("Connection is not defined"));
    FParser.reset();   // made on the first date key: its 88 patterns cost a compile
    ProbeFields();
}

void TLobImporter::ProbeFields()
{
    // Learns the two columns' types from a result that can hold no rows, then picks how file names
    // are read as keys: numeric columns take integers, date, time and datetime columns take parsed
    // dates, and any other type takes the text as it is; clearing FDateFormat makes the next date
    // key detect its format anew.
    const TLobImportSession& task = *FImportSession;
    TUniQuery& query = Query();
    query.Close();
    query.SetSQL(QStringLiteral("select ") + FDictionary->QuoteName(task.LobField) + QLatin1Char(',')
                 + FDictionary->QuoteName(task.NameField) + QStringLiteral(" from ")
                 + FDictionary->GetQualifiedName(task.Schema, task.Table) + QStringLiteral(" where 1=0"));
    query.Execute();
    FLobFieldType = query.Fields(0)->DataType();
    FNameFieldType = query.Fields(1)->DataType();
    query.Close();
    FDateFormat.clear();

    if (IsNumericFieldType(FNameFieldType))
        FKeyKind = TKeyKind::Number;
    else if (FNameFieldType == ftDate || FNameFieldType == ftTime || FNameFieldType == ftDateTime)
        FKeyKind = TKeyKind::Date;
    else
        FKeyKind = TKeyKind::Text;
}

bool TLobImporter::HasFolderColumn() const
{
    // A folder column is set only when one is named and it is not the key column, which both
    // statements already fill from the file name.
    return !FImportSession->FolderField.isEmpty() && FImportSession->FolderField != FImportSession->NameField;
}

QString TLobImporter::BuildInsertSql() const
{
    // With a folder column the statement reads insert into <table> (<name>,<lob>,<folder>) values
    // (:p1,:p2,:p3); without one, the third column and parameter are left out.
    const TLobImportSession& task = *FImportSession;
    QString columns = FDictionary->QuoteName(task.NameField) + QLatin1Char(',') + FDictionary->QuoteName(task.LobField);
    QString values = QLatin1Char(':') + KeyParamName + QStringLiteral(",:") + LobParamName;
    if (HasFolderColumn()) {
        columns += QLatin1Char(',') + FDictionary->QuoteName(task.FolderField);
        values += QStringLiteral(",:") + FolderParamName;
    }
    return QStringLiteral("insert into ") + FDictionary->GetQualifiedName(task.Schema, task.Table)
           + QStringLiteral(" (") + columns + QStringLiteral(")") + QStringLiteral(" values (") + values
           + QStringLiteral(")");
}

QString TLobImporter::BuildUpdateSql() const
{
    const TLobImportSession& task = *FImportSession;
    // Example: update <table> set <lob> = :p2, <folder> = :p3 where <name> = :p1, so a file whose
    // key matches no row changes nothing.
    QString sql = QStringLiteral("update ") + FDictionary->GetQualifiedName(task.Schema, task.Table)
                  + QStringLiteral(" set ") + FDictionary->QuoteName(task.LobField) + QStringLiteral(" = :")
                  + LobParamName;
    if (HasFolderColumn())
        sql += QLatin1Char(',') + FDictionary->QuoteName(task.FolderField) + QStringLiteral(" = :")
               + FolderParamName;
    return sql + QStringLiteral(" where ") + FDictionary->QuoteName(task.NameField) + QStringLiteral(" = :")
           + KeyParamName;
}

void TLobImporter::SetSql()
{
    const TLobImportSession& task = *FImportSession;
    TUniQuery& query = Query();
    // Any import type other than Insert updates existing rows. The parameters are looked up after
    // SetSQL has taken the new text, and FFolderParam stays null without a folder column, which
    // ImportFile checks.
    query.SetSQL(task.ImportType == TImportType::Insert ? BuildInsertSql() : BuildUpdateSql());
    FKeyParam = query.ParamByName(KeyParamName);
    FLobParam = query.ParamByName(LobParamName);
    FFolderParam = HasFolderColumn() ? query.ParamByName(FolderParamName) : nullptr;
}

void TLobImporter::ScanFolder()
{
    const TLobImportSession& task = *FImportSession;
    const QString ext = ExtWithoutDot(task.Ext);
    FScanner->Reset();
    // An empty folder counts as missing, not as the root.
    QString folder = task.LoadFolder;
    // A trailing slash is added, so "data" is scanned as "data/"; an empty folder stays empty.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    FScanner->SetFolder(folder);
    // The extension is matched without its dot, and an empty one gives the mask "*.*".
    FScanner->SetMask(ext.isEmpty() ? QStringLiteral("*.*") : QStringLiteral("*.") + ext);
    FScanner->SetRecursive(task.IncludeSubFolder);
    FScanner->Scan();
}

void TLobImporter::StartConvert()
{
    SetSql();
    ScanFolder();
    TLobConverter::StartConvert();
    // Still a run of no files, but the log says why.
    if (FScanner->MissingFolder()) {
        Status().Message = QStringLiteral("Warning: the folder to load does not exist: ")
                           + EscapeLogText(FImportSession->LoadFolder);
        Status().DoMessage();
    }
}

int TLobImporter::FolderFailures() const
{
    return int(FScanner->Failures().size());
}

void TLobImporter::CountTotal()
{
    // Example: two unreadable folders and five files give a total of 7, and HasNext stays true
    // while RowIndex runs from 0 to 6.
    Status().Total = FolderFailures() + FScanner->Count();
}

bool TLobImporter::HasNext()
{
    return RowIndex < FolderFailures() + FScanner->Count();
}

void TLobImporter::Next()
{
    ++RowIndex;
}

void TLobImporter::AfterConvert()
{
    // Both are made again: the scanner by the next BeforeConvert, the parser by the first date
    // key.
    FParser.reset();
    FScanner.reset();
}

bool TLobImporter::IsOversizeError(const std::exception& error)
{
    // Too long data is recognised in three ways: a driver message carrying this text, the error
    // code ErDataTooLong, or SQLSTATE 22001.
    const QString message = ExceptionMessage(error);
    if (message.contains(QLatin1String("CLI0109E  String data right truncation. SQLSTATE=22001")))
        return true;
    const auto* dbError = dynamic_cast<const EUniError*>(&error);
    return dbError && (dbError->ErrorCode() == ErDataTooLong || dbError->SqlState() == QLatin1String("22001"));
}

void TLobImporter::ConvertOneRecord()
{
    // With two folder failures, RowIndex 0 and 1 report those folders and RowIndex 2 is file 0 of
    // Files().
    if (RowIndex < FolderFailures()) {
        const TFolderScanner::TFailure& failure = FScanner->Failures().at(RowIndex);
        ++Status().Errors;
        HandleConvertError(failure.Folder, EInOutError(QStringLiteral("Cannot read folder \"%1\". %2")
                                                           .arg(failure.Folder, failure.Reason)));
        return;
    }
    const int file = RowIndex - FolderFailures();
    const QString& fileName = FScanner->Files().at(file);
    try {
        ImportFile(fileName, FScanner->NativeFiles().at(file));
    } catch (const std::exception& e) {
        ++Status().Errors;
        QString hint;
        // Only a too long value of the large-object column gets the hint; a
        // too long key or folder names its own column.
        if (IsOversizeError(e)) {
            const QString message = ExceptionMessage(e);
            // A message that names no column at all also gets the hint; the large-object column is
            // compared with its quoting removed.
            if (!message.contains(QLatin1String("column '"))
                || message.contains(QStringLiteral("column '") + FDictionary->UnquoteName(FImportSession->LobField)
                                    + QLatin1Char('\'')))
                hint = OversizeHint;
        }
        HandleConvertError(fileName, e, hint);
        // The server may still commit a statement that it had whole when the
        // stop cut the connection: rerunning the failed items could then
        // store this one twice.
        if (StopCutConnection() && dynamic_cast<const EUniError*>(&e)) {
            Status().Message = QStringLiteral(
                "The connection was cut while it was written; whether it was stored is not known.");
            Status().DoMessage();
        }
    }
}

void TLobImporter::RaiseKeyError(const QString& key) const
{
    throw EConvertError(QLatin1Char('"') + key + QStringLiteral("\" can not insert to field \"")
                        + FImportSession->NameField + QLatin1Char('"'));
}

void TLobImporter::SetDateKey(const QString& key)
{
    // Detected again while no key had a format, so that one odd first file
    // does not fail the whole run; once found the format stays.
    if (!FParser)
        FParser = std::make_unique<TDateFormatParser>();
    if (FDateFormat.isEmpty()) {
        const QString detected = FParser->DetectFormat(key);
        if (detected == TDateFormatDetector::CannotDetect)
            RaiseKeyError(key);
        FDateFormat = detected;
    }
    QDateTime value;
    try {
        value = FParser->Parse(key, FDateFormat);
    } catch (const EConvertError&) {
        // A key that does not even match the detected format's pattern is reported as a key that
        // does not fit the column.
        const int row = FParser->Detector().IndexOf(FDateFormat);
        if (row < 0 || !FParser->Detector().Formats()[size_t(row)].Regex.Match(key.toUtf8()))
            RaiseKeyError(key);
        throw;   // the key's format, but no such date or time
    }
    // The parsed value is narrowed to what the column holds: the date alone, the time alone, or
    // the whole date and time for any other type.
    switch (FNameFieldType) {
    case ftDate: FKeyParam->SetAsDate(value.date()); break;
    case ftTime: FKeyParam->SetAsTime(value.time()); break;
    default: FKeyParam->SetAsDateTime(value); break;
    }
}

void TLobImporter::SetKey(QStringView key)
{
    switch (FKeyKind) {
    case TKeyKind::Number: {
        qint64 value = 0;
        // The message shows the key with its underscores removed, the way ReadNumberKey read it.
        if (!ReadNumberKey(key, value))
            RaiseKeyError(key.toString().remove(QLatin1Char('_')));
        FKeyParam->SetAsLargeInt(value);
        break;
    }
    case TKeyKind::Date:
        SetDateKey(key.toString());
        break;
    case TKeyKind::Text:
        FKeyParam->SetAsString(key.toString());
        break;
    }
}

void TLobImporter::ImportFile(const QString& fileName, const QByteArray& nativeName)
{
    // The key is the name after the last slash, up to its first dot: "a/b/7.tar.gz" gives "7" and
    // the folder "a/b/". Number keys are always cut at the dot, while other kinds keep the whole
    // name when IncludeNameExt is set. A name without a slash gets an empty folder.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QStringView name = QStringView(fileName).mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const bool wholeName = dot < 0 || (FKeyKind != TKeyKind::Number && FImportSession->IncludeNameExt);
    SetKey(wholeName ? name : name.left(dot));
    if (FFolderParam)
        FFolderParam->SetAsString(fileName.left(slash + 1));
    FLobParam->SetParamType(ptInput);
    // The name is passed as text only when encoding it gives back exactly the bytes the scanner
    // found.
    if (QFile::encodeName(fileName) == nativeName) {
        FLobParam->LoadFromFile(fileName, FLobFieldType);
        Query().Execute();
        return;
    }
    // A name that is not UTF-8 has no text that leads back to its bytes: the
    // file is opened here by its bytes and read through its descriptor.
    struct stat info {};
    const int handle = OpenRegularFile(nativeName, fileName, info);
    // The guard closes the descriptor on return or on a throw from the load or the execute, so the
    // /proc path stays valid until the statement has run.
    const auto closeHandle = qScopeGuard([handle] { ::close(handle); });
    FLobParam->LoadFromFile(QStringLiteral("/proc/self/fd/") + QString::number(handle), FLobFieldType);
    Query().Execute();
}
