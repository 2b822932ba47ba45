#pragma once

#include <QByteArray>
#include <QStringEncoder>
#include <QStringView>

// Appends the UTF-8 form of the text to out, without a QByteArray of its own in between.
inline void AppendUtf8(QByteArray& out, QStringView text) {
    thread_local QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype size = out.size();
    out.resize(size + encoder.requiredSpace(text.size()));
    char* const end = encoder.appendToBuffer(out.data() + size, text);
    out.resize(end - out.constData());
}
