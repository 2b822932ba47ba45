#include "dialogpathchooser.h"

#include "bidpathdialog.h"

#include <QApplication>

QString DialogPathChooser::choose(QWidget* parent, const QString& title) {
    QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : parent;
    BidPathDialog dialog(owner, title);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.path();
}
