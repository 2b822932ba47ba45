/*
 * Answers the first choose() with the startup path and every later one from the chooser behind it.
 * fromArguments turns the first argument into an absolute path.
 */
#include "openedpathchooser.h"

#include <QFileInfo>
#include <QUrl>

QString OpenedPathChooser::choose(QWidget* parent, const QString& title) {
    if (m_opened.isEmpty())
        return m_next.choose(parent, title);
    // Clearing the path makes pending() false, so only one run gets it.
    const QString path = std::exchange(m_opened, QString());
    if (m_remember)
        m_remember(path);
    return path;
}

QString OpenedPathChooser::fromArguments(const QStringList& arguments) {
    const QString argument = arguments.value(1);
    if (argument.isEmpty())
        return {};
    const QUrl url(argument);
    // Only a file: URL is converted. Any other argument is taken as a path and made absolute
    // against the current folder.
    const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
    return QFileInfo(path).absoluteFilePath();
}
