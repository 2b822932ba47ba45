#pragma once

#include <QByteArray>
#include <QString>

// Writes the image of a Visual FoxPro memo file with 64-byte blocks: a 512-byte header, then
// each memo from a block boundary (4 bytes type 1, 4 bytes length, both big-endian, the GBK
// text, zeros up to the next boundary). The first memo is block 8.
class VfpMemo {
public:
    static constexpr int BlockSize = 64;

    VfpMemo();

    // Stores the text and returns its block number, the value of the record's memo field.
    quint32 add(const QString& text);

    QByteArray bytes() const;

private:
    QByteArray m_bytes;
};
