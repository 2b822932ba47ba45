#pragma once

#include "checknames.h"

class ReportGrid;

// The rows of the catalogue tab by the ID in their first column (a catalogue lists its rows
// in an order of its own: the analyses across bids come before the notes).
namespace CatalogueRows {

// The catalogue's notes: one text each, over columns 2..5; the first names the tolerance
// (CheckNames::ToleranceNote).
constexpr int FirstNoteId = 11;
constexpr int LastNoteId = 13;
static_assert(FirstNoteId == CheckNames::ToleranceNoteId);

// The column of the counts of the checks and analyses.
constexpr int CountColumn = 4;

// True for the ID of a row that counts findings: a check's (1 to 7), an analysis's (14 to 18) or
// an analysis's against the control price (19 to 30).
bool countsFindings(int id);

// The ID of a grid row, or 0 when its first column holds no number.
int id(const ReportGrid& catalogue, int row);

// The grid row with this ID, or -1 when there is none.
int rowOf(const ReportGrid& catalogue, int id);

} // namespace CatalogueRows
