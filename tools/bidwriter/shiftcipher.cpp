/*
 * XORs each byte with a key that depends on its position; the caller's array stays unchanged.
 */
#include "shiftcipher.h"

QByteArray shiftCipher(QByteArray bytes) {
    char* data = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        data[i] = char(quint8(data[i]) ^ quint8((0xA5 + 31 * i) & 0xFF));
    return bytes;
}
