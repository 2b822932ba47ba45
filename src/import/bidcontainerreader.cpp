#include "bidcontainerreader.h"

#include <QIODevice>

BidContainerReader::BidContainerReader(QIODevice& file)
    : m_file(file), m_size(file.size()), m_position(HeaderLength) {}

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

qint64 BidContainerReader::readLength() {
    if (m_position >= m_size)
        return 0; // a separator's skip ran past the end of the file
    m_file.seek(m_position);
    const QByteArray field = m_file.read(LengthFieldWidth);
    qsizetype end = 0;
    while (end < field.size() && field[end] != '\0' && field[end] != '\x1A')
        ++end;
    m_position += end;
    return lengthValue(QByteArrayView(field).first(end));
}

bool BidContainerReader::next(ContainerEntry& entry) {
    if (m_position >= m_size)
        return false;
    entry.number = ++m_number;
    qint64 length = readLength();
    if (length == 0) {
        m_position += SeparatorSkip;
        length = readLength();
    }
    entry.declaredLength = length;
    const qint64 held = qBound<qint64>(0, qMin(length, m_size - m_position), m_size);
    entry.bytes.clear();
    if (held > 0) {
        m_file.seek(m_position);
        entry.bytes = m_file.read(held);
        m_position += held;
    }
    return true;
}

bool BidContainerReader::isSelected(int number, bool analyseLabourMaterialMachine) {
    if (number == 1 || number == 3 || number == 10)
        return true;
    if (number == 13)
        return analyseLabourMaterialMachine;
    if (number <= 16)
        return false;
    const int r = (number - 16) % 13;
    return r == 1 || r == 2 || r == 3 || r == 5 || r == 7 || r == 9;
}

bool BidContainerReader::isMemoSegment(int number) {
    return number > 16 && (number - 16) % 13 == 2;
}
