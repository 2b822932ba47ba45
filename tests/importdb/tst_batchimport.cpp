// The batch import (the next file read while the current one is written) against ImportBidFile
// called per file in order: the same database, the same messages, in the same order.

#include "appstate.h"
#include "batchimport.h"
#include "bidfilebuilder.h"
#include "bidfixtures.h"
#include "bidpath.h"
#include "connection.h"
#include "databasedump.h"
#include "decryptor.h"
#include "prompter.h"
#include "scriptedprogress.h"
#include "scriptedprompter.h"
#include "testfolder.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// One bid of the batch: its file name and content (empty: no file there), and whether it
// yields rows.
struct BidInput {
    QString name;
    QByteArray content;
    bool hasRows = true;
};

using BidFixtures::billItem;

// A bid of one or two unit projects with lines of every kind; detail rows whose source is
// claimed by no unit project when `unmatched` is set.
BidProject bid(const QString& bidder, int units, bool unmatched = false) {
    BidProject project;
    project.name = QStringLiteral("滨河小区3#楼");
    project.bidder = bidder;
    project.area = QStringLiteral("1200.50");
    for (int u = 0; u < units; ++u) {
        BidUnitProject& unit = project.unitProjects.emplaceBack();
        unit.code = QString::number(u + 1).rightJustified(4, u'0');
        unit.name = bidder + QStringLiteral("工程") + QString::number(u + 1);
        unit.profession = u % 2 ? QStringLiteral("安装") : QStringLiteral("建筑");
        unit.billItems = {
            billItem(QStringLiteral("010101001001"), QStringLiteral("平整场地"),
                     QStringLiteral("m3"), QStringLiteral("500"), QStringLiteral("3.50")),
            billItem(QStringLiteral("010101002001"), QStringLiteral("挖一般土方"),
                     QStringLiteral("m3"), QStringLiteral("120"), QStringLiteral("25.80"))};
        unit.billItems[1].description = QStringLiteral("1.土壤类别：三类土\r\n2.运距'5km'");
        if (unmatched)
            unit.billItems[1].source = QStringLiteral("00090001");
        unit.coefficientItems = {
            {QStringLiteral("安全文明施工费"), QStringLiteral("1500.00"), {}, {}}};
        unit.measures = {{QStringLiteral("011701001001"),
                          QStringLiteral("综合脚手架"),
                          QStringLiteral("800.00"),
                          {}}};
        BidUnpricedMaterial tile;
        tile.name = QStringLiteral("地砖");
        tile.price = QStringLiteral("10");
        tile.storageCharge = QStringLiteral("0.25");
        tile.quantity = QStringLiteral("4");
        unit.unpricedMaterials = {tile};
    }
    project.materials = {BidFixtures::cement()};
    project.labour = {BidFixtures::dayLabour()};
    return project;
}

QString logLine(PromptIcon icon, const QString& title, const QString& text) {
    return QString::number(static_cast<int>(icon)) + u' ' + title + text;
}

// Messages and the start of every file, in the order they came.
class LogPrompter : public Prompter {
public:
    PromptAnswer prompt(PromptIcon icon, PromptButtons, const QString& title,
                        const QString& text) override {
        log << logLine(icon, title, text);
        return PromptAnswer::Ok;
    }
    QStringList log;
};

// A CheckDatabase of its own, the bids written beside it, and the ports of one import run; the
// stand-in decryption library in the program folder when `library` is set.
class Fixture {
public:
    explicit Fixture(const QList<BidInput>& bids, bool library = false)
        : decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so"))),
          database(BidFixtures::emptyCheckDatabase(folder)) {
        if (library)
            QFile::copy(QStringLiteral(VEREDO_STANDIN_LIBRARY),
                        folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
        settings.analyseLabourMaterialMachine = true;
        for (const BidInput& input : bids)
            files << (input.content.isEmpty()
                          ? folder.path() + QStringLiteral("/bids/") + input.name
                          : folder.write(QStringLiteral("bids/") + input.name, input.content));
    }

    // ImportBidFile per file, as the check run did: returns the number of files imported.
    qsizetype importOneByOne(qsizetype count) {
        ImportEnvironment env{connection, settings, progress, decryptor};
        for (qsizetype i = 0; i < count; ++i) {
            prompter.log << QStringLiteral("file ") + QString::number(i);
            if (Shown(ImportBidFile(files.at(i), database, env), prompter) == 0)
                return i;
        }
        return count;
    }

    // The batch; the message of a failed file, which it returns instead of telling it, is
    // logged after the file's other messages.
    BatchImportResult importBatch(Progress& batchProgress) {
        ImportEnvironment env{connection, settings, batchProgress, decryptor};
        const BatchImportEvents events{
            [&](qsizetype i) { prompter.log << QStringLiteral("file ") + QString::number(i); },
            [&](const Notice& notice) { prompter.tell(notice.icon, notice.title, notice.text); }};
        BatchImportResult result = ImportBidFiles(files, database, env, events);
        if (result.outcome.isFailed())
            prompter.log << logLine(result.outcome.reason().icon, result.outcome.reason().title,
                                    result.outcome.reason().text);
        return result;
    }
    BatchImportResult importBatch() { return importBatch(progress); }

    // Every table of the CheckDatabase: its name, then every row with every column as an SQL
    // literal, in row order.
    QStringList dump() const { return DumpDatabase(database); }

    TestFolder folder;
    Decryptor decryptor;
    QString database;
    Settings settings;
    ScriptedProgress progress;
    LogPrompter prompter;
    Connection connection;
    QStringList files;
};

QByteArray built(const BidProject& project, const BidFileOptions& options = {}) {
    return BidFileBuilder::build(project, options);
}

} // namespace

