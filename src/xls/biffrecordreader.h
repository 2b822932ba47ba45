#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

// Walks the records of a BIFF8 workbook stream held in memory. Reads never go past the stream.
class BiffRecordReader {
public:
    explicit BiffRecordReader(QByteArrayView stream) : m_stream(stream) {}

    // Continues at the record that starts at this stream offset; false when it lies outside.
    bool seek(std::uint32_t offset);
    // Steps to the next record; false at the end of the stream or on a record cut short.
    bool next();

    std::uint16_t id() const { return m_id; }
    QByteArrayView data() const { return m_data; }
    // The data of the next record when it has this id, else an empty view (the position stays).
    QByteArrayView peek(std::uint16_t id) const;

private:
    QByteArrayView m_stream;
    qsizetype m_next = 0;
    std::uint16_t m_id = 0;
    QByteArrayView m_data;
};

// Little-endian values from record data; 0 beyond its end.
std::uint16_t Read16(QByteArrayView data, qsizetype at);
std::uint32_t Read32(QByteArrayView data, qsizetype at);
double ReadDouble(QByteArrayView data, qsizetype at);
// The value of an RK number (a 30-bit integer or the top of a double, maybe divided by 100).
double RkValue(std::uint32_t rk);

// A BIFF8 string inside one record: `lengthBytes` (1 or 2) bytes of character count, a flag
// byte, the characters; rich-text runs and a phonetic block, when flagged, are skipped. `at`
// moves past it. False when the record ends inside the string.
bool ReadRecordString(QByteArrayView data, qsizetype& at, int lengthBytes, QString& text);

// The strings of a shared string table: the SST record's data and those of the CONTINUE
// records after it. A string may run on into the next record, its characters then starting
// with a fresh width flag; rich-text runs and phonetic blocks are skipped by their counts.
// Strings cut off by the end of the data are left out.
std::vector<QString> ReadSharedStrings(const std::vector<QByteArrayView>& records);
