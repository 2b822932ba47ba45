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
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The small bid with nothing priced on its first bill item, and a line of labour.
BidProject smallBid(const QString& bidder) {
    BidProject bid = BidFixtures::smallBid(bidder, QStringLiteral("0"));
    // Exactly one labour line, so that settingsAndFlags can expect one row in 工料机表 when labour is
    // imported and zero when it is left out.
    bid.labour = {{.name = QStringLiteral("综合工日"),
                   .unit = QStringLiteral("工日"),
                   .price = QStringLiteral("120"),
                   .quantity = QStringLiteral("3")}};
    return bid;
}

// exitCode stays -1 when the process does not finish within the wait, and is -2 when it ends
// abnormally. Either way it can never match the 0, 1 or 2 that the tests expect.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// A program folder holding a copy of veredo-cli and the built data files.
class CliFolder {
public:
    // The copy is started from the temporary folder, so the data files, database folder and
    // settings file it uses are those of this folder. The owner execute bit is added so that
    // QProcess can start the copy.
    CliFolder() {
        program = folder.path() + QStringLiteral("/veredo-cli");
        QFile::copy(TestFolder::builtProgramFolder() + QStringLiteral("/veredo-cli"), program);
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    }

    // Writes a freshly built bid under bids/ and returns the path written. The name's extension
    // (.bsj, .bsl, .BSJ) decides what kind of file the program sees, and bidder labels the bid.
    QString bid(const QString& name, const QString& bidder) {
        return folder.write(QStringLiteral("bids/") + name,
                            BidFileBuilder::build(smallBid(bidder)));
    }

    // The "check" subcommand is always put first, before the caller's flags and paths.
    Run run(const QStringList& arguments) const {
        QProcess process;
        process.start(program, QStringList{QStringLiteral("check")} + arguments);
        return finished(process);
    }

