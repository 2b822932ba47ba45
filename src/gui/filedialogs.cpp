/*
 * Puts Chinese labels on QFileDialog for the report browser's open and save choices, and keeps the
 * last save folder in the settings file. Both dialogs go through run, which sets the shared labels
 * and returns the first selected file.
 */
#include "filedialogs.h"

#include "inifile.h"
#include "settingsfile.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

QString run(QFileDialog& dialog) {
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    // A cancelled dialog, or an accepted one without a selection, gives an empty text, which
    // callers read as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtFileDialogs::openFile(QWidget* parent, const QString& title, const QString& filter,
                                const QString& folder) {
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile accepts only a file already on disk.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("打开"));
    return run(dialog);
}

QString QtFileDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter,
                                const QString& folder, const QString& defaultSuffix) {
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
    return run(dialog);
}

namespace LastSaveFolder {

QString read(const QString& iniPath, const QString& fallback) {
    const QString folder = IniFile(iniPath).value(SettingsFile::Section, Key);
    // An empty stored value, or one that no longer names an existing directory, gives the
    // fallback.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : fallback;
}

bool remember(const QString& iniPath, const QString& folder) {
    // An empty or unchanged folder counts as success without writing the file.
    if (folder.isEmpty() || IniFile(iniPath).value(SettingsFile::Section, Key) == folder)
        return true;
    return IniFile(iniPath).setValue(SettingsFile::Section, Key, folder);
}

} // namespace LastSaveFolder
