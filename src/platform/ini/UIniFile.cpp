/*
 * Reads and edits INI-style files while keeping each line's text and line end as found, so a save
 * changes only the lines a write touched. Each read loads and parses the whole file into a
 * TIniDocument of classified lines. Each write loads the file, edits the line list and saves it
 * back through QSaveFile. Update batches writes: it loads the document once and points FPending at
 * it, so calls inside read and edit that copy, and it saves once at the end only if some write
 * stored a change. Section and key names compare without case, and the first match wins.
 */
#include "UIniFile.h"

#include "base/UFileUtil.h"
#include "base/UStringUtil.h"
#include "base/UTextCodec.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstring>
#include <QSaveFile>

struct TIniLine {
    enum Kind { Other, Comment, Section, Key };
    Kind kind = Other;
    QString text;   // without its line end
    QString eol;    // "\r\n", "\n", "\r" or empty (last line)
    QString name;   // section or key name, trimmed
    // One past the first "=": for "a = b" it is 3, the blank before b.
    qsizetype valueStart = 0;   // key lines: where the value begins in text
};

// The file as lines; lines stays empty for a missing file.
struct TIniDocument {
    TTextEncoding encoding = TTextEncoding::Utf8;
    QList<TIniLine> lines;

    // Uses the first line end found, so new lines match the file's style; it is "\r\n" for an
    // empty file or one whose only line has no end.
    QString LineEnd() const
    {
        for (const TIniLine& line : lines) {
            if (!line.eol.isEmpty())
                return line.eol;
        }
        return QStringLiteral("\r\n");
    }