    // Static so that it can also collect a process started elsewhere and paused, as
    // concurrentRunsOnOneOutput does. After 120 s without an end, it returns the default Run with
    // empty output.
    static Run finished(QProcess& process) {
        Run result;
        if (!process.waitForFinished(120000))
            return result;
        // A crash counts as -2, not as its raw exit code.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // A CheckDatabase as an earlier run left it: the template with a row of an old bid.
    QString oldCheckDatabase(const QString& name) const {
        const QString path = folder.path() + u'/' + name;
        // The template is copied and then made writable, since the data file in the program folder
        // may not be.
        QFile::copy(folder.programFolder().dataFile(QStringLiteral("access01.dat")), path);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        Connection connection;
        // The extra row marks the file as an old database. A test can then see that the run
        // replaced the file, rather than adding to it, because the old name is absent from the
        // result. A failure here only warns; the test's own comparisons catch it.
        if (!connection.open(path) ||
            !connection.execute(
                QStringLiteral("insert into 工程项目简介表 (文件名称) values ('旧.bsj')")))
            qWarning("cannot write %s", qUtf8Printable(path));
        return path;
    }

    // Every file in the folder, sub-folders included, relative to it.
    QStringList files() const {
        QStringList found;
        // System lists pipes, devices and links, and Hidden lists dot-files, so a stray lock or
        // journal is seen too. The list is sorted so that snapshots taken before and after a run
        // compare equal whatever the iteration order.
        QDirIterator it(folder.path(), QDir::Files | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(folder.path()).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    TestFolder folder;
    QString program;
};

// Returns the first column of each row as text. A count(*) gives a one-element list such as {"2"}.
// A failed open or query gives the single marker "<query failed>", so a missing or unreadable
// database never matches an expected list, even an empty one.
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
    void folderScanSkipsPipes();
    void bidReadOnlyInPartEndsInFailure();
    void existingOutputThatIsNoCheckDatabase_data();
    void existingOutputThatIsNoCheckDatabase();
    void outputThatIsAnInput_data();
    void outputThatIsAnInput();
    void concurrentRunsOnOneOutput();
    void killedDuringImportLeavesWholeFiles_data();
    void killedDuringImportLeavesWholeFiles();
};

void TestCheckCommand::initTestCase() {
    // Every test copies this built program, so a missing build fails here once, not in each test.
    QVERIFY(QFile::exists(TestFolder::builtProgramFolder() + QStringLiteral("/veredo-cli")));
}

void TestCheckCommand::checksAFolder() {
    CliFolder cli;
    // The .bsl is written before the .bsj, yet the expected order puts 甲.bsj first. The order
    // therefore comes from the file kind, not the order of writing.
    cli.bid(QStringLiteral("乙.bsl"), QStringLiteral("乙"));
    cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    // The CheckDatabase of an earlier run is replaced.
    const QString out = cli.oldCheckDatabase(QStringLiteral("result.mdb"));
    // A journal left beside it by an interrupted run must not reach the fresh database.
    cli.folder.write(QStringLiteral("result.mdb-journal"), "left by an interrupted run");

    const Run run =
        cli.run({QStringLiteral("--out"), out, cli.folder.path() + QStringLiteral("/bids")});
    QCOMPARE(run.exitCode, 0);
    // After a clean run neither the left-over journal nor a lock file remains beside the output.
    QVERIFY(!QFile::exists(out + QStringLiteral("-journal")));
    QVERIFY(!QFile::exists(out + QStringLiteral(".lock")));

    // The bid document first, then the bill of quantities.
    QCOMPARE(select(out, QStringLiteral("select 文件名称 from 工程项目简介表 order by rowid")),
             QStringList({QStringLiteral("甲.bsj"), QStringLiteral("乙.bsl")}));

    // The summary of the counts written into the catalogue (the seven checks, then the five
    // analyses across bids), with terminal line ends.
    std::array<qint64, 7> counts{};
    std::array<qint64, 5> analysisCounts{};
    // IDs 1–7 are the checks and IDs 14 and up the analyses; exactly 12 rows means five analysis
    // rows.
    const QStringList written = select(
        out, QStringLiteral("select 错误数量 from 目录表 where ID <= 7 or ID >= 14 order by ID"));
    QCOMPARE(written.size(), 12);
    for (int k = 0; k < 7; ++k)
        counts[k] = written.at(k).toLongLong();
    for (int k = 0; k < 5; ++k)
        analysisCounts[k] = written.at(7 + k).toLongLong();
    // At least two errors are required from the first check, so the summary comparison is not made
    // against counts that are all zero. The written list is printed on failure.
    QVERIFY2(counts[0] >= 2, qPrintable(written.join(u',')));
    // The expected stdout is built from the counts the run stored, through CheckSummary and
    // AnalysisSummary from runchecks.h. CRLF is turned into LF and one final newline is added
    // before comparing.
    QString summary = CheckSummary(counts) + AnalysisSummary(analysisCounts);
    summary.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(run.out, summary + u'\n');
    QVERIFY(!run.out.contains(u'\r'));
}

void TestCheckCommand::checksOneFileIntoTheDatabaseFolder() {
    CliFolder cli;
    cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    // The upper-case extension must still be accepted, and only this file is imported, not its
    // sibling 甲.bsj.
    const QString second = cli.bid(QStringLiteral("乙.BSJ"), QStringLiteral("乙"));

    const Run run = cli.run({second});
    QCOMPARE(run.exitCode, 0);
    // Without --out, the run creates exactly one .mdb in the database folder. The name is not
    // predicted, so it is found by listing.
    const QStringList made = QDir(cli.folder.programFolder().databaseFolder())
                                 .entryList({QStringLiteral("*.mdb")}, QDir::Files);
    QCOMPARE(made.size(), 1);
    const QString database = cli.folder.programFolder().databaseFolder() + u'/' + made.at(0);
    QCOMPARE(select(database, QStringLiteral("select 文件名称 from 工程项目简介表")),
             QStringList{QStringLiteral("乙.BSJ")});
    QVERIFY(run.out.startsWith(QStringLiteral("检查结果：\n")));
}

void TestCheckCommand::settingsAndFlags_data() {
    // analyse and tolerance are written to the settings file. flags go on the command line.
    // labourRows and toleranceShown are what the output database must hold.
    QTest::addColumn<QString>("analyse");
    QTest::addColumn<QString>("tolerance");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<int>("labourRows");
    QTest::addColumn<QString>("toleranceShown");

    const QString yes = QStringLiteral("真");
    const QString no = QStringLiteral("假");
    // Settings alone: "0.30" comes back as "0.3", so the tolerance is read as a number and printed
    // again, not copied as text.
    QTest::newRow("settings file")
        << yes << QStringLiteral("0.30") << QStringList{} << 1 << QStringLiteral("0.3");
    // The flags win over the file: --no-labour beats a true analyse setting (0 rows), and
    // "--tolerance 2" as two arguments beats 0.30.
    QTest::newRow("--no-labour and --tolerance override")
        << yes << QStringLiteral("0.30")
        << QStringList{QStringLiteral("--no-labour"), QStringLiteral("--tolerance"),
                       QStringLiteral("2")}
        << 0 << QStringLiteral("2");
    // The other direction: --labour beats a false setting (1 row), and the attached form
    // --tolerance=0 beats 1.5.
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
    // The settings are written into the copy's own program folder before the run, which is where
    // the program reads them.
    IniFile ini(cli.folder.programFolder().settingsFile());
    QVERIFY(ini.setValue(SettingsFile::Section, SettingsFile::AnalyseKey, analyse));
    QVERIFY(ini.setValue(SettingsFile::Section, SettingsFile::ToleranceKey, tolerance));
    const QString bid = cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    const QString out = cli.folder.path() + QStringLiteral("/result.mdb");

    const Run run = cli.run(flags + QStringList{QStringLiteral("--out"), out, bid});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(select(out, QStringLiteral("select count(*) from 工料机表")),
             QStringList{QString::number(labourRows)});
    // Catalogue row 11 carries the tolerance in its text, so the value the run used can be read
    // back from the database.
    QCOMPARE(select(out, QStringLiteral("select 检查项目 from 目录表 where ID = 11")),
             QStringList{QStringLiteral("1、综合单价检查，忽略了") + toleranceShown +
                         QStringLiteral("元内的差别，在设置中可以更改忽略值大小。")});
}

void TestCheckCommand::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Placeholders are used because the real paths exist only once usageErrors has made its
    // folder. message is a substring that stderr must contain, often the offending argument
    // itself.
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
    // The flag comes last, with no value after it, so stderr names the flag rather than a value.
    QTest::newRow("tolerance missing")
        << QStringList{bid, QStringLiteral("--tolerance")} << QStringLiteral("--tolerance");
    QTest::newRow("nothing found")
        << QStringList{QStringLiteral("{empty}")} << QStringLiteral("没有Veredo标书或量单文件");
    QTest::newRow("no such path") << QStringList{QStringLiteral("{folder}/none.bsj")}
                                  << QStringLiteral("不存在");
    QTest::newRow("not a bid file") << QStringList{QStringLiteral("{folder}/notes.txt")}
                                    << QStringLiteral("既不是文件夹也不是Veredo文件");
    // Reading a pipe would wait for a writer forever.
    QTest::newRow("pipe named like a bid")
        << QStringList{bid, QStringLiteral("{folder}/管道.bsj")} << QStringLiteral("不是普通文件");
    // A symbolic link to /dev/zero named like a bid: the link is followed, and the character
    // device behind it is refused like the pipe.
    QTest::newRow("character device")
        << QStringList{QStringLiteral("{folder}/设备.bsj")} << QStringLiteral("不是普通文件");
}

void TestCheckCommand::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    CliFolder cli;
    const QString bid = cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    cli.folder.write(QStringLiteral("notes.txt"), "notes");
    QDir(cli.folder.path()).mkpath(QStringLiteral("empty"));
    const QString pipe = cli.folder.path() + QStringLiteral("/管道.bsj");
    // 0600 lets only the owner read or write the pipe; no writer ever opens it.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(
        QFile::link(QStringLiteral("/dev/zero"), cli.folder.path() + QStringLiteral("/设备.bsj")));
    // Each placeholder is replaced in every argument. Arguments without one, such as --fast, pass
    // through unchanged.
    for (QString& argument : arguments) {
        argument.replace(QStringLiteral("{bid}"), bid);
        argument.replace(QStringLiteral("{empty}"), cli.folder.path() + QStringLiteral("/empty"));
        argument.replace(QStringLiteral("{folder}"), cli.folder.path());
    }

    const Run run = cli.run(arguments);
    // Usage errors end with 2, print nothing on stdout and create nothing in the database folder.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QVERIFY(QDir(cli.folder.programFolder().databaseFolder()).isEmpty());
}

