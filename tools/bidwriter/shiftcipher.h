#pragma once

#include <QByteArray>

// The cipher of the stand-in decryption library: byte i (from 0) XOR ((0xA5 + 31·i) mod 256).
// Applying it twice gives the original bytes back.
QByteArray shiftCipher(QByteArray bytes);
