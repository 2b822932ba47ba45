/*
 * Parses a BIFF8 workbook stream held in memory. BiffRecordReader steps through records by their
 * 4-byte headers and hands out views into the stream for each record's data. Read16, Read32 and
 * ReadDouble decode little-endian fields from such views, and parts that lie past the end read as
 * 0. ReadRecordString decodes a string held within one record. ReadSharedStrings passes the SST
 * record and its CONTINUE records to ContinuedData, which reads them as one byte sequence but
 * restarts the character width at each record boundary inside a string.
 */
#include "biffrecordreader.h"

#include <cstring>

// An offset equal to the stream size is refused. Only the position changes, so id() and data()
// still describe the last record read.
bool BiffRecordReader::seek(std::uint32_t offset) {
    if (offset >= static_cast<std::uint64_t>(m_stream.size()))
        return false;
    m_next = static_cast<qsizetype>(offset);
    return true;
}

// On either failure the position, id and data stay as they were. Example: 10 bytes starting 09 08
// 04 00 give id 0x0809, data at offsets 4..7 and the next record at 8; a second call then finds 2
// bytes left and returns false.
bool BiffRecordReader::next() {
    if (m_stream.size() - m_next < 4)
        return false;
    const std::uint16_t id = Read16(m_stream, m_next);
    const std::uint16_t length = Read16(m_stream, m_next + 2);
    if (m_stream.size() - m_next - 4 < length)
        return false;
    m_id = id;
    m_data = m_stream.sliced(m_next + 4, length);
    m_next += 4 + length;
    return true;
}

// Makes the same checks as next() but moves nothing, so a caller can test the following record's
// id before stepping to it.
QByteArrayView BiffRecordReader::peek(std::uint16_t id) const {
    if (m_stream.size() - m_next < 4 || Read16(m_stream, m_next) != id)
        return {};
    const std::uint16_t length = Read16(m_stream, m_next + 2);
    if (m_stream.size() - m_next - 4 < length)
        return {};
    return m_stream.sliced(m_next + 4, length);
}

