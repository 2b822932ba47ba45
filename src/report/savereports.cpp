#include "savereports.h"

#include "checkdatabasefile.h"
#include "checknames.h"
#include "connection.h"
#include "findingverdicts.h"
#include "progress.h"
#include "reportbook.h"
#include "reportlayout.h"
#include "safefile.h"
#include "sqlstatement.h"
#include "sqltext.h"
#include "verdicts.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

constexpr int SavedColumns = 17;
constexpr int PumpEveryRows = 512;

const QString ErrorTitle = QStringLiteral("错误提示：");
const QString FloatRateField = QStringLiteral("报价浮动率");

QString tableName(const QString& caption) {
    return caption.endsWith(u'表') ? caption : caption + u'表';
}

// True for the tabs of the analyses across bids: their empty numeric cells mean "no value"
// (no majority, no common items) and are saved as NULL, not as 0.
bool isAnalysisTab(const QString& caption) {
    for (int t = ReportLayout::FirstAnalysisTab; t <= ReportLayout::AllTabCount; ++t)
        if (caption == ReportLayout::caption(t))
            return true;
    return false;
}

// Drops the views of the analysis tabs the book does not show (a report of a CheckDatabase
// made before the analyses), so the saved file opens again with the tabs it was saved with.
bool dropAbsentAnalysisViews(Connection& db, const ReportBook& book, QString& error) {
    for (size_t i = 0; i < CheckNames::ReportQueries.size(); ++i) {
        const int tab = CheckNames::ReportQueryTabs[i];
        if (tab < ReportLayout::FirstAnalysisTab || book.find(ReportLayout::caption(tab)))
            continue;
        SqlStatement drop(db, QStringLiteral("DROP VIEW IF EXISTS ") +
                                  SqlText::quotedIdentifier(CheckNames::ReportQueries[i]));
        if (!drop.run()) {
            error = drop.lastError();
            return false;
        }
    }
    return true;
}

// Copies the verdicts and their log from the database the reports were read from.
bool copyVerdicts(Connection& db, const QString& source, QString& error) {
    if (!QFileInfo::exists(source))
        return true;
    Connection from;
    if (!from.open(source, Connection::Mode::ReadOnly)) {
        error = from.lastError();
        return false;
    }
    if (!Verdicts::hasTables(from))
        return true;
    std::vector<Verdicts::Record> records;
    for (const auto& [key, record] : Verdicts::read(from))
        records.push_back(record);
    return Verdicts::createTables(db, error) && Verdicts::putRecords(db, records, error) &&
           Verdicts::appendLog(db, Verdicts::readLog(from), error);
}

