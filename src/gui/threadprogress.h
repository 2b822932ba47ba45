#pragma once

#include "progress.h"

#include <QMutex>
#include <QString>

#include <atomic>

// Progress reported by work on another thread and read by the window's timer: the worker
// only stores the latest values, so a flood of updates costs nothing on the GUI thread and the
// panel repaints at the timer's pace. A stop request is an atomic flag the worker reads.
class ThreadProgress : public Progress {
public:
    void setStatus(const QString& text) override;
    void setMaximum(qint64 maximum) override { m_maximum = maximum; }
    void setPosition(qint64 position) override { m_position = position; }
    void pump() override {}
    bool running() const override { return !m_stop; }

    void requestStop() { m_stop = true; }
    void reset();

    QString status() const;
    qint64 maximum() const { return m_maximum; }
    qint64 position() const { return m_position; }

private:
    mutable QMutex m_mutex;
    QString m_status;
    std::atomic<qint64> m_maximum{0};
    std::atomic<qint64> m_position{0};
    std::atomic<bool> m_stop{false};
};
