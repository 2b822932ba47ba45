/*
 * Prints a ReportGrid on landscape A4 and shows it in a print preview. Layout is worked out in
 * 96-dpi screen pixels: layoutFor takes the printed widths, widens centred columns, decides the
 * heading height and lets ReportPages split rows and columns into pages. paint then scales to the
 * device's resolution and draws each page with paintPage. pagesFor uses the same layout, so its
 * page count matches what paint draws. ShowReportPrintPreview asks for a row selection or a page
 * range when the report has more than MaxPreviewPages pages, and the preview dialog calls paint
 * whenever it needs its pages.
 */
#include "reportprintpreview.h"

#include "reportgrid.h"
#include "reportgridmodel.h"
#include "reportgridview.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

// The layout unit: paint scales by the device's logical DPI over this, e.g. 12.5 at 1200 dpi.
constexpr int ScreenDpi = 96;
constexpr int RowHeight = 20;
// The title band above the table and the footer band below it are both taken out of the page
// height given to ReportPages.
constexpr int TitleHeight = 36;
constexpr int FooterHeight = 24;
// Space left and right of a cell's text.
constexpr int CellPadding = 3;
// A centred column is widened for its longest text up to this width, measured over at most
// this many rows.
constexpr int MaxCentredWidth = 240;
constexpr int MeasuredRows = 20000;
constexpr double PageMarginMm = 10;

