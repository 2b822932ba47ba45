#include "loadcheckdatabase.h"

#include "adjustunitpricereport.h"
#include "cataloguerows.h"
#include "checknames.h"
#include "colourreportgroups.h"
#include "connection.h"
#include "numbertext.h"
#include "preparedquery.h"
#include "progress.h"
#include "reportbook.h"
#include "reportlayout.h"
#include "sqltext.h"

#include <sqlite3.h>

namespace {

constexpr int LabourTab = 5;
constexpr int PumpEveryRows = 512;

const QString RefusalTitle = QStringLiteral("错误提示");

bool isAccessName(const QString& path) {
    return path.right(4).toLower() == QStringLiteral(".mdb");
}

// Writes field k of the current record into cell (row, k): numbers stay numbers in numeric
// columns and become their exact text in text columns; texts are copied as UTF-8.
void storeField(ReportGrid& grid, sqlite3_stmt* statement, int field, int row) {
    const int c = field + 1;
    const bool numeric = grid.column(c).kind == ReportGrid::Kind::Number;
    switch (sqlite3_column_type(statement, field)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        grid.setNumber(row, c, sqlite3_column_double(statement, field));
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, field));
        const int bytes = sqlite3_column_bytes(statement, field);
        if (numeric)
            grid.setText(row, c, QString::fromUtf8(text, bytes));
        else
            grid.setUtf8(row, c, QByteArrayView(text, bytes));
        break;
    }
    default:
        break;
    }
}

// Appends the rows of one stored query to the grid; false when a stop was requested.
bool appendQuery(sqlite3_stmt* statement, ReportGrid& grid, Progress& progress) {
    const int fields = sqlite3_column_count(statement);
    const int shown = std::min(fields, ReportGrid::ColumnCount - 1);
    if (grid.dataRowCount() == 0)
        for (int k = 0; k < shown; ++k)
            grid.setFieldName(k + 1, QString::fromUtf8(sqlite3_column_name(statement, k)));
    progress.setMaximum(0);
    qint64 read = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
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
bool hasView(sqlite3* db, const QString& name) {
    const PreparedQuery query(
        db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'view' AND name = ?"));
    if (!query.valid())
        return false;
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(query.get(), 1, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
    return sqlite3_step(query.get()) == SQLITE_ROW;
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

bool IsCheckDatabase(const QString& path) {
    Connection connection;
    return connection.open(path) &&
           PreparedQuery::runs(connection.handle(),
                               QStringLiteral("select * from ") + CheckNames::CatalogueQuery);
}

LoadResult LoadCheckDatabase(ReportBook& book, const QString& path, float tolerance,
                             Progress& progress) {
    using Outcome = LoadResult::Outcome;
    if (!isAccessName(path))
        return {Outcome::NotAccessFile, RefusalTitle,
                QStringLiteral("选择的不是ACCESS文件(*.mdb)")};
    Connection connection;
    if (!connection.open(path) ||
        !PreparedQuery::runs(connection.handle(),
                             QStringLiteral("select * from ") + CheckNames::CatalogueQuery))
        return {Outcome::NotCheckDatabase, RefusalTitle,
                QStringLiteral("选择的文件不是本软件生成的检查表文件")};

    const int n = book.tabCount();
    // The captions of the analysis tabs whose view the database lacks: it was made before the
    // analyses across bids (or saved from a report without them).
    QStringList absentTabs;
    for (size_t i = 0; i < CheckNames::ReportQueries.size(); ++i) {
        const int tab = CheckNames::ReportQueryTabs[i];
        const QString& name = CheckNames::ReportQueries[i];
        if (tab > book.tabCount())
            continue;
        if (tab >= ReportLayout::FirstAnalysisTab && !hasView(connection.handle(), name)) {
            absentTabs << book.caption(tab - 1);
            continue;
        }
        const PreparedQuery query(connection.handle(),
                                  SqlText::commandSql(QString(QStringLiteral("exec ") + name)));
        if (!query.valid())
            continue;
        // The step counts the tab being filled, so it stays within its total.
        progress.setStatus(QStringLiteral("正在打开‘%1’ %2/%3").arg(name).arg(tab).arg(n + 2));
        ReportGrid& grid = book.grid(tab - 1);
        if (!appendQuery(query.get(), grid, progress))
            return {Outcome::Stopped, {}, {}};
        if (i == 0)
            mergeCatalogueNotes(grid);
        progress.pump();
        if (!progress.running())
            return {Outcome::Stopped, {}, {}};
    }

    LoadResult result;
    result.savedReport = PreparedQuery::compiles(
        connection.handle(), QStringLiteral("select * from ") + CheckNames::SavedReportProbeTable);
    connection.close();
    if (!result.savedReport)
        AdjustUnitPriceReport(book, tolerance, progress);
    ColourReportGroups(book, progress);
    // Narrowing and colouring run to their end; a stop asked for meanwhile still ends the load.
    if (!progress.running())
        return {Outcome::Stopped, {}, {}};

    // An analysis tab without its view goes, so such a database shows the tabs it always did;
    // one whose view returns no rows stays, with its field names.
    for (int t = book.tabCount() - 1; t >= ReportLayout::FirstAnalysisTab - 1; --t)
        if (absentTabs.contains(book.caption(t)))
            book.removeTab(t);
    // A row whose first field is empty is still a row: only a query without rows drops the tab.
    if (book.tabCount() > LabourTab - 1 && book.grid(LabourTab - 1).dataRowCount() == 0)
        book.removeTab(LabourTab - 1);
    return result;
}
