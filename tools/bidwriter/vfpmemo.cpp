/*
 * Builds a memo file image in memory: add appends each memo at a block boundary and returns its
 * starting block, and bytes fills in the header's next-free-block and block-size fields on a copy.
 */
#include "vfpmemo.h"

#include "gbk.h"

#include <QtEndian>

VfpMemo::VfpMemo() : m_bytes(512, '\0') {}

quint32 VfpMemo::add(const QString& text) {
    // The block number is taken before appending, so the first memo gets 512 / 64 = 8.
    const quint32 block = quint32(m_bytes.size() / BlockSize);
    const QByteArray encoded = Gbk::encode(text);
    char head[8];
    qToBigEndian(quint32(1), head);
    qToBigEndian(quint32(encoded.size()), head + 4);
    m_bytes.append(head, 8);
    m_bytes.append(encoded);
    const qsizetype rest = m_bytes.size() % BlockSize;
    if (rest != 0)
        m_bytes.append(QByteArray(BlockSize - rest, '\0'));
    return block;
}

QByteArray VfpMemo::bytes() const {
    QByteArray out = m_bytes;
    qToBigEndian(quint32(out.size() / BlockSize), out.data());
    qToBigEndian(quint16(BlockSize), out.data() + 6);
    return out;
}