void TestCheckCommand::failures_data() {
    // fault names what is broken before the run. A suffix " out" (with its space) adds an explicit
    // --out. Every case must end with exit code 1.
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
    // An explicit output file is kept, and said to be incomplete.
    QTest::newRow("template not a database, --out")
        << QStringLiteral("damaged out") << QStringLiteral("检查数据库不完整：");
    QTest::newRow("a check cannot be counted, --out")
        << QStringLiteral("check out") << QStringLiteral("检查数据库不完整：");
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
    // This --out lies under folders that do not exist, so creating the database fails.
    if (fault == u"out")
        arguments = QStringList{QStringLiteral("--out"),
                                cli.folder.path() + QStringLiteral("/no/such/folder/x.mdb"), bid};
    const QString out = cli.folder.path() + QStringLiteral("/out.mdb");
    // Only "damaged out" and "check out" end with " out". Plain "out" has no leading space, so it
    // keeps its own path and out.mdb is never expected for it.
    if (fault.endsWith(QStringLiteral(" out")))
        arguments = QStringList{QStringLiteral("--out"), out, bid};
    if (fault.startsWith(QStringLiteral("damaged")))
        cli.folder.write(QStringLiteral("data/access01.dat"), QByteArray(4096, 'x'));
    if (fault.startsWith(QStringLiteral("check"))) {
        Connection connection;
        QVERIFY(
            connection.open(cli.folder.programFolder().dataFile(QStringLiteral("access01.dat"))));
        // Dropping this view from the template lets the import succeed while a later check fails
        // when it is counted.
        QVERIFY(connection.execute(QStringLiteral("DROP VIEW 主材表单价为0查询")));
        connection.close();
    }

    const Run run = cli.run(arguments);
    // Failures during the run end with 1, while usage errors end with 2.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    // A run that does not finish leaves no database of its own behind, and no lock.
    QCOMPARE(QDir(cli.folder.programFolder().databaseFolder()).entryList(QDir::Files),
             QStringList());
    // For example, "damaged out" expects out.mdb to exist and "damaged" expects it not to. An
    // explicit output is kept, but a database of the program's own in the database folder is not.
    QCOMPARE(QFile::exists(out), fault.endsWith(QStringLiteral(" out")));
    QVERIFY(!QFile::exists(out + QStringLiteral(".lock")));
}

