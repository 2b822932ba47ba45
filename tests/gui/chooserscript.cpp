/*
 * Waits for a visible FileChooser to become the active modal widget, checking on each pass of the
 * event loop from construction on. The first one found stops the polling, has its title,
 * geometries, folder label, scroll range and boxes recorded, and then gets the stored action.
 */
#include "chooserscript.h"

#include "filechooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

ChooserScript::ChooserScript(std::function<void(FileChooser&)> action)
    : m_action(std::move(action)) {
    // With an interval of 0 the timer fires on each pass of the event loop, including the
    // chooser's own modal loop.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ChooserScript::look);
    m_timer.start();
}

ChooserScript* ChooserScript::confirmWithout(QList<int> untick) {
    return new ChooserScript([untick](FileChooser& chooser) {
        // Indexes count from 1: untick {1, 3} clicks boxes 0 and 2. A click toggles the box, so a
        // box that starts unticked ends up ticked.
        for (int k : untick)
            chooser.boxes().at(k - 1)->click();
        chooser.findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
    });
}

ChooserScript* ChooserScript::clickCancel() {
    return new ChooserScript([](FileChooser& chooser) {
        chooser.findChild<QPushButton*>(QStringLiteral("按钮_取消"))->click();
    });
}

ChooserScript* ChooserScript::closeWindow() {
    return new ChooserScript([](FileChooser& chooser) { chooser.close(); });
}

void ChooserScript::look() {
    auto* chooser = qobject_cast<FileChooser*>(QApplication::activeModalWidget());
    if (!chooser || !chooser->isVisible())
        return;
    // The timer stops before anything else, so the recording and the action happen once per
    // script.
    m_timer.stop();
    m_shown = true;
    m_title = chooser->windowTitle();
    m_geometry = QRect(chooser->pos(), chooser->size()); // the frame stands where it was moved
    const auto* group = chooser->findChild<QGroupBox*>(QStringLiteral("分组框1"));
    m_groupGeometry = group->geometry();
    m_groupContentsTop = group->contentsRect().top();
    if (const QLabel* folder = chooser->folderLabel()) {
        m_folderText = folder->text();
        m_folderToolTip = folder->toolTip();
    }
    m_confirmGeometry = chooser->findChild<QPushButton*>(QStringLiteral("按钮_确定"))->geometry();
    m_cancelGeometry = chooser->findChild<QPushButton*>(QStringLiteral("按钮_取消"))->geometry();
    m_screenGeometry = chooser->screen()->availableGeometry();
    m_listScrollMaximum = chooser->findChild<QScrollArea*>()->verticalScrollBar()->maximum();
    for (const QCheckBox* box : chooser->boxes()) {
        m_captions.append(box->text());
        m_ticks.append(box->isChecked());
        // Box positions are given in 分组框1's coordinates, not the chooser's.
        m_boxGeometries.append(QRect(box->mapTo(group, QPoint(0, 0)), box->size()));
    }
    m_action(*chooser);
}
