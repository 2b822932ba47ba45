// veredo-cli check, run as a program in a temporary program folder: exit codes, the summary
// on stdout, the database it writes and the settings it uses.

#include "bidfilebuilder.h"
#include "bidfixtures.h"
#include "connection.h"
#include "inifile.h"
#include "recordset.h"
#include "runchecks.h"
#include "settingsfile.h"
#include "testfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// The small bid with nothing priced on its first bill item, and a line of labour.
BidProject smallBid(const QString& bidder) {
    BidProject bid = BidFixtures::smallBid(bidder, QStringLiteral("0"));
    bid.labour = {{.name = QStringLiteral("综合工日"),
                   .unit = QStringLiteral("工日"),
                   .price = QStringLiteral("120"),
                   .quantity = QStringLiteral("3")}};
    return bid;
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// A program folder holding a copy of veredo-cli and the built data files.
class CliFolder {
public:
    CliFolder() {
        program = folder.path() + QStringLiteral("/veredo-cli");
        QFile::copy(TestFolder::builtProgramFolder() + QStringLiteral("/veredo-cli"), program);
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    }

    QString bid(const QString& name, const QString& bidder) {
        return folder.write(QStringLiteral("bids/") + name,
                            BidFileBuilder::build(smallBid(bidder)));
    }

    Run run(const QStringList& arguments) const {
        QProcess process;
        process.start(program, QStringList{QStringLiteral("check")} + arguments);
        Run result;
        if (!process.waitForFinished(120000))
            return result;
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    TestFolder folder;
    QString program;
};

QStringList select(const QString& database, const QString& sql) {
    Connection connection;
    RecordSet records;
    records.attach(&connection);
    if (!connection.open(database) || !records.open(sql))
        return {QStringLiteral("<query failed>")};
    QStringList rows;
    for (records.moveFirst(); !records.atEnd(); records.moveNext())
        rows << records.valueText(0);
    return rows;
}

} // namespace

class TestCheckCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void checksAFolder();
    void checksOneFileIntoTheDatabaseFolder();
    void settingsAndFlags_data();
    void settingsAndFlags();
    void usageErrors_data();
    void usageErrors();
    void failures_data();
    void failures();
};

void TestCheckCommand::initTestCase() {
    QVERIFY(QFile::exists(TestFolder::builtProgramFolder() + QStringLiteral("/veredo-cli")));
}

void TestCheckCommand::checksAFolder() {
    CliFolder cli;
    cli.bid(QStringLiteral("乙.bsl"), QStringLiteral("乙"));
    cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    const QString out = cli.folder.path() + QStringLiteral("/result.mdb");
    cli.folder.write(QStringLiteral("result.mdb"), "an old file that is replaced");
    // A journal left beside it by an interrupted run must not reach the fresh database.
    cli.folder.write(QStringLiteral("result.mdb-journal"), "left by an interrupted run");

    const Run run =
        cli.run({QStringLiteral("--out"), out, cli.folder.path() + QStringLiteral("/bids")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!QFile::exists(out + QStringLiteral("-journal")));

    // The bid document first, then the bill of quantities.
    QCOMPARE(select(out, QStringLiteral("select 文件名称 from 工程项目简介表 order by rowid")),
             QStringList({QStringLiteral("甲.bsj"), QStringLiteral("乙.bsl")}));

    // The summary of the counts written into the catalogue, with terminal line ends.
    std::array<qint64, 7> counts{};
    const QStringList written =
        select(out, QStringLiteral("select 错误数量 from 目录表 where ID <= 7 order by ID"));
    QCOMPARE(written.size(), 7);
    for (int k = 0; k < 7; ++k)
        counts[k] = written.at(k).toLongLong();
    QVERIFY2(counts[0] >= 2, qPrintable(written.join(u',')));
    QString summary = CheckSummary(counts);
    summary.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(run.out, summary + u'\n');
    QVERIFY(!run.out.contains(u'\r'));
}

void TestCheckCommand::checksOneFileIntoTheDatabaseFolder() {
    CliFolder cli;
    cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    const QString second = cli.bid(QStringLiteral("乙.BSJ"), QStringLiteral("乙"));

    const Run run = cli.run({second});
    QCOMPARE(run.exitCode, 0);
    const QStringList made = QDir(cli.folder.programFolder().databaseFolder())
                                 .entryList({QStringLiteral("*.mdb")}, QDir::Files);
    QCOMPARE(made.size(), 1);
    const QString database = cli.folder.programFolder().databaseFolder() + u'/' + made.at(0);
    QCOMPARE(select(database, QStringLiteral("select 文件名称 from 工程项目简介表")),
             QStringList{QStringLiteral("乙.BSJ")});
    QVERIFY(run.out.startsWith(QStringLiteral("检查结果：\n")));
}

void TestCheckCommand::settingsAndFlags_data() {
    QTest::addColumn<QString>("analyse");
    QTest::addColumn<QString>("tolerance");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<int>("labourRows");
    QTest::addColumn<QString>("toleranceShown");

    const QString yes = QStringLiteral("真");
    const QString no = QStringLiteral("假");
    QTest::newRow("settings file")
        << yes << QStringLiteral("0.30") << QStringList{} << 1 << QStringLiteral("0.3");
    QTest::newRow("--no-labour and --tolerance override")
        << yes << QStringLiteral("0.30")
        << QStringList{QStringLiteral("--no-labour"), QStringLiteral("--tolerance"),
                       QStringLiteral("2")}
        << 0 << QStringLiteral("2");
    QTest::newRow("--labour and --tolerance=0 override")
        << no << QStringLiteral("1.5")
        << QStringList{QStringLiteral("--labour"), QStringLiteral("--tolerance=0")} << 1
        << QStringLiteral("0");
}

void TestCheckCommand::settingsAndFlags() {
    QFETCH(QString, analyse);
    QFETCH(QString, tolerance);
    QFETCH(QStringList, flags);
    QFETCH(int, labourRows);
    QFETCH(QString, toleranceShown);

    CliFolder cli;
    IniFile ini(cli.folder.programFolder().settingsFile());
    QVERIFY(ini.setValue(SettingsFile::Section, SettingsFile::AnalyseKey, analyse));
    QVERIFY(ini.setValue(SettingsFile::Section, SettingsFile::ToleranceKey, tolerance));
    const QString bid = cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    const QString out = cli.folder.path() + QStringLiteral("/result.mdb");

    const Run run = cli.run(flags + QStringList{QStringLiteral("--out"), out, bid});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(select(out, QStringLiteral("select count(*) from 工料机表")),
             QStringList{QString::number(labourRows)});
    QCOMPARE(select(out, QStringLiteral("select 检查项目 from 目录表 where ID = 11")),
             QStringList{QStringLiteral("1、综合单价检查，忽略了") + toleranceShown +
                         QStringLiteral("元内的差别，在设置中可以更改忽略值大小。")});
}

void TestCheckCommand::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString bid = QStringLiteral("{bid}");
    QTest::newRow("unknown flag") << QStringList{QStringLiteral("--fast"), bid}
                                  << QStringLiteral("--fast");
    QTest::newRow("no path") << QStringList{QStringLiteral("--labour")}
                             << QStringLiteral("缺少要检查的文件或文件夹");
    QTest::newRow("tolerance not a number")
        << QStringList{QStringLiteral("--tolerance"), QStringLiteral("abc"), bid}
        << QStringLiteral("abc");
    QTest::newRow("negative tolerance")
        << QStringList{QStringLiteral("--tolerance=-1"), bid} << QStringLiteral("-1");
    QTest::newRow("tolerance missing")
        << QStringList{bid, QStringLiteral("--tolerance")} << QStringLiteral("--tolerance");
    QTest::newRow("nothing found")
        << QStringList{QStringLiteral("{empty}")} << QStringLiteral("没有Veredo标书或量单文件");
    QTest::newRow("no such path") << QStringList{QStringLiteral("{folder}/none.bsj")}
                                  << QStringLiteral("不存在");
    QTest::newRow("not a bid file") << QStringList{QStringLiteral("{folder}/notes.txt")}
                                    << QStringLiteral("既不是文件夹也不是Veredo文件");
}

