#include "savereports.h"

#include "checknames.h"
#include "connection.h"
#include "preparedquery.h"
#include "progress.h"
#include "reportbook.h"
#include "reportlayout.h"
#include "sqltext.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int SavedColumns = 17;
constexpr int PumpEveryRows = 512;

const QString ErrorTitle = QStringLiteral("错误提示：");

QString tableName(const QString& caption) {
    return caption.endsWith(u'表') ? caption : caption + u'表';
}

// True for the tabs of the analyses across bids: their empty numeric cells mean "no value"
// (no majority, no common items) and are saved as NULL, not as 0.
bool isAnalysisTab(const QString& caption) {
    for (int t = ReportLayout::FirstAnalysisTab; t <= ReportLayout::TabCount; ++t)
        if (caption == ReportLayout::caption(t))
            return true;
    return false;
}

// Drops the views of the analysis tabs the book does not show (a report of a CheckDatabase
// made before the analyses), so the saved file opens again with the tabs it was saved with.
bool dropAbsentAnalysisViews(sqlite3* db, const ReportBook& book, QString& error) {
    for (size_t i = 0; i < CheckNames::ReportQueries.size(); ++i) {
        const int tab = CheckNames::ReportQueryTabs[i];
        if (tab < ReportLayout::FirstAnalysisTab || book.find(ReportLayout::caption(tab)))
            continue;
        const QByteArray sql = (QStringLiteral("DROP VIEW IF EXISTS ") +
                                SqlText::quotedIdentifier(CheckNames::ReportQueries[i]))
                                   .toUtf8();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }
    return true;
}

