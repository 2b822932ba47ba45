#pragma once

#include <QFileDialog>

// The folder browser of a check run: lists folders and files, and accepts either a folder or a
// single file, picked or typed into its edit field.
class BidPathDialog : public QFileDialog {
    Q_OBJECT
public:
    BidPathDialog(QWidget* parent, const QString& title);

    // The picked path; empty until the dialog was accepted.
    QString path() const { return m_path; }

public slots:
    void accept() override;

private:
    QString m_path;
};
