#include "reportworkbook.h"

#include "findingverdicts.h"
#include "reportbook.h"
#include "reportlayout.h"
#include "workbooktemplate.h"

#include <algorithm>
#include <cmath>

namespace {

// A coloured group of the check reports is coloured on columns A..I of its rows.
constexpr int GroupColumns = 9;
constexpr int MaxSheetNameLength = 31;

using Title = std::pair<int, QByteArray>; // column from 0, UTF-8 text

// One sheet of an export: the template's titles in row 0, then `count` data rows of a grid
// from grid row `first` on (none for a sheet with titles alone).
class GridSheetRows final : public SheetRows {
public:
    GridSheetRows(std::vector<Title> titles, const ReportGrid* grid, int first, int count)
        : m_titles(std::move(titles)), m_grid(grid), m_first(first), m_count(count) {}

    int rowCount() const override { return 1 + m_count; }

    void cells(int row, std::vector<SheetCell>& cells) const override {
        cells.clear();
        if (row == 0) {
            for (const auto& [column, text] : m_titles) {
                SheetCell cell;
                cell.kind = SheetCell::Kind::Text;
                cell.column = column;
                cell.utf8 = text;
                cell.style.bold = true;
                cells.push_back(cell);
            }
            return;
        }
        const ReportGrid& grid = *m_grid;
        const int gridRow = m_first + row - 1;
        const bool groupRow = grid.colour(gridRow, 1) == ReportGrid::GroupTextColour;
        for (int c = 1; c <= grid.lastColumn(); ++c) {
            SheetCell cell;
            cell.column = c - 1;
            std::uint32_t colour = grid.colour(gridRow, c);
            if (groupRow && c <= GroupColumns)
                colour = ReportGrid::GroupTextColour;
            cell.style.colour =
                colour == ReportGrid::NoColour ? CellStyle::AutomaticColour : colour;
            const ReportGrid::Column& column = grid.column(c);
            if (column.kind == ReportGrid::Kind::Number) {
                cell.style.decimals = column.decimals;
                cell.style.grouped = column.grouped;
            }
            if (grid.isNumber(gridRow, c)) {
                cell.number = grid.number(gridRow, c);
                if (std::isfinite(cell.number)) {
                    cell.kind = SheetCell::Kind::Number;
                } else {
                    cell.kind = SheetCell::Kind::Text;
                    cell.utf8 = nonFiniteText(cell.number);
                }
            } else if (const QByteArrayView text = grid.utf8(gridRow, c); !text.isEmpty()) {
                cell.kind = SheetCell::Kind::Text;
                cell.utf8 = text;
            } else if (cell.style.colour != CellStyle::AutomaticColour) {
                cell.kind = SheetCell::Kind::Blank; // keeps the row's colour across the gap
            } else {
                continue;
            }
            cells.push_back(cell);
        }
    }

private:
    // A number a sheet cannot hold is shown as the grid shows it.
    static QByteArrayView nonFiniteText(double value) {
        static const QByteArray nan = ReportGrid::exactNumber(std::nan("")).toUtf8();
        static const QByteArray plus = ReportGrid::exactNumber(HUGE_VAL).toUtf8();
        static const QByteArray minus = ReportGrid::exactNumber(-HUGE_VAL).toUtf8();
        return std::isnan(value) ? nan : value > 0 ? plus : minus;
    }

