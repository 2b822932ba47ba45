#pragma once

#include <QByteArray>

// Writes a BidFile container: a 126-byte header, then per Segment a 10-byte length field and
// the Segment's bytes. A Segment may be preceded by a separator (a length field holding 0 and
// 93 filler bytes) and may be stored enciphered with the stand-in library's cipher.
class BidContainerWriter {
public:
    static constexpr int HeaderLength = 126;
    static constexpr int SeparatorFiller = 93;

    BidContainerWriter();

    void addSegment(const QByteArray& bytes, bool enciphered = false, bool separator = false);
    // Appends bytes as they are: length fields and Segments of a test's own making.
    void addRaw(const QByteArray& bytes) { m_bytes.append(bytes); }

    const QByteArray& bytes() const { return m_bytes; }

    // The length as 10 characters of decimal text, right-aligned with blanks.
    static QByteArray lengthField(qint64 length);
    static QByteArray header();

private:
    QByteArray m_bytes;
};