// A folder is searched for regular files only: a pipe among the bids is not listed.
void TestCheckCommand::folderScanSkipsPipes() {
    CliFolder cli;
    cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    // The pipe matches the *.bsj pattern. If it were listed, reading it would block the run, or
    // the run would stop with the pipe refused.
    QCOMPARE(
        mkfifo(QFile::encodeName(cli.folder.path() + QStringLiteral("/bids/乙.bsj")).constData(),
               0600),
        0);
    const QString out = cli.folder.path() + QStringLiteral("/result.mdb");

    const Run run =
        cli.run({QStringLiteral("--out"), out, cli.folder.path() + QStringLiteral("/bids")});
    QCOMPARE(run.exitCode, 0);
    // Only the regular file is imported, and the run still ends with 0.
    QCOMPARE(select(out, QStringLiteral("select 文件名称 from 工程项目简介表")),
             QStringList{QStringLiteral("甲.bsj")});
}

// A bid cut short is imported as far as it can be read and the run goes on, but the command
// does not end as if every bid were whole.
void TestCheckCommand::bidReadOnlyInPartEndsInFailure() {
    CliFolder cli;
    cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    // Only the first 1000 bytes of the second bid are written.
    cli.folder.write(QStringLiteral("bids/乙.bsj"),
                     BidFileBuilder::build(smallBid(QStringLiteral("乙"))).left(1000));
    const QString out = cli.folder.path() + QStringLiteral("/result.mdb");

    const Run run =
        cli.run({QStringLiteral("--out"), out, cli.folder.path() + QStringLiteral("/bids")});
    // Exit code 1 even though the summary was printed, because one bid was incomplete.
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.startsWith(QStringLiteral("检查结果：")));
    QVERIFY2(run.err.contains(QStringLiteral("导入不完整：") + cli.folder.path() +
                              QStringLiteral("/bids/乙.bsj")),
             qPrintable(run.err));
    // Only the cut bid is named. The database itself is not reported incomplete.
    QVERIFY(!run.err.contains(QStringLiteral("导入不完整：") + cli.folder.path() +
                              QStringLiteral("/bids/甲.bsj")));
    QVERIFY(!run.err.contains(QStringLiteral("检查数据库不完整")));
    // The whole bid keeps its two bill rows, the fixture's own rows: the same base that gives 402
    // per bid in concurrentRunsOnOneOutput.
    QCOMPARE(
        select(out, QStringLiteral("select count(*) from 清单计价表 where 文件名称 like '甲%'")),
        QStringList{QStringLiteral("2")});
}

