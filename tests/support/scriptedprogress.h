#pragma once

#include "appstate.h"
#include "progress.h"

#include <QStringList>
#include <functional>

// A Progress for tests: records status texts and positions, and can request a stop (clear
// the run flag) at the k-th pump, as a stop click handled during that pump would.
class ScriptedProgress : public Progress {
public:
    // Without a state the progress keeps a run flag of its own.
    explicit ScriptedProgress(AppState* state = nullptr) : m_state(state) {}

    void setStatus(const QString& text) override { m_statuses << text; }
    void setMaximum(qint64 maximum) override { m_maximum = maximum; }
    void setPosition(qint64 position) override { m_position = position; }
    void pump() override;
    bool running() const override;

    // Clear the run flag during the k-th pump (1-based); 0 never stops.
    void stopAtPump(qint64 k) { m_stopAt = k; }
    // Called on every pump with its number; lets a test act during a run.
    void onPump(std::function<void(qint64)> action) { m_onPump = std::move(action); }

    qint64 pumps() const { return m_pumps; }
    const QStringList& statuses() const { return m_statuses; }
    qint64 maximum() const { return m_maximum; }
    qint64 position() const { return m_position; }

private:
    AppState* m_state;
    int m_ownFlag = 1;
    qint64 m_pumps = 0;
    qint64 m_stopAt = 0;
    qint64 m_maximum = 0;
    qint64 m_position = 0;
    QStringList m_statuses;
    std::function<void(qint64)> m_onPump;
};
