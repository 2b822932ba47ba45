#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class FileChooser;

// Acts on the modal file chooser of a run once it is shown, as a user would: records what it
// shows, then runs the action (tick boxes, click a button, close the window).
class ChooserScript : public QObject {
    Q_OBJECT
public:
    explicit ChooserScript(std::function<void(FileChooser&)> action);

    // Unticks the listed boxes (from 1), then clicks 确定.
    static ChooserScript* confirmWithout(QList<int> untick);
    static ChooserScript* clickCancel();
    static ChooserScript* closeWindow();

    bool shown() const { return m_shown; }
    const QString& title() const { return m_title; }
    const QStringList& captions() const { return m_captions; }
    const QList<bool>& ticks() const { return m_ticks; }
    const QList<QRect>& boxGeometries() const { return m_boxGeometries; } // in 分组框1
    QRect geometry() const { return m_geometry; }
    QRect groupGeometry() const { return m_groupGeometry; }
    QRect confirmGeometry() const { return m_confirmGeometry; }
    QRect cancelGeometry() const { return m_cancelGeometry; }
    QRect screenGeometry() const { return m_screenGeometry; }
    int listScrollMaximum() const { return m_listScrollMaximum; }
    // The top of 分组框1's contents, below the frame line the style draws under its title.
    int groupContentsTop() const { return m_groupContentsTop; }
    // The text that names the listed folder, and its tooltip.
    const QString& folderText() const { return m_folderText; }
    const QString& folderToolTip() const { return m_folderToolTip; }

private:
    void look();

    std::function<void(FileChooser&)> m_action;
    QTimer m_timer;
    bool m_shown = false;
    QString m_title;
    QStringList m_captions;
    QList<bool> m_ticks;
    QList<QRect> m_boxGeometries;
    QRect m_geometry;
    QRect m_groupGeometry;
    QRect m_confirmGeometry;
    QRect m_cancelGeometry;
    QRect m_screenGeometry;
    int m_listScrollMaximum = 0;
    int m_groupContentsTop = 0;
    QString m_folderText;
    QString m_folderToolTip;
};
