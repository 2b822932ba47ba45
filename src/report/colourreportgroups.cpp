#include "colourreportgroups.h"

#include "cataloguerows.h"
#include "checknames.h"
#include "progress.h"
#include "reportbook.h"
#include "reportgroups.h"
#include "reportlayout.h"

namespace {

constexpr int LabourTab = 5;
constexpr int MaterialMirrorTab = 6;

void announce(Progress& progress, const QString& what, int step, int total, int rows) {
    progress.setStatus(what + QStringLiteral("  %1/%2").arg(step).arg(total));
    progress.setMaximum(rows);
    progress.setPosition(0);
}

void colourUnitPrices(ReportGrid& grid, Progress& progress) {
    using namespace ReportGroups;
    bool coloured = true;
    int previous = -1;
    const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
    for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
        if (grid.utf8(row, UnitPriceLabel).isEmpty())
            continue;
        if (previous < 0 || !sameUnitPriceGroup(grid, previous, row))
            coloured = !coloured;
        // Both colours are written: after a second narrowing a row may change groups.
        grid.setColour(row, 1, UnitPriceLabel,
                       coloured ? ReportGrid::GroupTextColour : ReportGrid::NoColour);
        previous = row;
        if ((row & 0x3FF) == 0) {
            progress.setPosition(row - 1);
            progress.pump();
        }
    }
    progress.setPosition(grid.dataRowCount());
}

void colourMaterials(ReportGrid& grid, Progress& progress) {
    using namespace ReportGroups;
    bool coloured = true;
    bool first = true;
    MaterialKey previous;
    const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
    for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
        if (grid.utf8(row, MaterialLabel).isEmpty())
            continue;
        MaterialKey key = materialKey(grid, row);
        if (first || !(key == previous))
            coloured = !coloured;
        grid.setColour(row, 1, MaterialLabel,
                       coloured ? ReportGrid::GroupTextColour : ReportGrid::NoColour);
        previous = std::move(key);
        first = false;
        if ((row & 0x3FF) == 0) {
            progress.setPosition(row - 1);
            progress.pump();
        }
    }
    progress.setPosition(grid.dataRowCount());
}

// The comparison report: the rows of one unit project and item code together, every second
// such group in the group colour over all its columns, as the unit-price report's groups.
void colourComparison(ReportGrid& grid, Progress& progress,
                      int lastColumn = ReportGroups::ComparisonLastColumn) {
    using namespace ReportGroups;
    bool coloured = true;
    const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
    for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
        if (row == ReportGrid::FirstDataRow || !sameComparisonKey(grid, row - 1, row))
            coloured = !coloured;
        grid.setColour(row, 1, lastColumn,
                       coloured ? ReportGrid::GroupTextColour : ReportGrid::NoColour);
        if ((row & 0x3FF) == 0)
            progress.pump();
    }
}

// A price mirror: the rows of one resource (one row per bid) together, every second resource
// in the group colour over all its columns, the first in the default colour.
void colourMirror(ReportGrid& grid, Progress& progress) {
    using namespace ReportGroups;
    bool coloured = true;
    const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
    for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
        if (row == ReportGrid::FirstDataRow || !sameMirrorResource(grid, row - 1, row))
            coloured = !coloured;
        grid.setColour(row, 1, MirrorLastColumn,
                       coloured ? ReportGrid::GroupTextColour : ReportGrid::NoColour);
        if ((row & 0x3FF) == 0)
            progress.pump();
    }
}

// The identical-prices report: the pairs found to price alike and evenly spaced totals in red, the
// colour of a finding (the group colour marks the second group elsewhere).
void colourIdenticalPrices(ReportGrid& grid) {
    using namespace ReportGroups;
    static const QByteArray finding = CheckNames::LabelIdenticalPrices.toUtf8();
    static const QByteArray even = CheckNames::LabelEvenTotals.toUtf8();
    const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
    for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
        const QByteArrayView label = grid.utf8(row, IdenticalPricesLabel);
        grid.setColour(row, 1, IdenticalPricesLastColumn,
                       label == finding || label == even ? ReportGrid::CountTextColour
                                                         : ReportGrid::NoColour);
    }
}

} // namespace

void ColourReportGroups(ReportBook& book, Progress& progress) {
    if (book.tabCount() < 2 || book.caption(1) != ReportLayout::unitPriceCaption())
        return;
    const int n = book.tabCount();
    ReportGrid& unitPrices = book.grid(1);
    announce(progress, QStringLiteral("正在着色分组综合单价不一致表"), n + 1, n + 2,
             unitPrices.dataRowCount());
    colourUnitPrices(unitPrices, progress);

    if (book.tabCount() > 2 && book.caption(2) == ReportLayout::caption(3)) {
        ReportGrid& materials = book.grid(2);
        announce(progress, QStringLiteral("正在着色分主材设备检查表"), n + 2, n + 2,
                 materials.dataRowCount());
        colourMaterials(materials, progress);
    }
    for (const int tab : {LabourTab, MaterialMirrorTab})
        if (ReportGrid* mirror = book.find(ReportLayout::caption(tab)))
            colourMirror(*mirror, progress);
    if (ReportGrid* comparison = book.find(ReportLayout::caption(ReportLayout::ComparisonTab)))
        colourComparison(*comparison, progress);
    if (ReportGrid* pairs = book.find(ReportLayout::caption(ReportLayout::IdenticalPricesTab)))
        colourIdenticalPrices(*pairs);
    // The findings against the control price: grouped by unit project and code as 横向对比.
    if (ReportGrid* reference = book.find(ReportLayout::caption(ReportLayout::ReferenceTab)))
        colourComparison(*reference, progress, ReportGroups::ReferenceLastColumn);

    ReportGrid& catalogue = book.grid(0);
    using CatalogueRows::CountColumn;
    for (int row = ReportGrid::FirstDataRow;
         row < ReportGrid::FirstDataRow + catalogue.dataRowCount(); ++row)
        if (CatalogueRows::countsFindings(CatalogueRows::id(catalogue, row)))
            catalogue.setColour(row, CountColumn, CountColumn, ReportGrid::CountTextColour);
}
