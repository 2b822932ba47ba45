#include "dbftable.h"

#include "gbk.h"
#include "importbudget.h"
#include "progress.h"
#include "utf8text.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace {

constexpr char16_t FullWidthSpace = 0x3000;
constexpr char16_t ReplacedQuote = 0x2019; // "’", GBK 0xA1 0xAF
constexpr char Terminator = 0x0D;          // ends the field descriptors

struct FieldLayout {
    char type;
    int length;
};

constexpr quint64 HighBits = 0x8080808080808080ULL;
constexpr quint64 Blanks = 0x2020202020202020ULL;

quint64 load8(const char* p) {
    quint64 word;
    std::memcpy(&word, p, 8);
    return word;
}

bool isAscii(const char* p, qsizetype n) {
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8)
        if (load8(p + i) & HighBits)
            return false;
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

// The field's bytes up to the first zero byte.
qsizetype textLength(const char* p, qsizetype n) {
    if (n <= 0)
        return 0;
    const void* zero = std::memchr(p, 0, size_t(n));
    return zero ? static_cast<const char*>(zero) - p : n;
}

// The range [b, e) of the bytes without leading and trailing half-width blanks. A blank byte
// is never part of a GBK character, so this is safe before decoding.
void trimBlanks(const char* p, qsizetype& b, qsizetype& e) {
    while (e - b >= 8 && load8(p + e - 8) == Blanks)
        e -= 8;
    while (e > b && p[e - 1] == ' ')
        --e;
    while (b < e && p[b] == ' ')
        ++b;
}

void replaceQuotes(QString& text) {
    for (QChar& c : text)
        if (c == u'\'' || c == u'"')
            c = QChar(ReplacedQuote);
}

bool isBlank(QChar c) {
    return c == u' ' || c == QChar(FullWidthSpace);
}

// The UTF-8 form of ReplacedQuote.
constexpr char ReplacedQuoteUtf8[] = "\xE2\x80\x99";

// The cells are written at out, which has room for the most a cell can take (mostCellBytes);
// each writer returns the end of what it wrote.

// ASCII bytes with every apostrophe and double quote replaced.
char* writeAscii(char* out, const char* p, qsizetype n) {
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '\'' || p[i] == '"') {
            std::memcpy(out, p + from, size_t(i - from));
            out += i - from;
            std::memcpy(out, ReplacedQuoteUtf8, 3);
            out += 3;
            from = i + 1;
        }
    }
    std::memcpy(out, p + from, size_t(n - from));
    return out + (n - from);
}

// Text cell: leading and trailing half- and full-width blanks removed.
char* writeTextCell(char* out, const char* p, qsizetype n) {
    qsizetype b = 0;
    qsizetype e = textLength(p, n);
    trimBlanks(p, b, e);
    if (b == e)
        return out;
    if (isAscii(p + b, e - b))
        return writeAscii(out, p + b, e - b);
    QString text = Gbk::decode(QByteArrayView(p + b, e - b));
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    replaceQuotes(text);
    return WriteUtf8(out, QStringView(text).sliced(first, last - first));
}

// Numeric cell: every half- and full-width blank removed; nothing left reads "0".
char* writeNumberCell(char* out, const char* p, qsizetype n) {
    qsizetype b = 0;
    qsizetype e = textLength(p, n);
    trimBlanks(p, b, e);
    if (b == e) {
        *out = '0';
        return out + 1;
    }
    if (isAscii(p + b, e - b)) {
        if (!std::memchr(p + b, ' ', size_t(e - b)))
            return writeAscii(out, p + b, e - b);
        char kept[256];
        qsizetype k = 0;
        for (qsizetype i = b; i < e; ++i)
            if (p[i] != ' ')
                kept[k++] = p[i];
        return writeAscii(out, kept, k);
    }
    QString text = Gbk::decode(QByteArrayView(p + b, e - b));
    text.removeIf(isBlank);
    if (text.isEmpty()) {
        *out = '0';
        return out + 1;
    }
    replaceQuotes(text);
    return WriteUtf8(out, text);
}

