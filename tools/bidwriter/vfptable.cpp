/*
 * Builds a table image in memory. The constructor sums the field lengths into the record length
 * and notes any memo field. addRecord appends a deletion flag and then each cell, padded or cut to
 * its field length. bytes puts the header and field descriptors before the records and appends the
 * end mark, and boundToDatabase patches the backlink area of a finished image.
 */
#include "vfptable.h"

#include "gbk.h"

#include <QtEndian>

namespace {

constexpr int BacklinkAreaLength = 263;
constexpr char CodePageGbk = 0x7A;

bool isAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Pure ASCII text is written one byte per character; any other text goes through GBK.
QByteArray bytesOf(const QString& text) {
    return isAscii(text) ? text.toLatin1() : Gbk::encode(text);
}

void putLe32(QByteArray& out, qsizetype offset, quint32 value) {
    qToLittleEndian(value, out.data() + offset);
}

} // namespace

VfpTable::VfpTable(QList<VfpField> fields) : m_fields(std::move(fields)) {
    for (const VfpField& f : m_fields) {
        m_recordLength += f.length;
        m_hasMemo = m_hasMemo || f.type == 'M';
    }
}

int VfpTable::headerLength() const {
    // A 32-byte file header, 32 bytes per field descriptor, one terminator byte, then the backlink
    // area; with 3 fields that is 32 + 96 + 1 + 263 = 392.
    return 32 + 32 * int(m_fields.size()) + 1 + BacklinkAreaLength;
}

void VfpTable::addRecord(const QStringList& cells, bool deleted) {
    m_records.append(deleted ? '*' : ' ');
    // Missing trailing cells are written blank, and cells beyond the field count are ignored.
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        appendCell(m_fields[i], i < cells.size() ? cells[i] : QString());
    ++m_count;
}

void VfpTable::addRecord(const QHash<QString, QString>& cells, bool deleted) {
    QStringList ordered;
    ordered.reserve(m_fields.size());
    for (const VfpField& f : m_fields)
        ordered << cells.value(f.name);
    addRecord(ordered, deleted);
}

void VfpTable::appendCell(const VfpField& field, const QString& text) {
    const qsizetype start = m_records.size();
    switch (field.type) {
    case 'M': {
        m_records.resize(start + field.length, '\0');
        // Text that is not a number, such as an empty cell, gives 0, which means no memo; the
        // block is stored little-endian in the first 4 bytes.
        const quint32 block = text.trimmed().toUInt();
        for (int b = 0; b < field.length && b < 4; ++b)
            m_records[start + b] = char((block >> (8 * b)) & 0xFF);
        return;
    }
    case 'N': {
        // Right-aligned; a text longer than the field keeps its first bytes.
        QByteArray digits = bytesOf(text).left(field.length);
        // For "12.50" in a field of 8, three blanks come first and then the five digits.
        m_records.append(QByteArray(field.length - digits.size(), ' '));
        m_records.append(digits);
        return;
    }
    default: {
        // Non-ASCII text is cut by Gbk::leftBytes before it is encoded, not afterwards.
        const QByteArray bytes = isAscii(text) ? text.toLatin1().left(field.length)
                                               : Gbk::encode(Gbk::leftBytes(text, field.length));
        m_records.append(bytes);
        m_records.append(QByteArray(field.length - bytes.size(), ' '));
        return;
    }
    }
}

QByteArray VfpTable::bytes() const {
    const int header = headerLength();
    QByteArray out(header, '\0');
    out[0] = char(0x30);
    out[1] = char(124); // last update 2024-05-10
    out[2] = char(5);
    out[3] = char(10);
    putLe32(out, 4, quint32(m_count));
    qToLittleEndian(quint16(header), out.data() + 8);
    qToLittleEndian(quint16(m_recordLength), out.data() + 10);
    out[28] = char(m_hasMemo ? 0x02 : 0x00);
    out[29] = CodePageGbk;
    // Field offsets start at 1 because byte 0 of each record holds the deletion flag.
    int displacement = 1;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const VfpField& f = m_fields[i];
        const qsizetype d = 32 + 32 * i;
        const QByteArray name = bytesOf(f.name).left(10);
        for (qsizetype c = 0; c < name.size(); ++c)
            out[d + c] = name[c];
        out[d + 11] = f.type;
        putLe32(out, d + 12, quint32(displacement));
        out[d + 16] = char(f.length);
        out[d + 17] = char(f.decimals);
        displacement += f.length;
    }
    // The terminator follows the last descriptor; the backlink area after it stays zero.
    out[32 + 32 * m_fields.size()] = 0x0D;
    out.append(m_records);
    out.append(char(0x1A));
    return out;
}

QByteArray VfpTable::boundToDatabase(QByteArray image, const QByteArray& databasePath) {
    const qsizetype headerEnd =
        image.size() >= 10 ? qFromLittleEndian<quint16>(image.constData() + 8) : 0;
    for (qsizetype at = 32; at < qMin(headerEnd, image.size()); at += 32) {
        if (image[at] != 0x0D)
            continue;
        const QByteArray path =
            databasePath.left(qMin<qsizetype>(BacklinkAreaLength, image.size() - at - 1));
        image.replace(at + 1, path.size(), path);
        break;
    }
    return image;
}