class TestBatchImport : public QObject {
    Q_OBJECT

private slots:
    void sameAsOneByOne_data();
    void sameAsOneByOne();
    void stopLeavesWholeFilesOnly_data();
    void stopLeavesWholeFilesOnly();
    void pipeFailsWithoutBeingOpened();
    void noFiles();
};

void TestBatchImport::sameAsOneByOne_data() {
    QTest::addColumn<QList<BidInput>>("bids");
    QTest::addColumn<qsizetype>("imported");
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("library");

    const BidInput first{QStringLiteral("甲.bsj"), built(bid(QStringLiteral("甲公司"), 2))};
    const BidInput second{QStringLiteral("乙.bsl"), built(bid(QStringLiteral("乙公司"), 1, true))};
    const BidInput third{QStringLiteral("丙.bsj"), built(bid(QStringLiteral("丙公司"), 2))};
    const BidInput missing{QStringLiteral("无.bsj"), QByteArray()};

    const auto enciphered = [](const QString& name, const QString& bidder) {
        return BidInput{name, built(bid(bidder, 1), {.encipherAll = true}), false};
    };
    const BidInput secretFirst = enciphered(QStringLiteral("甲.bsj"), QStringLiteral("甲公司"));
    const BidInput secretSecond = enciphered(QStringLiteral("乙.bsj"), QStringLiteral("乙公司"));
    const BidInput secretThird = enciphered(QStringLiteral("丙.bsj"), QStringLiteral("丙公司"));

    QTest::newRow("three bids") << QList<BidInput>{first, second, third} << qsizetype(3) << 0
                                << false;
    // Messages while reading (no decryption library, said once per run, with the first file
    // that needs it) and after writing (no data at all).
    QTest::newRow("enciphered, without the library")
        << QList<BidInput>{first, secretSecond, third} << qsizetype(3) << 2 << false;
    QTest::newRow("first two enciphered, without the library")
        << QList<BidInput>{secretFirst, secretSecond, third} << qsizetype(3) << 3 << false;
    QTest::newRow("last two enciphered, without the library")
        << QList<BidInput>{first, secretSecond, secretThird} << qsizetype(3) << 3 << false;
    QTest::newRow("enciphered, with the library")
        << QList<BidInput>{{secretFirst.name, secretFirst.content},
                           {secretSecond.name, secretSecond.content},
                           {secretThird.name, secretThird.content}}
        << qsizetype(3) << 0 << true;
    QTest::newRow("a file without bid data")
        << QList<BidInput>{first,
                           {QStringLiteral("空.bsj"),
                            QByteArray("this is a letter, not a bid\r\n").repeated(40), false},
                           third}
        << qsizetype(3) << 1 << false;
    // A file that cannot be opened stops the batch: nothing of the later files is written.
    QTest::newRow("missing in the middle")
        << QList<BidInput>{first, missing, third} << qsizetype(1) << 1 << false;
    QTest::newRow("missing first")
        << QList<BidInput>{missing, second, third} << qsizetype(0) << 1 << false;
    // The second file may be read beside the first: what it would say is not said.
    QTest::newRow("missing first, second enciphered, without the library")
        << QList<BidInput>{missing, secretSecond, third} << qsizetype(0) << 1 << false;
    QTest::newRow("missing last") << QList<BidInput>{first, second, missing} << qsizetype(2) << 1
                                  << false;
}

