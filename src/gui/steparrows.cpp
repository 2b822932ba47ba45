/*
 * Two auto-repeating arrow buttons stacked to fill the widget, each click emitting stepped with +1
 * or -1. attachKeys installs this widget as an event filter on an edit box, so that box's Up and
 * Down key presses emit the same signal.
 */
#include "steparrows.h"


#include <QKeyEvent>
#include <QToolButton>

namespace {

QToolButton* arrowButton(Qt::ArrowType arrow, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // Clicking an arrow leaves the keyboard focus in the edit box.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

StepArrows::StepArrows(QWidget* parent)
    : QWidget(parent), m_up(arrowButton(Qt::UpArrow, QStringLiteral("上"), this)),
      m_down(arrowButton(Qt::DownArrow, QStringLiteral("下"), this)) {
    connect(m_up, &QToolButton::clicked, this, [this] { emit stepped(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

void StepArrows::resizeEvent(QResizeEvent*) {
    // An odd height gives the extra pixel to the lower arrow: height 21 gives 10 and 11.
    const int upper = height() / 2;
    m_up->setGeometry(0, 0, width(), upper);
    m_down->setGeometry(0, upper, width(), height() - upper);
}

void StepArrows::attachKeys(QWidget* box) {
    // Only the most recently attached box is matched in eventFilter.
    m_box = box;
    box->installEventFilter(this);
}

bool StepArrows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            emit stepped(key == Qt::Key_Up ? 1 : -1);
            // Returning true consumes the key, so the box does not also act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
