#include "UStoreFormat.h"

#include <QStringView>

#include <cmath>
#include <cstdint>

namespace registry {

namespace {

// Emits digits most significant first: value 0x1F with 2 digits gives "1f".
void AppendHex(QByteArray& out, unsigned value, int digits)
{
    static const char hex[] = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 0xF];
}

void AppendEscaped(QByteArray& out, const QByteArray& utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                AppendHex(out, static_cast<unsigned char>(c), 2);
            } else {
                out += c;
            }
        }
    }
}

}  // namespace

bool TStoreFormat::SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString TStoreFormat::NameKey(const QString& name)
{
    return name.toCaseFolded();
}

bool TStoreFormat::IsSubkeyName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('\\'));
}

// A NaN fails every comparison and gives false. 2147483648.0 is out of range and 1.5 is not whole,
// so both are rejected.
bool TStoreFormat::IsInteger(double number)
{
    return number >= INT32_MIN && number <= INT32_MAX && number == std::trunc(number);
}

void TStoreFormat::AppendText(QByteArray& out, const QString& text)
{
    out += '"';
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        AppendEscaped(out, QStringView(text).mid(run, i - run).toUtf8());
        out += "\\u";
        AppendHex(out, c.unicode(), 4);
        run = i + 1;
    }
    AppendEscaped(out, QStringView(text).mid(run).toUtf8());
    out += '"';
}

}  // namespace registry
