#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Conversion between the program's texts and the GBK bytes that bid files, settings and
// shipped texts use. GB18030 is a superset of GBK, so every GBK byte sequence decodes.
namespace Gbk {

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

// Length of the text in GBK bytes: 1 for ASCII, 2 for a Chinese character.
qsizetype byteLength(QStringView text);

// The longest prefix of the text whose GBK form has at most n bytes; a character is never cut.
QString leftBytes(QStringView text, qsizetype n);

} // namespace Gbk