    // [first, end) of the lines of the first section of that name, header
    // included; first = -1 when it is missing.
    std::pair<qsizetype, qsizetype> SectionRange(const QString& section) const
    {
        // The range runs to the next header or the end of the file, so comments and blank lines
        // before the next header belong to this section. For a duplicated section, only the first
        // copy is found.
        const QString wanted = TrimText(section);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).kind == TIniLine::Section && lines.at(i).name.compare(wanted, Qt::CaseInsensitive) == 0) {
                qsizetype end = i + 1;
                while (end < lines.size() && lines.at(end).kind != TIniLine::Section)
                    ++end;
                return {i, end};
            }
        }
        return {-1, -1};
    }

    // The line of the first key of that name in the section; -1 when missing.
    qsizetype FindKey(const QString& section, const QString& key) const
    {
        const auto [first, end] = SectionRange(section);
        const QString wanted = TrimText(key);
        // When the section is missing, first is -1 and the first >= 0 test stops the loop at once.
        for (qsizetype i = first + 1; first >= 0 && i < end; ++i) {
            if (lines.at(i).kind == TIniLine::Key && lines.at(i).name.compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

namespace {

// Checked in this order: a trimmed line starting with "[" and holding a "]" is a section; one
// starting with ";" is a comment; any other line with "=" is a key, named by the text before its
// first "=", so "a=b=c" is key a with value b=c; blank lines and text without "=" stay Other.
TIniLine ParseLine(const QString& text, const QString& eol)
{
    TIniLine line;
    line.text = text;
    line.eol = eol;
    const QString trimmed = TrimText(text);
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
        line.kind = TIniLine::Section;
        // The name runs from after "[" to the first "]", trimmed, so "[ Main ] x" names section
        // Main.
        line.name = TrimText(trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1));
    } else if (trimmed.startsWith(QLatin1Char(';'))) {
        line.kind = TIniLine::Comment;
    } else if (const qsizetype equals = text.indexOf(QLatin1Char('=')); equals >= 0) {
        line.kind = TIniLine::Key;
        line.name = TrimText(text.left(equals));
        line.valueStart = equals + 1;
    }
    return line;
}

TIniDocument LoadDocument(const QString& fileName, bool forWriting = false)
{
    TIniDocument document;
    int handle = -1;
    struct stat info {};
    switch (TryOpenRegularFile(QFile::encodeName(fileName), 0, handle, info)) {
    case TRegularOpen::Opened:
        break;
    case TRegularOpen::Failed: {
        // A reader takes the defaults; a writer must not replace a file it
        // could not read with one that holds only its own keys.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (forWriting && QFile::exists(fileName))
            throw EIniFileException(QStringLiteral("Unable to read \"") + fileName + QStringLiteral("\": ") + reason);
        return document;
    }
    case TRegularOpen::NotRegular:
        // Neither read as empty nor replaced: a FIFO or device would have held
        // the reader, and its defaults would have hidden why.
        throw NotRegularFileError(fileName);
    }
    QFile file;
    // AutoCloseHandle hands the descriptor to QFile, which closes it when the file goes out of
    // scope.
    file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    const QByteArray bytes = file.readAll();
    // The detected encoding is kept in the document, so SaveDocument writes the file back in the
    // same encoding when it can.
    document.encoding = DetectTextEncoding(bytes);
    const QString text = DecodeText(bytes, document.encoding);
    QStringList ends;
    // ends is indexed in step with lines, so each parsed line keeps its own line end and the last
    // line may have none.
    const QStringList lines = SplitLines(text, &ends);
    for (qsizetype i = 0; i < lines.size(); ++i)
        document.lines << ParseLine(lines.at(i), ends.at(i));
    return document;
}

void SaveDocument(const QString& fileName, const TIniDocument& document)
{
    QString text;
    // Each line is written back as its stored text and end, so lines that no write changed keep
    // their exact text.
    for (const TIniLine& line : document.lines)
        text += line.text + line.eol;
    bool lossless = true;
    QByteArray bytes = EncodeText(text, document.encoding, &lossless);
    if (!lossless)   // the code page cannot hold the new text: the file becomes UTF-8
        bytes = EncodeText(text, TTextEncoding::Utf8);

    // QSaveFile writes a temporary file and replaces the target on commit, so a failed write
    // leaves the old file. The fallback writes in place when no temporary file can be made in that
    // directory.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EIniFileException(QStringLiteral("Unable to write to \"") + fileName + QStringLiteral("\": ")
                                + file.errorString());
}

QString OneLine(const QString& value)
{
    QString result = value;
    // "\r\n" is replaced first so that it becomes one blank, not two; a stored value can then
    // never start a new line.
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

QString ValueOf(const TIniLine& line)
{
    QString value = TrimText(line.text.mid(line.valueStart));
    // Strips one pair of matching quotes: 'x' and "x" both give x, while a value with unmatched
    // quotes, or a single quote alone, is kept as it is.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// Accepts an optional sign, then decimal digits, or hexadecimal after "0x" or "$". result is
// written only on success, so a caller's default survives a failed parse.
bool ParseInteger(const QString& text, int& result)
{
    QString digits = TrimText(text);
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits.remove(0, 2);
    } else if (digits.startsWith(QLatin1Char('$'))) {
        base = 16;
        digits.remove(0, 1);
    }
    // Refuses a second sign, as in "--5" or "0x-1", which toLongLong would otherwise accept after
    // the first was removed.
    if (digits.isEmpty() || digits.front() == QLatin1Char('-') || digits.front() == QLatin1Char('+'))
        return false;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong signedValue = negative ? -value : value;
    // Decimal must fit in int: "2147483647" passes, "2147483648" fails.
    if (base == 10 && (signedValue < INT_MIN || signedValue > INT_MAX))
        return false;
    // Hexadecimal is limited by its magnitude to 32 bits. With a sign, the negated value is also
    // cut to 32 bits: "-$1" becomes 0xFFFFFFFF and so -1.
    if (base == 16 && (value > 0xFFFFFFFFLL))
        return false;
    // Hexadecimal takes the 32 bits as they are ("$FFFFFFFF" is -1).
    result = base == 16 ? static_cast<int>(static_cast<quint32>(negative ? -value : value))
                        : static_cast<int>(signedValue);
    return true;
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName) {}

TIniFile::~TIniFile() = default;

TIniDocument TIniFile::Document() const
{
    // Inside Update the pending copy is returned, so reads see writes not yet saved. Otherwise the
    // file is loaded afresh on each call, and a missing or unreadable file reads as empty.
    return FPending ? *FPending : LoadDocument(FFileName);
}

TIniDocument TIniFile::DocumentForWriting() const
{
    // Unlike Document, throws when an existing file cannot be read, so a write never replaces
    // content it did not see.
    return FPending ? *FPending : LoadDocument(FFileName, true);
}

void TIniFile::Store(TIniDocument&& document)
{
    // Inside Update, the pending copy is replaced and marked changed for the single save at the
    // end; otherwise the file is saved at once.
    if (FPending) {
        *FPending = std::move(document);
        FPendingChanged = true;
    } else {
        SaveDocument(FFileName, document);
    }
}

void TIniFile::Update(const std::function<void()>& writes)
{
    // A nested call only runs its writes, as part of the outer batch.
    if (FPending) {
        writes();
        return;
    }
    TIniDocument document = LoadDocument(FFileName, true);
    // FPending points at a local, so it is reset on both the normal path and the exception path
    // before document goes out of scope. After an exception nothing is saved.
    FPending = &document;
    FPendingChanged = false;
    try {
        writes();
    } catch (...) {
        FPending = nullptr;
        throw;
    }
    FPending = nullptr;
    // A batch whose writes all found their values already in place never calls Store, so the file
    // is left untouched.
    if (FPendingChanged)
        SaveDocument(FFileName, document);
}

std::optional<QString> TIniFile::ReadValue(const QString& section, const QString& key) const
{
    const TIniDocument document = Document();
    const qsizetype at = document.FindKey(section, key);
    if (at < 0)
        return std::nullopt;
    return ValueOf(document.lines.at(at));
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return ReadValue(section, key).value_or(defaultValue);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    int value = defaultValue;
    const std::optional<QString> text = ReadValue(section, key);
    // A present but unparsable value such as "abc" gives the default, just as a missing one does.
    if (text && ParseInteger(*text, value))
        return value;
    return defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any nonzero integer reads as true; text such as "true" does not parse, so it gives the
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString name = TrimText(key);
    const QString sectionName = TrimText(section);
    // An empty name would write a "[]" header or a line "=value" that reads back as a key with no
    // name.
    if (name.isEmpty() || sectionName.isEmpty())
        throw EIniFileException(QStringLiteral("Unable to write to \"") + FFileName
                                + QStringLiteral("\": empty section or key name"));
    const QString text = OneLine(value);
    TIniDocument document = DocumentForWriting();
    const QString eol = document.LineEnd();

    const qsizetype at = document.FindKey(sectionName, name);
    // The key's spelling and the blanks after "=" are kept: "Width =  10" written with 20 becomes
    // "Width =  20". Quotes around the old value are not kept.
    if (at >= 0) {
        // Keep the key as written and the blanks after "=", replace the rest.
        TIniLine& line = document.lines[at];
        qsizetype valueAt = line.valueStart;
        while (valueAt < line.text.size() && (line.text.at(valueAt) == QLatin1Char(' ') || line.text.at(valueAt) == QLatin1Char('\t')))
            ++valueAt;
        const QString newText = line.text.left(valueAt) + text;
        // When the text is unchanged, nothing is stored, so nothing is saved.
        if (newText == line.text)
            return;
        line.text = newText;
    } else {
        const auto [first, end] = document.SectionRange(sectionName);
        qsizetype insertAt;
        if (first >= 0) {
            // After the section's last line that is not blank.
            insertAt = end;
            while (insertAt > first + 1 && TrimText(document.lines.at(insertAt - 1).text).isEmpty())
                --insertAt;
        } else {
            // A missing section is appended at the end of the file as a header; the old last line
            // first gets a line end so the header does not join it.
            if (!document.lines.isEmpty() && document.lines.back().eol.isEmpty())
                document.lines.back().eol = eol;
            document.lines << ParseLine(QLatin1Char('[') + sectionName + QLatin1Char(']'), eol);
            insertAt = document.lines.size();
        }
        // When the line before the insert point is the unterminated last line, it gets a line end
        // so the new key starts on its own line.
        if (insertAt > 0 && document.lines.at(insertAt - 1).eol.isEmpty())
            document.lines[insertAt - 1].eol = eol;
        // New keys are written as trimmed name=value with no blanks, and they always end with the
        // file's line end.
        document.lines.insert(insertAt, ParseLine(name + QLatin1Char('=') + text, eol));
    }
    Store(std::move(document));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const TIniLine& line : Document().lines) {
        // Lists names in order of first appearance; a section repeated with other case is listed
        // once, with its first spelling.
        if (line.kind == TIniLine::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names << line.name;
    }
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    const TIniDocument document = Document();
    const auto [first, end] = document.SectionRange(section);
    QStringList names;
    // Lists only keys of the first section of that name; empty key names and case duplicates are
    // skipped.
    for (qsizetype i = first + 1; first >= 0 && i < end; ++i) {
        const TIniLine& line = document.lines.at(i);
        if (line.kind == TIniLine::Key && !line.name.isEmpty() && !names.contains(line.name, Qt::CaseInsensitive))
            names << line.name;
    }
    return names;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    QStringList values;
    for (const QString& key : ReadSection(section))
        values << key + QLatin1Char('=') + ReadString(section, key, QString());
    return values;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return Document().SectionRange(section).first >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return Document().FindKey(section, key) >= 0;
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    TIniDocument document = DocumentForWriting();
    const qsizetype at = document.FindKey(section, key);
    if (at < 0)
        return;
    // Removes only the first line with that key; a later duplicate stays, and a missing key saves
    // nothing.
    document.lines.removeAt(at);
    Store(std::move(document));
}

void TIniFile::EraseSection(const QString& section)
{
    TIniDocument document = DocumentForWriting();
    const auto [first, end] = document.SectionRange(section);
    if (first < 0)
        return;
    // Removes the header and every line up to the next header, comments and blanks included, of
    // the first section of that name only.
    document.lines.remove(first, end - first);
    Store(std::move(document));
}
