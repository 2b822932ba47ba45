#pragma once

#include <QWidget>

class QToolButton;

// The up/down control beside an edit box: a press of the upper arrow steps by +1, of the
// lower arrow by -1. Holding an arrow repeats the step.
class StepArrows : public QWidget {
    Q_OBJECT
public:
    explicit StepArrows(QWidget* parent = nullptr);

    // The Up and Down keys in box step like the arrows.
    void attachKeys(QWidget* box);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void stepped(int step);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
    QWidget* m_box = nullptr;
};
