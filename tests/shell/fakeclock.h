#pragma once

#include "clock.h"

#include <QList>

#include <algorithm>

// A clock the test moves by hand: actions run only in advanceTo/runAll, in the order of their
// due times, and now() says at which time the running action was due.
class FakeClock : public Clock {
public:
    void callAfter(int ms, std::function<void()> action) override {
        m_pending.append({m_now + ms, m_sequence++, std::move(action)});
    }

    qint64 now() const { return m_now; }
    int pending() const { return int(m_pending.size()); }

    // Runs every action due up to time, including those they schedule.
    void advanceTo(qint64 time) {
        while (!m_pending.isEmpty()) {
            const auto next = std::min_element(m_pending.begin(), m_pending.end());
            if (next->due > time)
                break;
            const Pending due = *next;
            m_pending.erase(next);
            m_now = due.due;
            due.action();
        }
        m_now = time;
    }

private:
    struct Pending {
        qint64 due;
        qint64 sequence;
        std::function<void()> action;
        bool operator<(const Pending& other) const {
            return due != other.due ? due < other.due : sequence < other.sequence;
        }
    };
    QList<Pending> m_pending;
    qint64 m_now = 0;
    qint64 m_sequence = 0;
};
