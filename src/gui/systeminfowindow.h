#pragma once

#include "systemreport.h"

#include <QDialog>

class QPlainTextEdit;

// The program's own system information window "系统信息": the facts a reviewer copies into a
// support request, as "name：value" lines, with 复制 (all lines to the clipboard) and 关闭.
class SystemInfoWindow : public QDialog {
    Q_OBJECT
public:
    explicit SystemInfoWindow(const QList<SystemFact>& facts, QWidget* parent = nullptr);

    // Gathers the facts of the running program (SystemReport::gather plus the display and the
    // fonts of the open windows), shows them over parent, modal for the whole program, and
    // returns at once; the window deletes itself when closed.
    static SystemInfoWindow* open(const QString& programCaption, const ProgramFolder& folder,
                                  QWidget* parent);

    // The facts of the windows: display platform, the fonts of the text box and the reports.
    static QList<SystemFact> windowFacts();

    QString text() const;

public slots:
    void copyText();

private:
    QPlainTextEdit* m_text = nullptr;
};
