#pragma once

#include <functional>

class Progress;
class ReportBook;
class ReportGrid;

// Narrows the unit-price report (tab "综合单价检查") by the price tolerance in yuan: an
// inconsistency group whose highest and lowest unit price differ by no more than the
// tolerance (a margin of 1e-7 absorbs the float widening, so 10.00 and 10.50 are within 0.5)
// is taken as consistent and its rows are removed. Every group of both inconsistency
// sections is compared, groups never cross a bid or a check label, and zero-price rows and
// rows without a label are never removed. The catalogue's counts of the two inconsistency
// checks (the rows with their IDs, 2 and 3, column 4) drop by the rows removed, and its
// tolerance note (the row with ID 11, column 2) names the larger of the tolerance it names and
// this one. Rows the catalogue lacks are left alone. Does nothing unless tab 2 is the unit-price
// report. Reports through progress; never stops half-way (the pass only changes the grids).
//
// A group with a row that holds (holds(grid, row) true: a finding the reviewer confirmed or asked
// about) is never removed.
void AdjustUnitPriceReport(ReportBook& book, float tolerance, Progress& progress,
                           const std::function<bool(const ReportGrid&, int)>& holds = {});
