/*
 * Converts between texts and GB18030 bytes, with a fast path for pure ASCII, and measures or cuts
 * texts by their encoded byte length; leftBytes measures each character through byteLength.
 */
#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

namespace {

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    // Thread-local and stateless, so each call decodes on its own and threads never share a
    // converter.
    thread_local QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray encode(QStringView text)
{
    thread_local QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

qsizetype byteLength(QStringView text)
{
    qsizetype n = 0;
    for (QChar c : text)
        n += c.unicode() < 0x80 ? 1 : 0;
    // All ASCII gives one byte per unit with no encoding; otherwise the encoded size is counted.
    if (n == text.size())
        return n;
    return encode(text).size();
}

QString leftBytes(QStringView text, qsizetype n)
{
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured as one character so it is never split; "ab中" with n 3 stops
        // before 中 and gives "ab".
        const qsizetype step = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype width = byteLength(text.mid(i, step));
        if (used + width > n)
            break;
        used += width;
        i += step;
    }
    return text.left(i).toString();
}

} // namespace Gbk
