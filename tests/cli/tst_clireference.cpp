// veredo-cli check --reference: the control price named on the command line, beside the bids
// or in a folder of its own, or none.

#include "clifolder.h"
#include "connection.h"
#include "referencenames.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Runs the program's check command over the sample bids three ways: with the control price left in
// its own subfolder, with it copied in among the bids, and with no --reference at all. It then
// reads both the JSON summary printed on standard output and the database written with --out.
// CliFolder supplies the temporary folder and runs the program. single() reads one value from the
// written database, so each database query comes after the check run that made it. The usage rows
// check that a bad --reference gives exit code 2 and a message on standard error.
const QString Samples = QStringLiteral(VEREDO_SOURCE_DIR "/samples");
// The file name the database must record under the 招标控制价 role, and that standard error must
// mention.
const QString ControlPrice = QStringLiteral("招标控制价-滨江新城第二幼儿园及综合楼新建工程.bsj");

// The .bsj names in name order followed by the .bsl names in name order; these are two sorts
// joined, not one merged sort. This list is always taken from samples/ itself, never from a copied
// folder, and QDir::Files sees only the top level, so the control price in its subfolder is never
// part of it.
QStringList sampleBids() {
    return QDir(Samples).entryList({QStringLiteral("*.bsj")}, QDir::Files, QDir::Name) +
           QDir(Samples).entryList({QStringLiteral("*.bsl")}, QDir::Files, QDir::Name);
}

// Collects each entry's "name" field in array order. An entry that is not an object, or has no
// name, gives an empty string, so a wrong summary shape fails the comparison.
QStringList names(const QJsonArray& files) {
    QStringList out;
    for (const QJsonValue& file : files)
        out << file.toObject().value(QStringLiteral("name")).toString();
    return out;
}

// Opens the database read-only and returns the first column of the first row as text. If opening
// or querying fails it returns the connection's last error instead, so the failure shows as the
// actual value of the QCOMPARE. A query with no rows gives an empty string.
QString single(const QString& database, const QString& sql) {
    Connection db;
    QStringList fields;
    QList<QList<QVariant>> rows;
    if (!db.open(database, Connection::Mode::ReadOnly) || !db.query(sql, fields, rows))
        return db.lastError();
    return rows.value(0).value(0).toString();
}

} // namespace

// Two data-driven tests; each _data slot fills the table that its namesake reads with QFETCH.
class TestCliReference : public QObject {
    Q_OBJECT

private slots:
    void checkWithReference_data();
    void checkWithReference();
    void usageErrors_data();
    void usageErrors();
};

void TestCliReference::checkWithReference_data() {
    QTest::addColumn<QString>("where"); // "folder", "beside" or "none"
    QTest::newRow("in a folder of its own") << QStringLiteral("folder");
    QTest::newRow("beside the bids") << QStringLiteral("beside");
    QTest::newRow("no reference") << QStringLiteral("none");
}

// The bids are the three samples wherever the control price lies; with it the analyses
// against it are counted (the samples plant one 漏项) and the database records the roles, without
// it nothing of that is made.
void TestCliReference::checkWithReference() {
    QFETCH(QString, where);
    CliFolder cli;
    // By default the bids folder is samples/ itself, and the reference is its file in the 招标控制价
    // subfolder.
    QString folder = Samples;
    QString reference = Samples + QStringLiteral("/招标控制价/") + ControlPrice;
    // Puts the bids and the control price into one fresh folder. Only the --reference path can
    // then set the control price apart from the bids. The reference is re-pointed at the copy so
    // that the path given matches a file in the folder.
    if (where == u"beside") {
        folder = cli.path(QStringLiteral("bids"));
        QVERIFY(QDir().mkpath(folder));
        for (const QString& bid : sampleBids())
            QVERIFY(QFile::copy(Samples + u'/' + bid, folder + u'/' + bid));
        QVERIFY(QFile::copy(reference, folder + u'/' + ControlPrice));
        reference = folder + u'/' + ControlPrice;
    }
    QStringList arguments{QStringLiteral("check"), QStringLiteral("--json"),
                          QStringLiteral("--out"), cli.path(QStringLiteral("r.mdb"))};
    if (where != u"none")
        arguments << QStringLiteral("--reference") << reference;
    // The folder is appended last, as the positional argument, after any --reference pair.
    const CliRun run = cli.command(arguments << folder);
    QCOMPARE(run.exitCode, 0);
    const QJsonObject summary = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // Holds in every row, so in the "beside" case the copied control price is not listed as a bid.
    QCOMPARE(names(summary.value(QStringLiteral("files")).toArray()), sampleBids());
    const QJsonObject analyses = summary.value(QStringLiteral("analyses")).toObject();
    const QString database = cli.path(QStringLiteral("r.mdb"));
    if (where == u"none") {
        // The query counts every schema entry whose name contains 控制价 or is 文件角色; 0 means none of
        // them was created.
        QCOMPARE(analyses.size(), 5);
        QCOMPARE(single(database, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name "
                                                 "LIKE '%控制价%' OR name = '文件角色'")),
                 QStringLiteral("0"));
        return;
    }
    // A reference adds ReferenceNames::AnalysisCount analyses to the five that are always present.
    QCOMPARE(analyses.size(), 5 + ReferenceNames::AnalysisCount);
    QCOMPARE(analyses.value(QStringLiteral("漏项")).toInteger(), 1);
    QCOMPARE(analyses.value(QStringLiteral("与多数投标人不同")).toInteger(), 0);
    QCOMPARE(
        single(database, QStringLiteral("SELECT 文件名称 FROM 文件角色 WHERE 角色 = '招标控制价'")),
        ControlPrice);
    // Expects exactly three distinct file names in 总价汇总表.
    QCOMPARE(single(database, QStringLiteral("SELECT count(DISTINCT 文件名称) FROM 总价汇总表")),
             QStringLiteral("3"));
    QVERIFY2(run.err.contains(ControlPrice), qPrintable(run.err));
}

void TestCliReference::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString reference = Samples + QStringLiteral("/招标控制价/") + ControlPrice;
    // The reference path does not exist, while samples/ is still given as the bids.
    QTest::newRow("missing file") << QStringList{QStringLiteral("--reference"),
                                                 QStringLiteral("无此文件.bsj"), Samples}
                                  << QStringLiteral("招标控制价文件不存在：无此文件.bsj");
    // The control price is given both as the reference and as the only path to check, so no bid is
    // left.
    QTest::newRow("no bid but the reference")
        << QStringList{QStringLiteral("--reference"), reference, reference}
        << QStringLiteral("除招标控制价外没有要检查的投标文件");
}

void TestCliReference::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    CliFolder cli;
    // "check" is put in front of each row's arguments; both rows must fail with exit code 2.
    const CliRun run = cli.command(QStringList{QStringLiteral("check")} + arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCliReference)
#include "tst_clireference.moc"