void TestBatchImport::sameAsOneByOne() {
    QFETCH(QList<BidInput>, bids);
    QFETCH(qsizetype, imported);
    QFETCH(int, messages);
    QFETCH(bool, library);

    Fixture oneByOne(bids, library);
    QCOMPARE(oneByOne.importOneByOne(bids.size()), imported);
    Fixture batch(bids, library);
    const BatchImportResult result = batch.importBatch();
    QCOMPARE(result.imported, imported);
    QCOMPARE(result.outcome.status(),
             imported < bids.size() ? Outcome::Status::Failed : Outcome::Status::Finished);

    // Every file started, every message, in one order; the messages of a file between its
    // start and the next file's.
    QCOMPARE(batch.prompter.log, oneByOne.prompter.log);
    QCOMPARE(batch.prompter.log.size(), std::min(imported + 1, bids.size()) + messages);
    QCOMPARE(batch.dump(), oneByOne.dump());
    QVERIFY(!batch.connection.isOpen());

    // Rows labelled with a file's name: those of every file imported that had data, no more.
    const QString rows = batch.dump().join(u'\n');
    for (qsizetype i = 0; i < bids.size(); ++i) {
        const BidInput& input = bids.at(i);
        QVERIFY2(rows.contains(input.name) == (i < imported && input.hasRows),
                 qPrintable(input.name));
    }
}

void TestBatchImport::stopLeavesWholeFilesOnly_data() {
    QTest::addColumn<qint64>("stopAtPump");
    for (const qint64 k : {1, 2, 10, 40, 80, 120, 200, 100000})
        QTest::addRow("pump %lld", static_cast<long long>(k)) << k;
}

// Where a stop lands depends on how far the reading got meanwhile; whatever it is, the
// database holds whole files only, exactly those before the stopped one.
void TestBatchImport::stopLeavesWholeFilesOnly() {
    QFETCH(qint64, stopAtPump);
    const QList<BidInput> bids{
        {QStringLiteral("甲.bsj"), built(bid(QStringLiteral("甲公司"), 2))},
        {QStringLiteral("乙.bsj"), built(bid(QStringLiteral("乙公司"), 1, true))},
        {QStringLiteral("丙.bsj"), built(bid(QStringLiteral("丙公司"), 2))}};

    Fixture batch(bids);
    ScriptedProgress progress;
    progress.stopAtPump(stopAtPump);
    const BatchImportResult result = batch.importBatch(progress);
    const qsizetype imported = result.imported;
    QVERIFY(imported <= bids.size());
    QCOMPARE(imported < bids.size(), !progress.running());
    QCOMPARE(result.outcome.isStopped(), !progress.running());
    QVERIFY(!result.outcome.isFailed());
    QVERIFY(!batch.connection.isOpen());

    Fixture oneByOne(bids);
    QCOMPARE(oneByOne.importOneByOne(imported), imported);
    QCOMPARE(batch.dump(), oneByOne.dump());
}

// A pipe named like a bid would make the reading wait for a writer forever: it fails the batch
// at once, as a file that cannot be opened does, and the files before it stay imported.
void TestBatchImport::pipeFailsWithoutBeingOpened() {
    const QList<BidInput> bids{{QStringLiteral("甲.bsj"), built(bid(QStringLiteral("甲公司"), 1))},
                               {QStringLiteral("管道.bsj"), QByteArray()},
                               {QStringLiteral("丙.bsj"), built(bid(QStringLiteral("丙公司"), 1))}};
    Fixture batch(bids);
    QCOMPARE(mkfifo(QFile::encodeName(batch.files.at(1)).constData(), 0600), 0);

    const BatchImportResult result = batch.importBatch();
    QVERIFY(result.outcome.isFailed());
    QCOMPARE(result.imported, qsizetype(1));
    QCOMPARE(result.outcome.reason().title, QStringLiteral("错误提示:"));
    QCOMPARE(result.outcome.reason().text, NotRegularFileMessage(batch.files.at(1)));

    Fixture oneByOne(bids);
    QCOMPARE(oneByOne.importOneByOne(1), qsizetype(1));
    QCOMPARE(batch.dump(), oneByOne.dump());
}

void TestBatchImport::noFiles() {
    Fixture f({});
    const QStringList before = f.dump();
    QCOMPARE(f.importBatch().imported, qsizetype(0));
    QVERIFY(f.prompter.log.isEmpty());
    QCOMPARE(f.dump(), before);
}

QTEST_GUILESS_MAIN(TestBatchImport)
#include "tst_batchimport.moc"
