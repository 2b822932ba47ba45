#pragma once

#include <QFileDialog>
#include <QFileIconProvider>

class QPushButton;

// The folder browser of a check run: lists folders and files, and accepts either a folder or a
// single file, picked or typed into its edit field.
class BidPathDialog : public QFileDialog {
    Q_OBJECT
public:
    BidPathDialog(QWidget* parent, const QString& title);

    // The picked path; empty until the dialog was accepted.
    QString path() const { return m_path; }

    // The button that answers the dialog ("选择").
    QPushButton* acceptButton() const;

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Names the type column in the program's language: the toolkit's own translation leaves
    // folders as "Folder" and other files as "<suffix> File".
    class TypeNames : public QFileIconProvider {
    public:
        QString type(const QFileInfo& info) const override;
    };

    QString m_path;
};