void TestCheckCommand::existingOutputThatIsNoCheckDatabase_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("force");
    // Six rows: each of the three kinds, once without --force and once with it.
    for (const bool force : {false, true}) {
        const char* with = force ? ", --force" : "";
        QTest::addRow("text file%s", with) << QStringLiteral("text") << force;
        QTest::addRow("empty file%s", with) << QStringLiteral("empty") << force;
        QTest::addRow("another database%s", with) << QStringLiteral("database") << force;
    }
}

// An existing --out that this program did not make is someone's file: it is replaced only on
// request.
void TestCheckCommand::existingOutputThatIsNoCheckDatabase() {
    QFETCH(QString, kind);
    QFETCH(bool, force);

    CliFolder cli;
    const QString bid = cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    const QString out = cli.folder.path() + QStringLiteral("/result.mdb");
    // The three kinds are text, a zero-byte file, and a database file whose only table is 账目,
    // unrelated to the check tables.
    if (kind == u"text") {
        cli.folder.write(QStringLiteral("result.mdb"), "a letter to the bidders");
    } else if (kind == u"empty") {
        cli.folder.write(QStringLiteral("result.mdb"), QByteArray());
    } else {
        Connection connection;
        QVERIFY(connection.open(cli.folder.write(QStringLiteral("result.mdb"), QByteArray())));
        QVERIFY(connection.execute(QStringLiteral("create table 账目 (金额 REAL)")));
        QVERIFY(connection.execute(QStringLiteral("insert into 账目 values (12.5)")));
    }
    // If the file cannot be read, the marker "<unreadable>" is kept instead. The later byte
    // comparison then fails rather than matching two empty reads.
    const QByteArray before = [&] {
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }();
    const QStringList filesBefore = cli.files();

    QStringList arguments{QStringLiteral("--out"), out, bid};
    if (force)
        arguments.prepend(QStringLiteral("--force"));
    const Run run = cli.run(arguments);

    // With --force the file is replaced and holds only the new bid.
    if (force) {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(select(out, QStringLiteral("select 文件名称 from 工程项目简介表")),
                 QStringList{QStringLiteral("甲.bsj")});
        return;
    }
    // Refused with 2. The message names --force, the file is unchanged byte for byte, and no file
    // appears or disappears beside it.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("不是本软件生成的检查数据库")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("--force")), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(cli.files(), filesBefore);
}

void TestCheckCommand::outputThatIsAnInput_data() {
    QTest::addColumn<QString>("spelling");
    QTest::newRow("the same path") << QStringLiteral("same");
    QTest::newRow("another spelling") << QStringLiteral("dots");
    QTest::newRow("a symbolic link to it") << QStringLiteral("symlink");
    QTest::newRow("a hard link to it") << QStringLiteral("hardlink");
    QTest::newRow("with --force") << QStringLiteral("force");
}

