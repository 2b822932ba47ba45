// The check run shared by the window and the command line, without windows: which paths hold
// BidFiles, the run's CheckDatabase (made, locked, removed when the run does not finish), a stop
// at any point, the checks counted on two threads or bid by bid, and the run on a worker thread.

#include "bidchecks.h"
#include "bidfilebuilder.h"
#include "bidfixtures.h"
#include "bidpath.h"
#include "checkdatabaselock.h"
#include "checkrun.h"
#include "connection.h"
#include "countchecks.h"
#include "databasefiles.h"
#include "decryptor.h"
#include "recordset.h"
#include "runchecks.h"
#include "sampledatabase.h"
#include "scriptedprogress.h"
#include "scriptedprompter.h"
#include "testfolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray bid(const QString& bidder, bool enciphered = false) {
    return BidFileBuilder::build(BidFixtures::smallBid(bidder, QStringLiteral("3.50")),
                                 {.encipherAll = enciphered});
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Rows of the bill items per bidder (the file name starts with the bid's).
qint64 billRows(const QString& database, const QString& file) {
    Connection connection;
    RecordSet records;
    records.attach(&connection);
    if (!connection.open(database) ||
        !records.open(QStringLiteral("SELECT COUNT(*) FROM 清单计价表 WHERE 文件名称 LIKE '") +
                      file + QStringLiteral("%'")))
        return -1;
    return records.valueInteger(0);
}

// The seven counts of the stored check queries, one after the other on one connection (all -1
// when they could not be counted).
std::array<qint64, 7> checksOneByOne(const QString& database) {
    Connection connection;
    RecordSet records;
    std::array<qint64, 7> counts{};
    if (RunChecks(database, connection, records, counts).isEmpty())
        counts.fill(-1);
    return counts;
}

// The steps of a run, as they came.
class RecordedEvents : public CheckRunEvents {
public:
    void databaseReady(const QString& checkDatabase) override {
        steps << QStringLiteral("database ") + QFileInfo(checkDatabase).fileName();
    }
    void importing(qsizetype index, qsizetype count, const QString&) override {
        steps << QStringLiteral("file %1/%2").arg(index + 1).arg(count);
        lastFile = index;
    }
    void imported() override {
        steps << QStringLiteral("imported");
        allImported = true;
    }
    void notice(const Notice& notice) override {
        if (prompter)
            prompter->tell(notice.icon, notice.title, notice.text);
    }

    Prompter* prompter = nullptr;
    QStringList steps;
    qsizetype lastFile = -1;
    bool allImported = false;
};

// A program folder (with the stand-in decryption library) and three small bids.
struct Fixture {
    Fixture() : decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so"))) {
        QFile::copy(QStringLiteral(VEREDO_STANDIN_LIBRARY),
                    folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
        for (const QString& bidder : bidders)
            files << folder.write(QStringLiteral("bids/") + bidder + QStringLiteral(".bsj"),
                                  bid(bidder));
        request.bidFiles = files;
        request.programFolder = folder.programFolder();
    }

    CheckRunResult run(Progress& progress) {
        events.prompter = &prompter;
        return RunCheck(request, {progress, decryptor, events});
    }
    CheckRunResult run() {
        ScriptedProgress progress;
        return run(progress);
    }

    QStringList madeDatabases() const {
        return QDir(folder.programFolder().databaseFolder()).entryList(QDir::Files);
    }

    TestFolder folder;
    Decryptor decryptor;
    const QStringList bidders{QStringLiteral("甲公司"), QStringLiteral("乙公司"),
                              QStringLiteral("丙公司")};
    QStringList files;
    CheckRunRequest request;
    ScriptedPrompter prompter;
    RecordedEvents events;
};

} // namespace

class TestRunCheck : public QObject {
    Q_OBJECT
private slots:
    void bidPaths_data();
    void bidPaths();
    void finishedRunKeepsItsDatabase();
    void stopLeavesNoRowOfTheStoppedFile_data();
    void stopLeavesNoRowOfTheStoppedFile();
    void databaseHeldByAnotherRunIsRefused();
    void countsAsTheChecksOneByOne();
    void bidCountsAddUpToTheChecks_data();
    void bidCountsAddUpToTheChecks();
    void billItemGroupsCountAsTheChecks_data();
    void billItemGroupsCountAsTheChecks();
    void removedDatabaseIsClosedLater_data();
    void removedDatabaseIsClosedLater();
    void barMovesDuringChecksAndAnalyses();
};

