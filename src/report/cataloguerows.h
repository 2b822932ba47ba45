#pragma once

class ReportGrid;

// The rows of the catalogue tab by the ID in their first column (a catalogue lists its rows
// in an order of its own: the analyses across bids come before the notes).
namespace CatalogueRows {

// The catalogue's notes: one text each, over columns 2..5; note 11 names the tolerance.
constexpr int FirstNoteId = 11;
constexpr int LastNoteId = 13;

// The ID of a grid row, or 0 when its first column holds no number.
int id(const ReportGrid& catalogue, int row);

// The grid row with this ID, or -1 when there is none.
int rowOf(const ReportGrid& catalogue, int id);

} // namespace CatalogueRows
