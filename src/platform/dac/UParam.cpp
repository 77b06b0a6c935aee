/*
 * Keeps one statement parameter as a tagged value: FKind says which payload field (text, bytes,
 * integer, float, date-time or source) counts. Each setter goes through SetKind, which wipes every
 * payload before the setter stores its own, so no value of an earlier kind lingers. SetKind fills
 * in the data type only while it is ftUnknown, so a type chosen earlier survives plain setters.
 * Setters that must force a type assign FDataType first. TParams holds the list, matched by name
 * ignoring case, and Rebuild reshapes it to a new name list while keeping existing objects.
 */
#include "UParam.h"

#include "UUniError.h"

#include <QStringList>

void TParam::SetKind(TValueKind kind, TFieldType defaultType)
{
    FKind = kind;
    FText.clear();
    FBytes.clear();
    FInteger = 0;
    FFloat = 0;
    FDateTime = QDateTime();
    // Only this parameter's share of a stream source is released.
    FSource.reset();
    if (FDataType == ftUnknown)
        FDataType = defaultType;
    if (FParamType == ptUnknown)
        FParamType = ptInput;
}

void TParam::Clear()
{
    // Clear keeps the current data type and only the value becomes NULL.
    SetKind(TValueKind::Null, FDataType);
}

void TParam::SetAsString(const QString& value)
{
    SetKind(TValueKind::Text, ftString);
    FText = value;
}

void TParam::SetAsMemo(const QString& value)
{
    // Assigning the type before SetAsString makes SetKind's ftString default do nothing.
    // SetAsLargeInt, LoadFromFile and SetAsStream use the same order.
    FDataType = ftMemo;
    SetAsString(value);
}

void TParam::SetAsBytes(const QByteArray& value)
{
    SetKind(TValueKind::Bytes, ftBlob);
    FBytes = value;
}

void TParam::SetAsInteger(qint64 value)
{
    SetKind(TValueKind::Integer, ftInteger);
    FInteger = value;
}

void TParam::SetAsLargeInt(qint64 value)
{
    FDataType = ftLargeint;
    SetAsInteger(value);
}

void TParam::SetAsUnsignedLargeInt(quint64 value)
{
    FDataType = ftLargeint;
    SetKind(TValueKind::Unsigned, ftLargeint);
    // The unsigned value is kept in FInteger's bits, and AsUnsigned casts it back. AsString uses
    // that cast for this kind.
    FInteger = qint64(value);
}

void TParam::SetAsFloat(double value)
{
    SetKind(TValueKind::Float, ftFloat);
    FFloat = value;
}

void TParam::SetAsBoolean(bool value)
{
    SetKind(TValueKind::Boolean, ftBoolean);
    // Booleans share FInteger as 1 or 0, so AsString gives "1" or "0".
    FInteger = value ? 1 : 0;
}

void TParam::SetAsDateTime(const QDateTime& value)
{
    SetKind(TValueKind::DateTime, ftDateTime);
    FDateTime = value;
}

void TParam::SetAsDate(const QDate& value)
{
    SetKind(TValueKind::Date, ftDate);
    FDateTime = QDateTime(value, QTime(0, 0));
}

void TParam::SetAsTime(const QTime& value)
{
    SetKind(TValueKind::Time, ftTime);
    // A time is stored on a fixed base date; only its time part is meaningful.
    FDateTime = QDateTime(QDate(1899, 12, 30), value);
}

void TParam::LoadFromFile(const QString& fileName, TFieldType blobType)
{
    FDataType = blobType;
    SetKind(TValueKind::File, blobType);
    // Only the path is kept here, and AsString returns it.
    FText = fileName;
}

void TParam::SetAsStream(std::shared_ptr<const TValueSource> source, TFieldType type)
{
    FDataType = type;
    SetKind(TValueKind::Stream, type);
    FSource = std::move(source);
}

QString TParam::AsString() const
{
    switch (FKind) {
    case TValueKind::Null: return {};
    case TValueKind::Text:
    case TValueKind::File: return FText;
    // Each byte becomes one character.
    case TValueKind::Bytes: return QString::fromLatin1(FBytes);
    case TValueKind::Integer:
    case TValueKind::Boolean: return QString::number(FInteger);
    case TValueKind::Unsigned: return QString::number(AsUnsigned());
    // Seventeen significant digits make the text convert back to the same double: 0.1 becomes
    // "0.10000000000000001".
    case TValueKind::Float: return QString::number(FFloat, 'g', 17);
    case TValueKind::DateTime: return FDateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case TValueKind::Date: return FDateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
    case TValueKind::Time: return FDateTime.time().toString(QStringLiteral("HH:mm:ss"));
    case TValueKind::Stream: {
        if (!FSource)
            return {};
        // The whole stream is read from offset 0. The buffer is then cut to the count Read
        // reports.
        QByteArray bytes(FSource->Size(), Qt::Uninitialized);
        bytes.resize(FSource->Read(0, bytes.data(), bytes.size()));
        return QString::fromLatin1(bytes);
    }
    }
    return {};
}

TParam* TParams::FindParam(const QString& name) const
{
    // The search is linear and ignores case, and the first match wins.
    for (const auto& item : FItems)
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TParam* TParams::ParamByName(const QString& name) const
{
    if (TParam* param = FindParam(name))
        return param;
    throw EUniError(QStringLiteral("Parameter '%1' not found").arg(name));
}

TParam* TParams::Add(const QString& name)
{
    // No duplicate check is made, so FindParam keeps returning the earlier parameter of the same
    // name.
    FItems.push_back(std::make_unique<TParam>(name));
    return FItems.back().get();
}

void TParams::Rebuild(const QStringList& names)
{
    std::vector<std::unique_ptr<TParam>> old;
    // Old parameters move out first, so FindParam below searches only the list being built.
    old.swap(FItems);
    for (const QString& name : names) {
        // A name repeated in any case is added once, in the place of its first appearance.
        if (FindParam(name))
            continue;
        auto kept = std::find_if(old.begin(), old.end(), [&](const std::unique_ptr<TParam>& p) {
            // Taken entries are null after being moved out, hence the check. Old [A,B] with names
            // [b,c,B] gives [B's old object with its value and type, a new c]. A is destroyed when
            // old leaves scope, and pointers to it dangle.
            return p && p->Name().compare(name, Qt::CaseInsensitive) == 0;
        });
        if (kept != old.end())
            FItems.push_back(std::move(*kept));
        else
            FItems.push_back(std::make_unique<TParam>(name));
    }
}