void TestRunCheck::bidPaths_data() {
    QTest::addColumn<QString>("path"); // in the test folder
    QTest::addColumn<BidPathKind>("kind");

    QTest::newRow("empty") << QString() << BidPathKind::Missing;
    QTest::newRow("missing") << QStringLiteral("无.bsj") << BidPathKind::Missing;
    QTest::newRow("root") << QStringLiteral("/") << BidPathKind::Missing;
    QTest::newRow("folder") << QStringLiteral("标书") << BidPathKind::Folder;
    QTest::newRow("bid") << QStringLiteral("标书/a.bsj") << BidPathKind::BidFile;
    QTest::newRow("upper-case bill") << QStringLiteral("标书/B.BSL") << BidPathKind::BidFile;
    QTest::newRow("link to a bid") << QStringLiteral("链接.bsj") << BidPathKind::BidFile;
    QTest::newRow("dangling link") << QStringLiteral("断链.bsj") << BidPathKind::Missing;
    QTest::newRow("text file") << QStringLiteral("标书/notes.txt") << BidPathKind::NotBidFile;
    QTest::newRow("pipe") << QStringLiteral("管道.bsj") << BidPathKind::NotReadable;
    QTest::newRow("socket") << QStringLiteral("插口.bsl") << BidPathKind::NotReadable;
    QTest::newRow("device") << QStringLiteral("设备.bsj") << BidPathKind::NotReadable;
    QTest::newRow("pipe of another name") << QStringLiteral("管道.txt") << BidPathKind::NotBidFile;
}

void TestRunCheck::bidPaths() {
    QFETCH(QString, path);
    QFETCH(BidPathKind, kind);

    TestFolder folder(false);
    const QDir dir(folder.path());
    folder.write(QStringLiteral("标书/a.bsj"), "bid");
    folder.write(QStringLiteral("标书/B.BSL"), "bid");
    folder.write(QStringLiteral("标书/notes.txt"), "note");
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("标书/a.bsj")),
                        dir.filePath(QStringLiteral("链接.bsj"))));
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("无")), dir.filePath(QStringLiteral("断链.bsj"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("设备.bsj"))));
    for (const char16_t* pipe : {u"管道.bsj", u"管道.txt"})
        QCOMPARE(
            mkfifo(QFile::encodeName(dir.filePath(QString::fromUtf16(pipe))).constData(), 0600), 0);
    const QByteArray socketPath = QFile::encodeName(dir.filePath(QStringLiteral("插口.bsl")));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(socketPath.size() < qsizetype(sizeof(address.sun_path)));
    memcpy(address.sun_path, socketPath.constData(), socketPath.size());
    QCOMPARE(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    const QString full = path.isEmpty() || path.startsWith(u'/') ? path : dir.filePath(path);
    QCOMPARE(ClassifyBidPath(full), kind);
    ::close(socket);
}

void TestRunCheck::finishedRunKeepsItsDatabase() {
    Fixture f;
    const CheckRunResult result = f.run();
    QCOMPARE(result.outcome, CheckRunResult::Outcome::Finished);
    QVERIFY(result.databaseKept);
    QVERIFY(!result.message);
    QCOMPARE(f.madeDatabases(), QStringList{QFileInfo(result.checkDatabase).fileName()});
    QCOMPARE(f.events.steps, (QStringList{QStringLiteral("database ") + f.madeDatabases().first(),
                                          QStringLiteral("file 1/3"), QStringLiteral("file 2/3"),
                                          QStringLiteral("file 3/3"), QStringLiteral("imported")}));
    for (const QString& bidder : f.bidders)
        QCOMPARE(billRows(result.checkDatabase, bidder), 2);
    QCOMPARE(result.summary, CheckSummary(result.counts) + AnalysisSummary(result.analysisCounts));
    // The analyses' counts are the ones the catalogue holds.
    Connection connection;
    RecordSet records;
    QVERIFY(connection.open(result.checkDatabase));
    records.attach(&connection);
    QVERIFY(records.open(QStringLiteral("select 错误数量 from 目录表 where ID >= 14 order by ID")));
    for (qsizetype k = 0; k < 5; ++k, records.moveNext()) {
        QVERIFY(!records.atEnd());
        QCOMPARE(records.valueInteger(0), result.analysisCounts[size_t(k)]);
    }
    records.close();
    connection.close();
    QVERIFY(f.prompter.messages().isEmpty());
}

