#pragma once

#include "progress.h"

#include <QStringList>
#include <functional>

// A Progress for tests: records status texts and positions, and can request a stop at the k-th
// pump, as a stop click handled during that pump would.
class ScriptedProgress : public Progress {
public:
    void setStatus(const QString& text) override { m_statuses << text; }
    void setMaximum(qint64 maximum) override { m_maximum = maximum; }
    void setPosition(qint64 position) override;
    void pump() override;
    bool running() const override;

    // Requests a stop during the k-th pump (1-based); 0 never stops.
    void stopAtPump(qint64 k) { m_stopAt = k; }
    // Requests a stop now: running() is false from here on.
    void requestStop() { m_running = false; }
    // Called on every pump with its number; lets a test act during a run.
    void onPump(std::function<void(qint64)> action) { m_onPump = std::move(action); }

    qint64 pumps() const { return m_pumps; }
    const QStringList& statuses() const { return m_statuses; }
    qint64 maximum() const { return m_maximum; }
    qint64 position() const { return m_position; }

    // Every position set, with the status text and the maximum at the time, in order.
    struct Step {
        QString status;
        qint64 maximum = 0;
        qint64 position = 0;
    };
    const QList<Step>& steps() const { return m_steps; }

private:
    bool m_running = true;
    qint64 m_pumps = 0;
    qint64 m_stopAt = 0;
    qint64 m_maximum = 0;
    qint64 m_position = 0;
    QStringList m_statuses;
    QList<Step> m_steps;
    std::function<void(qint64)> m_onPump;
};