// Memo cell: the block number as decimal text.
char* writeMemoCell(char* out, const char* p, qsizetype n) {
    return std::to_chars(out, out + 11, LittleEndianValue(QByteArrayView(p, n))).ptr;
}

// The most UTF-8 bytes a field's cell can take: a byte becomes at most three (a GBK byte that
// decodes to no character, a quote), a blank number one, a memo pointer eleven.
qint64 mostCellBytes(const FieldLayout& field) {
    return field.type == 'M' ? 11 : 3 * qint64(field.length) + 1;
}

// The bytes from offset on, at most count of them; fewer at the end, none beyond it.
QByteArrayView bytesAt(QByteArrayView bytes, qint64 offset, qint64 count) {
    if (offset >= bytes.size())
        return {};
    return bytes.sliced(offset, qMin(count, bytes.size() - offset));
}

} // namespace

qint32 LittleEndianValue(QByteArrayView bytes) {
    quint32 value = 0;
    for (qsizetype i = 0; i < bytes.size() && i < 4; ++i)
        value |= quint32(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<qint32>(value);
}

int FieldPosition(const QStringList& fieldNames, const QString& name) {
    const qsizetype found = fieldNames.indexOf(name);
    return int(found >= 0 ? found + 1 : fieldNames.size());
}

QString CellText(const DbfTable& table, qint64 record, const QString& fieldName) {
    const qsizetype fieldCount = table.fieldNames.size();
    if (fieldCount == 0 || record < 1)
        return QString();
    const qint64 index = (record - 1) * fieldCount + FieldPosition(table.fieldNames, fieldName) - 1;
    return index < table.cellCount() ? table.cellText(index) : QString();
}

QStringList DbfTable::cellTexts(qsizetype first, qsizetype count) const {
    const qsizetype end = count < 0 ? cellCount() : qMin(cellCount(), first + count);
    QStringList texts;
    texts.reserve(qMax<qsizetype>(end - first, 0));
    for (qsizetype k = first; k < end; ++k)
        texts << cellText(k);
    return texts;
}

void DbfTable::appendCell(QStringView text) {
    AppendUtf8(m_text, text);
    m_ends.append(m_text.size());
}

qint64 ReadDbfTable(QByteArrayView segment, DbfTable& table, Progress& progress,
                    ImportBudget* budget) {
    table.fieldNames.clear();
    table.m_text = QByteArray();
    table.m_ends = QList<qsizetype>();
    table.recordCount = 0;
    progress.setStatus(QStringLiteral("读DBF数据"));

    const char* data = segment.data();
    const qint64 size = segment.size();
    const qint64 declaredCount = LittleEndianValue(bytesAt(segment, 4, 4));
    const qint64 headerLength = LittleEndianValue(bytesAt(segment, 8, 2));
    const qint64 fieldCount = headerLength >= 33 ? (headerLength - 33) / 32 : 0;

    std::vector<FieldLayout> fields;
    fields.reserve(size_t(fieldCount));
    table.fieldNames.reserve(fieldCount);
    qint64 recordLength = 1;
    qint64 mostRecordBytes = 0;
    // The descriptors end with the byte 0x0D. The header length also counts the area after it
    // (263 bytes in a Visual FoxPro table, naming the table's database when it belongs to one),
    // so descriptors from the terminator on are cut from that area: they keep their place and
    // name, but have no type and no bytes in the records, whatever the area holds.
    bool terminated = false;
    for (qint64 i = 0; i < fieldCount; ++i) {
        const qint64 at = 32 + 32 * i;
        const QByteArrayView descriptor = bytesAt(segment, at, 32);
        const QByteArrayView nameBytes = bytesAt(descriptor, 0, 11);
        table.fieldNames << Gbk::decode(
            nameBytes.first(textLength(nameBytes.data(), nameBytes.size())));
        terminated = terminated || (!descriptor.isEmpty() && descriptor[0] == Terminator);
        const char type = !terminated && descriptor.size() > 11 ? descriptor[11] : '\0';
        const int length =
            !terminated && descriptor.size() > 16 ? static_cast<unsigned char>(descriptor[16]) : 0;
        fields.push_back({type, length});
        recordLength += length;
        mostRecordBytes += mostCellBytes(fields.back());
        if (!progress.running())
            return 0;
    }

    // Only records of which the Segment holds more than the flag byte are read, so a damaged
    // count cannot make the reader allocate for records that are not there (and the end mark
    // 0x1A after the last record is not taken for one).
    qint64 records = 0;
    const qint64 heldAfterFlag = size - headerLength - 1;
    if (declaredCount > 0 && heldAfterFlag > 0)
        records = qMin(declaredCount, (heldAfterFlag + recordLength - 1) / recordLength);
    // A real table has at most eight empty fields (the backlink area's) beside fields of at
    // least one byte, so it never has more than 9 cells per byte; a damaged header length that
    // declares thousands of empty fields is held to that too.
    if (fieldCount > 0)
        records = qMin(records, (9 * size) / fieldCount + 1);
    // The budget pays for the cells' places first and for the texts' buffer as it grows; when
    // it runs out, the table ends with the last record it paid for.
    const qint64 placesPerRecord = fieldCount * qint64(sizeof(qsizetype));
    if (budget && placesPerRecord > 0 && !budget->take(records * placesPerRecord)) {
        records = qMax<qint64>(budget->left(), 0) / placesPerRecord;
        budget->force(records * placesPerRecord);
    }
    QList<qsizetype>& ends = table.m_ends;
    QByteArray& text = table.m_text;
    ends.reserve(records * fieldCount);
    if (budget)
        budget->force((ends.capacity() - records * fieldCount) * qint64(sizeof(qsizetype)));
    // Room for the next record's texts, at most mostRecordBytes. The buffer starts at the size of
    // the records' bytes and room for one record more (plain texts never take more), and
    // doubles when a record may not fit.
    const auto makeRoom = [&]() -> bool {
        const qint64 capacity = text.capacity();
        if (capacity - text.size() >= mostRecordBytes)
            return true;
        const qint64 least = text.size() + mostRecordBytes;
        qint64 wanted = capacity > 0
                            ? qMax(least, 2 * capacity)
                            : qMin(records * recordLength, heldAfterFlag) + mostRecordBytes;
        if (budget) {
            if (budget->left() < wanted - capacity)
                wanted = least;
            if (!budget->take(wanted - capacity))
                return false;
        }
        text.reserve(wanted);
        if (budget)
            budget->force(text.capacity() - wanted);
        return true;
    };
    progress.setMaximum(records);

    qint64 position = headerLength;
    for (qint64 j = 1; j <= records; ++j) {
        if (!makeRoom()) {
            // Out of budget: the table ends before this record; the places of the records not
            // read go back.
            const qint64 reserved = ends.capacity();
            ends.squeeze();
            budget->giveBack((reserved - ends.capacity()) * qint64(sizeof(qsizetype)));
            records = j - 1;
            break;
        }
        // The record is written into the room made for it; the text ends where it ends.
        const qsizetype used = text.size();
        text.resize(used + mostRecordBytes);
        char* const base = text.data();
        char* out = base + used;
        ++position; // the flag byte; deleted records are read like the others
        for (const FieldLayout& field : fields) {
            const qint64 held = position < size ? qMin<qint64>(field.length, size - position) : 0;
            const char* p = data + qMin(position, size);
            switch (field.type) {
            case 'M':
                out = writeMemoCell(out, p, held);
                break;
            case 'N':
                out = writeNumberCell(out, p, held);
                break;
            default:
                out = writeTextCell(out, p, held);
            }
            ends.append(out - base);
            position += field.length;
            if (!progress.running()) {
                text.resize(out - base);
                table.recordCount = j - 1;
                return 0;
            }
        }
        text.resize(out - base);
        table.recordCount = j;
        progress.setPosition(j);
        progress.pump();
        if (!progress.running())
            return 0;
    }
    progress.setPosition(0);
    progress.setStatus(QString());
    progress.pump();
    return records;
}