void TestRunCheck::stopLeavesNoRowOfTheStoppedFile_data() {
    QTest::addColumn<qint64>("stopAtPump");
    QTest::addColumn<bool>("explicitOut");
    for (const bool out : {true, false})
        for (const qint64 k : {1, 5, 20, 40, 48, 50, 52, 1000000})
            QTest::addRow("pump %lld%s", static_cast<long long>(k), out ? ", --out" : "")
                << k << out;
}

// Wherever the stop lands, the stopped file leaves no row: an explicit output file holds the
// files before it, whole; a database of the run's own is removed.
void TestRunCheck::stopLeavesNoRowOfTheStoppedFile() {
    QFETCH(qint64, stopAtPump);
    QFETCH(bool, explicitOut);

    Fixture f;
    if (explicitOut)
        f.request.out = f.folder.path() + QStringLiteral("/out.mdb");
    ScriptedProgress progress;
    progress.stopAtPump(stopAtPump);
    const CheckRunResult result = f.run(progress);

    if (progress.running()) {
        QCOMPARE(result.outcome, CheckRunResult::Outcome::Finished);
        return;
    }
    QCOMPARE(result.outcome, CheckRunResult::Outcome::Stopped);
    QVERIFY(!result.message);
    QVERIFY(f.prompter.messages().isEmpty());
    QVERIFY(!QFile::exists(result.checkDatabase + QStringLiteral(".lock")));
    if (!explicitOut) {
        QVERIFY(!result.databaseKept);
        QCOMPARE(f.madeDatabases(), QStringList());
        return;
    }
    QVERIFY(result.databaseKept);
    QCOMPARE(result.checkDatabase, f.request.out);
    // Stopped in the checks: every file is there; in the import: the files before the one
    // being imported.
    const qsizetype whole = f.events.allImported ? f.files.size() : f.events.lastFile;
    for (qsizetype i = 0; i < f.files.size(); ++i)
        QCOMPARE(billRows(f.request.out, f.bidders.at(i)), i < whole ? 2 : 0);
}

// A second run aiming at a database that another run holds is refused at once and touches
// nothing; once the holder is done the database can be used.
void TestRunCheck::databaseHeldByAnotherRunIsRefused() {
    Fixture f;
    const QString out = SampleDatabase::create(f.folder.path(), QStringLiteral("检查.mdb"));
    QVERIFY(!out.isEmpty());
    const QByteArray before = readAll(out);
    CheckDatabaseLock holder(out);
    QCOMPARE(holder.tryLock(), CheckDatabaseLock::Result::Locked);

    // The same file by another path, through a link.
    const QString link = f.folder.path() + QStringLiteral("/链接.mdb");
    QVERIFY(QFile::link(out, link));
    for (const QString& path : {out, link}) {
        f.request.out = path;
        const CheckRunResult result = f.run();
        QCOMPARE(result.outcome, CheckRunResult::Outcome::DatabaseInUse);
        QVERIFY(result.message);
        QVERIFY(result.message->text.contains(QStringLiteral("另一个检查正在使用数据库文件")));
        QCOMPARE(readAll(out), before);
        QVERIFY(f.events.steps.isEmpty());
    }
    // The refused runs took nothing from the holder.
    CheckDatabaseLock third(out);
    QCOMPARE(third.tryLock(), CheckDatabaseLock::Result::InUse);

    holder.unlock();
    f.request.out = out;
    const CheckRunResult result = f.run();
    QCOMPARE(result.outcome, CheckRunResult::Outcome::Finished);
    for (const QString& bidder : f.bidders)
        QCOMPARE(billRows(out, bidder), 2);
    QVERIFY(!QFile::exists(CheckDatabaseLock::lockPathFor(out)));
}