// --out naming one of the bids is refused before anything is written: the bid stays as it was,
// byte for byte, and no file is added.
void TestCheckCommand::outputThatIsAnInput() {
    QFETCH(QString, spelling);

    CliFolder cli;
    cli.bid(QStringLiteral("甲.bsj"), QStringLiteral("甲"));
    const QString second = cli.bid(QStringLiteral("乙.bsj"), QStringLiteral("乙"));
    // "same" and "force" use the path exactly as written. The other spellings reach the same file
    // another way.
    QString out = second;
    if (spelling == u"dots")
        out = cli.folder.path() + QStringLiteral("/bids/../bids/./乙.bsj");
    if (spelling == u"symlink") {
        out = cli.folder.path() + QStringLiteral("/链接.mdb");
        QVERIFY(QFile::link(second, out));
    }
    if (spelling == u"hardlink") {
        out = cli.folder.path() + QStringLiteral("/硬链接.mdb");
        // A hard link is made with ::link because QFile::link makes symbolic links only. The hard
        // link shares the bid's inode under a different name and extension.
        QCOMPARE(::link(QFile::encodeName(second).constData(), QFile::encodeName(out).constData()),
                 0);
    }
    QFile bid(second);
    QVERIFY(bid.open(QIODevice::ReadOnly));
    const QByteArray before = bid.readAll();
    bid.close();
    const QStringList filesBefore = cli.files();

    // The input is the bids folder, not a file list. The output must be matched against the files
    // found in the folder, not only against paths given on the command line.
    QStringList arguments{QStringLiteral("--out"), out,
                          cli.folder.path() + QStringLiteral("/bids")};
    // --force does not lift this refusal: the "force" row expects the same exit code 2.
    if (spelling == u"force")
        arguments.prepend(QStringLiteral("--force"));
    const Run run = cli.run(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("是要检查的标书文件")), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QVERIFY(bid.open(QIODevice::ReadOnly));
    QCOMPARE(bid.readAll(), before);
    QCOMPARE(cli.files(), filesBefore);
    QVERIFY(QDir(cli.folder.programFolder().databaseFolder()).isEmpty());
}

// Two runs aim at one --out: the one that comes second is refused at once while the first
// holds the database, and the first completes undisturbed.
void TestCheckCommand::concurrentRunsOnOneOutput() {
    CliFolder cli;
    // Enough work that the first run is still importing when it is paused.
    for (int k = 1; k <= 12; ++k) {
        BidProject project = smallBid(QStringLiteral("投标人%1").arg(k));
        BidUnitProject& unit = project.unitProjects.first();
        // Codes are "0101" plus the index padded to eight digits; for example, i = 7 gives
        // "010100000007". Prices cycle through 10..16 with i % 7.
        for (int i = 0; i < 400; ++i)
            unit.billItems.append(BidFixtures::billItem(
                QStringLiteral("0101%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("土方"),
                QStringLiteral("m3"), QStringLiteral("10"), QString::number(10 + i % 7)));
        // Names 01.bsj to 12.bsj are padded to two digits, so they sort in numeric order.
        cli.folder.write(QStringLiteral("bids/%1.bsj").arg(k, 2, 10, QLatin1Char('0')),
                         BidFileBuilder::build(project));
    }
    // The second run gets a bid in a separate folder. A refusal therefore cannot come from the two
    // runs sharing inputs, and 丙.bsj must never reach the first run's database.
    const QString other = cli.folder.write(QStringLiteral("other/丙.bsj"),
                                           BidFileBuilder::build(smallBid(QStringLiteral("丙"))));
    const QString out = cli.folder.path() + QStringLiteral("/result.mdb");

    QProcess first;
    first.start(cli.program, {QStringLiteral("check"), QStringLiteral("--out"), out,
                              cli.folder.path() + QStringLiteral("/bids")});
    // Paused as soon as it says it holds the database.
    first.setReadChannel(QProcess::StandardError);
    QByteArray said;
    // Reads stderr until the marker appears, or until 60 s pass with no new data.
    while (!said.contains("检查数据库：") && first.waitForReadyRead(60000))
        said += first.readAllStandardError();
    QVERIFY2(said.contains("检查数据库："), said.constData());
    // SIGSTOP freezes the first run while it holds the database, so the second run meets the lock
    // for certain.
    QCOMPARE(::kill(static_cast<pid_t>(first.processId()), SIGSTOP), 0);
    QVERIFY(QFile::exists(out + QStringLiteral(".lock")));

    const Run second = cli.run({QStringLiteral("--out"), out, other});
    // The first run is resumed before any comparison that could return early, so a failing test
    // never leaves it stopped.
    QCOMPARE(::kill(static_cast<pid_t>(first.processId()), SIGCONT), 0);
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains(QStringLiteral("另一个检查正在使用数据库文件")),
             qPrintable(second.err));
    QCOMPARE(second.out, QString());

    first.setReadChannel(QProcess::StandardOutput);
    // Output the loop above already read from stderr is not in firstRun.err.
    const Run firstRun = CliFolder::finished(first);
    QCOMPARE(firstRun.exitCode, 0);
    QVERIFY(firstRun.out.startsWith(QStringLiteral("检查结果：")));
    QStringList bidders = select(out, QStringLiteral("select 文件名称 from 工程项目简介表"));
    // Exactly the twelve bids of the first run are present.
    QCOMPARE(bidders.size(), 12);
    QVERIFY(!bidders.contains(QStringLiteral("丙.bsj")));
    // 12 × 402 = 4824 bill rows, so every bid of the first run is whole.
    QCOMPARE(select(out, QStringLiteral("select count(*) from 清单计价表")),
             QStringList{QString::number(12 * 402)});
    QCOMPARE(select(out, QStringLiteral("pragma integrity_check")),
             QStringList{QStringLiteral("ok")});
    QVERIFY(!QFile::exists(out + QStringLiteral(".lock")));
}

