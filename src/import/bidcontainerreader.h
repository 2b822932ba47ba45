#pragma once

#include <QByteArray>

#include <functional>

class QIODevice;

// One entry of a BidFile container: a Segment with its number (from 1, separators not
// counted), the length its length field declares, how many bytes of it the file holds, and
// those bytes when the reader was asked for them.
struct ContainerEntry {
    // Where the file ended inside this entry: nowhere (the entry is whole), inside its length
    // field (or where the field after a separator should be), inside a separator's 93 bytes, or
    // inside the Segment's bytes (fewer held than declared).
    enum class Cut : quint8 { None, InLengthField, InSeparator, InBytes };

    int number = 0;
    qint64 declaredLength = 0;
    qint64 heldLength = 0;
    Cut cut = Cut::None;
    // The held bytes; empty when the reader stepped over them (see BidContainerReader::next).
    QByteArray bytes;

    // Stored plain when the first byte is 0x30 (a table's version byte) or 0x00 (or empty).
    bool enciphered() const { return !bytes.isEmpty() && bytes[0] != '0' && bytes[0] != '\0'; }
};

// Walks the entries of a BidFile container after its 126-byte header: a 10-byte length field
// (text; a zero byte or 0x1A ends it, and reading resumes at that byte), one separator per
// entry (length 0, then 93 bytes skipped), then the Segment's bytes, up to the end of the file.
// Never reads more than the file holds; the length fields are read through a window of its
// own, so a file of millions of tiny entries costs a few operations per entry. Works on the
// device it is given, which the caller keeps open while the reader is used.
class BidContainerReader {
public:
    static constexpr qint64 HeaderLength = 126;
    static constexpr qint64 LengthFieldWidth = 10;
    static constexpr qint64 SeparatorSkip = 93;
    // A table image starts with a 32-byte header (record count, header length, …); fewer bytes
    // cannot hold a table, nor the memo data of one.
    static constexpr qint64 TableHeaderLength = 32;

    // Decides from an entry's number and lengths whether its bytes are to be read.
    using Wanted = std::function<bool(const ContainerEntry&)>;

    explicit BidContainerReader(QIODevice& file);

    // Reads the next entry; false at the end of the file. Its bytes are read when wanted is
    // empty or says so; otherwise the reader steps over them and entry.bytes stays empty.
    bool next(ContainerEntry& entry, const Wanted& wanted = {});

    // The value of a length field's text: leading blanks skipped, optional sign, digits up to
    // the first non-digit; no digits gives 0.
    static qint64 lengthValue(QByteArrayView text);

    // Whether Segment n could be a table (or memo data): at least a table header's bytes.
    static bool canHoldTable(qint64 heldLength) { return heldLength >= TableHeaderLength; }

    // Whether the import keeps Segment n.
    static bool isSelected(int number, bool analyseLabourMaterialMachine);
    // Whether Segment n holds the memo data of the bill items before it.
    static bool isMemoSegment(int number);

private:
    // Reads the length field at the read position and moves past its text; cut is set when
    // the file ends before the field does.
    qint64 readLength(bool& cut);
    // Up to count bytes from offset on (fewer at the end of the file).
    QByteArrayView peek(qint64 offset, qint64 count);
    QByteArray readBytes(qint64 offset, qint64 count);

    QIODevice& m_file;
    qint64 m_size;
    qint64 m_position;
    int m_number = 0;
    QByteArray m_window;
    qint64 m_windowStart = 0;
};
