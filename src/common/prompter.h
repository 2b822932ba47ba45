#pragma once

#include <QString>

enum class PromptIcon { Question, Information, Error };
enum class PromptButtons { Ok, OkCancel };
enum class PromptAnswer { Ok, Cancel };

// Modal messages to the user. The GUI shows message boxes; tests script the answers and
// record every message.
class Prompter {
public:
    virtual ~Prompter() = default;

    virtual PromptAnswer prompt(PromptIcon icon, PromptButtons buttons, const QString& title,
                                const QString& text) = 0;

    void tell(PromptIcon icon, const QString& title, const QString& text)
    {
        prompt(icon, PromptButtons::Ok, title, text);
    }
};
