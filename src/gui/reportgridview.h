#pragma once

#include <QTableView>

class QMenu;
class ReportGrid;
class ReportGridModel;

// The view of one report grid: column widths and merged cells from the grid, rows 20 pixels
// high, the field names and row numbers as headers that stay in place while scrolling, and
// the popup menu "编辑" with 复制 and 粘贴 (also Ctrl+C and Ctrl+V).
class ReportGridView : public QTableView {
    Q_OBJECT
public:
    ReportGridView(ReportGrid& grid, QMenu& editMenu, QWidget* parent = nullptr);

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

private:
    void applyLayout();

    ReportGridModel* m_model;
    bool m_locked = false;
    QMenu& m_editMenu;
};