void TestCheckCommand::killedDuringImportLeavesWholeFiles_data() {
    QTest::addColumn<int>("file"); // killed when the run names this file
    QTest::newRow("first file") << 1;
    QTest::newRow("a middle file") << 5;
    QTest::newRow("last file") << 8;
}

// A run killed while it imports leaves a database that, once opened, holds whole files only:
// every bid either with all its rows, each labelled, or with none.
void TestCheckCommand::killedDuringImportLeavesWholeFiles() {
    QFETCH(int, file);
    CliFolder cli;
    constexpr int Items = 600;
    for (int k = 1; k <= 8; ++k) {
        BidProject project = smallBid(QStringLiteral("投标人%1").arg(k));
        BidUnitProject& unit = project.unitProjects.first();
        for (int i = 0; i < Items; ++i)
            unit.billItems.append(BidFixtures::billItem(
                QStringLiteral("0101%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("土方"),
                QStringLiteral("m3"), QStringLiteral("10"), QString::number(10 + i % 7)));
        cli.folder.write(QStringLiteral("bids/%1.bsj").arg(k, 2, 10, QLatin1Char('0')),
                         BidFileBuilder::build(project));
    }
    const QString out = cli.folder.path() + QStringLiteral("/result.mdb");

    QProcess run;
    run.start(cli.program, {QStringLiteral("check"), QStringLiteral("--out"), out,
                            cli.folder.path() + QStringLiteral("/bids")});
    run.setReadChannel(QProcess::StandardError);
    // The progress mark for the chosen file; for example, file 5 gives "  5/8  " on stderr.
    const QByteArray named = QStringLiteral("  %1/8  ").arg(file).toUtf8();
    QByteArray said;
    while (!said.contains(named) && run.waitForReadyRead(60000))
        said += run.readAllStandardError();
    QVERIFY2(said.contains(named), said.constData());
    // SIGKILL allows no cleanup, so whatever is on disk at that moment is what remains.
    QCOMPARE(::kill(static_cast<pid_t>(run.processId()), SIGKILL), 0);
    QVERIFY(run.waitForFinished(60000));

    // The database must still open and pass SQLite's integrity check, which answers with the
    // single row "ok".
    QCOMPARE(select(out, QStringLiteral("pragma integrity_check")),
             QStringList{QStringLiteral("ok")});
    // The number of bids that made it into the project table, which may be anything from 0 to 8.
    const qint64 bids =
        select(out, QStringLiteral("select count(*) from 工程项目简介表")).value(0).toLongLong();
    // Each counted bid must bring all 602 rows (600 added plus the fixture's two). For example, 3
    // bids must give exactly 1806, so any bid imported in part breaks the equality.
    QCOMPARE(select(out, QStringLiteral("select count(*) from 清单计价表")),
             QStringList{QString::number(bids * (Items + 2))});
    // Every row carries the file name of its bid.
    QCOMPARE(select(out, QStringLiteral("select count(*) from 清单计价表 where 文件名称 is null")),
             QStringList{QStringLiteral("0")});
}

QTEST_GUILESS_MAIN(TestCheckCommand)
#include "tst_checkcommand.moc"
