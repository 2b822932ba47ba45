#pragma once

#include "filedialogs.h"

#include <QStringList>

// File dialogs for tests: answer with the scripted paths in turn (empty, i.e. cancelled, when
// the script is used up) and remember what they were asked.
class ScriptedFileDialogs : public FileDialogs {
public:
    struct Request {
        QString title;
        QString filter;
        QString folder;
        QString defaultSuffix;
    };

    void answerNext(const QString& path) { m_answers.append(path); }

    QString openFile(QWidget*, const QString& title, const QString& filter,
                     const QString& folder) override {
        m_requests.append({title, filter, folder, {}});
        return next();
    }
    QString saveFile(QWidget*, const QString& title, const QString& filter, const QString& folder,
                     const QString& defaultSuffix) override {
        m_requests.append({title, filter, folder, defaultSuffix});
        return next();
    }

    const QList<Request>& requests() const { return m_requests; }

private:
    QString next() { return m_answers.isEmpty() ? QString() : m_answers.takeFirst(); }

    QStringList m_answers;
    QList<Request> m_requests;
};
