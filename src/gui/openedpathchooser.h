#pragma once

#include "pathchooser.h"

#include <QString>
#include <QStringList>

#include <functional>

// The path the program was started with, when the desktop opened a BidFile (or a folder) with
// it. The first check run takes that path as its pick without showing the folder browser, so
// the file chooser lists the file's folder with the file ticked; later runs ask the chooser
// behind it. The path is handed to `remember` as a pick from the browser would be.
class OpenedPathChooser : public PathChooser {
public:
    OpenedPathChooser(QString openedPath, PathChooser& next,
                      std::function<void(const QString&)> remember = {})
        : m_opened(std::move(openedPath)), m_next(next), m_remember(std::move(remember)) {}

    QString choose(QWidget* parent, const QString& title) override;

    // True until the opened path has been answered.
    bool pending() const { return !m_opened.isEmpty(); }

    // The path among the program's arguments (after the program's name): the first one, made
    // absolute; a file: URL is taken as its local path. Empty when there is none.
    static QString fromArguments(const QStringList& arguments);

private:
    QString m_opened;
    PathChooser& m_next;
    std::function<void(const QString&)> m_remember;
};
