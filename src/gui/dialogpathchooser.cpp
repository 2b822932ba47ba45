/*
 * Opens the folder browser in the remembered run folder; an accepted path is stored through
 * LastRunFolder and returned, a cancel returns empty.
 */
#include "dialogpathchooser.h"

#include "bidpathdialog.h"
#include "lastrunfolder.h"

#include <QApplication>

QString DialogPathChooser::choose(QWidget* parent, const QString& title) {
    // The active window owns the dialog when there is one; parent only otherwise.
    QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : parent;
    BidPathDialog dialog(owner, title);
    dialog.setDirectory(LastRunFolder::read(m_settingsFile, m_fallbackFolder));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    LastRunFolder::remember(m_settingsFile, dialog.path());
    return dialog.path();
}
