#include "timerclock.h"

#include <QTimer>

void TimerClock::callAfter(int ms, std::function<void()> action) {
    // Each action is a single-shot timer with this object as its context.
    QTimer::singleShot(ms, this, std::move(action));
}
