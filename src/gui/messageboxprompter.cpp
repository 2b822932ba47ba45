/*
 * Shows each prompt as a modal QMessageBox over the active window, with a mapped icon and Chinese
 * button captions. The answer is reduced to Ok or Cancel.
 */
#include "messageboxprompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {

QMessageBox::Icon boxIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    }
    // A PromptIcon value outside the cases shown gives a box without an icon.
    return QMessageBox::NoIcon;
}

} // namespace

PromptAnswer MessageBoxPrompter::prompt(PromptIcon icon, PromptButtons buttons,
                                        const QString& title, const QString& text) {
    const QMessageBox::StandardButtons shown = buttons == PromptButtons::OkCancel
                                                   ? QMessageBox::Ok | QMessageBox::Cancel
                                                   : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(boxIcon(icon), title, text, shown, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("取消"));
    // Only a click on 确定 counts as Ok. Any other way of ending the box is reported as Cancel.
    return box.exec() == QMessageBox::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
}