    std::vector<Title> m_titles;
    const ReportGrid* m_grid;
    int m_first;
    int m_count;
};

// The sheet of the template that receives each tab: the position of its caption among the
// report tabs, or its own position when a caption is not one of them or comes twice.
std::vector<int> templateSheetsOfTabs(const ReportBook& book) {
    std::vector<int> sheets;
    for (int tab = 0; tab < book.tabCount(); ++tab) {
        int sheet = tab;
        for (int t = 1; t <= ReportLayout::AllTabCount; ++t)
            if (book.caption(tab) == ReportLayout::caption(t))
                sheet = t - 1;
        sheets.push_back(sheet);
    }
    std::vector<int> sorted = sheets;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        for (int tab = 0; tab < book.tabCount(); ++tab)
            sheets[static_cast<size_t>(tab)] = tab;
    return sheets;
}

bool nameTaken(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

// "<name>(k)" for the first k from 2 that no sheet has, the name shortened to fit 31 characters.
QString continuationName(const QString& name, int& k, const QStringList& names) {
    for (;; ++k) {
        const QString suffix = QStringLiteral("(%1)").arg(k);
        const QString candidate = name.left(MaxSheetNameLength - suffix.size()) + suffix;
        if (!nameTaken(names, candidate))
            return candidate;
    }
}

// The widths of a tab's sheet: grid column c (1..18) as wide as it is shown (for the sheet's
// larger font), in sheet column c - 1;
// the template's widths for columns beyond the grid.
std::vector<ColumnWidth> gridWidths(const ReportGrid& grid,
                                    const std::vector<ColumnWidth>& others) {
    std::vector<ColumnWidth> widths;
    for (int c = 1; c <= grid.lastColumn(); ++c)
        widths.push_back({c - 1, c - 1, SheetWidthOfGridColumn(grid.column(c).width)});
    const int past = grid.lastColumn();
    for (const ColumnWidth& width : others)
        if (width.last >= past)
            widths.push_back({std::max(width.first, past), width.last, width.width});
    return widths;
}

// The template with, for a book that has the tab of the findings against a control price, a sheet
// for it after the eleven (named after it, its field names as titles): the template has sheets
// only for the tabs every check database has.
WorkbookTemplate withReferenceSheet(const ReportBook& book, const WorkbookTemplate& given) {
    WorkbookTemplate result = given;
    const QString& caption = ReportLayout::caption(ReportLayout::ReferenceTab);
    const ReportGrid* grid = book.find(caption);
    if (!grid || result.sheets.size() != std::size_t(ReportLayout::TabCount))
        return result;
    TemplateSheet sheet;
    sheet.name = caption;
    // The verdicts' columns get their titles with every finding tab's, below.
    for (int c = 1; c < ReportGrid::ColumnCount; ++c)
        if (!grid->fieldName(c).isEmpty() && !FindingVerdicts::isVerdictField(grid->fieldName(c)))
            sheet.titles.push_back({c - 1, grid->fieldName(c)});
    result.sheets.push_back(sheet);
    return result;
}

// Every sheet prints landscape, one page wide, with its titles on every page; it opens with the
// titles and the first column held in view and an autofilter on the titles.
SheetSetup sheetSetup(const std::vector<Title>& titles, const ReportGrid* grid) {
    SheetSetup setup;
    setup.landscape = true;
    setup.fitToWidth = true;
    setup.titleRows = 1;
    setup.printGridlines = true;
    setup.frozenRows = 1;
    setup.frozenColumns = 1;
    for (const auto& title : titles)
        setup.filterLastColumn = std::max(setup.filterLastColumn, title.first);
    if (setup.filterLastColumn < 0 && grid)
        setup.filterLastColumn = grid->lastColumn() - 1;
    return setup;
}

} // namespace

ReportWorkbook::ReportWorkbook(const ReportBook& book, const WorkbookTemplate& givenTemplate,
                               int rowsPerSheet) {
    const WorkbookTemplate workbookTemplate = withReferenceSheet(book, givenTemplate);
    const std::vector<int> sheetOfTab = templateSheetsOfTabs(book);
    const int needed =
        sheetOfTab.empty() ? 0 : *std::max_element(sheetOfTab.begin(), sheetOfTab.end()) + 1;
    const int available = static_cast<int>(workbookTemplate.sheets.size());
    if (available < needed) {
        m_error = QStringLiteral("模板只有%1个工作表，导出需要%2个").arg(available).arg(needed);
        return;
    }
    rowsPerSheet = std::max(rowsPerSheet, 1);

    QStringList names;
    for (const TemplateSheet& sheet : workbookTemplate.sheets)
        names << sheet.name;

    for (int s = 0; s < available; ++s) {
        const TemplateSheet& templateSheet = workbookTemplate.sheets[static_cast<size_t>(s)];
        std::vector<Title> titles;
        for (const TemplateSheet::Title& title : templateSheet.titles)
            titles.emplace_back(title.column, title.text.toUtf8());
        const auto tab = std::find(sheetOfTab.begin(), sheetOfTab.end(), s);
        const int tabIndex =
            tab == sheetOfTab.end() ? -1 : static_cast<int>(tab - sheetOfTab.begin());

        const auto addSheet = [&](const QString& name, const ReportGrid* grid, int first, int count,
                                  bool begins) {
            m_rows.push_back(std::make_unique<GridSheetRows>(titles, grid, first, count));
            m_content.sheets.push_back(
                {name, grid ? gridWidths(*grid, templateSheet.widths) : templateSheet.widths,
                 m_rows.back().get(), sheetSetup(titles, grid)});
            m_tabOfSheet.push_back(tabIndex);
            m_beginsTab.push_back(begins);
        };
        if (tabIndex < 0) {
            // The sheets of the analyses across bids are left out for a book without them (a
            // CheckDatabase made before the analyses); any other sheet keeps its titles.
            if (s + 1 < ReportLayout::FirstAnalysisTab || s + 1 > ReportLayout::TabCount)
                addSheet(templateSheet.name, nullptr, 0, 0, false);
            continue;
        }
        const ReportGrid& grid = book.grid(tabIndex);
        // The columns shown from the verdicts are titled by their field names, and so is a named
        // column the template has no title for (总价表's 报价浮动率 with a control price).
        const int lastTitled = titles.empty() ? -1 : titles.back().first;
        for (int c = 1; c <= grid.lastColumn(); ++c)
            if (FindingVerdicts::isVerdictField(grid.fieldName(c)) ||
                (c > lastTitled + 1 && !grid.fieldName(c).isEmpty()))
                titles.emplace_back(c - 1, grid.fieldName(c).toUtf8());
        const int rows = grid.dataRowCount();
        int k = 2;
        for (int done = 0; done == 0 || done < rows; done += rowsPerSheet) {
            QString name = templateSheet.name;
            if (done > 0) {
                name = continuationName(templateSheet.name, k, names);
                names << name;
                m_continuations << name;
            }
            addSheet(name, &grid, ReportGrid::FirstDataRow + done,
                     std::min(rowsPerSheet, rows - done), done == 0);
        }
    }
}

ReportWorkbook::~ReportWorkbook() = default;
