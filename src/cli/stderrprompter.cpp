/*
 * Counts each prompt, prints its title and text as one message, answers OK.
 */
#include "stderrprompter.h"

#include "stderrprogress.h"

PromptAnswer StderrPrompter::prompt(PromptIcon, PromptButtons, const QString& title,
                                    const QString& text) {
    ++m_count;
    m_progress.message(title + u' ' + text);
    return PromptAnswer::Ok;
}