// Writes the data rows of one grid into its table; counts the rows the database refused.
// False when a stop was requested.
bool writeTab(Connection& db, const ReportGrid& grid, const QString& caption, SaveResult& result,
              Progress& progress) {
    const bool emptyAsNull = isAnalysisTab(caption);
    // The titled columns and their grid columns: parameter k + 1 takes grid column saved[k].
    QStringList titles;
    std::vector<int> saved;
    // 总价表 with a control price has 报价浮动率 beyond them (addReferenceTables made its column).
    const int last =
        caption == ReportLayout::caption(8) && grid.fieldName(SavedColumns + 1) == FloatRateField
            ? SavedColumns + 1
            : SavedColumns;
    for (int c = 1; c <= last; ++c)
        if (!grid.fieldName(c).isEmpty() && !FindingVerdicts::isVerdictField(grid.fieldName(c))) {
            titles << SqlText::quotedIdentifier(grid.fieldName(c));
            saved.push_back(c);
        }
    const int rows = grid.dataRowCount();
    progress.setMaximum(rows);
    if (rows == 0 || titles.isEmpty())
        return true;
    QStringList marks;
    for (qsizetype k = 0; k < titles.size(); ++k)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO ") +
                        SqlText::quotedIdentifier(tableName(caption)) + QStringLiteral(" ( ") +
                        titles.join(QStringLiteral(" , ")) + QStringLiteral(" ) VALUES ( ") +
                        marks.join(QStringLiteral(" , ")) + QStringLiteral(" )");

    auto refuse = [&result](qint64 count, const QString& reason) {
        if (result.rejectedRows == 0)
            result.firstError = reason;
        result.rejectedRows += count;
    };
    SqlStatement statement(db, sql);
    if (!statement.isValid()) {
        refuse(rows, statement.lastError());
        return true;
    }
    for (int r = 0; r < rows; ++r) {
        const int row = ReportGrid::FirstDataRow + r;
        for (size_t k = 0; k < saved.size(); ++k) {
            const int c = saved[k];
            const int parameter = static_cast<int>(k) + 1;
            if (emptyAsNull && grid.isEmpty(row, c)) {
                statement.bindNull(parameter);
            } else if (grid.column(c).kind == ReportGrid::Kind::Number) {
                // A blank numeric cell means "no value" (a note's count, the rank of a summary
                // row): it is stored as NULL, so that it opens blank again and never reads as a
                // count of 0.
                if (grid.isEmpty(row, c))
                    statement.bindNull(parameter);
                else
                    statement.bindDouble(parameter, grid.number(row, c));
            } else if (grid.isNumber(row, c)) {
                statement.bindText(parameter, grid.text(row, c));
            } else {
                // The grid keeps the text until the row is written.
                statement.bindUtf8InPlace(parameter, grid.utf8(row, c));
            }
        }
        if (!statement.run())
            refuse(1, statement.lastError());
        if ((r + 1) % PumpEveryRows == 0) {
            progress.setPosition(r + 1);
            progress.pump();
            if (!progress.running())
                return false;
        }
    }
    progress.setPosition(rows);
    return true;
}

// True when a database made from this template opens again as a saved report: it holds the
// catalogue query and the table that marks a saved report.
bool isSaveTemplate(Connection& db) {
    for (const QString& name : {CheckNames::CatalogueQuery, CheckNames::SavedReportProbeTable})
        if (!SqlStatement(db, SqlText::commandSql(QString(QStringLiteral("exec ") + name)))
                 .isValid())
            return false;
    return true;
}

// A report with a control price keeps what the template has no room for: the table and view of
// the tab 控制价对比 and the column 报价浮动率 of 总价表. Made only then, so a report without a
// control price is saved as it always was.
bool addReferenceTables(Connection& db, const ReportBook& book, QString& error) {
    QString sql;
    if (book.find(ReportLayout::caption(ReportLayout::ReferenceTab)))
        sql += QStringLiteral(
            "CREATE TABLE 控制价对比表 (单位工程 TEXT, 项目编码 TEXT, 项目名称 TEXT, 计量单位 "
            "TEXT, "
            "投标文件 TEXT, 工程量 REAL, 招标工程量 REAL, 单价 REAL, 控制价单价 REAL, 超出比例 "
            "REAL, "
            "检查结果 TEXT, 说明 TEXT);"
            "CREATE VIEW 控制价对比查询 AS SELECT * FROM 控制价对比表 ORDER BY rowid;");
    const ReportGrid* totals = book.find(ReportLayout::caption(8));
    if (totals && totals->fieldName(SavedColumns + 1) == FloatRateField)
        sql += QStringLiteral("ALTER TABLE 总价表 ADD COLUMN 报价浮动率 REAL;");
    if (sql.isEmpty() || db.executeScript(sql))
        return true;
    error = db.lastError();
    return false;
}

SaveResult failure(SaveResult::Failure kind, const QString& message) {
    SaveResult result;
    result.outcome = Outcome::failed(PromptIcon::Question, ErrorTitle, message);
    result.failure = kind;
    return result;
}

} // namespace

