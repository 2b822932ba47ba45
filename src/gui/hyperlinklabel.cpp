/*
 * Attaches hyperlink behaviour to an existing QLabel through a child QObject that filters the
 * label's events. of() finds or creates that one child. setTarget() stores the URL and switches
 * the cursor and tooltip. eventFilter() opens the stored URL on a qualifying click. Caption and
 * colour calls write straight to the label.
 */
#include "hyperlinklabel.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>

HyperlinkLabel::HyperlinkLabel(QLabel& label) : QObject(&label), m_label(label) {
    setObjectName(QStringLiteral("hyperlink"));
    m_label.installEventFilter(this);
}

// Only direct children are searched. A new HyperlinkLabel is parented to the label, so the label
// deletes it.
HyperlinkLabel& HyperlinkLabel::of(QLabel& label) {
    if (auto* existing = label.findChild<HyperlinkLabel*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new HyperlinkLabel(label);
}

void HyperlinkLabel::setCaption(const QString& caption) {
    m_label.setText(caption);
}

void HyperlinkLabel::setTarget(const QUrl& target) {
    m_target = target;
    if (m_target.isEmpty()) {
        m_label.unsetCursor();
        m_label.setToolTip(QString());
    } else {
        m_label.setCursor(Qt::PointingHandCursor);
        m_label.setToolTip(m_target.toDisplayString());
    }
}

void HyperlinkLabel::setColour(quint32 colour) {
    QPalette palette = m_label.palette();
    palette.setColor(m_label.foregroundRole(), fromWindowsColour(colour));
    m_label.setPalette(palette);
}

QColor HyperlinkLabel::colour() const {
    return m_label.palette().color(m_label.foregroundRole());
}

// Worked example: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF. The top byte is ignored.
QColor HyperlinkLabel::fromWindowsColour(quint32 colour) {
    return QColor(int(colour & 0xff), int((colour >> 8) & 0xff), int((colour >> 16) & 0xff));
}

bool HyperlinkLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_label && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click counts only as a left-button release inside the label while a target is set.
        // That click is consumed; every other event passes on to the label.
        if (mouse->button() == Qt::LeftButton &&
            m_label.rect().contains(mouse->position().toPoint()) && !m_target.isEmpty()) {
            QDesktopServices::openUrl(m_target);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
