/*
 * Shows a ReportGrid through a ReportGridModel it owns and keeps the grid's column widths equal to
 * those on screen. applyLayout fits columns to their texts through fittedColumns, lets remembered
 * widths override the fitted ones, writes the result into the grid and turns merges into spans. It
 * runs at construction, on rememberWidths, on reload and on font changes. Widths the reviewer
 * drags go into the grid at once and, when the settings remember them, are written after a pause
 * by saveWidths. Copy and paste go through ReportClipboard in grid coordinates.
 */
#include "reportgridview.h"

#include "reportclipboard.h"
#include "reportgrid.h"
#include "reportgridmodel.h"
#include "reportlayout.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>

namespace {

// Fixed height of every row; the vertical header cannot be resized.
constexpr int RowHeight = 20;
// A dragged width is written this long after the drag's last move.
constexpr int SaveDelayMs = 400;

} // namespace

ReportGridView::ReportGridView(ReportGrid& grid, QMenu& editMenu, QWidget* parent)
    : QTableView(parent), m_model(new ReportGridModel(grid, this)), m_editMenu(editMenu),
      m_saveTimer(new QTimer(this)) {
    // Taken before applyLayout first writes fitted widths into the grid, so these stay the widths
    // the grid came with.
    for (int c = 0; c < ReportGrid::ColumnCount; ++c)
        m_minimums[static_cast<size_t>(c)] = grid.column(c).width;
    // Each drag move restarts the single-shot timer, so a drag writes its widths once, SaveDelayMs
    // after it stops.
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(SaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &ReportGridView::saveWidths);
    setModel(m_model);
    m_model->setIsCut([this](int modelColumn, const QString& text) {
        // A text is cut when its width plus the cell padding exceeds the column, e.g. 95 pixels of
        // text with 10 of padding in a 100-pixel column.
        return fontMetrics().horizontalAdvance(text) + cellPadding() > columnWidth(modelColumn);
    });
    // Model edits and pastes both surface as the view's edited signal.
    m_model->setOnEdited([this] { emit edited(); });
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setMinimumWidth(30);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    // AnyKeyPressed lets typing start an edit of the current cell.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &ReportGridView::columnResized);
    applyLayout();
}

ReportGridView::~ReportGridView() {
    // Writes widths still waiting for the timer, which will not fire once the view is gone.
    saveWidths();
}

ReportGrid& ReportGridView::grid() const {
    return m_model->grid();
}

void ReportGridView::reload() {
    // Spans from the old merges are dropped, and applyLayout sets those of the grid as it is now.
    clearSpans();
    m_model->reload();
    // Dropping the cache makes fittedColumns measure the new texts.
    m_fitted.reset();
    applyLayout();
}

int ReportGridView::cellPadding() const {
    // Twice the style's focus frame margin plus one, plus 4: with a margin of 2 that is 2 * 3 + 4
    // = 10 pixels.
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
}

void ReportGridView::rememberWidths(const ReportViewSettings& settings, const QString& caption) {
    m_settings = settings;
    m_caption = caption;
    // Applied at once, so remembered widths replace fitted ones without waiting for a drag.
    applyLayout();
}

const std::array<ReportLayout::FittedColumn, ReportGrid::ColumnCount>&
ReportGridView::fittedColumns() {
    const QFont headerFont = horizontalHeader()->font();
    // The cache is reused only when both fonts match those of the last fit; reload clears it.
    if (m_fitted && m_fittedCellFont == font() && m_fittedHeaderFont == headerFont)
        return *m_fitted;
    // Without resetting to m_minimums, the widths applyLayout wrote earlier (fitted or remembered)
    // would act as minimums, and columns could only grow from one fit to the next.
    ReportGrid& g = grid();
    // The grid's own widths are the minimums the texts widen.
    for (int c = 1; c < ReportGrid::ColumnCount; ++c)
        g.column(c).width = m_minimums[static_cast<size_t>(c)];
    const QFontMetrics cells = fontMetrics();
    const QFontMetrics headers = horizontalHeader()->fontMetrics();
    // Cells and headers are measured in their own fonts; the last two values are the padding a
    // cell and a header add to a text.
    const ReportLayout::TextMeasure measure{
        [&cells](const QString& text) { return cells.horizontalAdvance(text); },
        [&headers](const QString& text) { return headers.horizontalAdvance(text); }, cellPadding(),
        2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 6};
    m_fitted = ReportLayout::fitColumns(g, measure);
    m_fittedCellFont = font();
    m_fittedHeaderFont = headerFont;
    return *m_fitted;
}

