/*
 * Decides whether two adjacent report rows belong to one price group by comparing the UTF-8 bytes
 * of their cells in place. It also builds a material row's key, whose name and unit are folded to
 * half-width. Because cells are compared as bytes, texts that differ only in character width count
 * as different, except in the material key.
 */
#include "reportgroups.h"

#include "checkkind.h"
#include "halfwidth.h"

namespace ReportGroups {

QByteArrayView bid(QByteArrayView fileName) {
    const qsizetype slash = fileName.indexOf('\\');
    // Without a backslash the whole name is the bid; a name starting with one gives an empty bid.
    return slash < 0 ? fileName : fileName.first(slash);
}

bool sameUnitPriceGroup(const ReportGrid& grid, int previous, int row) {
    const QByteArrayView label = grid.utf8(row, UnitPriceLabel);
    // An empty label on the current row never continues a group; otherwise the row above must
    // carry exactly the same label bytes.
    if (label.isEmpty() || label != grid.utf8(previous, UnitPriceLabel))
        return false;
    if (bid(grid.utf8(row, UnitPriceFile)) != bid(grid.utf8(previous, UnitPriceFile)))
        return false;
    if (grid.utf8(row, UnitPriceName) != grid.utf8(previous, UnitPriceName) ||
        grid.utf8(row, UnitPriceUnit) != grid.utf8(previous, UnitPriceUnit))
        return false;
    // The description is compared only for the name/unit/description check; every other label
    // ignores it.
    return CheckKinds::ofUnitPriceLabel(label) != CheckKind::UnitPriceByNameUnitDescription ||
           grid.utf8(row, UnitPriceDescription) == grid.utf8(previous, UnitPriceDescription);
}

bool sameComparisonKey(const ReportGrid& grid, int previous, int row) {
    return grid.utf8(row, ComparisonUnitProject) == grid.utf8(previous, ComparisonUnitProject) &&
           grid.utf8(row, ComparisonCode) == grid.utf8(previous, ComparisonCode);
}

bool sameMirrorResource(const ReportGrid& grid, int previous, int row) {
    return grid.utf8(row, MirrorName) == grid.utf8(previous, MirrorName) &&
           grid.utf8(row, MirrorUnit) == grid.utf8(previous, MirrorUnit) &&
           grid.utf8(row, MirrorCategory) == grid.utf8(previous, MirrorCategory);
}

MaterialKey materialKey(const ReportGrid& grid, int row) {
    // toByteArray copies the views, so the key stays valid after later writes to the grid.
    return {bid(grid.utf8(row, MaterialFile)).toByteArray(),
            grid.utf8(row, MaterialLabel).toByteArray(),
            HalfWidth::fold(QString::fromUtf8(grid.utf8(row, MaterialName))),
            HalfWidth::fold(QString::fromUtf8(grid.utf8(row, MaterialUnit)))};
}

} // namespace ReportGroups
