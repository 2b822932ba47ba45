#pragma once

#include <QByteArray>
#include <QStringEncoder>
#include <QStringView>

// Writes the UTF-8 form of the text at out, which has room for three bytes per UTF-16 unit;
// returns the end of what it wrote.
inline char* WriteUtf8(char* out, QStringView text) {
    thread_local QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    return encoder.appendToBuffer(out, text);
}

// Appends the UTF-8 form of the text to out, without a QByteArray of its own in between.
inline void AppendUtf8(QByteArray& out, QStringView text) {
    const qsizetype size = out.size();
    out.resize(size + 3 * text.size());
    out.resize(WriteUtf8(out.data() + size, text) - out.constData());
}
