/*
 * Splits SQL scripts into statements and rewrites ":name" parameters as "?", treating quoted text
 * and comments as opaque spans. One scanner, SkipQuotedOrComment, is shared by every pass: it
 * returns the end of a span, or its own start when none begins there, and each caller steps over
 * such spans whole. ParseSqlParams uses it to skip colons inside spans, SplitSqlStatements to skip
 * delimiters inside them, and LeadingKeyword to skip leading comments. The helpers keep no state
 * between calls except the static compiled patterns.
 */
#include "UUniSqlUtil.h"

#include "base/UFileUtil.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// isLetterOrNumber admits any Unicode letter or digit, not only ASCII ones.
bool IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The end of a quoted text or comment that starts at i, or i when none does.
qsizetype SkipQuotedOrComment(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    // An unterminated quote runs to the end of the text, so n is returned.
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
        const bool backslash = c != QLatin1Char('`');
        qsizetype j = i + 1;
        while (j < n) {
            // A backslash escapes the next character in '...' and "..." only, so \' does not close
            // the quote; in backquotes it is an ordinary character.
            if (backslash && s[j] == QLatin1Char('\\')) {
                j += 2;
                continue;
            }
            if (s[j] == c) {
                // Example: 'it''s' reaches the first of the two quotes, sees the second, skips
                // both and ends after the final quote.
                if (j + 1 < n && s[j + 1] == c) {   // doubled quote
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    // "--" starts a comment only before a blank or the end, so "a--1" stays an expression.
    const bool dashComment = c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')
        && (i + 2 >= n || s[i + 2].isSpace());
    if (c == QLatin1Char('#') || dashComment) {
        // A script's lines end at LF, CR LF or a lone CR.
        qsizetype eol = i + 1;
        // The end stops before the CR or LF, leaving the line break to the caller, which uses it
        // to set lineStart.
        while (eol < n && s[eol] != QLatin1Char('\n') && s[eol] != QLatin1Char('\r'))
            ++eol;
        return eol;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        // An unclosed block comment swallows the rest of the text.
        return end < 0 ? n : end + 2;
    }
    return i;
}

bool IsComment(const QString& s, qsizetype i)
{
    // Only the first character is checked; callers rely on SkipQuotedOrComment having already
    // found a span at i, and no quote starts with these characters.
    return s[i] == QLatin1Char('#') || s[i] == QLatin1Char('-') || s[i] == QLatin1Char('/');
}

// A "#" or "-- " comment that ends at a lone CR: the server ends such a
// comment at LF only.
bool EndsAtLoneCr(const QString& s, qsizetype commentStart, qsizetype commentEnd)
{
    // The first character tells block comments apart; they never end at a line break.
    return s[commentStart] != QLatin1Char('/') && commentEnd < s.size() && s[commentEnd] == QLatin1Char('\r')
        && (commentEnd + 1 == s.size() || s[commentEnd + 1] != QLatin1Char('\n'));
}

// "/*!" or "/*M!": code the server runs when its version is high enough.
bool IsVersionedComment(const QString& s, qsizetype i)
{
    const QStringView rest = QStringView(s).mid(i);
    return rest.startsWith(QLatin1String("/*!")) || rest.startsWith(QLatin1String("/*M!"));
}

QStringList BackquotedIdentifiers(const QString& sql)
{
    QStringList names;
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype end = SkipQuotedOrComment(sql, i);
        if (end == i) {
            ++i;
            continue;
        }
        // The length test skips a lone backquote; the slice drops both quotes and "``" is
        // undoubled, while empty names are dropped.
        if (sql[i] == QLatin1Char('`') && end - i >= 2) {
            QString name = sql.mid(i + 1, end - i - 2);
            name.replace(QLatin1String("``"), QLatin1String("`"));
            if (!name.isEmpty())
                names.append(name);
        }
        i = end;
    }
    // Longest first, so that "my col" wins over "my".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return names;
}

}  // namespace

TParsedSql ParseSqlParams(const QString& sql)
{
    TParsedSql parsed;
    QStringList quoted;
    // The identifier list is built only once the first parameter colon is met, so a statement
    // without parameters never pays for the extra pass.
    bool quotedRead = false;
    const qsizetype n = sql.size();
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n;) {
        const qsizetype end = SkipQuotedOrComment(sql, i);
        if (end != i) {
            i = end;
            continue;
        }
        if (sql[i] != QLatin1Char(':')) {
            ++i;
            continue;
        }
        // Both characters are skipped so that the second colon of "::" is not read as a parameter
        // start.
        if (i + 1 < n && (sql[i + 1] == QLatin1Char('=') || sql[i + 1] == QLatin1Char(':'))) {
            i += 2;
            continue;
        }
        if (!quotedRead) {
            quoted = BackquotedIdentifiers(sql);
            quotedRead = true;
        }
        const QStringView rest = QStringView(sql).mid(i + 1);
        QString name;
        for (const QString& candidate : quoted) {
            // The candidate must be followed by a non-identifier character, so "my" does not match
            // the start of ":myx".
            if (rest.startsWith(candidate)
                && (rest.size() == candidate.size() || !IsIdentChar(rest[candidate.size()]))) {
                name = candidate;
                break;
            }
        }
        if (name.isEmpty()) {
            qsizetype j = 0;
            while (j < rest.size() && IsIdentChar(rest[j]))
                ++j;
            name = rest.left(j).toString();
        }
        // A colon with no name after it stays in the text unchanged.
        if (name.isEmpty()) {
            ++i;
            continue;
        }
        // Example: "a=:x and b=:x" becomes "a=? and b=?" with Names ["x", "x"].
        parsed.Sql += QStringView(sql).mid(copied, i - copied);
        parsed.Sql += QLatin1Char('?');
        parsed.Names.append(name);
        i += 1 + name.size();
        copied = i;
    }
    parsed.Sql += QStringView(sql).mid(copied);
    return parsed;
}

