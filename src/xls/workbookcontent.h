#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// What the workbook writers write: sheets whose rows are asked for one at a time, in order, so
// that a writer never holds more than one row of cells.

// How a cell looks: its number format (a fixed count of decimals, with or without thousands
// separators, or the general format), its font colour and whether the font is bold.
struct CellStyle {
    static constexpr int General = -1;
    static constexpr std::uint32_t AutomaticColour = 0xFFFFFFFFu;

    int decimals = General;                 // 0..9 decimals, or General
    bool grouped = false;                   // with decimals: thousands separators ("#,##0.00")
    std::uint32_t colour = AutomaticColour; // 0xRRGGBB
    bool bold = false;

    bool operator==(const CellStyle&) const = default;
};

struct SheetCell {
    enum class Kind : std::uint8_t { Text, Number, Blank };
    Kind kind = Kind::Blank;
    int column = 0;      // from 0 (column A)
    QByteArrayView utf8; // a text cell's text
    double number = 0;   // a number cell's value, finite
    CellStyle style;
};

// The rows of one sheet. A writer asks for rows 0, 1, 2 … in order, and may walk them more than
// once. The texts a row hands out must stay valid until the writer returns: the .xls writer
// keeps them as its shared strings.
class SheetRows {
public:
    virtual ~SheetRows() = default;
    virtual int rowCount() const = 0;
    // Replaces `cells` with the cells of sheet row `row` (from 0) in column order; empty cells
    // are left out.
    virtual void cells(int row, std::vector<SheetCell>& cells) const = 0;
};

// The width of columns first..last (from 0) in 1/256 of a character of the workbook's font,
// the padding of the column included, as the .xls format holds it.
struct ColumnWidth {
    int first = 0;
    int last = 0;
    int width = 0;
};

// How a sheet prints and opens. Rows and columns from 0.
struct SheetSetup {
    bool landscape = false;  // A4 landscape; else the reader's default paper and orientation
    bool fitToWidth = false; // printed one page wide, as many pages tall as it takes
    int titleRows = 0;       // rows 0 .. titleRows-1 repeated on every printed page
    bool printGridlines = false;
    int frozenRows = 0; // rows and columns kept in view while the rest scrolls
    int frozenColumns = 0;
    int filterLastColumn = -1; // an autofilter over columns 0..this, from row 0 (its titles)
                               // to the sheet's last row; -1 for none
};

struct WorkbookSheet {
    QString name;
    std::vector<ColumnWidth> widths;
    const SheetRows* rows = nullptr; // owned by whoever made the content
    SheetSetup setup;
};

struct WorkbookContent {
    std::vector<WorkbookSheet> sheets; // the first is the active sheet
};

// Told how far a writer got; returning false abandons the file. Called with (sheet, 0) when a
// sheet is begun, with (sheet, row) every few thousand rows, with (sheet count, 0) once all
// sheets are written and the file is about to be closed, and with (-1, row) while the .xls
// writer reads the rows a first time to collect their texts.
using WriteProgress = std::function<bool(int sheet, int row)>;

// How a writer ended: written, stopped through its progress, or failed with the reason.
struct WorkbookWriteResult {
    bool stopped = false;
    QString error;

    bool written() const { return !stopped && error.isEmpty(); }
};

// The number format code of a style: "General", "0", "0.00", "#,##0", "#,##0.00" …
QString NumberFormatCode(const CellStyle& style);

// A column width in screen pixels as the width the .xls format keeps (1/256 of a character,
// padding included), for a font whose digits are 7 pixels wide.
int ColumnWidthFromPixels(int pixels);
// The sheet width of a grid column shown `pixels` wide in the browser: the browser's text is 12
// pixels high, the workbook's 11 points (about 14.7 pixels), so the column is widened by the
// same proportion to hold the same text.
int SheetWidthOfGridColumn(int pixels);
// The width in characters that a writer of .xlsx files is given for a column of `width`
// (1/256 of a character, padding included): the width without its padding.
double ColumnCharactersWithoutPadding(int width);
