#include "reportprintpreview.h"

#include "reportgrid.h"
#include "reportgridmodel.h"
#include "reportgridview.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

constexpr int ScreenDpi = 96;
constexpr int RowHeight = 20;
constexpr int TitleHeight = 36;
constexpr int FooterHeight = 24;

// The title face: a Song-style serif with Chinese glyphs.
QFont titleFont() {
    QFont font(QStringLiteral("Noto Serif CJK SC"));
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
    const QRect paint = device.pageLayout().paintRectPixels(ScreenDpi);
    return QRectF(0, 0, paint.width(), paint.height());
}

void paintPage(QPainter& painter, const ReportGrid& grid, const QString& title,
               const ReportPages& pages, int page, const QRectF& area) {
    painter.setFont(titleFont());
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, area.width(), TitleHeight), Qt::AlignCenter, title);

    const ReportPages::Band columns = pages.columnsOf(page);
    const ReportPages::Band rows = pages.rowsOf(page);
    painter.setFont(cellFont());
    QList<int> lefts;
    int x = 0;
    lefts << x;
    x += grid.column(0).width;
    for (int c = columns.first; c <= columns.last; ++c) {
        lefts << x;
        x += std::max(0, grid.column(c).width);
    }
    const int right = x;

    auto drawRow = [&](int row, double y, bool header) {
        auto cell = [&](int c, int left, int width) {
            const QRectF box(left, y, width, RowHeight);
            if (header)
                painter.fillRect(box, QColor(0xF0, 0xF0, 0xF0));
            painter.setPen(QColor(0xA0, 0xA0, 0xA0));
            painter.drawRect(box);
            const std::uint32_t rgb = grid.colour(row, c);
            painter.setPen(rgb == ReportGrid::NoColour ? QColor(Qt::black)
                                                       : QColor::fromRgb(static_cast<QRgb>(rgb)));
            const Qt::Alignment align = header || c == 0
                                            ? Qt::AlignCenter
                                            : ReportGridModel::alignment(grid.column(c).align);
            painter.drawText(box.adjusted(3, 0, -3, 0), align | Qt::TextSingleLine,
                             grid.displayText(row, c));
        };
        cell(0, 0, grid.column(0).width);
        for (int c = columns.first, i = 1; c <= columns.last; ++c, ++i)
            if (grid.column(c).width > 0)
                cell(c, lefts.at(i), grid.column(c).width);
    };

    double y = TitleHeight;
    drawRow(0, y, true);
    drawRow(1, y + RowHeight, true);
    y += 2 * RowHeight;
    for (int row = rows.first; row <= rows.last; ++row, y += RowHeight)
        drawRow(row, y, false);
    Q_UNUSED(right)

    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, area.height() - FooterHeight, area.width(), FooterHeight),
                     Qt::AlignCenter,
                     QStringLiteral("第 %1 页  共 %2 页").arg(page + 1).arg(pages.pageCount()));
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
    selection->setEnabled(selectedFirst > 0);
    auto* range = new QRadioButton(QStringLiteral("页码范围：从"));
    range->setObjectName(QStringLiteral("页码范围"));
    auto* from = new QSpinBox;
    from->setObjectName(QStringLiteral("起始页"));
    auto* to = new QSpinBox;
    to->setObjectName(QStringLiteral("结束页"));
    from->setRange(1, pageCount);
    to->setRange(1, pageCount);
    from->setValue(1);
    to->setValue(std::min(pageCount, ReportPrint::MaxPreviewPages));
    // The range never grows beyond what one preview shows.
    QObject::connect(from, &QSpinBox::valueChanged, to, [from, to](int value) {
        if (to->value() < value || to->value() - value >= ReportPrint::MaxPreviewPages)
            to->setValue(std::min(to->maximum(), value + ReportPrint::MaxPreviewPages - 1));
    });
    QObject::connect(to, &QSpinBox::valueChanged, from, [from, to](int value) {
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
    useSelection = selection->isChecked();
    firstPage = from->value() - 1;
    lastPage = to->value() - 1;
    return true;
}

} // namespace

namespace ReportPrint {

ReportPages pagesFor(const ReportGrid& grid, int firstRow, int lastRow, QPagedPaintDevice& device) {
    const QRectF area = pageArea(device);
    return ReportPages::layout(grid, firstRow, lastRow, static_cast<int>(area.width()),
                               static_cast<int>(area.height()) - TitleHeight - FooterHeight,
                               RowHeight);
}

int paint(const ReportGrid& grid, const QString& title, int firstRow, int lastRow, int firstPage,
          int lastPage, QPagedPaintDevice& device) {
    const ReportPages pages = pagesFor(grid, firstRow, lastRow, device);
    lastPage = std::min(lastPage, pages.pageCount() - 1);
    firstPage = std::max(0, firstPage);
    QPainter painter;
    if (lastPage < firstPage || !painter.begin(&device))
        return 0;
    const QRectF area = pageArea(device);
    const double scale = static_cast<double>(device.logicalDpiX()) / ScreenDpi;
    painter.scale(scale, scale);
    int painted = 0;
    for (int page = firstPage; page <= lastPage; ++page) {
        if (painted > 0)
            device.newPage();
        paintPage(painter, grid, title, pages, page, area);
        ++painted;
    }
    painter.end();
    return painted;
}

} // namespace ReportPrint

void ShowReportPrintPreview(ReportGridView& view, const QString& title, QWidget* parent) {
    const ReportGrid& grid = view.grid();
    int firstRow = ReportGrid::FirstDataRow;
    int lastRow = ReportGrid::FirstDataRow + grid.dataRowCount() - 1;
    int firstPage = 0;
    int lastPage = ReportPrint::MaxPreviewPages - 1;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    const ReportPages pages = ReportPrint::pagesFor(grid, firstRow, lastRow, printer);
    if (pages.pageCount() > ReportPrint::MaxPreviewPages) {
        int selectedFirst = 0;
        int selectedLast = 0;
        for (const QModelIndex& index : view.selectionModel()->selectedIndexes()) {
            const int row = index.row() + ReportGrid::FirstDataRow;
            if (row > lastRow)
                continue;
            selectedFirst = selectedFirst == 0 ? row : std::min(selectedFirst, row);
            selectedLast = std::max(selectedLast, row);
        }
        bool useSelection = false;
        if (!chooseRange(parent, pages.pageCount(), selectedFirst, selectedLast, useSelection,
                         firstPage, lastPage))
            return;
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
