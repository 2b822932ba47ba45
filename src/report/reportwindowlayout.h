#pragma once

#include <QRect>
#include <QSize>

// Where the report browser's tab control, grids and progress panel go for a window of the
// given outer size; every division truncates toward zero.
struct ReportWindowLayout {
    QSize tabControl;
    QSize grid;
    QPoint progressPanel; // top-left

    static constexpr QSize ProgressPanelSize{296, 40};

    static ReportWindowLayout forWindow(QSize window);
};
