/*
 * Finds catalogue rows by the ID in their first column. id reads a row's ID and accepts only whole
 * numbers from 1 to 1e6. rowOf scans the data rows top down for the first row with a given ID.
 * countsFindings tells whether an ID belongs to a row that counts findings.
 */
#include "cataloguerows.h"

#include "checkkind.h"
#include "referencenames.h"
#include "reportgrid.h"

namespace CatalogueRows {

bool countsFindings(int id) {
    constexpr int analyses = static_cast<int>(CheckNames::AnalysisNames.size());
    // There are three ranges: the IDs from the first to the last entry of CheckKinds::All,
    // CheckNames' analyses, and ReferenceNames' analyses.
    return (id >= CheckKinds::catalogueId(CheckKinds::All.front()) &&
            id <= CheckKinds::catalogueId(CheckKinds::All.back())) ||
           (id >= CheckNames::FirstAnalysisId && id < CheckNames::FirstAnalysisId + analyses) ||
           (id >= ReferenceNames::FirstAnalysisId &&
            id < ReferenceNames::FirstAnalysisId + ReferenceNames::AnalysisCount);
}

int id(const ReportGrid& catalogue, int row) {
    if (!catalogue.isNumber(row, 1))
        return 0;
    // A cell may have been edited to any number: only whole IDs in range are IDs.
    const double value = catalogue.number(row, 1);
    // For example, 3.0 gives 3, while 2.5 or 0 give 0.
    return value >= 1 && value <= 1e6 && value == static_cast<int>(value) ? static_cast<int>(value)
                                                                          : 0;
}

int rowOf(const ReportGrid& catalogue, int wanted) {
    const int end = ReportGrid::FirstDataRow + catalogue.dataRowCount();
    // Unlike id, this compares the cell with the wanted ID directly and returns the first row that
    // matches.
    for (int row = ReportGrid::FirstDataRow; row < end; ++row)
        if (catalogue.isNumber(row, 1) && catalogue.number(row, 1) == wanted)
            return row;
    return -1;
}

} // namespace CatalogueRows
