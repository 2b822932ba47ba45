/*
 * Counts the rows of each check query in a check database, stores the counts in the catalogue
 * table and turns them into the aligned text summary shown after a run. RunChecks opens the
 * connection, counts the seven queries through the record set, writes all counts in one
 * transaction and closes the connection. On any failure, the shared fail lambda records the error,
 * rolls back, closes and returns an empty text. The three summary builders share summaryLine,
 * which pads by GBK byte length rather than character count, so each Chinese character takes two
 * columns.
 */
#include "runchecks.h"

#include "checknames.h"
#include "connection.h"
#include "gbk.h"
#include "recordset.h"
#include "referencenames.h"

namespace {

// When the line is already that long or longer, nothing is added and nothing is cut.
void padToBytes(QString& line, qsizetype bytes) {
    const qsizetype missing = bytes - Gbk::byteLength(line);
    if (missing > 0)
        line += QString(missing, u' ');
}

// "综合单价为0查询" -> "综合单价为0的错误".
QString summaryLabel(const QString& query) {
    QString label = query;
    return label.replace(QStringLiteral("查询"), QStringLiteral("的错误"));
}

// "    k、label", the count and "条" in the summary's columns (31 and 39 GBK bytes: room for a
// count of seven digits and a blank); a longer count still keeps a blank before "条".
QString summaryLine(int k, const QString& label, qint64 count) {
    // Example with k=1 and label "综合单价为0的错误": 4 blanks, "1", "、" (2 bytes) and the label (17
    // bytes) make 24 bytes. Seven blanks pad this to 31, a count of 12 brings it to 33, padding
    // brings it to 39, and then "条" follows.
    QString line = QStringLiteral("    ") + QString::number(k) + QStringLiteral("、") + label;
    padToBytes(line, 31);
    line += QString::number(count);
    padToBytes(line, 39);
    // A count of eight or more digits passes byte 39, so padding adds nothing; this blank keeps
    // the count apart from "条".
    if (!line.endsWith(u' '))
        line += u' ';
    return QStringLiteral("\r\n") + line + QStringLiteral("条");
}

} // namespace

QString CheckSummary(const std::array<qint64, 7>& counts) {
    QString summary = QStringLiteral("检查结果：");
    for (int k = 1; k <= 7; ++k)
        summary += summaryLine(k, summaryLabel(CheckNames::CheckQueries[k - 1]), counts[k - 1]);
    return summary;
}

QString AnalysisSummary(const std::array<qint64, 5>& counts) {
    QString summary = QStringLiteral("\r\n\r\n横向分析：");
    for (int k = 1; k <= 5; ++k)
        summary += summaryLine(k, CheckNames::AnalysisNames[k - 1], counts[k - 1]);
    return summary;
}

QString ReferenceSummary(const std::array<qint64, ReferenceNames::AnalysisCount>& counts) {
    QString summary;
    // The numbering starts at 6 so these lines continue AnalysisSummary's 1 to 5.
    for (int k = 0; k < ReferenceNames::AnalysisCount; ++k)
        summary += summaryLine(6 + k, ReferenceNames::AnalysisNames[k], counts[k]);
    return summary;
}

QString RunChecks(const QString& checkDatabase, Connection& connection, RecordSet& records,
                  std::array<qint64, 7>& counts, QString* error) {
    // Anything left open from an earlier use is closed, so the run works on a fresh connection to
    // checkDatabase.
    if (records.isOpen())
        records.close();
    if (connection.isOpen())
        connection.close();
    // On a failure part way through, the checks counted before it keep their counts.
    counts.fill(0);
    // Every failure path goes through here: the error is copied before closing, and an open
    // transaction is rolled back so the catalogue never holds only some of the counts.
    const auto fail = [&] {
        if (error)
            *error = connection.lastError();
        records.close();
        if (connection.inTransaction())
            connection.rollbackTransaction();
        connection.close();
        return QString();
    };
    if (!connection.open(checkDatabase))
        return fail();
    records.attach(&connection);

    for (int k = 1; k <= 7; ++k) {
        if (!records.open(QStringLiteral("select count(*) as 记录数量 from ") +
                          CheckNames::CheckQueries[k - 1]))
            return fail();
        records.moveFirst();
        // An empty result leaves the count at 0.
        if (!records.atEnd())
            counts[k - 1] = records.valueInteger(0);
        records.close();
    }

    if (!connection.beginTransaction())
        return fail();
    // IDs 1 to 7 are the catalogue rows of the checks, in CheckQueries order. Counts and IDs are
    // bare decimal literals, so they are bound as numbers.
    for (int k = 1; k <= 7; ++k)
        if (!connection.execute(Statement{QStringLiteral("update 目录表 set 错误数量=? where ID=?"),
                                          {SqlValue::bare(QString::number(counts[k - 1])),
                                           SqlValue::bare(QString::number(k))}}))
            return fail();
    if (!connection.commitTransaction())
        return fail();
    connection.close();
    return CheckSummary(counts);
}
