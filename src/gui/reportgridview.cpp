#include "reportgridview.h"

#include "reportclipboard.h"
#include "reportgrid.h"
#include "reportgridmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

constexpr int RowHeight = 20;

} // namespace

ReportGridView::ReportGridView(ReportGrid& grid, QMenu& editMenu, QWidget* parent)
    : QTableView(parent), m_model(new ReportGridModel(grid, this)), m_editMenu(editMenu) {
    setModel(m_model);
    m_model->setOnEdited([this] { emit edited(); });
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setMinimumWidth(30);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    applyLayout();
}

ReportGrid& ReportGridView::grid() const {
    return m_model->grid();
}

void ReportGridView::reload() {
    clearSpans();
    m_model->reload();
    applyLayout();
}

void ReportGridView::applyLayout() {
    const ReportGrid& g = grid();
    for (int c = 1; c < ReportGrid::ColumnCount; ++c)
        horizontalHeader()->resizeSection(c - 1, g.column(c).width);
    verticalHeader()->setFixedWidth(std::max(
        g.column(0).width, fontMetrics().horizontalAdvance(QString::number(g.rowCount())) + 10));
    for (const ReportGrid::Merge& merge : g.merges())
        if (merge.row >= ReportGrid::FirstDataRow &&
            merge.row - ReportGrid::FirstDataRow < g.dataRowCount() && merge.last > merge.first)
            setSpan(merge.row - ReportGrid::FirstDataRow, merge.first - 1, 1,
                    merge.last - merge.first + 1);
}

void ReportGridView::setLocked(bool locked) {
    m_locked = locked;
    m_model->setReadOnly(locked);
}

void ReportGridView::copySelection() {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    int top = selected.first().row(), bottom = top;
    int left = selected.first().column(), right = left;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    QApplication::clipboard()->setText(ReportClipboard::copy(
        grid(), ReportGridModel::gridRow(top), ReportGridModel::gridColumn(left),
        ReportGridModel::gridRow(bottom), ReportGridModel::gridColumn(right)));
}

void ReportGridView::paste() {
    if (m_locked)
        return;
    QModelIndex start = currentIndex();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected)
        if (!start.isValid() || index.row() < start.row() ||
            (index.row() == start.row() && index.column() < start.column()))
            start = index;
    if (!start.isValid())
        return;
    const int changed = ReportClipboard::paste(grid(), ReportGridModel::gridRow(start.row()),
                                               ReportGridModel::gridColumn(start.column()),
                                               QApplication::clipboard()->text());
    if (changed > 0) {
        m_model->cellsChanged(ReportGridModel::gridRow(0),
                              ReportGridModel::gridRow(m_model->rowCount() - 1));
        emit edited();
    }
}

void ReportGridView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ReportGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        m_editMenu.popup(event->globalPosition().toPoint());
        return;
    }
    QTableView::mouseReleaseEvent(event);
}
