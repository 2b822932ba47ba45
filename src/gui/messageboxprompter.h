#pragma once

#include "prompter.h"

// Messages as modal message boxes over the active window.
class MessageBoxPrompter : public Prompter {
public:
    PromptAnswer prompt(PromptIcon icon, PromptButtons buttons, const QString& title,
                        const QString& text) override;
};
