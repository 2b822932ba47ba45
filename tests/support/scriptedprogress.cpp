#include "scriptedprogress.h"

void ScriptedProgress::pump()
{
    ++m_pumps;
    if (m_onPump)
        m_onPump(m_pumps);
    if (m_stopAt > 0 && m_pumps == m_stopAt) {
        if (m_state)
            m_state->runFlag = 0;
        else
            m_ownFlag = 0;
    }
}

bool ScriptedProgress::running() const
{
    return m_state ? m_state->runFlag != 0 : m_ownFlag != 0;
}
