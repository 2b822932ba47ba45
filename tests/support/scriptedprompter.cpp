/*
 * Records every prompt and answers from a queue of scripted answers.
 */
#include "scriptedprompter.h"

PromptAnswer ScriptedPrompter::prompt(PromptIcon icon, PromptButtons buttons,
                                      const QString& title, const QString& text)
{
    m_messages.append({icon, buttons, title, text});
    // Answers are used first in, first out; once the queue is empty every prompt gets Ok.
    return m_answers.isEmpty() ? PromptAnswer::Ok : m_answers.takeFirst();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Message& m : m_messages)
        result << m.text;
    return result;
}
