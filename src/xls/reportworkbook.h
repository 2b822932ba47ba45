#pragma once

#include "workbookcontent.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ReportBook;
struct WorkbookTemplate;

// The workbook an export writes, laid out after its template.
//
// Every worksheet of the template is written in order, with its name and its first-row titles;
// a sheet that holds a tab has the tab's column widths as the grid shows them, a sheet with
// titles alone the template's widths. Every sheet prints on A4 landscape, one page wide, with
// its titles repeated on every page and gridlines; it opens with the titles and column A frozen
// and an autofilter over the titled columns. The report tab that is the n-th of the eleven report
// tabs (known by its caption) fills template sheet n, so that with the labour/material/machine tab
// dropped that sheet keeps its titles alone; a tab with another caption fills the sheet of its
// position. Template sheets 9 to 11 (the analyses across bids) are left out when the book has no
// tab for them, so a report of a CheckDatabase made before the analyses has its eight sheets. Grid
// row r lands in sheet row r under the titles (data from row 2) and grid column c in sheet column c
// (1 = A); the grid's spare rows are not written. A tab with more data rows than a sheet takes goes
// on in sheets named after its sheet with "(2)", "(3)" …, placed right after it, each with the
// titles in its first row.
//
// Numbers keep their full value, with a number format showing the grid column's decimals and,
// for a column shown with thousands separators, the separators ("#,##0.00");
// texts stay texts, even when they read as numbers. Cells keep the text colour the grid gives
// them, and a row whose first cell has the group colour has it on columns A..I.
//
// The content refers to the book's grids, which must not change while it is written.
class ReportWorkbook {
public:
    ReportWorkbook(const ReportBook& book, const WorkbookTemplate& workbookTemplate,
                   int rowsPerSheet);
    ~ReportWorkbook();
    ReportWorkbook(const ReportWorkbook&) = delete;
    ReportWorkbook& operator=(const ReportWorkbook&) = delete;

    // Why the book does not fit the template (it has too few worksheets); empty when it fits.
    const QString& error() const { return m_error; }

    const WorkbookContent& content() const { return m_content; }
    // The tab (from 0) whose rows the sheet holds, or -1 for a sheet with titles alone.
    int tabOfSheet(int sheet) const { return m_tabOfSheet[static_cast<size_t>(sheet)]; }
    // True for the first sheet of a tab.
    bool beginsTab(int sheet) const { return m_beginsTab[static_cast<size_t>(sheet)]; }
    // The sheets that continue a tab's rows, in workbook order.
    const QStringList& continuationSheets() const { return m_continuations; }

private:
    QString m_error;
    WorkbookContent m_content;
    std::vector<std::unique_ptr<SheetRows>> m_rows;
    std::vector<int> m_tabOfSheet;
    std::vector<bool> m_beginsTab;
    QStringList m_continuations;
};
