/*
 * Builds the container in one growing byte array. The constructor seeds it with the header,
 * zero-padded to HeaderLength, and each addSegment appends an optional separator, then a length
 * field counting the plain bytes, then the Segment.
 */
#include "bidcontainerwriter.h"

#include "shiftcipher.h"

BidContainerWriter::BidContainerWriter() : m_bytes(header()) {}

QByteArray BidContainerWriter::header() {
    QByteArray h("BIDFILE 2.0 test container written by veredo_bidwriter");
    h.append(QByteArray(HeaderLength - h.size(), '\0'));
    return h;
}

QByteArray BidContainerWriter::lengthField(qint64 length) {
    // With truncation on, a value longer than ten digits keeps only its first ten characters.
    return QByteArray::number(length).rightJustified(10, ' ', true);
}

void BidContainerWriter::addSegment(const QByteArray& bytes, bool enciphered, bool separator) {
    if (separator) {
        m_bytes.append(lengthField(0));
        m_bytes.append(QByteArray(SeparatorFiller, ' '));
    }
    m_bytes.append(lengthField(bytes.size()));
    m_bytes.append(enciphered ? shiftCipher(bytes) : bytes);
}