// Counted on two threads, the checks give what counting them one after the other gives, and
// the catalogue holds the counts.
void TestRunCheck::countsAsTheChecksOneByOne() {
    TestFolder folder;
    const QString parallel = SampleDatabase::create(folder.path(), QStringLiteral("a.mdb"));
    const QString serial = SampleDatabase::create(folder.path(), QStringLiteral("b.mdb"));
    ScriptedProgress progress;
    const CheckCountResult counted = CountChecks(parallel, progress);
    QCOMPARE(counted.outcome, CheckCountResult::Outcome::Counted);

    const std::array<qint64, 7> expected = checksOneByOne(serial);
    QCOMPARE(counted.counts, expected);
    QVERIFY(std::count(expected.begin(), expected.end(), 0) < 7);

    Connection connection;
    RecordSet records;
    records.attach(&connection);
    QVERIFY(connection.open(parallel));
    QVERIFY(records.open(QStringLiteral("select 错误数量 from 目录表 where ID <= 7 order by ID")));
    for (int k = 0; k < 7; records.moveNext(), ++k)
        QCOMPARE(records.valueInteger(0), expected[k]);
}

// The checks counted per bid as the rows come, a bid counted again when a later file adds rows
// to it, add up to the stored queries' counts over the whole database.
void TestRunCheck::bidCountsAddUpToTheChecks_data() {
    using Material = SampleDatabase::Material;
    QTest::addColumn<QList<Material>>("later");

    QTest::newRow("no later rows") << QList<Material>{};
    QTest::newRow("a later file adds a price to a bid") << QList<Material>{
        {QStringLiteral("A.bsj\\安装"), QStringLiteral("钢筋"), QStringLiteral("t"), 4100},
        {QStringLiteral("A.bsj\\土建"), QStringLiteral("钢筋"), QStringLiteral("t"), 4200}};
    QTest::newRow("a new bid, one without unit project") << QList<Material>{
        {QStringLiteral("C.bsj\\土建"), QStringLiteral("水泥"), QStringLiteral("t"), 300},
        {QStringLiteral("C.bsj"), QStringLiteral("水泥"), QStringLiteral("t"), 310}};
    QTest::newRow("units blank or missing") << QList<Material>{
        {QStringLiteral("B.bsj\\土建"), QStringLiteral("砂"), QStringLiteral("　"), 80},
        {QStringLiteral("B.bsj\\土建"), QStringLiteral("石"), QString(), 90, false}};
}

void TestRunCheck::bidCountsAddUpToTheChecks() {
    QFETCH(QList<SampleDatabase::Material>, later);

    TestFolder folder;
    const QString database = SampleDatabase::create(folder.path());
    // The file names of the rows, in the order they were written.
    const auto fileNames = [&database] {
        Connection connection;
        QStringList fields;
        QList<QList<QVariant>> rows;
        QStringList names;
        if (connection.open(database) &&
            connection.query(QStringLiteral("SELECT DISTINCT 文件名称 FROM 清单计价表 UNION ALL "
                                            "SELECT DISTINCT 文件名称 FROM 主材表"),
                             fields, rows))
            for (const QList<QVariant>& row : rows)
                names << row.value(0).toString();
        return names;
    };
    BidCheckCounter counter(database);
    for (const QString& name : fileNames())
        counter.add(name);
    QVERIFY(SampleDatabase::addMaterials(database, later));
    for (const SampleDatabase::Material& material : later)
        counter.add(material.file);
    ScriptedProgress progress;
    const CheckCountResult counted = counter.finish(progress);
    QCOMPARE(counted.outcome, CheckCountResult::Outcome::Counted);

    QCOMPARE(counted.counts, checksOneByOne(database));
}

