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
};

// The toolkit's file dialogs, in Chinese captions.
class QtFileDialogs : public FileDialogs {
public:
    QString openFile(QWidget* parent, const QString& title, const QString& filter,
                     const QString& folder) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                     const QString& folder, const QString& defaultSuffix) override;
};
