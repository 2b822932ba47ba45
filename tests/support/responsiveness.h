#pragma once

#include "prompter.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// The harness of the responsiveness measurements (run_responsiveness, browser_responsiveness):
// a prompter that prints instead of asking, and a meter of the event loop's gaps.

// Writes every message's text to stderr and answers OK.
class PrintingPrompter : public Prompter {
public:
    PromptAnswer prompt(PromptIcon, PromptButtons, const QString&, const QString& text) override;
};

// A timer that should fire every millisecond: the gaps between its ticks are the times the
// window could not handle events. `measured`, when given, is asked at every tick whether the
// tick counts (it may also act, say confirm a modal dialog, and answer no).
class EventGapMeter {
public:
    explicit EventGapMeter(std::function<bool()> measured = {});

    // Starts the clock and the ticks.
    void start();
    void stop();

    // Milliseconds since start().
    qint64 elapsed() const { return m_clock.elapsed(); }
    qint64 longestGapMs() const { return m_longest; }
    // The ticks counted: how often the window handled events.
    qint64 passes() const { return m_passes; }

private:
    std::function<bool()> m_measured;
    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_last = -1;
    qint64 m_longest = 0;
    qint64 m_passes = 0;
};
