#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct _GsfOutput GsfOutput;

// The data of one BIFF record being put together, little-endian.
class RecordData {
public:
    void u8(std::uint8_t value) { m_bytes.push_back(value); }
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void f64(double value);
    void bytes(const void* data, size_t size);
    // A BIFF8 string: its length in characters in `lengthBytes` (1 or 2) bytes, a flag byte,
    // then the characters as Latin-1 bytes when every one fits, else as UTF-16LE.
    void string(QStringView text, int lengthBytes);
    // The characters alone, as Latin-1 bytes or UTF-16LE.
    void characters(QStringView text, bool wide);

    void clear() { m_bytes.clear(); }
    size_t size() const { return m_bytes.size(); }
    const std::uint8_t* data() const { return m_bytes.data(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// True when every character of the text is at most U+00FF.
bool FitsLatin1(QStringView text);

// Writes little-endian values into a fixed buffer.
inline void Put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void Put32(std::uint8_t* at, std::uint32_t value) {
    Put16(at, static_cast<std::uint16_t>(value));
    Put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

// The workbook stream being written: records go through a buffer into a libgsf stream, or,
// without a stream, are only counted (to learn where each sheet will begin). The caller keeps
// the stream; a write error is remembered and later writes are dropped.
class BiffOutput {
public:
    explicit BiffOutput(GsfOutput* sink = nullptr);
    ~BiffOutput();
    BiffOutput(const BiffOutput&) = delete;
    BiffOutput& operator=(const BiffOutput&) = delete;

    void write(const void* data, size_t size);
    void record(std::uint16_t id, const void* data, size_t size);
    void record(std::uint16_t id, const RecordData& data) { record(id, data.data(), data.size()); }

    // Bytes written so far, the buffered ones included: the stream offset of the next record.
    std::uint64_t position() const { return m_flushed + m_buffer.size(); }

    // Hands the buffered bytes to the stream; false once a write failed.
    bool flush();
    bool failed() const { return m_failed; }

private:
    GsfOutput* m_sink;
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_flushed = 0;
    bool m_failed = false;
};