// The title face: a Song-style serif with Chinese glyphs.
QFont titleFont() {
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    // The family list gives faces tried in order when the first is missing, with the serif style
    // hint after them.
    font.setFamilies(
        {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("宋体"), QStringLiteral("SimSun")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(20);
    font.setBold(true);
    return font;
}

QFont cellFont() {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    return font;
}

// The printable area in screen pixels.
QRectF pageArea(QPagedPaintDevice& device) {
    // Only the size is kept; pages are drawn from (0, 0).
    const QRect paint = device.pageLayout().paintRectPixels(ScreenDpi);
    return QRectF(0, 0, paint.width(), paint.height());
}

// The heading row: one line, or two when a field name does not fit its column.
int headerHeight(const ReportGrid& grid, const ReportPages::Widths& widths) {
    const QFontMetricsF metrics(cellFont());
    // Columns of width 0 or less are skipped, and a name must fit within the width less both
    // paddings. One name that does not fit makes the whole heading row two rows high.
    for (int c = 1; c < ReportGrid::ColumnCount; ++c)
        if (widths[c] > 0 &&
            metrics.horizontalAdvance(grid.fieldName(c)) > widths[c] - 2 * CellPadding)
            return 2 * RowHeight;
    return RowHeight;
}

// Centred columns as wide as their longest text, within MaxCentredWidth.
void widenCentredColumns(const ReportGrid& grid, int firstRow, int lastRow,
                         ReportPages::Widths& widths) {
    const QFontMetricsF metrics(cellFont());
    // Caps measuring at MeasuredRows rows from firstRow, e.g. rows 2 to 20001 of a longer range.
    const int last = std::min(lastRow, firstRow + MeasuredRows - 1);
    for (int c = 1; c < ReportGrid::ColumnCount; ++c) {
        // Skips columns that are not printed (width 0 or less), not centred, or already at the
        // cap.
        if (widths[c] <= 0 || grid.column(c).align != ReportGrid::Align::Centre ||
            widths[c] >= MaxCentredWidth)
            continue;
        double widest = 0;
        for (int row = firstRow; row <= last; ++row)
            if (!grid.isEmpty(row, c))
                widest = std::max(widest, metrics.horizontalAdvance(grid.displayText(row, c)));
        // Padding on both sides plus 2 pixels: a widest text of 101.3 needs 102 + 6 + 2 = 110.
        const int needed = static_cast<int>(std::ceil(widest)) + 2 * CellPadding + 2;
        // A column never narrows and widens at most to MaxCentredWidth.
        widths[c] = std::max(widths[c], std::min(needed, MaxCentredWidth));
    }
}

void paintPage(QPainter& painter, const ReportGrid& grid, const QString& title,
               const ReportPages& pages, int headingHeight, int page, const QRectF& area) {
    painter.setFont(titleFont());
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, area.width(), TitleHeight), Qt::AlignCenter, title);
    // The footer shows the 1-based page number and the page total.
    painter.drawText(QRectF(0, area.height() - FooterHeight, area.width(), FooterHeight),
                     Qt::AlignCenter,
                     QStringLiteral("第 %1 页  共 %2 页").arg(page + 1).arg(pages.pageCount()));

    // The columns drawn on this page may include repeated ones before the page's own band.
    const QList<int> columns = pages.columnsOn(page);
    const ReportPages::Band rows = pages.rowsOf(page);
    const double scale = pages.scale;
    const double tableWidth = pages.tableWidth(page) * scale;
    painter.save();
    // Centres the scaled table horizontally, or starts it at the left edge when it is wider than
    // the page, and places it below the title band.
    painter.translate(std::max(0.0, (area.width() - tableWidth) / 2), TitleHeight);
    // Cell coordinates below are in unscaled layout pixels; the layout's factor is applied here.
    painter.scale(scale, scale);
    painter.setFont(cellFont());
    const QFontMetricsF metrics(cellFont());
    const QPen border(QColor(0xA0, 0xA0, 0xA0));

    auto drawCell = [&](const QRectF& box, const QString& text, Qt::Alignment align,
                        std::uint32_t rgb, bool heading) {
        if (heading)
            painter.fillRect(box, QColor(0xF0, 0xF0, 0xF0));
        painter.setPen(border);
        painter.drawRect(box);
        // Empty cells get only their border.
        if (text.isEmpty())
            return;
        // A cell with no colour of its own is drawn black.
        painter.setPen(rgb == ReportGrid::NoColour ? QColor(Qt::black)
                                                   : QColor::fromRgb(static_cast<QRgb>(rgb)));
        const QRectF inner = box.adjusted(CellPadding, 0, -CellPadding, 0);
        int flags = static_cast<int>(align);
        if (heading) {
            // Headings may wrap at any character, which the two-row heading from headerHeight
            // leaves room for; body text stays on one line.
            flags |= Qt::TextWrapAnywhere;
        } else {
            flags |= Qt::TextSingleLine;
            // A centred text that does not fit shows its start rather than losing both ends.
            if ((align & Qt::AlignHCenter) && metrics.horizontalAdvance(text) > inner.width())
                flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
        }
        painter.drawText(inner, flags, text);
    };

    double x = 0;
    QList<double> lefts;
    for (const int c : columns) {
        // Each column's left edge is kept for the body rows and the separator line.
        lefts << x;
        drawCell(QRectF(x, 0, pages.widths[c], headingHeight), grid.fieldName(c), Qt::AlignCenter,
                 ReportGrid::NoColour, true);
        x += pages.widths[c];
    }
    // Body rows start below the heading, and y ends at the table's bottom edge.
    double y = headingHeight;
    for (int row = rows.first; row <= rows.last; ++row, y += RowHeight)
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int c = columns.at(i);
            drawCell(QRectF(lefts.at(i), y, pages.widths[c], RowHeight), grid.displayText(row, c),
                     ReportGridModel::alignment(grid.column(c).align) | Qt::AlignVCenter,
                     grid.colour(row, c), false);
        }
    // On a continuation page a darker line parts the repeated columns from the page's own.
    const ReportPages::Band band = pages.columnsOf(page);
    const auto own =
        std::find_if(columns.begin(), columns.end(), [&](int c) { return c >= band.first; });
    // There is no line when every listed column is the page's own or none is.
    if (own != columns.begin() && own != columns.end()) {
        const double at = lefts.at(own - columns.begin());
        painter.setPen(QPen(Qt::black, 1.5));
        // The line runs from the top of the heading to the bottom of the last row.
        painter.drawLine(QPointF(at, 0), QPointF(at, y));
    }
    painter.restore();
}

