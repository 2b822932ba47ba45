#include "runchecks.h"

#include "checknames.h"
#include "connection.h"
#include "gbk.h"
#include "recordset.h"

namespace {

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

} // namespace

QString CheckSummary(const std::array<qint64, 7>& counts) {
    QString summary = QStringLiteral("检查结果：");
    for (int k = 1; k <= 7; ++k) {
        QString line = QStringLiteral("    ") + QString::number(k) + QStringLiteral("、") +
                       summaryLabel(CheckNames::CheckQueries[k - 1]);
        padToBytes(line, 31);
        line += QString::number(counts[k - 1]);
        padToBytes(line, 36);
        summary += QStringLiteral("\r\n") + line + QStringLiteral("条");
    }
    return summary;
}

QString RunChecks(const QString& checkDatabase, Connection& connection, RecordSet& records,
                  std::array<qint64, 7>& counts, QString* error) {
    if (records.isOpen())
        records.close();
    if (connection.isOpen())
        connection.close();
    counts.fill(0);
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
        if (!records.atEnd())
            counts[k - 1] = records.valueInteger(0);
        records.close();
    }

    if (!connection.beginTransaction())
        return fail();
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
