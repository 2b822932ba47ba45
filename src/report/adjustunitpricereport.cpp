#include "adjustunitpricereport.h"

#include "cataloguerows.h"
#include "checkkind.h"
#include "checknames.h"
#include "numbertext.h"
#include "progress.h"
#include "reportbook.h"
#include "reportgroups.h"
#include "reportlayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double Margin = 0.0000001;
constexpr int NoteColumn = 2;

// True for the checks whose groups the tolerance may find consistent.
bool comparesPrices(std::optional<CheckKind> check) {
    return check == CheckKind::UnitPriceByNameUnitDescription ||
           check == CheckKind::UnitPriceByNameUnit;
}

// Lowers the count of a check in the catalogue (the row with its ID) by the rows removed.
void lowerCount(ReportGrid& catalogue, CheckKind check, qint64 removed) {
    const int row = CatalogueRows::rowOf(catalogue, CheckKinds::catalogueId(check));
    if (row < 0)
        return;
    const double count = std::trunc(catalogue.number(row, CatalogueRows::CountColumn));
    catalogue.setNumber(row, CatalogueRows::CountColumn, count - static_cast<double>(removed));
}

// The tolerance a note names: the number after its head (none reads as 0).
double namedTolerance(const QString& note) {
    QStringView amount = note;
    if (amount.startsWith(CheckNames::ToleranceNoteHead))
        amount = amount.sliced(CheckNames::ToleranceNoteHead.size());
    return NumberText::parsePrefix(amount);
}

// The rows a note says were left out of the catalogue's unit-price counts (0 when it says none).
qint64 namedLoweredRows(QStringView note) {
    const qsizetype at = note.indexOf(CheckNames::LoweredCountsHead);
    if (at < 0)
        return 0;
    return static_cast<qint64>(
        NumberText::parsePrefix(note.sliced(at + CheckNames::LoweredCountsHead.size())));
}

// The tolerance note (the row with its ID) names the larger of the tolerance it names and this
// one; when unit-price rows were left out (now or by an earlier narrowing), one more sentence
// says by how many rows the catalogue's counts are below the run's summary.
void updateNote(ReportGrid& catalogue, float tolerance, qint64 removed) {
    const int row = CatalogueRows::rowOf(catalogue, CheckNames::ToleranceNoteId);
    if (row < 0)
        return;
    const QString note = catalogue.text(row, NoteColumn);
    QString text = note;
    if (const qsizetype end = text.indexOf(CheckNames::ToleranceNoteTail); end >= 0)
        text.truncate(end + CheckNames::ToleranceNoteTail.size());
    if (namedTolerance(note) - static_cast<double>(tolerance) <= Margin)
        text = CheckNames::ToleranceNote(NumberText::floatText(tolerance));
    const qint64 lowered = namedLoweredRows(note) + removed;
    if (lowered > 0)
        text += CheckNames::LoweredCountsNote(lowered);
    if (text != note)
        catalogue.setText(row, NoteColumn, text);
}

// True when a row of the group first .. last holds it in the report.
bool groupHeld(const ReportGrid& grid, int first, int last,
               const std::function<bool(const ReportGrid&, int)>& holds) {
    if (!holds)
        return false;
    for (int row = first; row <= last; ++row)
        if (holds(grid, row))
            return true;
    return false;
}

} // namespace

void AdjustUnitPriceReport(ReportBook& book, float tolerance, Progress& progress,
                           const std::function<bool(const ReportGrid&, int)>& holds) {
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
    qint64 removedByDescription = 0; // rows of CheckKind::UnitPriceByNameUnitDescription
    qint64 removedByNameUnit = 0;    // rows of CheckKind::UnitPriceByNameUnit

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
        const std::optional<CheckKind> check = CheckKinds::ofUnitPriceLabel(label);
        if (comparesPrices(check) && high - low - allowed <= Margin &&
            !groupHeld(grid, first, last, holds)) {
            for (int row = first; row <= last; ++row)
                keep[static_cast<size_t>(row - ReportGrid::FirstDataRow)] = false;
            (check == CheckKind::UnitPriceByNameUnitDescription ? removedByDescription
                                                                : removedByNameUnit) +=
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
    lowerCount(catalogue, CheckKind::UnitPriceByNameUnit, removedByNameUnit);
    lowerCount(catalogue, CheckKind::UnitPriceByNameUnitDescription, removedByDescription);
    updateNote(catalogue, tolerance, removedByNameUnit + removedByDescription);
}