// The checks over the bill items are counted per bid in one pass over its rows: the counts
// add up to the stored queries' over groups whose rows differ in price, in description, or
// lack either.
void TestRunCheck::billItemGroupsCountAsTheChecks_data() {
    // Each row: 文件名称, 项目编码, 项目名称, 计量单位, 说明, 单价 as SQL values.
    QTest::addColumn<QStringList>("items");
    const auto sqlRows = [](std::initializer_list<const char*> rows) {
        QStringList texts;
        for (const char* row : rows)
            texts << QString::fromUtf8(row);
        return texts;
    };

    QTest::newRow("a price missing beside two prices")
        << sqlRows({"'A.bsj\\土建', '0101', '挖土方', 'm3', '一类土', 25",
                    "'A.bsj\\土建', '0102', '挖土方', 'm3', '一类土', NULL",
                    "'A.bsj\\安装', '0103', '挖土方', 'm3', '一类土', 27"});
    QTest::newRow("descriptions at one price")
        << sqlRows({"'A.bsj\\土建', '0201', '混凝土', 'm3', 'C20', 400",
                    "'A.bsj\\土建', '0202', '混凝土', 'm3', 'C30', 400.0"});
    QTest::newRow("a second description without a price")
        << sqlRows({"'A.bsj\\土建', '0301', '混凝土', 'm3', 'C20', 400",
                    "'A.bsj\\土建', '0302', '混凝土', 'm3', 'C20', 420",
                    "'A.bsj\\土建', '0303', '混凝土', 'm3', 'C30', NULL",
                    "'B.bsj\\土建', '0301', '混凝土', 'm3', 'C20', 400",
                    "'B.bsj\\土建', '0302', '混凝土', 'm3', 'C30', NULL",
                    "'B.bsj\\土建', '0304', '混凝土', 'm3', 'C40', 0"});
    QTest::newRow("a missing description beside an empty one")
        << sqlRows({"'A.bsj\\土建', '0401', '钢筋', 't', NULL, 4000",
                    "'A.bsj\\土建', '0402', '钢筋', 't', '', 4100",
                    "'A.bsj\\土建', '0403', '钢筋', NULL, 'HRB400', 4100",
                    "'A.bsj\\土建', '0404', '钢筋', '', 'HRB335', 4000"});
    QTest::newRow("two descriptions, one of them at two prices")
        << sqlRows({"'A.bsj\\土建', '0501', '砌砖墙', 'm3', '240墙', 300",
                    "'A.bsj\\土建', '0502', '砌砖墙', 'm3', '240墙', 310",
                    "'A.bsj\\土建', '0503', '砌砖墙', 'm3', '120墙', 300",
                    "'B.bsj\\土建', '0501', '砌砖墙', 'm3', '370墙', 320",
                    "'B.bsj', '0502', '砌砖墙', 'm3', '240墙', 330",
                    "'B.bsj\\土建', '0503', '砌砖墙', 'm3', '240墙', 330"});
    QTest::newRow("names and units missing, coefficient items left out") << sqlRows(
        {"'A.bsj\\土建', '0601', NULL, NULL, 'a', 1", "'A.bsj\\土建', '0602', '', '', 'b', 2",
         "'A.bsj\\土建', '系数项目1', '安全文明施工费', '元', 'a', 0",
         "'A.bsj\\土建', '系数项目2', '安全文明施工费', '元', 'b', 5",
         "'A.bsj\\土建', '单列未计价材1', '水泥', 't', NULL, NULL",
         "NULL, '0603', '挖土方', 'm3', 'x', 0"});
}

void TestRunCheck::billItemGroupsCountAsTheChecks() {
    QFETCH(QStringList, items);

    TestFolder folder;
    const QString database = SampleDatabase::createEmpty(folder.path(), QStringLiteral("a.mdb"));
    {
        Connection connection;
        QVERIFY(connection.open(database));
        for (const QString& item : std::as_const(items))
            QVERIFY2(
                connection.execute(QStringLiteral("INSERT INTO 清单计价表 (文件名称, 项目编码, "
                                                  "项目名称, 计量单位, 说明, 单价) VALUES (") +
                                   item + u')'),
                qPrintable(connection.lastError()));
    }
    BidCheckCounter counter(database);
    for (const QString& item : std::as_const(items))
        counter.add(item.section(u'\'', 1, 1));
    ScriptedProgress progress;
    const CheckCountResult counted = counter.finish(progress);
    QCOMPARE(counted.outcome, CheckCountResult::Outcome::Counted);

    const std::array<qint64, 7> expected = checksOneByOne(database);
    QCOMPARE(counted.counts, expected);
}

// The files of this process open under folder (their names as the system shows them).
QStringList openFilesUnder(const QString& folder) {
    QStringList open;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : descriptors.entryList(QDir::Files | QDir::System))
        if (const QString target = QFile::symLinkTarget(descriptors.filePath(fd));
            target.startsWith(folder))
            open << target;
    return open;
}

// A database removed with its space given back later: its name and journals are gone at once; a
// regular file is held open until ClosingFiles closes it, anything else is not held (a pipe
// is not even waited for).
void TestRunCheck::removedDatabaseIsClosedLater_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("held");
    QTest::newRow("a database") << QStringLiteral("file") << true;
    QTest::newRow("a link to one") << QStringLiteral("link") << false;
    QTest::newRow("a pipe") << QStringLiteral("pipe") << false;
    QTest::newRow("nothing") << QString() << false;
}

