#include "loadcheckdatabase.h"

#include "adjustunitpricereport.h"
#include "cataloguerows.h"
#include "checkdatabasefile.h"
#include "checknames.h"
#include "colourreportgroups.h"
#include "connection.h"
#include "findingverdicts.h"
#include "numbertext.h"
#include "progress.h"
#include "referencenames.h"
#include "reportbook.h"
#include "reportlayout.h"
#include "sqlstatement.h"
#include "sqltext.h"
#include "verdicts.h"

namespace {

constexpr int LabourTab = 5;
constexpr int PumpEveryRows = 512;

const QString RefusalTitle = QStringLiteral("错误提示");

bool isAccessName(const QString& path) {
    return path.right(4).toLower() == QStringLiteral(".mdb");
}

// Writes field k of the current record into cell (row, k): numbers stay numbers in numeric
// columns and become their exact text in text columns; texts are copied as UTF-8.
void storeField(ReportGrid& grid, const SqlStatement& statement, int field, int row) {
    const int c = field + 1;
    switch (statement.columnType(field)) {
    case SqlStatement::Type::Integer:
    case SqlStatement::Type::Float:
        grid.setNumber(row, c, statement.columnDouble(field));
        break;
    case SqlStatement::Type::Text:
    case SqlStatement::Type::Blob: {
        const QByteArrayView text = statement.columnUtf8(field);
        if (grid.column(c).kind == ReportGrid::Kind::Number)
            grid.setText(row, c, QString::fromUtf8(text));
        else
            grid.setUtf8(row, c, text);
        break;
    }
    case SqlStatement::Type::Null:
        break;
    }
}

// Appends the rows of one stored query to the grid, stepping the query straight into the cells;
// false when a stop was requested.
bool appendQuery(SqlStatement& statement, ReportGrid& grid, Progress& progress) {
    const int fields = statement.columnCount();
    const int shown = std::min(fields, ReportGrid::ColumnCount - 1);
    if (grid.dataRowCount() == 0)
        for (int k = 0; k < shown; ++k)
            grid.setFieldName(k + 1, statement.columnName(k));
    progress.setMaximum(0);
    qint64 read = 0;
    while (statement.next()) {
        const int row = grid.appendRows(1);
        for (int k = 0; k < shown; ++k)
            storeField(grid, statement, k, row);
        if (++read % PumpEveryRows == 0) {
            progress.setPosition(read);
            progress.pump();
            if (!progress.running())
                return false;
        }
    }
    return true;
}

// True when the database holds a view of this name (a table or a broken view is not one).
bool hasView(Connection& connection, const QString& name) {
    SqlStatement query(
        connection, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'view' AND name = ?"));
    return query.isValid() && query.bindText(1, name) && query.next();
}

// True when the statement compiles: the tables and views it reads exist.
bool compiles(Connection& connection, const QString& sql) {
    return SqlStatement(connection, sql).isValid();
}

LoadResult refused(LoadResult::Refusal refusal, const QString& text) {
    LoadResult result;
    result.outcome = Outcome::failed(PromptIcon::Question, RefusalTitle, text);
    result.refusal = refusal;
    return result;
}

LoadResult stopped() {
    LoadResult result;
    result.outcome = Outcome::stopped();
    return result;
}

// The catalogue's notes are one text each, written over columns 2..5.
void mergeCatalogueNotes(ReportGrid& grid) {
    for (int row = ReportGrid::FirstDataRow; row < ReportGrid::FirstDataRow + grid.dataRowCount();
         ++row)
        if (const int id = CatalogueRows::id(grid, row);
            id >= CatalogueRows::FirstNoteId && id <= CatalogueRows::LastNoteId)
            grid.merge(row, 2, 5);
}

} // namespace

LoadResult LoadCheckDatabase(ReportBook& book, const QString& path, float tolerance,
                             Progress& progress) {
    if (!isAccessName(path))
        return refused(LoadResult::Refusal::NotAccessFile,
                       QStringLiteral("选择的不是ACCESS文件(*.mdb)"));
    // Read only: loading a file never changes it.
    Connection connection;
    if (!IsCheckDatabase(path) || !connection.open(path, Connection::Mode::ReadOnly))
        return refused(LoadResult::Refusal::NotCheckDatabase,
                       QStringLiteral("选择的文件不是本软件生成的检查表文件"));

    const int n = book.tabCount();
    // The captions of the analysis tabs whose view the database lacks: it was made before the
    // analyses across bids (or saved from a report without them).
    QStringList absentTabs;
    for (size_t i = 0; i < CheckNames::ReportQueries.size(); ++i) {
        const int tab = CheckNames::ReportQueryTabs[i];
        const QString& name = CheckNames::ReportQueries[i];
        if (tab > book.tabCount())
            continue;
        // The tab's first query decides whether an analysis tab is there; a later one only
        // adds rows.
        const bool first = i == 0 || CheckNames::ReportQueryTabs[i - 1] != tab;
        if (tab >= ReportLayout::FirstAnalysisTab && !hasView(connection, name)) {
            if (first)
                absentTabs << book.caption(tab - 1);
            continue;
        }
        SqlStatement query(connection,
                           SqlText::commandSql(QString(QStringLiteral("exec ") + name)));
        if (!query.isValid())
            continue;
        // The step counts the tab being filled, so it stays within its total.
        progress.setStatus(QStringLiteral("正在打开‘%1’ %2/%3").arg(name).arg(tab).arg(n + 2));
        ReportGrid& grid = book.grid(tab - 1);
        if (!appendQuery(query, grid, progress))
            return stopped();
        if (i == 0)
            mergeCatalogueNotes(grid);
        progress.pump();
        if (!progress.running())
            return stopped();
    }

    // The tab of the findings against a control price comes only with its view, after the others.
    if (hasView(connection, ReferenceNames::ComparisonQuery) &&
        !book.find(ReportLayout::caption(ReportLayout::ReferenceTab))) {
        SqlStatement query(connection,
                           SqlText::commandSql(
                               QString(QStringLiteral("exec ") + ReferenceNames::ComparisonQuery)));
        if (query.isValid()) {
            progress.setStatus(QStringLiteral("正在打开‘%1’ %2/%3")
                                   .arg(ReferenceNames::ComparisonQuery)
                                   .arg(book.tabCount() + 1)
                                   .arg(book.tabCount() + 3));
            if (!appendQuery(query, AddReferenceTab(book), progress))
                return stopped();
        }
    }

    LoadResult result;
    result.savedReport =
        compiles(connection, QStringLiteral("select * from ") + CheckNames::SavedReportProbeTable);
    // A database that holds verdicts shows them right of every finding tab's columns; a finding
    // the reviewer confirmed or asked about stays whatever the tolerance.
    result.reviewed = Verdicts::hasTables(connection);
    if (result.reviewed)
        FindingVerdicts::AddVerdictColumns(book, Verdicts::read(connection));
    connection.close();
    if (!result.savedReport)
        AdjustUnitPriceReport(book, tolerance, progress,
                              result.reviewed ? FindingVerdicts::holdsRow
                                              : std::function<bool(const ReportGrid&, int)>());
    ColourReportGroups(book, progress);
    // Narrowing and colouring run to their end; a stop asked for meanwhile still ends the load.
    if (!progress.running())
        return stopped();

    // An analysis tab without its view goes, so such a database shows the tabs it always did;
    // one whose view returns no rows stays, with its field names.
    for (int t = book.tabCount() - 1; t >= ReportLayout::FirstAnalysisTab - 1; --t)
        if (absentTabs.contains(book.caption(t)))
            book.removeTab(t);
    // A row whose first field is empty is still a row: only a query without rows drops the tab.
    if (book.tabCount() > LabourTab - 1 && book.grid(LabourTab - 1).dataRowCount() == 0)
        book.removeTab(LabourTab - 1);
    if (result.reviewed)
        FindingVerdicts::AddVerdictTallies(book);
    return result;
}
