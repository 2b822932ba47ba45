#pragma once

#include "outcome.h"
#include "prompter.h"

#include <QList>
#include <QString>

// A Prompter for tests: records every message and answers from a script (Ok when the
// script is used up).
class ScriptedPrompter : public Prompter {
public:
    struct Message {
        PromptIcon icon;
        PromptButtons buttons;
        QString title;
        QString text;
    };

    PromptAnswer prompt(PromptIcon icon, PromptButtons buttons, const QString& title,
                        const QString& text) override;

    void answerNext(PromptAnswer answer) { m_answers.append(answer); }

    const QList<Message>& messages() const { return m_messages; }
    QStringList texts() const;
    void clear() { m_messages.clear(); }

private:
    QList<PromptAnswer> m_answers;
    QList<Message> m_messages;
};

// Shows the outcome through the prompter as a front end would (its notices, then a failure's
// reason) and returns 1 when it finished, else 0: the messages a test asserts are the ones the
// reviewer sees.
inline int Shown(const Outcome& outcome, Prompter& prompter) {
    ShowOutcome(outcome, prompter);
    return outcome.isFinished() ? 1 : 0;
}
