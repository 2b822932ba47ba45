// Times an import-sized workload on a CheckDatabase: per BidFile one transaction with the
// INSERTs of its unit projects and the finishing updates, then the seven checks and the
// thirteen report queries. The finishing updates run once as the program writes them and once
// in a form the database layer cannot turn into an index search, for comparison.
//
//   checkdb_bench [bidders=20] [unit projects=3] [bill items per unit project=3000]

#include "checknames.h"
#include "connection.h"
#include "recordset.h"
#include "runchecks.h"
#include "testfolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Per-database totals in milliseconds, summed over all bids; updatesPerBid keeps each bid's update
// time so the first and last bids can be compared as the tables fill up.
struct Times {
    qint64 inserts = 0;
    qint64 updates = 0;
    qint64 commits = 0;
    QList<qint64> updatesPerBid;
};

// Two-decimal text used as a bare SQL literal, e.g. 100 / 9 gives "11.11".
QString number(double value) {
    return QString::number(value, 'f', 2);
}

// Twenty-four placeholders, filled by importBid in this order: five quoted text fields, the
// quantity, nine unit prices, then nine totals.
const QString BillInsert = QStringLiteral(
    "INSERT  INTO 清单计价表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, 人工费单价, "
    "材料费单价, 主材费单价, 设备费单价, 机械费单价, 管理费单价, 规费单价, 利润单价, 合价, "
    "人工费合价, "
    "材料费合价, 主材费合价, 设备费合价, 机械费合价, 管理费合价, 规费合价, 利润合价) VALUES "
    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
const QString MaterialInsert = QStringLiteral("INSERT  INTO 主材表 (来源, 材料名称, 类别属性, "
                                              "单位, 单价, 采保费, 损耗系数, 数量, 合价) VALUES "
                                              "(?,?,?,?,?,?,?,?,?)");
// Fourteen placeholders: five quoted text fields, the quantity 1, then eight amounts.
const QString MeasureInsert = QStringLiteral("INSERT  INTO 措施费表 (来源, 项目编码, 项目名称, "
                                             "计量单位, 说明, 工程量, 单价, 合价, 人工费合价, "
                                             "材料费合价,  机械费合价, 管理费合价, 规费合价, "
                                             "利润合价) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");

// The finishing updates of one unit project, in the program's order.
QStringList finishingUpdates(bool indexed) {
    // Quoted names are calls of the registered functions, which no index can serve.
    const QString left = indexed ? QStringLiteral("Left") : QStringLiteral("\"Left\"");
    const QString isNull = indexed ? QStringLiteral("IsNull") : QStringLiteral("\"IsNull\"");
    // Each statement binds three values: the 类别 and 文件名称 to set, and the unit project's four-digit
    // code, compared with %1(来源,4); the %2(类别) test limits the update to rows whose 类别 meets it.
    return {QStringLiteral(
                "UPDATE 措施费表 SET 类别 = ? , 文件名称= ?  where %1(来源,4)=? and %2(类别) ")
                .arg(left, isNull),
            QStringLiteral(
                "UPDATE 工料机表 SET 类别 = ? , 文件名称= ?   where %1(来源,4)=? and %2(类别)  ")
                .arg(left, isNull),
            QStringLiteral("UPDATE 清单计价表 SET 类别 = ? , 文件名称= ?   where %1(来源,4)=? and  "
                           "%2(类别)  ")
                .arg(left, isNull),
            QStringLiteral(
                "UPDATE 主材表 SET 类别 = ? , 文件名称= ?  where %1(来源,4)=?  and  %2(类别)  ")
                .arg(left, isNull)};
}

// One bid: opens the database, runs every INSERT and finishing update in one transaction, commits
// and closes. It returns false if the open, the transaction start, an update or the commit fails.
// Each phase's time is added to times.
bool importBid(Connection& connection, const QString& path, int bid, int units, int items,
               bool indexed, Times& times) {
    QElapsedTimer clock;
    if (!connection.open(path) || !connection.beginTransaction())
        return false;
    clock.start();
    const QString file = QStringLiteral("投标%1.bsj").arg(bid);
    for (int u = 1; u <= units; ++u) {
        // The code is the unit project's number padded to four digits, e.g. u = 2 gives "0002". It
        // starts every 来源 written for that unit project, and the updates match it.
        const QString code = QStringLiteral("%1").arg(u, 4, 10, QLatin1Char('0'));
        for (int i = 0; i < items; ++i) {
            // 7 and 1500 share no factor, so with the default 3000 items each of the 1500 codes
            // occurs exactly twice per unit project. For example, i = 3 and u = 1 give item 22.
            const int item = (i * 7 + u) % 1500;
            // Every fiftieth row is priced 5 higher. For example, item 22 at i = 3 gives 100 + 22
            // = 122.
            const double price = 100 + item % 97 + ((i % 50 == 0) ? 5 : 0);
            QList<SqlValue> values{
                SqlValue::quoted(code + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))),
                SqlValue::quoted(QStringLiteral("0104010010%1").arg(item, 4, 10, QLatin1Char('0'))),
                SqlValue::quoted(QStringLiteral("清单项目%1").arg(item)),
                SqlValue::quoted(QStringLiteral("m3")),
                SqlValue::quoted(
                    QStringLiteral("项目特征说明：强度等级C%1").arg(item % 5 * 5 + 15)),
                SqlValue::bare(number(1 + i % 13))};
            // The first of the nine unit prices is the full price and the other eight are price /
            // 9.
            for (int k = 0; k < 9; ++k)
                values << SqlValue::bare(number(k == 0 ? price : price / 9));
            // Totals are the unit prices times the quantity 1 + i % 13. For example, price 122 and
            // i = 3 give 488.00 and 54.22.
            for (int k = 0; k < 9; ++k)
                values << SqlValue::bare(number((k == 0 ? price : price / 9) * (1 + i % 13)));
            connection.execute(Statement{BillInsert, values});
        }
        // One material row for every ten bill items; 合价 is the price 3000 + i % 200 times the
        // quantity i % 9.
        for (int i = 0; i < items / 10; ++i)
            connection.execute(Statement{
                MaterialInsert,
                {SqlValue::quoted(code + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))),
                 SqlValue::quoted(QStringLiteral("主材%1").arg(i % 200)),
                 SqlValue::quoted(QStringLiteral("材料")), SqlValue::quoted(QStringLiteral("t")),
                 SqlValue::bare(number(3000 + i % 200)), SqlValue::bare(QStringLiteral("0")),
                 SqlValue::bare(QStringLiteral("1")), SqlValue::bare(number(i % 9)),
                 SqlValue::bare(number((3000 + i % 200) * (i % 9)))}});
        for (int i = 0; i < 30; ++i) {
            QList<SqlValue> values{
                SqlValue::quoted(code + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))),
                SqlValue::quoted(QStringLiteral("0117%1").arg(i)),
                SqlValue::quoted(QStringLiteral("措施项目%1").arg(i)),
                SqlValue::quoted(QStringLiteral("元")),
                SqlValue::quoted(QStringLiteral("措施费1")),
                SqlValue::bare(QStringLiteral("1"))};
            // Every seventh measure row (i % 7 == 0) has all eight amounts zero; the others have
            // 1000 + i in each.
            for (int k = 0; k < 8; ++k)
                values << SqlValue::bare(number(i % 7 == 0 ? 0 : 1000 + i));
            connection.execute(Statement{MeasureInsert, values});
        }
    }
    // restart returns the insert time and resets the clock, so the updates are timed on their own.
    times.inserts += clock.restart();

    const QStringList updates = finishingUpdates(indexed);
    // The updates run only after every unit project's rows are inserted, four statements per unit
    // project, inside the same open transaction.
    for (int u = 1; u <= units; ++u) {
        const QString code = QStringLiteral("%1").arg(u, 4, 10, QLatin1Char('0'));
        for (const QString& sql : updates)
            if (!connection.execute(
                    Statement{sql,
                              {SqlValue::quoted(QStringLiteral("建筑")),
                               SqlValue::quoted(file + QStringLiteral("\\单位工程%1").arg(u)),
                               SqlValue::quoted(code)}}))
                return false;
    }
    times.updatesPerBid << clock.restart();
    times.updates += times.updatesPerBid.last();
    const bool ok = connection.commitTransaction();
    times.commits += clock.elapsed();
    // Closing here means each bid opens the database again, as a separate import would.
    connection.close();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A non-numeric argument converts to 0.
    const int bidders = args.size() > 1 ? args[1].toInt() : 20;
    const int units = args.size() > 2 ? args[2].toInt() : 3;
    const int items = args.size() > 3 ? args[3].toInt() : 3000;
    const QString templatePath =
        TestFolder::builtProgramFolder() + QStringLiteral("/data/access01.dat");

    QTemporaryDir dir;
    // The two forms run on separate copies of the template, so neither run sees the other's rows.
    for (const bool indexed : {true, false}) {
        const QString path =
            dir.filePath(indexed ? QStringLiteral("indexed.mdb") : QStringLiteral("scanned.mdb"));
        if (!QFile::copy(templatePath, path)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(templatePath));
            return 1;
        }
        // The copy is made owner-writable so the imports can write to it.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        Connection connection;
        Times times;
        for (int bid = 1; bid <= bidders; ++bid)
            if (!importBid(connection, path, bid, units, items, indexed, times)) {
                std::fprintf(stderr, "import failed: %s\n", qPrintable(connection.lastError()));
                return 1;
            }
        // With the defaults this is 20 × 3 × (3000 + 300 + 30) = 199800 rows.
        std::printf("%s: %d bidders x %d unit projects x %d bill items (%d rows)\n",
                    indexed ? "finishing updates as written (index search)"
                            : "finishing updates that scan (function call per row)",
                    bidders, units, items, bidders * units * (items + items / 10 + 30));
        std::printf("  inserts %lld ms, finishing updates %lld ms (first BidFile %lld ms, last "
                    "%lld ms), commits %lld ms\n",
                    times.inserts, times.updates, times.updatesPerBid.first(),
                    times.updatesPerBid.last(), times.commits);
        // The checks and reports run only on the indexed copy; the scanning copy serves only to
        // compare update times.
        if (!indexed)
            continue;

        QElapsedTimer clock;
        clock.start();
        RecordSet records;
        std::array<qint64, 7> counts{};
        RunChecks(path, connection, records, counts);
        // restart reports the check time, so the report time printed at the end covers only the
        // thirteen queries.
        std::printf("  seven checks counted in %lld ms:", clock.restart());
        for (qint64 c : counts)
            std::printf(" %lld", c);
        std::printf("\n");
        // The reports read through this reopened connection, attached to records below.
        connection.open(path);
        records.attach(&connection);
        qint64 rows = 0;
        // Each report query is run as "exec <name>", and only those that open add their record
        // count.
        for (const QString& query : CheckNames::ReportQueries)
            if (records.open(QStringLiteral("exec ") + query))
                rows += records.recordCount();
        std::printf("  thirteen report queries read in %lld ms (%lld rows)\n", clock.elapsed(),
                    rows);
    }
    return 0;
}