void ReportGridView::applyLayout() {
    ReportGrid& g = grid();
    const auto& fitted = fittedColumns();
    // Set while sections are resized, so columnResized does not take these widths for drags.
    m_applying = true;
    for (int c = 1; c < ReportGrid::ColumnCount; ++c) {
        const ReportLayout::FittedColumn& column = fitted[static_cast<size_t>(c)];
        m_model->setHeaderBreak(c, column.headerBreak);
        // Without a caption nothing is remembered, and a remembered width of 0 or less means none,
        // so the fitted width is used.
        const int remembered = m_caption.isEmpty() ? 0 : m_settings.columnWidth(m_caption, c);
        g.column(c).width = remembered > 0 ? remembered : column.width;
        // Grid column c is section c - 1; the width written into the grid is the one print and
        // export read.
        horizontalHeader()->resizeSection(c - 1, g.column(c).width);
    }
    m_applying = false;
    // As wide as the grid's column 0 width or the widest row number plus 10 pixels, whichever is
    // more.
    verticalHeader()->setFixedWidth(std::max(
        g.column(0).width, fontMetrics().horizontalAdvance(QString::number(g.rowCount())) + 10));
    // Only merges on data rows that cover more than one column become spans, shifted to model
    // coordinates; e.g. a merge on row FirstDataRow + 3 over columns 2 to 4 spans model row 3,
    // columns 1 to 3.
    for (const ReportGrid::Merge& merge : g.merges())
        if (merge.row >= ReportGrid::FirstDataRow &&
            merge.row - ReportGrid::FirstDataRow < g.dataRowCount() && merge.last > merge.first)
            setSpan(merge.row - ReportGrid::FirstDataRow, merge.first - 1, 1,
                    merge.last - merge.first + 1);
}

void ReportGridView::columnResized(int section, int, int newSize) {
    // Ignores resizes made by applyLayout.
    if (m_applying)
        return;
    const int c = ReportGridModel::gridColumn(section);
    // The grid follows every drag, even when nothing will be remembered.
    grid().column(c).width = newSize;
    if (m_caption.isEmpty() || !m_settings.remembers())
        return;
    // Only the last width of each column is kept until saveWidths runs.
    m_dragged[static_cast<size_t>(c)] = newSize;
    m_saveTimer->start();
}

void ReportGridView::saveWidths() {
    // Stopped so a pending timeout does not run saveWidths again with nothing left to write.
    m_saveTimer->stop();
    for (int c = 1; c < ReportGrid::ColumnCount; ++c)
        if (const int width = std::exchange(m_dragged[static_cast<size_t>(c)], 0); width > 0)
            m_settings.setColumnWidth(m_caption, c, width);
}

void ReportGridView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // The widths follow the font the view draws with (it takes its window's font when placed).
    if (event->type() == QEvent::FontChange)
        applyLayout();
}

void ReportGridView::setLocked(bool locked) {
    m_locked = locked;
    m_model->setReadOnly(locked);
    // A save or an export reads the widths meanwhile: they stay as they are.
    horizontalHeader()->setSectionResizeMode(locked ? QHeaderView::Fixed
                                                    : QHeaderView::Interactive);
}

void ReportGridView::copySelection() {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // The bounding rectangle of the selection in model coordinates, converted to grid rows and
    // columns for ReportClipboard.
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
    // The start is whichever of the current cell and the selected cells comes first, by row and
    // then by column.
    QModelIndex start = currentIndex();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected)
        if (!start.isValid() || index.row() < start.row() ||
            (index.row() == start.row() && index.column() < start.column()))
            start = index;
    // There is nothing to paste into without a current or selected cell.
    if (!start.isValid())
        return;
    const int changed = ReportClipboard::paste(grid(), ReportGridModel::gridRow(start.row()),
                                               ReportGridModel::gridColumn(start.column()),
                                               QApplication::clipboard()->text());
    if (changed > 0) {
        // The extent of the paste is not known here, so every model row is reported changed, and
        // edited is emitted once.
        m_model->cellsChanged(ReportGridModel::gridRow(0),
                              ReportGridModel::gridRow(m_model->rowCount() - 1));
        emit edited();
    }
}

void ReportGridView::keyPressEvent(QKeyEvent* event) {
    // The copy and paste shortcuts are handled here and not passed on to QTableView.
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
        // A right click opens the shared edit menu at the pointer instead of reaching QTableView.
        m_editMenu.popup(event->globalPosition().toPoint());
        return;
    }
    QTableView::mouseReleaseEvent(event);
}
