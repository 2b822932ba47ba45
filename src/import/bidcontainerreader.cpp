/*
 * Reads a container in sequence, starting with m_position just after the header. Each next call
 * reads a length field through peek's 64 KiB window and treats a zero length as a separator to
 * skip before the real length. It then reads the Segment's bytes or steps over them. m_size bounds
 * every read and is lowered when the file proves shorter, so later calls stop there.
 */
#include "bidcontainerreader.h"

#include <QIODevice>

namespace {

// How much of the file the window holds: many length fields and small Segments per read.
constexpr qint64 WindowSize = 64 * 1024;

} // namespace

BidContainerReader::BidContainerReader(QIODevice& file)
    : m_file(file), m_size(file.size()), m_position(HeaderLength) {}

// For example, " -42x" gives -42, and "abc" gives 0. isSpace matches the C locale's whitespace
// characters.
qint64 BidContainerReader::lengthValue(QByteArrayView text) {
    qsizetype i = 0;
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

QByteArrayView BidContainerReader::peek(qint64 offset, qint64 count) {
    const qint64 windowEnd = m_windowStart + m_window.size();
    // The window is refilled from offset whenever the requested range is not wholly inside it. It
    // holds at most 64 KiB or the rest of the file; a failed seek leaves it empty, and an empty
    // view is returned.
    if (offset < m_windowStart || offset + count > windowEnd) {
        m_window.clear();
        m_windowStart = offset;
        if (m_file.seek(offset))
            m_window = m_file.read(qMin(WindowSize, m_size - offset));
    }
    const qint64 start = offset - m_windowStart;
    if (start >= m_window.size())
        return {};
    return QByteArrayView(m_window).sliced(start, qMin(count, m_window.size() - start));
}

QByteArray BidContainerReader::readBytes(qint64 offset, qint64 count) {
    // Bytes already in the window are copied from it rather than read again.
    if (offset >= m_windowStart && offset + count <= m_windowStart + m_window.size())
        return m_window.sliced(offset - m_windowStart, count);
    // Read into an array of the exact size: QIODevice::read(qint64) grows its array in steps
    // and may keep nearly twice the Segment's size.
    QByteArray bytes(count, Qt::Uninitialized);
    const qint64 read = m_file.seek(offset) ? m_file.read(bytes.data(), count) : 0;
    if (read < count)
        bytes.resize(qMax<qint64>(read, 0));
    return bytes;
}

qint64 BidContainerReader::readLength(bool& cut) {
    const QByteArrayView field = peek(m_position, LengthFieldWidth);
    qsizetype end = 0;
    while (end < field.size() && field[end] != '\0' && field[end] != '\x1A')
        ++end;
    // The text ended at a terminator, or ran its full width; otherwise the file ended first.
    cut = end == field.size() && field.size() < LengthFieldWidth;
    // Only the text is passed over, so a terminator byte is where the next read starts; for
    // example, "123\0" advances the position by 3.
    m_position += end;
    return lengthValue(field.first(end));
}

bool BidContainerReader::next(ContainerEntry& entry, const Wanted& wanted) {
    if (m_position >= m_size)
        return false;
    entry.number = ++m_number;
    entry.declaredLength = 0;
    entry.heldLength = 0;
    entry.cut = ContainerEntry::Cut::None;
    entry.bytes.clear();

    bool cut = false;
    qint64 length = readLength(cut);
    if (!cut && length == 0) {
        // If the separator's 93 bytes would run past the end, the entry ends there as InSeparator
        // with a declared length of 0.
        if (m_position + SeparatorSkip > m_size) {
            m_position = m_size;
            entry.cut = ContainerEntry::Cut::InSeparator;
            return true;
        }
        m_position += SeparatorSkip;
        length = readLength(cut);
    }
    entry.declaredLength = length;
    if (cut) {
        m_position = m_size;
        entry.cut = ContainerEntry::Cut::InLengthField;
        return true;
    }

    // held clamps the declared length to what remains, so a negative length reads nothing. For
    // example, 500 declared with 200 left gives held 200 and Cut::InBytes.
    const qint64 held = qBound<qint64>(0, length, m_size - m_position);
    entry.heldLength = held;
    if (held < length)
        entry.cut = ContainerEntry::Cut::InBytes;
    if (held > 0 && (!wanted || wanted(entry))) {
        entry.bytes = readBytes(m_position, held);
        if (entry.bytes.size() < held) { // the file shrank while it was read
            entry.heldLength = entry.bytes.size();
            entry.cut = ContainerEntry::Cut::InBytes;
            m_size = m_position + entry.bytes.size();
        }
    }
    m_position += held;
    return true;
}

bool BidContainerReader::isSelected(int number, bool analyseLabourMaterialMachine) {
    if (number == 1 || number == 3 || number == 10)
        return true;
    if (number == 13)
        return analyseLabourMaterialMachine;
    if (number <= 16)
        return false;
    // Past 16, Segments repeat in groups of 13. For example, 30 gives (30 - 16) % 13 = 1 and is
    // kept, while 20 gives 4 and is not.
    const int r = (number - 16) % 13;
    return r == 1 || r == 2 || r == 3 || r == 5 || r == 7 || r == 9;
}

bool BidContainerReader::isMemoSegment(int number) {
    return number > 16 && (number - 16) % 13 == 2;
}
