/*
 * Holds the PrintingPrompter's prompt and the EventGapMeter, whose 1 ms ticker measures the
 * longest gap between the ticks it counts.
 */
#include "responsiveness.h"

#include <QTextStream>

#include <algorithm>

PromptAnswer PrintingPrompter::prompt(PromptIcon, PromptButtons, const QString&,
                                      const QString& text) {
    QTextStream(stderr) << text << Qt::endl;
    return PromptAnswer::Ok;
}

EventGapMeter::EventGapMeter(std::function<bool()> measured) : m_measured(std::move(measured)) {
    m_ticker.setInterval(1);
    // A tick the callback rejects is not counted and leaves m_last unchanged, so the next gap
    // spans it. With counted ticks at 0 and 9 and a rejected one at 7, the gap is 9.
    QObject::connect(&m_ticker, &QTimer::timeout, [this] {
        if (m_measured && !m_measured())
            return;
        const qint64 now = m_clock.elapsed();
        // The first counted tick only records its time; gaps start from the second.
        if (m_last >= 0)
            m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_passes;
    });
}

void EventGapMeter::start() {
    // The clock starts before the ticker, so every tick's elapsed() is measured from start().
    m_clock.start();
    m_ticker.start();
}

void EventGapMeter::stop() {
    m_ticker.stop();
}
