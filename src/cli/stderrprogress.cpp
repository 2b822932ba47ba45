/*
 * Reports progress on a C stream, stderr by default as the name says, as a single bar-and-status
 * line that is redrawn in place when the stream is a terminal, and as plain lines otherwise.
 * setMaximum and setPosition only store values. Drawing happens in setStatus, pump and message,
 * throttled to one redraw per interval except right after a message. message clears any open bar
 * line, prints its text on a line of its own, then redraws the bar beneath it. finish, which the
 * destructor also calls, clears the bar so later output starts on a clean line.
 */
#include "stderrprogress.h"

#include <unistd.h>

#include <algorithm>

namespace {

constexpr qint64 RedrawIntervalMs = 100;
constexpr int BarWidth = 30;

} // namespace

StderrProgress::StderrProgress(FILE* stream)
    : m_stream(stream), m_terminal(isatty(fileno(stream)) != 0) {}

StderrProgress::~StderrProgress() {
    finish();
}

void StderrProgress::setStatus(const QString& text) {
    m_status = text;
    if (m_terminal)
        redraw(false);
}

void StderrProgress::setMaximum(qint64 maximum) {
    m_maximum = maximum;
}

void StderrProgress::setPosition(qint64 position) {
    m_position = position;
}

void StderrProgress::pump() {
    if (m_terminal)
        redraw(false);
}

void StderrProgress::message(const QString& text) {
    if (m_terminal && m_lineOpen) {
        write(QStringLiteral("\r\x1b[K"));
        m_lineOpen = false;
    }
    write(text + u'\n');
    if (m_terminal)
        redraw(true);
}

void StderrProgress::finish() {
    if (m_terminal && m_lineOpen) {
        write(QStringLiteral("\r\x1b[K"));
        m_lineOpen = false;
    }
}

// Unforced calls within the interval of the last draw are skipped. The position is clamped to the
// range from 0 to the maximum. With a maximum of 200 and a position of 50, filled is 50 × 30 / 200
// = 7 after integer division, and the percentage is 25, padded to width 3. A maximum of 0 or less
// draws only the status.
void StderrProgress::redraw(bool force) {
    if (!force && m_sinceDraw.isValid() && m_sinceDraw.elapsed() < RedrawIntervalMs)
        return;
    m_sinceDraw.start();
    QString line = QStringLiteral("\r\x1b[K");
    if (m_maximum > 0) {
        const qint64 position = std::clamp<qint64>(m_position, 0, m_maximum);
        const int filled = static_cast<int>(position * BarWidth / m_maximum);
        line += u'[' + QString(filled, u'#') + QString(BarWidth - filled, u' ') + u']' +
                QStringLiteral(" %1% ").arg(position * 100 / m_maximum, 3);
    }
    line += m_status;
    write(line);
    m_lineOpen = true;
}

// Text is encoded as UTF-8 and the stream is flushed after every write, so an unfinished bar line
// appears at once.
void StderrProgress::write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_stream);
    std::fflush(m_stream);
}