SaveResult SaveReports(const ReportBook& book, const QString& target, const QString& templatePath,
                       Progress& progress, const QString& verdictSource) {
    using Failure = SaveResult::Failure;
    if (target.right(4).toLower() != QStringLiteral(".mdb"))
        return failure(Failure::BadExtension, QStringLiteral("文件后缀名必须为‘.mdb’"));

    // The database is written under a temporary name of its own beside the target and renamed
    // over it only after the commit.
    const QFileInfo targetInfo(target);
    SafeFile file(target);
    if (!file.open())
        return failure(Failure::CopyFailed,
                       QStringLiteral("复制文件失败\n") +
                           QStringLiteral("无法在文件夹 %1 中建立文件（%2）")
                               .arg(targetInfo.absolutePath(), file.errorText()));
    {
        QFile copy(file.temporaryPath());
        QString reason;
        if (!copy.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)) {
            reason = copy.fileName() + QStringLiteral("：") + copy.errorString();
            return failure(Failure::CopyFailed, QStringLiteral("复制文件失败\n") + reason);
        }
        if (!CopyDatabaseTemplate(templatePath, copy, &reason))
            return failure(Failure::CopyFailed, QStringLiteral("复制文件失败\n") + reason);
    }

    const int tabs = book.tabCount();
    Connection connection;
    if (!connection.open(file.temporaryPath()) || !connection.beginTransaction())
        return failure(Failure::WriteFailed,
                       QStringLiteral("无法写入文件：") + target + u'\n' + connection.lastError());
    // A template without the report tables would replace the target with a file that opens as
    // nothing the reviewer saved.
    if (!isSaveTemplate(connection)) {
        connection.rollbackTransaction();
        return failure(Failure::WriteFailed, QStringLiteral("无法写入文件：") + target + u'\n' +
                                                 templatePath +
                                                 QStringLiteral("：不是保存检查表用的模板文件"));
    }

    if (QString error; !addReferenceTables(connection, book, error)) {
        connection.rollbackTransaction();
        return failure(Failure::WriteFailed,
                       QStringLiteral("无法写入文件：") + target + u'\n' + error);
    }

    SaveResult result;
    for (int i = 0; i < tabs; ++i) {
        progress.setStatus(
            QStringLiteral("正在读取‘%1’表  %2/%3").arg(book.caption(i)).arg(i + 1).arg(tabs + 1));
        if (!writeTab(connection, book.grid(i), book.caption(i), result, progress)) {
            connection.rollbackTransaction();
            SaveResult stopped;
            stopped.outcome = Outcome::stopped();
            return stopped;
        }
    }
    if (QString error;
        !dropAbsentAnalysisViews(connection, book, error) ||
        (!verdictSource.isEmpty() && !copyVerdicts(connection, verdictSource, error))) {
        connection.rollbackTransaction();
        return failure(Failure::WriteFailed,
                       QStringLiteral("无法写入文件：") + target + u'\n' + error);
    }
    progress.setStatus(QStringLiteral("正在保存到文件 %1  %2/%3")
                           .arg(targetInfo.fileName())
                           .arg(tabs + 1)
                           .arg(tabs + 1));
    if (!connection.commitTransaction()) {
        const QString error = connection.lastError();
        connection.rollbackTransaction();
        return failure(Failure::WriteFailed,
                       QStringLiteral("无法写入文件：") + target + u'\n' + error);
    }
    // The engine lets go of the file before it is renamed.
    connection.close();

    // Replaces the target in one step; until here an existing file was left as it was.
    if (!file.commit())
        return failure(Failure::WriteFailed,
                       QStringLiteral("无法写入文件：") + target + u'\n' + file.errorText());
    progress.setStatus(QStringLiteral("保存文件结束"));
    return result;
}

QString RejectedRowsMessage(const SaveResult& result) {
    if (result.rejectedRows == 0)
        return {};
    return QStringLiteral("有 %1 行数据未能保存。第一个错误：%2")
        .arg(result.rejectedRows)
        .arg(result.firstError);
}
