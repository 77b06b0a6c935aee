/*
 * Gives typed access to one column of a TUniDataSet, identified by the data set pointer and a
 * column index. Every call asks the data set for that column's cell on its current row. A cell
 * holds its bytes in memory, or is lazy and is read on demand through ReadLazy. Text getters
 * decode through the data set's DecodeValue, and the number, boolean and date getters parse that
 * text. Setters hand values back through SetCell or SetCellFrom, and TFieldReader exposes one
 * value as a read-only, seekable QIODevice.
 */
#include "UField.h"

#include "UUniDataSet.h"
#include "UUniError.h"
#include "base/UFileUtil.h"

#include <QFile>
#include <QIODevice>
#include <cstring>
#include <QRegularExpression>

namespace {

// WriteTo allocates at most this many bytes for a lazy value, so a 3 MiB value needs at least
// three ReadLazy calls.
constexpr qint64 CopyChunk = 1 << 20;

// QIODevice::write may accept fewer bytes than asked, so this loops on the rest. A return of 0 or
// -1 raises EInOutError instead of spinning forever.
void WriteAll(QIODevice& device, const char* data, qint64 size)
{
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            throw EInOutError(device.errorString());
        data += written;
        size -= written;
    }
}

}  // namespace

TField::TField(TUniDataSet* dataSet, int index, const QString& name, TFieldType type, qint64 size)
    : FDataSet(dataSet), FIndex(index), FName(name), FDataType(type), FSize(size)
{
}

bool TField::IsNull() const
{
    // The cell is fetched anew on every call, so the answer follows whichever row the data set is
    // on now.
    return FDataSet->Cell(FIndex).Null;
}

qint64 TField::DataSize() const
{
    return FDataSet->Cell(FIndex).Length;
}

QByteArray TField::AsBytes() const
{
    // A null cell gives an empty QByteArray. A lazy cell is read whole into a buffer of
    // cell.Length bytes; otherwise the in-memory bytes are copied.
    const TUniCell cell = FDataSet->Cell(FIndex);
    if (cell.Null)
        return {};
    if (cell.Lazy) {
        QByteArray value(cell.Length, Qt::Uninitialized);
        FDataSet->ReadLazy(FIndex, 0, value.data(), cell.Length);
        return value;
    }
    return QByteArray(cell.Data, cell.Length);
}

QString TField::AsString() const
{
    const TUniCell cell = FDataSet->Cell(FIndex);
    if (cell.Null)
        return {};
    if (cell.Lazy) {
        // Lazy text is first fetched whole, then decoded by the same DecodeValue as in-memory
        // text.
        const QByteArray bytes = AsBytes();
        return FDataSet->DecodeValue(FDataType, bytes.constData(), bytes.size());
    }
    return FDataSet->DecodeValue(FDataType, cell.Data, cell.Length);
}

