// veredo-cli verdicts and check --verdicts-from over the samples: the listing, an import with a
// key that matches nothing, and a new check with a bid added that takes the verdicts over.

#include "clifolder.h"
#include "csvreader.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

const QString SamplesDir = QStringLiteral(VEREDO_SOURCE_DIR "/samples");

// A folder with the first `count` sample bids.
QString sampleBids(const CliFolder& cli, const QString& name, int count) {
    const QString folder = cli.path(name);
    QDir().mkpath(folder);
    // Both patterns are listed together and sorted by name, so the first `count` are the
    // alphabetically first bids of either kind. The three-bid folder therefore holds the two-bid
    // folder's bids plus one more, which is what lets verdicts carry over. A folder with fewer
    // bids than `count` just yields fewer.
    QStringList bids =
        QDir(SamplesDir)
            .entryList({QStringLiteral("*.bsj"), QStringLiteral("*.bsl")}, QDir::Files, QDir::Name);
    for (const QString& bid : bids.mid(0, count))
        QFile::copy(SamplesDir + u'/' + bid, folder + u'/' + bid);
    return folder;
}

} // namespace

class TestVerdictsCommand : public QObject {
    Q_OBJECT
private slots:
    void listImportAndCarryForward();
};

void TestVerdictsCommand::listImportAndCarryForward() {
    CliFolder cli;
    // old.mdb is checked from the first two sample bids; its findings are the ones the listing and
    // import work on.
    const CliRun check = cli.command({QStringLiteral("check"), QStringLiteral("--out=old.mdb"),
                                      sampleBids(cli, QStringLiteral("two"), 2)});
    QCOMPARE(check.exitCode, 0);

    // The listing: every finding, none reviewed yet.
    QCOMPARE(cli.command({QStringLiteral("verdicts"), QStringLiteral("old.mdb"),
                          QStringLiteral("--csv=list.csv")})
                 .exitCode,
             0);
    // Header row first, then one row per finding, so a size above 2 means at least two findings.
    const QList<QStringList> listed = Csv::read(cli.path(QStringLiteral("list.csv")));
    QVERIFY(listed.size() > 2);
    QCOMPARE(listed.first().mid(0, 2), QStringList({QStringLiteral("键"), QStringLiteral("报表")}));
    // The verdict column is found by its header; the column after it holds the opinion, as the
    // import check below relies on.
    const qsizetype verdictColumn = listed.first().indexOf(QStringLiteral("审查结论"));
    QVERIFY(verdictColumn > 0);
    for (const QStringList& row : listed.mid(1))
        QCOMPARE(row.value(verdictColumn), QString());
    // The first finding's key is reused for the import and again to spot the verdict in the new
    // check.
    const QString first = listed[1][0];

    // An import: the first finding confirmed, a key that matches nothing reported.
    QFile edited(cli.path(QStringLiteral("edited.csv")));
    QVERIFY(edited.open(QIODevice::WriteOnly));
    edited.write(
        QStringLiteral("键,审查结论,审查意见\r\n\"%1\",确认,已核实\r\n不存在的键,排除,无\r\n")
            .arg(QString(first).replace(u'"', QStringLiteral("\"\"")))
            .toUtf8());
    edited.close();
    const CliRun imported = cli.command({QStringLiteral("verdicts"), QStringLiteral("old.mdb"),
                                         QStringLiteral("--import=edited.csv")});
    // Exit code 1 although one row was stored: the unknown key fails the command, while the good
    // row is still imported, as the listing below shows.
    QCOMPARE(imported.exitCode, 1);
    QVERIFY2(imported.err.contains(QStringLiteral("第 3 行：未知的键 不存在的键")),
             qPrintable(imported.err));
    QVERIFY2(imported.out.contains(QStringLiteral("导入审查结论 1 条，未能导入 1 行")),
             qPrintable(imported.out));
    const CliRun after = cli.command({QStringLiteral("verdicts"), QStringLiteral("old.mdb")});
    QCOMPARE(after.exitCode, 0);
    // Without --csv the listing goes to standard output as CSV text; importing verdicts adds no
    // rows.
    const QList<QStringList> rows = Csv::parse(after.out);
    QCOMPARE(rows.size(), listed.size());
    int confirmed = 0;
    for (const QStringList& row : rows.mid(1))
        if (!row.value(verdictColumn).isEmpty()) {
            ++confirmed;
            QCOMPARE(row.value(0), first);
            QCOMPARE(row.value(verdictColumn), QStringLiteral("确认"));
            QCOMPARE(row.value(verdictColumn + 1), QStringLiteral("已核实"));
        }
    QCOMPARE(confirmed, 1);

    // A new check with a third bid takes the verdict over; the third bid's findings are new.
    const CliRun again =
        cli.command({QStringLiteral("check"), QStringLiteral("--out=new.mdb"),
                     QStringLiteral("--verdicts-from=old.mdb"), QStringLiteral("--json"),
                     sampleBids(cli, QStringLiteral("three"), 3)});
    QCOMPARE(again.exitCode, 0);
    const QJsonObject verdicts = QJsonDocument::fromJson(again.out.toUtf8())
                                     .object()
                                     .value(QStringLiteral("verdicts"))
                                     .toObject();
    // The confirmed key exists again in the new check, so one verdict carries and none is lost.
    QCOMPARE(verdicts.value(QStringLiteral("carried")).toInt(), 1);
    QCOMPARE(verdicts.value(QStringLiteral("gone")).toInt(), 0);
    const CliRun listedNew = cli.command({QStringLiteral("verdicts"), QStringLiteral("new.mdb")});
    const QList<QStringList> newRows = Csv::parse(listedNew.out);
    // Rows minus the header and the one carried row: every other finding, including unjudged ones
    // from the first two bids, counts as new.
    QCOMPARE(verdicts.value(QStringLiteral("new")).toInt(), newRows.size() - 2);
    QVERIFY(newRows.size() > listed.size());
    bool carried = false;
    for (const QStringList& row : newRows.mid(1))
        carried = carried || (row.value(0) == first && row.value(verdictColumn) == u"确认");
    QVERIFY(carried);
}

QTEST_GUILESS_MAIN(TestVerdictsCommand)
#include "tst_verdictscommand.moc"
