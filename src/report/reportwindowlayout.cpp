/*
 * Derives the tab control, grid and progress panel placement from the window size alone.
 */
#include "reportwindowlayout.h"

ReportWindowLayout ReportWindowLayout::forWindow(QSize window) {
    ReportWindowLayout layout;
    layout.tabControl = QSize(window.width() - 4, window.height() - 89);
    layout.grid = QSize(layout.tabControl.width() - 4, layout.tabControl.height() - 22);
    // Centred, then 40 pixels higher; an 800×600 window puts the panel at (252, 240).
    layout.progressPanel = QPoint((window.width() - ProgressPanelSize.width()) / 2,
                                  (window.height() - ProgressPanelSize.height()) / 2 - 40);
    return layout;
}