void TestCheckCommand::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    CliFolder cli;
    const QString bid = cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    cli.folder.write(QStringLiteral("notes.txt"), "notes");
    QDir(cli.folder.path()).mkpath(QStringLiteral("empty"));
    for (QString& argument : arguments) {
        argument.replace(QStringLiteral("{bid}"), bid);
        argument.replace(QStringLiteral("{empty}"), cli.folder.path() + QStringLiteral("/empty"));
        argument.replace(QStringLiteral("{folder}"), cli.folder.path());
    }

    const Run run = cli.run(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QVERIFY(QDir(cli.folder.programFolder().databaseFolder()).isEmpty());
}

void TestCheckCommand::failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("template missing")
        << QStringLiteral("template") << QStringLiteral("建立数据库文件失败");
    QTest::newRow("database folder missing")
        << QStringLiteral("folder") << QStringLiteral("建立数据库文件失败");
    QTest::newRow("output not writable")
        << QStringLiteral("out") << QStringLiteral("建立数据库文件失败");
    QTest::newRow("template not a database")
        << QStringLiteral("damaged") << QStringLiteral("打开数据库文件失败");
    QTest::newRow("a check cannot be counted")
        << QStringLiteral("check") << QStringLiteral("检查失败");
}

void TestCheckCommand::failures() {
    QFETCH(QString, fault);
    QFETCH(QString, message);

    CliFolder cli;
    const QString bid = cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    QStringList arguments{bid};
    if (fault == u"template")
        QVERIFY(QFile::remove(cli.folder.programFolder().dataFile(QStringLiteral("access01.dat"))));
    if (fault == u"folder")
        QVERIFY(QDir(cli.folder.programFolder().databaseFolder()).removeRecursively());
    if (fault == u"out")
        arguments = QStringList{QStringLiteral("--out"),
                                cli.folder.path() + QStringLiteral("/no/such/folder/x.mdb"), bid};
    if (fault == u"damaged")
        cli.folder.write(QStringLiteral("data/access01.dat"), QByteArray(4096, 'x'));
    if (fault == u"check") {
        Connection connection;
        QVERIFY(
            connection.open(cli.folder.programFolder().dataFile(QStringLiteral("access01.dat"))));
        QVERIFY(connection.execute(QStringLiteral("DROP VIEW 主材表单价为0查询")));
        connection.close();
    }

    const Run run = cli.run(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

QTEST_GUILESS_MAIN(TestCheckCommand)
#include "tst_checkcommand.moc"
