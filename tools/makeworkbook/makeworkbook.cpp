// Builds the workbook template the spreadsheet export starts from:
//   veredo-makeworkbook SOURCE OUTPUT
// SOURCE is the CheckDatabase template's SQL source (loaded into a database in memory) or a
// CheckDatabase. Sheet t (1..11) is named after report tab t, holds in row 1 the field names of
// the tab's first report query (run with LIMIT 0) in bold, and has the tab's column widths.
// The template is written beside OUTPUT first and renamed into place only when complete.

#include "checknames.h"
#include "reportgrid.h"
#include "reportlayout.h"
#include "workbookcontent.h"
#include "xlsworkbookwriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A template sheet: its titles in row 0 and nothing else.
class TitleRow final : public SheetRows {
public:
    explicit TitleRow(std::vector<QByteArray> titles) : m_titles(std::move(titles)) {}
    int rowCount() const override { return 1; }
    void cells(int, std::vector<SheetCell>& cells) const override {
        cells.clear();
        for (size_t c = 0; c < m_titles.size(); ++c) {
            SheetCell cell;
            cell.kind = SheetCell::Kind::Text;
            cell.column = static_cast<int>(c);
            cell.utf8 = m_titles[c];
            cell.style.bold = true;
            cells.push_back(cell);
        }
    }

private:
    std::vector<QByteArray> m_titles;
};

int fail(const QString& message) {
    std::fprintf(stderr, "veredo-makeworkbook: %s\n", message.toLocal8Bit().constData());
    return 1;
}

QString quotedName(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The field names of a query, at most the grid's 18 data columns.
bool fieldNames(sqlite3* db, const QString& query, std::vector<QByteArray>& names, QString& error) {
    const QByteArray sql =
        (QStringLiteral("SELECT * FROM ") + quotedName(query) + QStringLiteral(" LIMIT 0"))
            .toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &statement,
                           nullptr) != SQLITE_OK) {
        error = query + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return false;
    }
    const int count = std::min(sqlite3_column_count(statement), ReportGrid::ColumnCount - 1);
    for (int k = 0; k < count; ++k)
        names.emplace_back(sqlite3_column_name(statement, k));
    sqlite3_finalize(statement);
    return true;
}

// Opens the source: a database file as it is, an SQL source loaded into memory.
sqlite3* openSource(const QString& path, QString& error) {
    sqlite3* db = nullptr;
    if (!path.endsWith(QStringLiteral(".sql"))) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK) {
            error = path + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close(db);
            return nullptr;
        }
        return db;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return nullptr;
    }
    const QByteArray sql = file.readAll();
    char* message = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK ||
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        error =
            path + QStringLiteral(": ") + QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: veredo-makeworkbook SOURCE.sql|DATABASE OUTPUT\n");
        return 2;
    }
    const QString source = QFile::decodeName(argv[1]);
    const QString output = QFile::decodeName(argv[2]);

    QString error;
    sqlite3* db = openSource(source, error);
    if (!db)
        return fail(error);

    std::vector<std::unique_ptr<TitleRow>> rows;
    WorkbookContent content;
    for (int t = 1; t <= ReportLayout::TabCount; ++t) {
        size_t first = 0;
        while (CheckNames::ReportQueryTabs[first] != t)
            ++first;
        std::vector<QByteArray> titles;
        if (!fieldNames(db, CheckNames::ReportQueries[first], titles, error)) {
            sqlite3_close(db);
            return fail(error);
        }
        WorkbookSheet sheet;
        sheet.name = ReportLayout::caption(t);
        const int columns =
            std::max<int>(ReportLayout::LaidOutColumns, static_cast<int>(titles.size()));
        for (int c = 1; c <= columns; ++c) {
            const int pixels = c <= ReportLayout::LaidOutColumns ? ReportLayout::column(t, c).width
                                                                 : ReportGrid::Column{}.width;
            sheet.widths.push_back({c - 1, c - 1, ColumnWidthFromPixels(pixels)});
        }
        rows.push_back(std::make_unique<TitleRow>(std::move(titles)));
        sheet.rows = rows.back().get();
        content.sheets.push_back(std::move(sheet));
    }
    sqlite3_close(db);

    const QString partial = output + QStringLiteral(".partial");
    const WorkbookWriteResult written = WriteXlsWorkbook(content, partial, {});
    if (!written.written()) {
        QFile::remove(partial);
        return fail(written.error);
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        QFile::remove(partial);
        return fail(output + QStringLiteral(": cannot be written"));
    }
    return 0;
}