// Asks which part of a long report to preview: the selected rows or a range of pages.
// Returns false when the reviewer cancels.
bool chooseRange(QWidget* parent, int pageCount, int selectedFirst, int selectedLast,
                 bool& useSelection, int& firstPage, int& lastPage) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("打印范围"));
    dialog.setWindowTitle(QStringLiteral("打印范围"));
    auto* layout = new QGridLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("本报表共 %1 页，预览一次最多显示 %2 页。")
                                     .arg(pageCount)
                                     .arg(ReportPrint::MaxPreviewPages)),
                      0, 0, 1, 4);
    auto* selection = new QRadioButton(
        selectedFirst > 0
            ? QStringLiteral("选定的行（第 %1 行至第 %2 行）").arg(selectedFirst).arg(selectedLast)
            : QStringLiteral("选定的行（没有选定）"));
    selection->setObjectName(QStringLiteral("选定的行"));
    // Disabled when no data row is selected, that is when selectedFirst is 0.
    selection->setEnabled(selectedFirst > 0);
    auto* range = new QRadioButton(QStringLiteral("页码范围：从"));
    range->setObjectName(QStringLiteral("页码范围"));
    auto* from = new QSpinBox;
    from->setObjectName(QStringLiteral("起始页"));
    auto* to = new QSpinBox;
    to->setObjectName(QStringLiteral("结束页"));
    // The spin boxes are 1-based; by default they cover the first MaxPreviewPages pages, or fewer
    // when the report is shorter.
    from->setRange(1, pageCount);
    to->setRange(1, pageCount);
    from->setValue(1);
    to->setValue(std::min(pageCount, ReportPrint::MaxPreviewPages));
    // The range never grows beyond what one preview shows.
    QObject::connect(from, &QSpinBox::valueChanged, to, [from, to](int value) {
        // Moving the start past the end, or so far that the span would pass MaxPreviewPages, moves
        // the end; e.g. with a limit of 20, setting the start to 30 while the end is 12 sets the
        // end to 49, or to the last page if there are fewer.
        if (to->value() < value || to->value() - value >= ReportPrint::MaxPreviewPages)
            to->setValue(std::min(to->maximum(), value + ReportPrint::MaxPreviewPages - 1));
    });
    QObject::connect(to, &QSpinBox::valueChanged, from, [from, to](int value) {
        // The same rule from the other side: the start moves to at most MaxPreviewPages - 1 pages
        // before the end, and never below 1.
        if (from->value() > value || value - from->value() >= ReportPrint::MaxPreviewPages)
            from->setValue(std::max(1, value - ReportPrint::MaxPreviewPages + 1));
    });
    (selectedFirst > 0 ? selection : range)->setChecked(true);
    layout->addWidget(selection, 1, 0, 1, 4);
    layout->addWidget(range, 2, 0);
    layout->addWidget(from, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("页到")), 2, 2);
    layout->addWidget(to, 2, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("预览"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons, 3, 0, 1, 4);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Pages are returned 0-based; when the selection is chosen, the caller ignores them.
    useSelection = selection->isChecked();
    firstPage = from->value() - 1;
    lastPage = to->value() - 1;
    return true;
}

} // namespace

namespace ReportPrint {

void setUpPage(QPagedPaintDevice& device) {
    // A4 landscape with 10 mm margins on every side.
    device.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                    QMarginsF(PageMarginMm, PageMarginMm, PageMarginMm, PageMarginMm),
                    QPageLayout::Millimeter));
}

namespace {

// Keeps the heading height with the pages, so painting uses the height the layout reserved.
struct Layout {
    ReportPages pages;
    int headingHeight;
};

Layout layoutFor(const ReportGrid& grid, const QString& title, int firstRow, int lastRow,
                 QPagedPaintDevice& device) {
    const QRectF area = pageArea(device);
    ReportPages::Widths widths = ReportPages::printedWidths(grid, firstRow, lastRow);
    // Order matters: headerHeight sees the widened columns, and the page layout sees both.
    widenCentredColumns(grid, firstRow, lastRow, widths);
    const int heading = headerHeight(grid, widths);
    // Rows get the printable height less the title and footer bands.
    const ReportPages::Paper paper{static_cast<int>(area.width()),
                                   static_cast<int>(area.height()) - TitleHeight - FooterHeight,
                                   RowHeight, heading};
    return {ReportPages::layout(widths, ReportPages::identifyingColumns(title), firstRow, lastRow,
                                paper),
            heading};
}

} // namespace