// Writes the data rows of one grid into its table; counts the rows the database refused.
// False when a stop was requested.
bool writeTab(sqlite3* db, const ReportGrid& grid, const QString& caption, SaveResult& result,
              Progress& progress) {
    const bool emptyAsNull = isAnalysisTab(caption);
    // The titled columns and their grid columns: parameter k + 1 takes grid column saved[k].
    QStringList titles;
    std::vector<int> saved;
    for (int c = 1; c <= SavedColumns; ++c)
        if (!grid.fieldName(c).isEmpty()) {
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
    const QByteArray sql =
        (QStringLiteral("INSERT INTO ") + SqlText::quotedIdentifier(tableName(caption)) +
         QStringLiteral(" ( ") + titles.join(QStringLiteral(" , ")) +
         QStringLiteral(" ) VALUES ( ") + marks.join(QStringLiteral(" , ")) + QStringLiteral(" )"))
            .toUtf8();

    auto refuse = [&result](qint64 count, const char* reason) {
        if (result.rejectedRows == 0)
            result.firstError = QString::fromUtf8(reason);
        result.rejectedRows += count;
    };
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &statement,
                           nullptr) != SQLITE_OK) {
        refuse(rows, sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return true;
    }
    for (int r = 0; r < rows; ++r) {
        const int row = ReportGrid::FirstDataRow + r;
        for (size_t k = 0; k < saved.size(); ++k) {
            const int c = saved[k];
            const int parameter = static_cast<int>(k) + 1;
            if (emptyAsNull && grid.isEmpty(row, c)) {
                sqlite3_bind_null(statement, parameter);
            } else if (grid.column(c).kind == ReportGrid::Kind::Number) {
                // An empty numeric cell is stored as 0, as other readers of saved reports
                // expect a number there.
                sqlite3_bind_double(statement, parameter, grid.number(row, c));
            } else if (grid.isNumber(row, c)) {
                const QByteArray text = grid.text(row, c).toUtf8();
                sqlite3_bind_text(statement, parameter, text.constData(),
                                  static_cast<int>(text.size()), SQLITE_TRANSIENT);
            } else {
                const QByteArrayView text = grid.utf8(row, c);
                sqlite3_bind_text(statement, parameter, text.data() ? text.data() : "",
                                  static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        if (sqlite3_step(statement) != SQLITE_DONE)
            refuse(1, sqlite3_errmsg(db));
        sqlite3_reset(statement);
        if ((r + 1) % PumpEveryRows == 0) {
            progress.setPosition(r + 1);
            progress.pump();
            if (!progress.running()) {
                sqlite3_finalize(statement);
                return false;
            }
        }
    }
    sqlite3_finalize(statement);
    progress.setPosition(rows);
    return true;
}

// True when a database made from this template opens again as a saved report: it holds the
// catalogue query and the table that marks a saved report.
bool isSaveTemplate(sqlite3* db) {
    return PreparedQuery::compiles(db, SqlText::commandSql(QString(QStringLiteral("exec ") +
                                                                   CheckNames::CatalogueQuery))) &&
           PreparedQuery::compiles(db,
                                   SqlText::commandSql(QString(QStringLiteral("exec ") +
                                                               CheckNames::SavedReportProbeTable)));
}

SaveResult failure(SaveResult::Outcome outcome, const QString& message) {
    SaveResult result;
    result.outcome = outcome;
    result.title = ErrorTitle;
    result.message = message;
    return result;
}

// A copy of the template under a temporary name beside the target; removed again unless
// released. Empty file name when the copy could not be made.
bool copyTemplate(const QString& templatePath, QTemporaryFile& copy, QString& reason) {
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly)) {
        reason = templatePath + QStringLiteral("：") + source.errorString();
        return false;
    }
    if (!copy.open()) {
        reason = QStringLiteral("无法在文件夹 %1 中建立文件（%2）")
                     .arg(QFileInfo(copy.fileTemplate()).absolutePath(), copy.errorString());
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (copy.write(bytes) != bytes.size() || !copy.flush()) {
        reason = copy.fileName() + QStringLiteral("：") + copy.errorString();
        return false;
    }
    copy.close();
    // A saved report is an ordinary file of the reviewer's, not a private temporary one.
    copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace

SaveResult SaveReports(const ReportBook& book, const QString& target, const QString& templatePath,
                       Progress& progress) {
    using Outcome = SaveResult::Outcome;
    if (target.right(4).toLower() != QStringLiteral(".mdb"))
        return failure(Outcome::BadExtension, QStringLiteral("文件后缀名必须为‘.mdb’"));

    const QFileInfo targetInfo(target);
    QTemporaryFile copy(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                        QStringLiteral(".XXXXXX"));
    QString reason;
    if (!copyTemplate(templatePath, copy, reason))
        return failure(Outcome::CopyFailed, QStringLiteral("复制文件失败\n") + reason);

    const int tabs = book.tabCount();
    Connection connection;
    if (!connection.open(copy.fileName()) || !connection.beginTransaction())
        return failure(Outcome::WriteFailed,
                       QStringLiteral("无法写入文件：") + target + u'\n' + connection.lastError());
    // A template without the report tables would replace the target with a file that opens as
    // nothing the reviewer saved.
    if (!isSaveTemplate(connection.handle())) {
        connection.rollbackTransaction();
        return failure(Outcome::WriteFailed, QStringLiteral("无法写入文件：") + target + u'\n' +
                                                 templatePath +
                                                 QStringLiteral("：不是保存检查表用的模板文件"));
    }

    SaveResult result;
    for (int i = 0; i < tabs; ++i) {
        progress.setStatus(
            QStringLiteral("正在读取‘%1’表  %2/%3").arg(book.caption(i)).arg(i + 1).arg(tabs + 1));
        if (!writeTab(connection.handle(), book.grid(i), book.caption(i), result, progress)) {
            connection.rollbackTransaction();
            return {Outcome::Stopped, {}, {}, 0, {}};
        }
    }
    if (QString error; !dropAbsentAnalysisViews(connection.handle(), book, error)) {
        connection.rollbackTransaction();
        return failure(Outcome::WriteFailed,
                       QStringLiteral("无法写入文件：") + target + u'\n' + error);
    }
    progress.setStatus(QStringLiteral("正在保存到文件 %1  %2/%3")
                           .arg(targetInfo.fileName())
                           .arg(tabs + 1)
                           .arg(tabs + 1));
    if (!connection.commitTransaction()) {
        const QString error = connection.lastError();
        connection.rollbackTransaction();
        return failure(Outcome::WriteFailed,
                       QStringLiteral("无法写入文件：") + target + u'\n' + error);
    }
    connection.close();

    // Replaces the target in one step; until here an existing file was left as it was.
    if (std::rename(QFile::encodeName(copy.fileName()).constData(),
                    QFile::encodeName(targetInfo.absoluteFilePath()).constData()) != 0)
        return failure(Outcome::WriteFailed, QStringLiteral("无法写入文件：") + target + u'\n' +
                                                 QString::fromLocal8Bit(std::strerror(errno)));
    copy.setAutoRemove(false);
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
