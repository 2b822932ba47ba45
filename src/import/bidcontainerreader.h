#pragma once

#include <QByteArray>

class QIODevice;

// One entry of a BidFile container: a Segment with its number (from 1, separators not
// counted), the length its length field declares and the bytes the file holds of it.
struct ContainerEntry {
    int number = 0;
    qint64 declaredLength = 0;
    QByteArray bytes;

    // Stored plain when the first byte is 0x30 (a table's version byte) or 0x00 (or empty).
    bool enciphered() const { return !bytes.isEmpty() && bytes[0] != '0' && bytes[0] != '\0'; }
};

// Walks the entries of a BidFile container after its 126-byte header: a 10-byte length field
// (text; a zero byte or 0x1A ends it, and reading resumes at that byte), one separator per
// entry (length 0, then 93 bytes skipped), then the Segment's bytes, up to the end of the file.
// Never reads more than the file holds.
class BidContainerReader {
public:
    static constexpr qint64 HeaderLength = 126;
    static constexpr qint64 LengthFieldWidth = 10;
    static constexpr qint64 SeparatorSkip = 93;

    explicit BidContainerReader(QIODevice& file);

    // Reads the next entry; false at the end of the file.
    bool next(ContainerEntry& entry);

    // The value of a length field's text: leading blanks skipped, optional sign, digits up to
    // the first non-digit; no digits gives 0.
    static qint64 lengthValue(QByteArrayView text);

    // Whether the import keeps Segment n.
    static bool isSelected(int number, bool analyseLabourMaterialMachine);
    // Whether Segment n holds the memo data of the bill items before it.
    static bool isMemoSegment(int number);

private:
    qint64 readLength();

    QIODevice& m_file;
    qint64 m_size;
    qint64 m_position;
    int m_number = 0;
};