ReportPages pagesFor(const ReportGrid& grid, const QString& title, int firstRow, int lastRow,
                     QPagedPaintDevice& device) {
    // Computes the same layout as paint, so the page count matches.
    return layoutFor(grid, title, firstRow, lastRow, device).pages;
}

int paint(const ReportGrid& grid, const QString& title, int firstRow, int lastRow, int firstPage,
          int lastPage, QPagedPaintDevice& device) {
    const Layout layout = layoutFor(grid, title, firstRow, lastRow, device);
    const ReportPages& pages = layout.pages;
    // Clamps the requested pages to those that exist; an empty range, or a painter that cannot
    // start, paints nothing and returns 0.
    lastPage = std::min(lastPage, pages.pageCount() - 1);
    firstPage = std::max(0, firstPage);
    QPainter painter;
    if (lastPage < firstPage || !painter.begin(&device))
        return 0;
    const QRectF area = pageArea(device);
    // Everything is drawn in 96-dpi pixels and scaled to the device.
    const double scale = static_cast<double>(device.logicalDpiX()) / ScreenDpi;
    painter.scale(scale, scale);
    int painted = 0;
    for (int page = firstPage; page <= lastPage; ++page) {
        // A new page is started only between pages, never before the first.
        if (painted > 0)
            device.newPage();
        paintPage(painter, grid, title, pages, layout.headingHeight, page, area);
        ++painted;
    }
    painter.end();
    // The number of pages drawn.
    return painted;
}

} // namespace ReportPrint

void ShowReportPrintPreview(ReportGridView& view, const QString& title, QWidget* parent) {
    const ReportGrid& grid = view.grid();
    int firstRow = ReportGrid::FirstDataRow;
    // By default all data rows and the first MaxPreviewPages pages; paint clamps lastPage when
    // there are fewer.
    int lastRow = ReportGrid::FirstDataRow + grid.dataRowCount() - 1;
    int firstPage = 0;
    int lastPage = ReportPrint::MaxPreviewPages - 1;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    ReportPrint::setUpPage(printer);
    // Measured on the printer itself, so the count matches the preview's pages.
    const ReportPages pages = ReportPrint::pagesFor(grid, title, firstRow, lastRow, printer);
    if (pages.pageCount() > ReportPrint::MaxPreviewPages) {
        int selectedFirst = 0;
        int selectedLast = 0;
        for (const QModelIndex& index : view.selectionModel()->selectedIndexes()) {
            // Converts model rows to grid rows; spare rows past the last data row are ignored.
            const int row = index.row() + ReportGrid::FirstDataRow;
            if (row > lastRow)
                continue;
            // 0 means no selected data row has been seen yet.
            selectedFirst = selectedFirst == 0 ? row : std::min(selectedFirst, row);
            selectedLast = std::max(selectedLast, row);
        }
        bool useSelection = false;
        if (!chooseRange(parent, pages.pageCount(), selectedFirst, selectedLast, useSelection,
                         firstPage, lastPage))
            return;
        // The selection replaces the row range and is previewed from its first page, up to
        // MaxPreviewPages pages.
        if (useSelection) {
            firstRow = selectedFirst;
            lastRow = selectedLast;
            firstPage = 0;
            lastPage = ReportPrint::MaxPreviewPages - 1;
        }
    }

    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("打印预览"));
    preview.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(
        &preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
            ReportPrint::paint(grid, title, firstRow, lastRow, firstPage, lastPage, *target);
        });
    preview.resize(900, 700);
    preview.exec();
}
