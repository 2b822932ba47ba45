#pragma once

#include "reportcharts.h"

#include <QScrollArea>

#include <optional>
#include <vector>

class ChartView;
class FileDialogs;
class Prompter;
class QGridLayout;
class QLabel;
class QVBoxLayout;

// The report browser's tab 图表: the chart of the row selected in a tab of prices (when one
// is) across the top, then the charts of the reports as shown, two by two. It is a view of the
// book, not a report page: nothing of it is saved, exported or printed as a grid.
class ChartsTab : public QScrollArea {
    Q_OBJECT
public:
    ChartsTab(FileDialogs& dialogs, Prompter& prompter, QWidget* parent = nullptr);

    static QString caption() { return QStringLiteral("图表"); }

    // Shows the charts in order: the selected row's first (when given), then the others; a line
    // says so when there is nothing to draw.
    void showCharts(std::optional<Chart> selectedRow, std::vector<Chart> charts);

    // The charts shown, in order.
    std::vector<ChartView*> views() const;
    // The selected row's chart, or none.
    ChartView* selectedRowView() const { return m_selectedRow; }

    // Where the save dialogs of the charts start.
    void setFolder(const QString& folder) { m_folder = folder; }

private:
    FileDialogs& m_dialogs;
    Prompter& m_prompter;
    QString m_folder;
    QVBoxLayout* m_column;
    QGridLayout* m_grid;
    QLabel* m_hint;
    ChartView* m_selectedRow = nullptr;
};
