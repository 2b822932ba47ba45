#pragma once

#include "reportgrid.h"
#include "reportlayout.h"
#include "reportviewsettings.h"

#include <QFont>
#include <QTableView>

#include <array>
#include <optional>

class QMenu;
class QTimer;
class ReportGridModel;

// The view of one report grid: merged cells from the grid, rows 20 pixels high, the field names
// and row numbers as headers that stay in place while scrolling, and the popup menu "编辑" with
// 复制 and 粘贴 (also Ctrl+C and Ctrl+V). The grid's column widths are minimums: the view widens
// the columns to their texts and field names (ReportLayout::fitColumns), takes the widths the
// reviewer dragged before when it remembers them, and writes the widths it shows back into the
// grid, so print and export show the columns as the screen does.
class ReportGridView : public QTableView {
    Q_OBJECT
public:
    ReportGridView(ReportGrid& grid, QMenu& editMenu, QWidget* parent = nullptr);
    ~ReportGridView() override;

    // Remembers the widths the reviewer drags under the tab's caption and shows the widths
    // remembered before.
    void rememberWidths(const ReportViewSettings& settings, const QString& caption);
    // Writes the dragged widths not yet written.
    void saveWidths();

    // The space a cell adds around its text; a text wider than its column less this is cut.
    int cellPadding() const;

    ReportGridModel& reportModel() const { return *m_model; }
    ReportGrid& grid() const;

    // Reads the grid again after it changed as a whole.
    void reload();

    // A locked view takes no edits and no pastes (while a long operation reads the grid).
    void setLocked(bool locked);

    // The selected cells as clipboard text; pastes the clipboard at the current cell.
    void copySelection();
    void paste();

signals:
    // The user changed at least one cell.
    void edited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyLayout();
    const std::array<ReportLayout::FittedColumn, ReportGrid::ColumnCount>& fittedColumns();
    void columnResized(int section, int oldSize, int newSize);

    ReportGridModel* m_model;
    bool m_locked = false;
    QMenu& m_editMenu;
    std::array<int, ReportGrid::ColumnCount> m_minimums{}; // the grid's widths as laid out
    bool m_applying = false;
    // The columns fitted to the grid's texts, and the fonts they were measured in: fitting reads
    // every cell, so it runs again only for other fonts or after the grid was read again.
    std::optional<std::array<ReportLayout::FittedColumn, ReportGrid::ColumnCount>> m_fitted;
    QFont m_fittedCellFont;
    QFont m_fittedHeaderFont;
    ReportViewSettings m_settings;
    QString m_caption;
    // Dragged widths waiting to be written (0: none). Kept here, not read from the grid: the
    // view may outlive its book while its window is destroyed.
    std::array<int, ReportGrid::ColumnCount> m_dragged{};
    QTimer* m_saveTimer;
};