QList<TSqlStatement> SplitSqlStatements(const QString& script, TScriptSplit split)
{
    static const QRegularExpression delimiterLine(
        QStringLiteral("\\Gdelimiter[ \\t]+(\\S+)[^\\r\\n]*"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createWord(
        QStringLiteral("\\Gcreate\\b"), QRegularExpression::CaseInsensitiveOption);
    const bool createLines = split == TScriptSplit::AtDelimiterAndCreateLines;

    QList<TSqlStatement> statements;
    QString delimiter = QStringLiteral(";");
    const qsizetype n = script.size();
    qsizetype start = 0;
    // hasContent records whether anything other than a plain comment has been seen since start;
    // comment-only statements are dropped by flush.
    bool hasContent = false;
    QChar lastSignificant;
    int depth = 0;
    bool lineStart = true;
    // Lines are counted as the statements go, so that a long script is read once.
    qsizetype counted = 0;
    int line = 1;

    // The lone CRs that end a line comment of the statement being read: the
    // statement is sent with an LF after each, else the comment would run on.
    QList<qsizetype> loneCrs;

    // Called at each statement end; the line number is advanced from counted to the first
    // non-blank character, so lines are counted over each stretch only once.
    auto flush = [&](qsizetype end) {
        if (hasContent) {
            qsizetype first = start;
            while (first < end && script[first].isSpace())
                ++first;
            line += CountLineBreaks(script, counted, first);
            counted = first;
            QString text;
            qsizetype copied = first;
            for (qsizetype cr : loneCrs) {
                if (cr < first || cr >= end)
                    continue;
                // Example: "-- c\rSELECT 1" is sent as "-- c\r\nSELECT 1", so the comment ends
                // before SELECT.
                text += QStringView(script).mid(copied, cr + 1 - copied);
                text += QLatin1Char('\n');
                copied = cr + 1;
            }
            text += QStringView(script).mid(copied, end - copied);
            statements.append({text.trimmed(), line});
        }
        // State resets even when nothing was emitted, so a dropped comment-only piece leaves no
        // depth or last character behind.
        loneCrs.clear();
        hasContent = false;
        lastSignificant = QChar();
        depth = 0;
    };

    for (qsizetype i = 0; i < n;) {
        const QChar c = script[i];
        // DELIMITER and the create split are recognised only at the first non-blank character of a
        // line.
        if (lineStart && !c.isSpace()) {
            // Inside parentheses "delimiter" is a column name, not the command.
            const QRegularExpressionMatch d = depth == 0 ? delimiterLine.match(script, i)
                                                         : QRegularExpressionMatch();
            if (d.hasMatch()) {
                flush(i);
                delimiter = d.captured(1);
                i = d.capturedEnd();
                start = i;
                continue;
            }
            // A previous statement ending in "," or "(" is unfinished, so a "create" line there
            // continues it; "CREATE TABLE a (x int)" followed by a line "CREATE TABLE b (y int)"
            // splits before the second.
            if (createLines && delimiter == QLatin1String(";") && depth == 0 && hasContent
                && lastSignificant != QLatin1Char(',') && lastSignificant != QLatin1Char('(')
                && createWord.match(script, i).hasMatch()) {
                flush(i);
                start = i;
            }
        }
        // Spans are stepped over whole below, so this test only ever sees positions outside quotes
        // and comments; a delimiter may be several characters, such as "$$".
        if (QStringView(script).mid(i).startsWith(delimiter)) {
            flush(i);
            i += delimiter.size();
            start = i;
            lineStart = false;
            continue;
        }
        const qsizetype end = SkipQuotedOrComment(script, i);
        if (end != i) {
            // Quoted text and versioned comments count as content; a plain comment does not.
            if (!IsComment(script, i) || IsVersionedComment(script, i)) {
                hasContent = true;
                lastSignificant = script[end - 1];
            } else if (EndsAtLoneCr(script, i, end)) {
                // The recorded position is the CR itself, where flush adds the LF.
                loneCrs.append(end);
            }
            i = end;
            lineStart = false;
            continue;
        }
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {   // a script keeps its own line ends
            lineStart = true;
        } else if (!c.isSpace()) {
            lineStart = false;
            hasContent = true;
            lastSignificant = c;
            // Depth never falls below 0, so a stray ")" cannot turn later parentheses negative.
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && depth > 0)
                --depth;
        }
        ++i;
    }
    // Text after the last delimiter forms a final statement when it has content.
    flush(n);
    return statements;
}

QStringList SplitSqlScript(const QString& script, TScriptSplit split)
{
    QStringList texts;
    for (const TSqlStatement& statement : SplitSqlStatements(script, split))
        texts.append(statement.Text);
    return texts;
}

QString StripStatementEnd(const QString& sql)
{
    QString text = sql.trimmed();
    // Repeats so that "select 1 ; ;" becomes "select 1".
    while (text.endsWith(QLatin1Char(';')))
        text = text.left(text.size() - 1).trimmed();
    return text;
}

QString LeadingKeyword(const QString& sql)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        // Opening parentheses are skipped so that "(select 1)" yields "select".
        if (sql[i].isSpace() || sql[i] == QLatin1Char('(')) {
            ++i;
            continue;
        }
        if (IsComment(sql, i)) {
            const qsizetype end = SkipQuotedOrComment(sql, i);
            // A "/" or "-" that starts no comment ends the skip; the keyword scan then finds no
            // letters there.
            if (end != i) {
                i = end;
                continue;
            }
        }
        break;
    }
    qsizetype j = i;
    // Only letters count, so "select*from t" gives "select"; an empty result matches no keyword.
    while (j < n && sql[j].isLetter())
        ++j;
    return sql.mid(i, j - i).toLower();
}

bool IsReadingStatement(const QString& sql)
{
    static const QStringList reading = {QStringLiteral("select"), QStringLiteral("with"), QStringLiteral("show"),
                                        QStringLiteral("describe"), QStringLiteral("desc"),
                                        QStringLiteral("explain")};
    return reading.contains(LeadingKeyword(sql));
}
