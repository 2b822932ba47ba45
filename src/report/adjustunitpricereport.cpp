#include "adjustunitpricereport.h"

#include "cataloguerows.h"
#include "checknames.h"
#include "numbertext.h"
#include "progress.h"
#include "reportbook.h"
#include "reportgroups.h"
#include "reportlayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Margin = 0.0000001;
constexpr int CountColumn = 4;
constexpr int ByDescriptionCountRow = 3;
constexpr int ByNameUnitCountRow = 4;
constexpr int NoteRow = 12; // of a catalogue without IDs
constexpr int NoteColumn = 2;

const QString NoteHead = QStringLiteral("1、综合单价检查，忽略了");
const QString NoteTail = QStringLiteral("元内的差别，在设置中可以更改忽略值大小。");

enum class Section { Other, ByDescription, ByNameUnit };

Section sectionOf(QByteArrayView label) {
    static const QByteArray byDescription = CheckNames::LabelByNameUnitDescription.toUtf8();
    static const QByteArray byNameUnit = CheckNames::LabelByNameUnit.toUtf8();
    if (label == byDescription)
        return Section::ByDescription;
    if (label == byNameUnit)
        return Section::ByNameUnit;
    return Section::Other;
}

void lowerCount(ReportGrid& catalogue, int row, qint64 removed) {
    if (catalogue.dataRowCount() < row - 1)
        return;
    const double count = std::trunc(catalogue.number(row, CountColumn));
    catalogue.setNumber(row, CountColumn, count - static_cast<double>(removed));
}

// The row of the tolerance note: the one with its ID (the catalogue lists the analyses across
// bids before the notes), else row 12 as in a catalogue of thirteen rows.
int noteRow(const ReportGrid& catalogue) {
    const int row = CatalogueRows::rowOf(catalogue, CatalogueRows::FirstNoteId);
    return row >= 0 ? row : NoteRow;
}

void updateNote(ReportGrid& catalogue, float tolerance) {
    const int row = noteRow(catalogue);
    if (catalogue.dataRowCount() < row - 1)
        return;
    QString rest = catalogue.text(row, NoteColumn);
    rest.remove(NoteHead).remove(NoteTail);
    const double named = NumberText::parsePrefix(rest);
    if (named - static_cast<double>(tolerance) <= Margin)
        catalogue.setText(row, NoteColumn,
                          QString(NoteHead + NumberText::floatText(tolerance) + NoteTail));
}

} // namespace

void AdjustUnitPriceReport(ReportBook& book, float tolerance, Progress& progress) {
    if (book.tabCount() < 2 || book.caption(1) != ReportLayout::unitPriceCaption())
        return;
    using namespace ReportGroups;
    ReportGrid& grid = book.grid(1);
    const int n = book.tabCount();
    const int rows = grid.dataRowCount();
    progress.setStatus(
        QStringLiteral("正在按允许偏差调整综合单价不一致表  %1/%2").arg(n + 1).arg(n + 2));
    progress.setMaximum(rows);
    progress.setPosition(0);

    const double allowed = static_cast<double>(tolerance);
    std::vector<bool> keep(static_cast<size_t>(rows), true);
    qint64 removedByDescription = 0;
    qint64 removedByNameUnit = 0;

    // Walks the groups top down: rows first .. last (grid rows) form one group.
    int first = ReportGrid::FirstDataRow;
    while (first < ReportGrid::FirstDataRow + rows) {
        int last = first;
        const QByteArrayView label = grid.utf8(first, UnitPriceLabel);
        double low = grid.number(first, UnitPricePrice);
        double high = low;
        if (!label.isEmpty()) {
            while (last + 1 < ReportGrid::FirstDataRow + rows &&
                   sameUnitPriceGroup(grid, last, last + 1)) {
                ++last;
                const double price = grid.number(last, UnitPricePrice);
                low = std::min(low, price);
                high = std::max(high, price);
            }
        }
        const Section section = sectionOf(label);
        if (section != Section::Other && high - low - allowed <= Margin) {
            for (int row = first; row <= last; ++row)
                keep[static_cast<size_t>(row - ReportGrid::FirstDataRow)] = false;
            (section == Section::ByDescription ? removedByDescription : removedByNameUnit) +=
                last - first + 1;
        }
        first = last + 1;
        if ((first & 0x3FF) == 0) {
            progress.setPosition(first - ReportGrid::FirstDataRow);
            progress.pump();
        }
    }
    grid.keepRows(keep);
    progress.setPosition(rows);

    ReportGrid& catalogue = book.grid(0);
    lowerCount(catalogue, ByNameUnitCountRow, removedByNameUnit);
    lowerCount(catalogue, ByDescriptionCountRow, removedByDescription);
    updateNote(catalogue, tolerance);
}
