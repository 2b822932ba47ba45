// Builds the workbook template the spreadsheet export starts from:
//   veredo-makeworkbook SOURCE OUTPUT
// SOURCE is the CheckDatabase template's SQL source (loaded into a database in memory) or a
// CheckDatabase. Sheet t (1..11) is named after report tab t, holds in row 1 the field names of
// the tab's first report query (run with LIMIT 0) in bold, and has the tab's column widths.
// The template is written beside OUTPUT under a temporary name and renamed into place only
// when complete.

#include "checknames.h"
#include "connection.h"
#include "reportgrid.h"
#include "reportlayout.h"
#include "safefile.h"
#include "sqlstatement.h"
#include "workbookcontent.h"
#include "xlsworkbookwriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>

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
bool fieldNames(Connection& db, const QString& query, std::vector<QByteArray>& names,
                QString& error) {
    const SqlStatement statement(db, QStringLiteral("SELECT * FROM ") + quotedName(query) +
                                         QStringLiteral(" LIMIT 0"));
    if (!statement.isValid()) {
        error = query + QStringLiteral(": ") + statement.lastError();
        return false;
    }
    const int count = std::min(statement.columnCount(), ReportGrid::ColumnCount - 1);
    for (int k = 0; k < count; ++k)
        names.push_back(statement.columnName(k).toUtf8());
    return true;
}

// Opens the source: a database file as it is (read only), an SQL source loaded into memory.
bool openSource(Connection& db, const QString& path, QString& error) {
    if (!path.endsWith(QStringLiteral(".sql"))) {
        if (!db.open(path, Connection::Mode::ReadOnly)) {
            error = path + QStringLiteral(": ") + db.lastError();
            return false;
        }
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    if (!db.openInMemory() || !db.executeScript(QString::fromUtf8(file.readAll()))) {
        error = path + QStringLiteral(": ") + db.lastError();
        return false;
    }
    return true;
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
    Connection db;
    if (!openSource(db, source, error))
        return fail(error);

    std::vector<std::unique_ptr<TitleRow>> rows;
    WorkbookContent content;
    for (int t = 1; t <= ReportLayout::TabCount; ++t) {
        size_t first = 0;
        while (CheckNames::ReportQueryTabs[first] != t)
            ++first;
        std::vector<QByteArray> titles;
        if (!fieldNames(db, CheckNames::ReportQueries[first], titles, error))
            return fail(error);
        WorkbookSheet sheet;
        sheet.name = ReportLayout::caption(t);
        const int columns =
            std::max<int>(ReportLayout::LaidOutColumns, static_cast<int>(titles.size()));
        for (int c = 1; c <= columns; ++c) {
            const int pixels = c <= ReportLayout::LaidOutColumns ? ReportLayout::column(t, c).width
                                                                 : ReportGrid::Column{}.width;
            sheet.widths.push_back({c - 1, c - 1, SheetWidthOfGridColumn(pixels)});
        }
        rows.push_back(std::make_unique<TitleRow>(std::move(titles)));
        sheet.rows = rows.back().get();
        content.sheets.push_back(std::move(sheet));
    }
    db.close();

    SafeFile file(output);
    if (!file.open())
        return fail(file.errorText());
    const WorkbookWriteResult written = WriteXlsWorkbook(content, file.temporaryPath(), {});
    if (!written.written())
        return fail(written.error);
    if (!file.commit())
        return fail(file.errorText());
    return 0;
}
