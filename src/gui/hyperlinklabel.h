#pragma once

#include "linklabel.h"

#include <QColor>
#include <QObject>
#include <QUrl>

class QLabel;

// Makes a QLabel the hyperlink label of the window designs: its text is the caption, a left
// click opens the target (a web page, or a mail message for mailto:) with the desktop's
// handler, and the colour of its text can be set. Lives as a child of the label.
class HyperlinkLabel : public QObject, public LinkLabel {
    Q_OBJECT
public:
    // The label's hyperlink, attached on first use. The reference lives as long as the label.
    static HyperlinkLabel& of(QLabel& label);

    void setCaption(const QString& caption) override;
    void setTarget(const QUrl& target) override;
    void setColour(quint32 colour) override;

    QUrl target() const { return m_target; }
    // The colour the caption is drawn in.
    QColor colour() const;

    // A Windows colour value (0x00BBGGRR) as a colour.
    static QColor fromWindowsColour(quint32 colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HyperlinkLabel(QLabel& label);

    QLabel& m_label;
    QUrl m_target;
};
