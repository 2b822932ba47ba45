#pragma once

#include "clock.h"

#include <QObject>

// The clock of the GUI thread: every action runs from the event loop through a single-shot
// timer, so waiting never blocks the window. Actions still pending when the clock is
// destroyed are dropped.
class TimerClock : public QObject, public Clock {
public:
    using QObject::QObject;

    void callAfter(int ms, std::function<void()> action) override;
};
