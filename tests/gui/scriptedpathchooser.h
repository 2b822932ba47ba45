#pragma once

#include "pathchooser.h"

#include <QStringList>

// A folder browser for tests: answers with the scripted paths in turn (empty, i.e. cancelled,
// when the script is used up) and counts how often it was asked.
class ScriptedPathChooser : public PathChooser {
public:
    void answerNext(const QString& path) { m_answers.append(path); }

    QString choose(QWidget*, const QString& title) override {
        ++m_asked;
        m_titles.append(title);
        return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    }

    int asked() const { return m_asked; }
    const QStringList& titles() const { return m_titles; }

private:
    QStringList m_answers;
    QStringList m_titles;
    int m_asked = 0;
};