void TestRunCheck::removedDatabaseIsClosedLater() {
    QFETCH(QString, kind);
    QFETCH(bool, held);

    TestFolder folder;
    const QString database = folder.path() + QStringLiteral("/out.mdb");
    const QString target = folder.write(QStringLiteral("target.mdb"), "rows");
    if (kind == u"file")
        QVERIFY(QFile::copy(target, database));
    else if (kind == u"link")
        QVERIFY(QFile::link(target, database));
    else if (kind == u"pipe")
        QCOMPARE(mkfifo(QFile::encodeName(database).constData(), 0600), 0);
    folder.write(QStringLiteral("out.mdb-journal"), "left by an interrupted run");

    {
        ClosingFiles closing;
        closing.hold(database);
        QCOMPARE(openFilesUnder(folder.path()).size(), held ? 1 : 0);
        QCOMPARE(RemoveDatabaseFiles(database, &closing), QString());
        for (const QString& file : DatabaseFiles(database))
            QVERIFY2(!QFileInfo(file).exists() && !QFileInfo(file).isSymLink(), qPrintable(file));
        QVERIFY(QFile::exists(target));
    }
    QCOMPARE(openFilesUnder(folder.path()), QStringList());
}

// After the import the bar is the checks' seven steps, then the analyses' five, of one
// maximum; it moves within them as the queries, the reading and the writing go, never
// backwards, and the status says which part runs.
void TestRunCheck::barMovesDuringChecksAndAnalyses() {
    Fixture f;
    // Bids of a thousand bill items each, so the queries take many looks at the progress.
    for (qsizetype k = 0; k < f.bidders.size(); ++k) {
        BidProject project = BidFixtures::smallBid(f.bidders.at(k), QStringLiteral("3.50"));
        QList<BidBillItem>& items = project.unitProjects[0].billItems;
        const BidBillItem item = items.first();
        for (int i = 0; i < 1000; ++i) {
            BidBillItem& copy = items.emplaceBack(item);
            copy.code = QStringLiteral("0101%1").arg(i, 8, 10, QLatin1Char('0'));
            copy.name = QStringLiteral("项目") + QString::number(i);
            copy.unitPrice = QString::number(3 + (i + k) % 7) + QStringLiteral(".50");
        }
        f.folder.write(QStringLiteral("bids/") + f.bidders.at(k) + QStringLiteral(".bsj"),
                       BidFileBuilder::build(project, {}));
    }
    ScriptedProgress progress;
    const CheckRunResult result = f.run(progress);
    QCOMPARE(result.outcome, CheckRunResult::Outcome::Finished);

    const QString checking = QStringLiteral("执行检查");
    const QString analysing = QStringLiteral("横向分析");
    QList<qint64> checks;
    QList<qint64> analyses;
    for (const ScriptedProgress::Step& step : progress.steps()) {
        QList<qint64>* part = step.status == checking    ? &checks
                              : step.status == analysing ? &analyses
                                                         : nullptr;
        if (!part)
            continue;
        const qint64 maximum = 12 * 100;
        QCOMPARE(step.maximum, maximum);
        QVERIFY2(step.position >= 0 && step.position <= maximum,
                 qPrintable(QString::number(step.position)));
        const qint64 last = !analyses.isEmpty() ? analyses.last()
                            : !checks.isEmpty() ? checks.last()
                                                : 0;
        QVERIFY2(step.position >= last, qPrintable(QString::number(step.position)));
        if (part->isEmpty() || part->last() != step.position)
            part->append(step.position);
    }
    // The checks run from the empty bar to seven twelfths, through places between their steps.
    QCOMPARE(checks.first(), 0);
    QCOMPARE(checks.last(), 700);
    QVERIFY2(std::any_of(checks.begin(), checks.end(), [](qint64 p) { return p % 100 != 0; }),
             qPrintable(QString::number(checks.size())));
    // The analyses take the rest, up to the full bar, with more places than their five steps.
    QCOMPARE(analyses.first(), 700);
    QCOMPARE(analyses.last(), 1200);
    QVERIFY2(analyses.size() > 7, qPrintable(QString::number(analyses.size())));
    // The statuses of the import, then the checks', then the analyses'.
    const QStringList statuses = progress.statuses();
    const qsizetype c = statuses.indexOf(checking);
    QVERIFY(c > 0);
    QCOMPARE(statuses.mid(c), (QStringList{checking, QString(), analysing, QString()}));
}

QTEST_GUILESS_MAIN(TestRunCheck)
#include "tst_runcheck.moc"