std::uint16_t Read16(QByteArrayView data, qsizetype at) {
    if (at < 0 || data.size() - at < 2)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Read32(QByteArrayView data, qsizetype at) {
    // Built from two Read16 halves, so when only the low half lies inside the data the result is
    // that half alone.
    return Read16(data, at) | (static_cast<std::uint32_t>(Read16(data, at + 2)) << 16);
}

double ReadDouble(QByteArrayView data, qsizetype at) {
    const std::uint64_t bits =
        Read32(data, at) | (static_cast<std::uint64_t>(Read32(data, at + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double RkValue(std::uint32_t rk) {
    double value;
    // Bit 1 marks a signed integer in the upper 30 bits, so 0x0000000A gives 2. Otherwise the
    // upper 30 bits, with the flag bits cleared, form the high half of a double whose low half is
    // zero, so 0x3FF00000 gives 1.0. Bit 0 then divides by 100, so 0x0000000B gives 0.02.
    if (rk & 0x02) {
        value = static_cast<std::int32_t>(rk) >> 2;
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

namespace {

// Characters from `data` at `at`: Latin-1 bytes or UTF-16LE.
void appendCharacters(QByteArrayView data, qsizetype at, qsizetype count, bool wide,
                      QString& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    for (qsizetype i = 0; i < count; ++i)
        text.append(QChar(wide ? char16_t(p[2 * i] | (p[2 * i + 1] << 8)) : char16_t(p[i])));
}

// Reads across the records of a shared string table as one byte sequence, except that
// characters that run on into the next record start there with a fresh width flag.
class ContinuedData {
public:
    explicit ContinuedData(const std::vector<QByteArrayView>& records) : m_records(records) {}

    bool atEnd() {
        settle();
        return m_record >= m_records.size();
    }

    bool byte(std::uint8_t& value) {
        settle();
        if (m_record >= m_records.size())
            return false;
        value = static_cast<std::uint8_t>(m_records[m_record][m_at++]);
        return true;
    }

    // Unlike characters(), the two bytes of a count may straddle a record boundary, because they
    // are read as plain bytes with no width flag between them.
    bool u16(std::uint16_t& value) {
        std::uint8_t low, high;
        if (!byte(low) || !byte(high))
            return false;
        value = static_cast<std::uint16_t>(low | (high << 8));
        return true;
    }

    bool u32(std::uint32_t& value) {
        std::uint16_t low, high;
        if (!u16(low) || !u16(high))
            return false;
        value = low | (static_cast<std::uint32_t>(high) << 16);
        return true;
    }

    bool skip(std::uint64_t count) {
        while (count > 0) {
            settle();
            if (m_record >= m_records.size())
                return false;
            const auto here = static_cast<std::uint64_t>(m_records[m_record].size() - m_at);
            const std::uint64_t step = count < here ? count : here;
            m_at += static_cast<qsizetype>(step);
            count -= step;
        }
        return true;
    }

    bool characters(qsizetype count, bool wide, QString& text) {
        while (count > 0) {
            if (m_record >= m_records.size())
                return false;
            // No settle() runs before this check, so a string whose header ended exactly at a
            // record's end still takes the next record's first byte as its width flag.
            if (m_at >= m_records[m_record].size()) {
                // The characters go on in the next record, which first says their width.
                ++m_record;
                m_at = 0;
                std::uint8_t flag;
                if (!byte(flag))
                    return false;
                wide = flag & 0x01;
                continue;
            }
            const QByteArrayView record = m_records[m_record];
            // Example: five bytes left and wide characters give fit 2. With 3 characters to go, 2
            // are taken here, and the last remaining byte then falls into the fit == 0 case below.
            const qsizetype fit = (record.size() - m_at) / (wide ? 2 : 1);
            if (fit == 0) {
                m_at = record.size(); // a stray odd byte before the end of the record
                continue;
            }
            const qsizetype count_here = count < fit ? count : fit;
            appendCharacters(record, m_at, count_here, wide, text);
            m_at += count_here * (wide ? 2 : 1);
            count -= count_here;
        }
        return true;
    }

private:
    // Moves past records that are used up, so that the position names a byte.
    void settle() {
        while (m_record < m_records.size() && m_at >= m_records[m_record].size()) {
            ++m_record;
            m_at = 0;
        }
    }

    const std::vector<QByteArrayView>& m_records;
    size_t m_record = 0;
    qsizetype m_at = 0;
};

} // namespace

bool ReadRecordString(QByteArrayView data, qsizetype& at, int lengthBytes, QString& text) {
    if (data.size() - at < lengthBytes + 1)
        return false;
    const qsizetype count =
        lengthBytes == 1 ? static_cast<unsigned char>(data[at]) : Read16(data, at);
    at += lengthBytes;
    const std::uint8_t flags = static_cast<std::uint8_t>(data[at++]);
    const bool wide = flags & 0x01;
    std::uint16_t runs = 0;
    std::uint32_t extended = 0;
    if (flags & 0x08) {
        runs = Read16(data, at);
        at += 2;
    }
    if (flags & 0x04) {
        extended = Read32(data, at);
        at += 4;
    }
    const qsizetype bytes = count * (wide ? 2 : 1);
    // The optional counts may already have moved at past the end. The text is cleared only once
    // the characters are known to fit.
    if (at > data.size() || data.size() - at < bytes)
        return false;
    text.clear();
    appendCharacters(data, at, count, wide, text);
    // Each rich-text run takes 4 bytes. Example: lengthBytes 2 and bytes 03 00 00 followed by
    // "abc" leave at six bytes further on.
    at += bytes + 4 * qsizetype(runs);
    // The phonetic size is compared with the data size before it is added, so the addition cannot
    // overflow.
    if (extended > static_cast<std::uint64_t>(data.size()))
        return false;
    at += static_cast<qsizetype>(extended);
    return at <= data.size();
}

std::vector<QString> ReadSharedStrings(const std::vector<QByteArrayView>& records) {
    std::vector<QString> strings;
    ContinuedData data(records);
    std::uint32_t total, unique;
    if (!data.u32(total) || !data.u32(unique))
        return strings;
    // The reservation is capped at 65 536, so a large count in the file does not force a large
    // allocation up front.
    strings.reserve(unique < 65536 ? unique : 65536);
    for (std::uint32_t i = 0; i < unique && !data.atEnd(); ++i) {
        std::uint16_t count;
        std::uint8_t flags;
        if (!data.u16(count) || !data.byte(flags))
            break;
        std::uint16_t runs = 0;
        std::uint32_t extended = 0;
        if ((flags & 0x08) && !data.u16(runs))
            break;
        if ((flags & 0x04) && !data.u32(extended))
            break;
        QString text;
        text.reserve(count);
        if (!data.characters(count, flags & 0x01, text))
            break;
        // A string whose characters are complete is kept even when its run or phonetic bytes are
        // cut off; reading stops there.
        if (!data.skip(4ull * runs + extended)) {
            strings.push_back(text);
            break;
        }
        strings.push_back(std::move(text));
    }
    return strings;
}
