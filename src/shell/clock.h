#pragma once

#include <functional>

// Delayed actions for work that waits without blocking: the GUI runs them from its event loop
// with timers; tests step through them on a clock of their own.
class Clock {
public:
    virtual ~Clock() = default;

    // Runs action once, ms milliseconds from now, on the caller's thread. An action whose
    // clock is destroyed first is dropped.
    virtual void callAfter(int ms, std::function<void()> action) = 0;
};
