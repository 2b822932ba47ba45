#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariantList>

class ReportBook;
class ReportGrid;

// Fixtures of the export tests: report books made in code, the built workbook template, and
// workbooks read back by readers the program did not write (python3-xlrd, python3-openpyxl).
namespace XlsFixtures {

// The built workbook template (build/bin/data/excel01.dat), read only.
QString templatePath();

// Appends one data row to a grid: a QString value is written as text, a double as a number
// (into a numeric column), an invalid QVariant leaves the cell empty. Returns the grid row.
int appendRow(ReportGrid& grid, const QVariantList& values);

// A built book with rows in all eleven tabs, coloured as the browser colours them: groups in the
// unit-price, material and comparison reports, the identical-price pairs found, red catalogue
// counts. Its texts include codes that read as
// numbers, Latin-1 and CJK text, a character beyond the BMP, a line break and a 9 000-character
// text; its numbers fractions that round at the shown decimals and a negative zero.
void fillBook(ReportBook& book);

// One cell as a reader sees it.
struct Cell {
    bool present = false;
    QString kind; // "s" text, "n" number, "b" blank
    QJsonValue value;
    QString format; // number format code, "General" for none
    QString colour; // "RRGGBB", empty for the automatic colour
    bool bold = false;
};

// A workbook read by tests/xls/dump_workbook.py.
class Workbook {
public:
    bool valid() const { return !m_sheets.isEmpty(); }
    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    QStringList sheetNames() const;
    QString name(int sheet) const;
    int rowCount(int sheet) const;
    // Row and column from 0, as the reader numbers them.
    Cell cell(int sheet, int row, int column) const;
    int cellCount(int sheet, int row) const;
    // The width the reader gives column `column`, or -1 without one.
    double width(int sheet, int column) const;
    // How the sheet prints and opens, as dump_workbook.py gives it ("frozen", "titles",
    // "filter"; for .xlsx also "landscape", "paper", "fitToPage", "fitWidth", "fitHeight",
    // "gridlines"). Empty for a sampled read.
    QJsonObject setup(int sheet) const;

    QJsonArray m_sheets;
    QJsonArray m_styles;
    // Significant digits a number cell keeps: an .xls cell holds the double itself, an .xlsx
    // cell the text libxlsxwriter makes of it ("%.16G").
    int m_numberDigits = 17;
};

// Reads a workbook (.xls through xlrd, .xlsx through openpyxl); an invalid workbook and a
// warning when the reader fails. With `every` > 0 only the first and last `edge` rows of each
// sheet and every `every`-th row hold cells (the others read as empty; .xlsx widths are left
// out), which keeps long sheets quick to compare.
Workbook readWorkbook(const QString& path, int edge = 0, int every = 0);
// True for the rows such a sampled read gives.
bool sampled(int row, int rows, int edge, int every);

// Runs a program and returns its exit code (-1 when it did not start or finish), stdout in
// `output` and stderr in `errors`.
int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
        QByteArray* errors = nullptr, int timeoutMs = 300000);

// What a reader should see in sheet row `sheetRow` of the sheet holding grid rows from
// `firstGridRow` on: the grid's cells, numbers with their column's decimals as the format, the
// group colour on columns A..I of a group row. Fails the running test on the first difference.
void compareRow(const Workbook& workbook, int sheet, int sheetRow, const ReportGrid& grid,
                int gridRow);
// Every data row of a grid against the rows from sheet row 1 on, and nothing below them.
void compareSheet(const Workbook& workbook, int sheet, const ReportGrid& grid);

} // namespace XlsFixtures