qint64 TField::AsLargeInt() const
{
    // Null or blank text gives 0. An integer parse is tried first, then a double parse whose value
    // is truncated toward zero: "12.9" gives 12 and "-3.7" gives -3. Text that fits neither raises
    // EConvertError.
    const QString text = AsString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (ok)
        return value;
    const double number = text.toDouble(&ok);
    if (ok)
        return qint64(number);
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

int TField::AsInteger() const
{
    // The 64-bit result of AsLargeInt is narrowed to int.
    return int(AsLargeInt());
}

double TField::AsFloat() const
{
    const QString text = AsString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

bool TField::AsBoolean() const
{
    // Only "true" in any letter case, or a number other than zero, gives true. "false", "0", "yes"
    // and blank text all give false.
    const QString text = AsString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value != 0;
}

QDateTime TField::AsDateTime() const
{
    // The date part, the space or 'T' separator and the time part are each optional. Hours may
    // have a sign and up to three digits, and the fraction up to six digits.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:(\\d{4})-(\\d{2})-(\\d{2}))?[ T]?(?:(-?\\d{1,3}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,6}))?)?$"));
    const QString text = AsString().trimmed();
    const QRegularExpressionMatch m = pattern.match(text);
    if (text.isEmpty() || !m.hasMatch())
        return {};
    // Text with only a time keeps this fixed base date.
    QDate date(1899, 12, 30);
    if (!m.captured(1).isEmpty()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // A date the regex accepts but QDate rejects, such as month 00, gives a null QDateTime
        // rather than a clamped date.
        if (!date.isValid())
            return {};   // zero dates
    }
    QTime time(0, 0);
    if (!m.captured(4).isEmpty()) {
        // The fraction is padded right to three digits and then cut to three: ".5" becomes 500 ms,
        // and ".123456" becomes 123 ms, truncated rather than rounded.
        const int msec = m.captured(7).leftJustified(3, QLatin1Char('0')).left(3).toInt();
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec);
        // Hours outside 0..23, which the regex still lets through, make the time invalid and the
        // result null.
        if (!time.isValid())
            return {};
    }
    return QDateTime(date, time);
}

void TField::WriteTo(QIODevice& device) const
{
    const TUniCell cell = FDataSet->Cell(FIndex);
    // Null and empty values write nothing, so the device is left untouched.
    if (cell.Null || cell.Length == 0)
        return;
    if (!cell.Lazy) {
        WriteAll(device, cell.Data, cell.Length);
        return;
    }
    // The buffer is no larger than the value, so a 10-byte lazy value allocates 10 bytes, not
    // CopyChunk. Each ReadLazy starts at the running offset. A read that yields nothing before
    // Length is reached raises an error naming the field.
    QByteArray chunk(std::min(CopyChunk, cell.Length), Qt::Uninitialized);
    for (qint64 offset = 0; offset < cell.Length;) {
        const qint64 got = FDataSet->ReadLazy(FIndex, offset, chunk.data(), chunk.size());
        if (got <= 0)
            throw EInOutError(QStringLiteral("The value of field '%1' could not be read").arg(FName));
        WriteAll(device, chunk.constData(), got);
        offset += got;
    }
}

void TField::SaveToFile(const QString& fileName) const
{
    QFile file(fileName);
    // Truncate discards any earlier content. Unbuffered makes each WriteAll call reach the file
    // directly.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw FileError("create", fileName, file.errorString());
    WriteTo(file);
    // Errors that show up only at close are checked too, so a partly written file does not pass
    // silently.
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(file.errorString());
}

void TField::SetAsBytes(const QByteArray& value)
{
    // A null QByteArray is swapped for an empty one, and the flag is false, so an empty value is
    // stored as empty, not NULL. Only Clear stores NULL.
    FDataSet->SetCell(FIndex, value.isNull() ? QByteArray("") : value, false);
}

void TField::SetAsString(const QString& value)
{
    // The data set turns the text into stored bytes according to the field's type.
    FDataSet->SetCell(FIndex, FDataSet->EncodeValue(FDataType, value), false);
}

void TField::Clear()
{
    FDataSet->SetCell(FIndex, {}, true);
}

void TField::LoadFromFile(const QString& fileName)
{
    QFile file;
    OpenRegularFile(file, fileName);
    LoadFromDevice(file);
}

void TField::LoadFromDevice(QIODevice& device)
{
    FDataSet->SetCellFrom(FIndex, device);
}

bool TField::CanModify() const
{
    // The field can be changed only when it is not read-only and the data set itself allows
    // changes.
    return !FReadOnly && FDataSet->CanModify();
}

qint64 TField::WidthLimit() const
{
    return FDataSet->WidthLimit(FIndex);
}

namespace {

// Reads the value of one field of one kept row (or of the row being edited)
// in pieces; a unidirectional row is copied, since it is gone at the next move.
class TFieldReader : public QIODevice {
public:
    // The row index is fixed here, so a lazy reader keeps reading the same row after the data set
    // moves. A unidirectional set gets -1, because its value is copied now and the row is never
    // used.
    TFieldReader(const TUniDataSet* dataSet, int index, const TUniCell& cell)
        : FDataSet(dataSet), FIndex(index), FRow(dataSet->UniDirectional() ? -1 : dataSet->RecNo() - 1),
          FSize(cell.Length)
    {
        if (!cell.Lazy && cell.Data)
            FBytes = QByteArray(cell.Data, cell.Length);
        else if (cell.Lazy && dataSet->UniDirectional()) {
            FBytes = QByteArray(cell.Length, Qt::Uninitialized);
            dataSet->ReadLazy(index, 0, FBytes.data(), cell.Length);
        } else {
            FLazy = cell.Lazy;
        }
        // The device is opened at once, so the caller can read right away. writeData refuses every
        // write.
        open(QIODevice::ReadOnly);
    }
    // Being non-sequential with a fixed size lets QIODevice seek, and pos() then drives readData.
    bool isSequential() const override { return false; }
    qint64 size() const override { return FSize; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 at = pos();
        // At or past the end, 0 signals end of data. Reads are clipped to what is left: with size
        // 10, pos 8 and maxSize 100, two bytes come back.
        if (at >= FSize)
            return 0;
        const qint64 size = std::min(maxSize, FSize - at);
        if (!FLazy) {
            std::memcpy(data, FBytes.constData() + at, size_t(size));
            return size;
        }
        return FDataSet->ReadRowLazy(FRow, FIndex, at, data, size);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const TUniDataSet* FDataSet;
    int FIndex;
    qint64 FRow;
    qint64 FSize;
    bool FLazy = false;
    QByteArray FBytes;
};

}  // namespace

std::unique_ptr<QIODevice> TField::CreateReader() const
{
    // Each call builds a new reader on the current row's cell, and the caller owns it.
    return std::make_unique<TFieldReader>(FDataSet, FIndex, FDataSet->Cell(FIndex));
}
