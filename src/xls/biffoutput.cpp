/*
 * Builds BIFF records in memory and streams them out. RecordData gathers one record's
 * little-endian body. BiffOutput puts the id and length in front of each record and buffers the
 * bytes until about a megabyte before handing them to libgsf. Without a sink the same calls only
 * count bytes, so position() gives offsets without writing anything.
 */
#include "biffoutput.h"

#include <gsf/gsf-output.h>

#include <cstring>

namespace {

constexpr size_t FlushAt = 1 << 20;

} // namespace

void RecordData::u16(std::uint16_t value) {
    std::uint8_t at[2];
    Put16(at, value);
    bytes(at, 2);
}

void RecordData::u32(std::uint32_t value) {
    std::uint8_t at[4];
    Put32(at, value);
    bytes(at, 4);
}

void RecordData::f64(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The low 32 bits go first, which keeps the double little-endian whatever the host's byte
    // order.
    u32(static_cast<std::uint32_t>(bits));
    u32(static_cast<std::uint32_t>(bits >> 32));
}

void RecordData::bytes(const void* data, size_t size) {
    const auto* from = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), from, from + size);
}

void RecordData::string(QStringView text, int lengthBytes) {
    // Example with lengthBytes 2: "abc" writes 03 00, flag 00 and three bytes; "表" writes 01 00,
    // flag 01 and two bytes.
    const bool wide = !FitsLatin1(text);
    if (lengthBytes == 1)
        u8(static_cast<std::uint8_t>(text.size()));
    else
        u16(static_cast<std::uint16_t>(text.size()));
    u8(wide ? 0x01 : 0x00);
    characters(text, wide);
}

void RecordData::characters(QStringView text, bool wide) {
    if (wide) {
        for (const QChar c : text)
            u16(c.unicode());
    } else {
        for (const QChar c : text)
            u8(static_cast<std::uint8_t>(c.unicode()));
    }
}

bool FitsLatin1(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

BiffOutput::BiffOutput(GsfOutput* sink) : m_sink(sink) {
    if (m_sink)
        m_buffer.reserve(FlushAt + 2 * 8228);
}

BiffOutput::~BiffOutput() = default;

void BiffOutput::write(const void* data, size_t size) {
    // In counting mode only the offset moves on.
    if (!m_sink) {
        m_flushed += size;
        return;
    }
    const auto* from = static_cast<const std::uint8_t*>(data);
    m_buffer.insert(m_buffer.end(), from, from + size);
    if (m_buffer.size() >= FlushAt)
        flush();
}

void BiffOutput::record(std::uint16_t id, const void* data, size_t size) {
    std::uint8_t header[4];
    Put16(header, id);
    Put16(header + 2, static_cast<std::uint16_t>(size));
    write(header, 4);
    write(data, size);
}

bool BiffOutput::flush() {
    if (!m_sink || m_buffer.empty())
        return !m_failed;
    // After a failure the buffer is still counted and cleared, so position keeps growing while the
    // bytes are dropped.
    if (!m_failed && !gsf_output_write(m_sink, m_buffer.size(), m_buffer.data()))
        m_failed = true;
    m_flushed += m_buffer.size();
    m_buffer.clear();
    return !m_failed;
}
