#pragma once

#include <QString>

class QWidget;

// The report browser's open and save dialogs. The program shows file dialogs; tests answer
// from a script. Each returns the chosen path, or an empty text when the user cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    virtual QString openFile(QWidget* parent, const QString& title, const QString& filter,
                             const QString& folder) = 0;
    // The dialog appends defaultSuffix to a name typed without an extension.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                             const QString& folder, const QString& defaultSuffix) = 0;

    // The folder the reports were last saved to in this session (the dialogs live as long as
    // the main window; a report browser may be closed and opened again), empty before.
    const QString& lastSaveFolder() const { return m_lastSaveFolder; }
    void setLastSaveFolder(const QString& folder) { m_lastSaveFolder = folder; }

private:
    QString m_lastSaveFolder;
};

// The folder of the last save of the reports, kept in the settings file under a key of the
// program's own, so the open and save dialogs start there in a later session too.
namespace LastSaveFolder {

inline const QString Key = QStringLiteral("上次保存文件夹");

// The remembered folder when it still exists, else the fallback.
QString read(const QString& iniPath, const QString& fallback);

// Remembers the folder. False when the settings file cannot be written; nothing else depends on
// it.
bool remember(const QString& iniPath, const QString& folder);

} // namespace LastSaveFolder

// The toolkit's file dialogs, in Chinese captions.
class QtFileDialogs : public FileDialogs {
public:
    QString openFile(QWidget* parent, const QString& title, const QString& filter,
                     const QString& folder) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                     const QString& folder, const QString& defaultSuffix) override;
};
