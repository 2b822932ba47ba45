/*
 * Records what an operation reports through Progress and can end a run at a chosen pump.
 */
#include "scriptedprogress.h"

void ScriptedProgress::pump() {
    ++m_pumps;
    // The action runs before the stop check, so at the k-th pump it still sees running() true.
    if (m_onPump)
        m_onPump(m_pumps);
    // Compared for equality, so the stop is requested once, at exactly pump k.
    if (m_stopAt > 0 && m_pumps == m_stopAt)
        requestStop();
}

bool ScriptedProgress::running() const {
    return m_running;
}

void ScriptedProgress::setPosition(qint64 position) {
    m_position = position;
    // QList::value(-1) gives an empty string, so a step set before any status has an empty status.
    m_steps.append({m_statuses.value(m_statuses.size() - 1), m_maximum, position});
}
