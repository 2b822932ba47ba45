#pragma once

#include "prompter.h"

#include <QString>

// A message for the user, as a value: the front end decides how to show it (a message box in
// the window, "title text" on stderr for the command line).
struct RunMessage {
    PromptIcon icon = PromptIcon::Question;
    QString title;
    QString text;

    bool operator==(const RunMessage&) const = default;
};
