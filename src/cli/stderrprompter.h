#pragma once

#include "prompter.h"

class StderrProgress;

// Messages of the command-line program: printed on stderr as "title text", answered with OK
// (there is nobody to ask).
class StderrPrompter : public Prompter {
public:
    explicit StderrPrompter(StderrProgress& progress) : m_progress(progress) {}

    PromptAnswer prompt(PromptIcon icon, PromptButtons buttons, const QString& title,
                        const QString& text) override;

    int messageCount() const { return m_count; }

private:
    StderrProgress& m_progress;
    int m_count = 0;
};
