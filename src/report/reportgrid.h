#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One report grid as data: rows and columns counted from 0 as the reviewer sees them. Row 0
// holds the column letters "A".."T" over columns 1..20, row 1 the report's field names,
// column 0 the row numbers; report data starts at row 2. A grid always keeps 98 empty rows
// below its data, so a grid with N data rows has 100 + N rows.
//
// Cells are held compactly: a 16-byte cell per data cell, texts as UTF-8 in a byte pool. Rows
// and texts are kept in blocks of a fixed size, so a growing grid never copies what it holds
// into a larger array (holding both for a moment) nor keeps up to twice the room it needs.
// A numeric cell keeps the full value; the column's decimals only shape displayText().
class ReportGrid {
public:
    static constexpr int ColumnCount = 21; // 0 .. 20
    // The columns every view, print and workbook lays out (1..18); the two beyond take the
    // verdict columns of a finding tab whose own fields fill 17 columns.
    static constexpr int LaidOutColumns = 18;
    static constexpr int SpareRows = 98;
    static constexpr int FirstDataRow = 2;

    enum class Kind : std::uint8_t { Text, Number };
    enum class Align : std::uint8_t { Left, Centre, Right };

    struct Column {
        int width = 64;
        Kind kind = Kind::Text;
        Align align = Align::Left; // of rows 2 and below
        int decimals = 0;          // numeric columns only, 0..9
        bool grouped = false;      // numeric columns only: thousands separators when shown
    };

    // A text colour as 0xRRGGBB; NoColour is the default text colour.
    static constexpr std::uint32_t NoColour = 0xFFFFFFFFu;
    static constexpr std::uint32_t GroupTextColour = 0xC06000u; // RGB 192, 96, 0
    static constexpr std::uint32_t CountTextColour = 0xFF0000u; // RGB 255, 0, 0

    // Cells (row, first) .. (row, last) shown as one cell.
    struct Merge {
        int row;
        int first;
        int last;
    };

    ReportGrid();

    // Back to the state as designed: 100 rows, no contents, text columns of width 64, no
    // colours and no merged cells; column 0 is 30 pixels wide and centred.
    void reset();

    int rowCount() const { return dataRowCount() + 100; }
    int dataRowCount() const { return static_cast<int>(m_rowCount); }
    static constexpr int columnCount() { return ColumnCount; }
    // The last column shown: LaidOutColumns, or a column further right that has a field name.
    int lastColumn() const;

    const Column& column(int c) const { return m_columns[c]; }
    Column& column(int c) { return m_columns[c]; }

    // Row 1: the field names.
    QString fieldName(int c) const { return m_fieldNames[c]; }
    void setFieldName(int c, const QString& name) { m_fieldNames[c] = name; }

    // Drops every data row: the grid has 100 rows again.
    void clearRows();
    // Adds empty data rows at the end; returns the grid row of the first new one.
    int appendRows(int count);
    // Removes one row (2 and below; a spare row removes nothing); rows below move up.
    void removeRow(int row);
    // Keeps the data rows whose keep flag (indexed by data row, from 0) is set, in order.
    void keepRows(const std::vector<bool>& keep);

    // Cell texts as the grid holds them: row 0 the letter, column 0 the row number, row 1 the
    // field name, a numeric data cell its full value in the shortest exact form, an empty cell
    // an empty text.
    QString text(int row, int c) const;
    // What the grid shows: numeric data cells with the column's decimals, and with thousands
    // separators in a grouped column ("1,234,567.89").
    QString displayText(int row, int c) const;

    bool isEmpty(int row, int c) const;
    bool isNumber(int row, int c) const;
    // The number of a numeric cell; a text cell is read as a number ("12.5" -> 12.5, a text
    // without a number -> 0), an empty cell as 0.
    double number(int row, int c) const;
    // The text of a data cell as UTF-8, without a copy (valid until the next write).
    QByteArrayView utf8(int row, int c) const;

    // Writes a data cell (row >= 2, 1 <= c <= 20; elsewhere nothing happens). A numeric
    // column stores the text when it is a number (blanks around it allowed) and clears the
    // cell for an empty text; any other text leaves the cell as it was and returns false.
    bool setText(int row, int c, QStringView text);
    bool setUtf8(int row, int c, QByteArrayView utf8);
    void setNumber(int row, int c, double value);
    void clear(int row, int c);

    std::uint32_t colour(int row, int c) const;
    void setColour(int row, int first, int last, std::uint32_t rgb);

    const std::vector<Merge>& merges() const { return m_merges; }
    void merge(int row, int first, int last);

    // Formats a number with the given decimals, the nearest decimal text, halves away from 0;
    // grouped puts a "," between every three digits of the integer part.
    static QString formatNumber(double value, int decimals, bool grouped = false);
    // The shortest text that reads back as the same double ("12.5", "0.1", "1e+20").
    static QString exactNumber(double value);

private:
    enum class CellKind : std::uint8_t { Empty, Text, Number };
    struct Cell {
        union {
            double number;
            struct {
                std::uint32_t offset;
                std::uint32_t length;
            } text;
        };
        std::uint32_t colour;
        CellKind kind;
    };
    using Row = std::array<Cell, ColumnCount - 1>; // columns 1..20

    // Rows per block of m_rowBlocks, bytes per block of m_poolBlocks. A text offset is its
    // block's index times PoolBlockBytes plus its place in the block; a text longer than a
    // block has a block of its own.
    static constexpr std::size_t RowsPerBlock = 1024;
    static constexpr std::size_t PoolBlockBytes = std::size_t(1) << 20;

    const Cell* cell(int row, int c) const;
    Cell* cell(int row, int c);
    Row& rowAt(std::size_t index) {
        return m_rowBlocks[index / RowsPerBlock][index % RowsPerBlock];
    }
    // Keeps the first count data rows.
    void truncateRows(std::size_t count);
    void storeText(Cell& cell, int c, QByteArrayView utf8);

    std::array<Column, ColumnCount> m_columns;
    std::array<QString, ColumnCount> m_fieldNames;
    // Every block full but the last, which is never empty.
    std::vector<std::vector<Row>> m_rowBlocks;
    std::size_t m_rowCount = 0;
    std::vector<std::vector<char>> m_poolBlocks;
    // The text last put into the pool for each column (length 0: none).
    struct TextPlace {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    std::array<TextPlace, ColumnCount> m_lastText{};
    std::vector<Merge> m_merges;
};
