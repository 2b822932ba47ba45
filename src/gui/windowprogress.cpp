/*
 * Forwards Progress calls to the window's status label and progress bar, and asks the given
 * callback whether a run is going.
 */
#include "windowprogress.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <limits>

namespace {

// Fits a 64-bit count into QProgressBar's int range: negative values become 0, and 3000000000
// becomes 2147483647.
int clampToInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

WindowProgress::WindowProgress(std::function<bool()> runGoing, QLabel& status, QProgressBar& bar)
    : m_runGoing(std::move(runGoing)), m_status(status), m_bar(bar) {}

void WindowProgress::setStatus(const QString& text) {
    if (m_status.text() != text)
        m_status.setText(text);
}

void WindowProgress::setMaximum(qint64 maximum) {
    m_bar.setMaximum(clampToInt(maximum));
}

void WindowProgress::setPosition(qint64 position) {
    m_bar.setValue(clampToInt(position));
}

bool WindowProgress::running() const {
    return m_runGoing();
}
