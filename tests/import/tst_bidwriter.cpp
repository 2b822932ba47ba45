// The BidFile writer used by tests, samples and the benchmark: its tables read back through an
// independent reader (Debian's python3-dbfread) and through our own reader and container.

#include "appstate.h"
#include "bidfilebuilder.h"
#include "bidfixtures.h"
#include "dbftable.h"
#include "decryptor.h"
#include "gbk.h"
#include "importcontext.h"
#include "progress.h"
#include "scriptedprompter.h"
#include "splitbidfile.h"
#include "testfolder.h"
#include "vfpmemo.h"
#include "vfptable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// Decodes text as GBK with strict errors, so a bad byte raises and shows on stderr; prints the
// field layout as [name, type, length, decimals], live and deleted records with every value as a
// string, and keeps Chinese unescaped.
const char* const DbfreadScript = R"(
import json, sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='gbk', char_decode_errors='strict')
def row(r):
    return [str(v) for v in r.values()]
print(json.dumps({
    'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
    'records': [row(r) for r in t],
    'deleted': [row(r) for r in t.deleted],
}, ensure_ascii=False))
)";

// Each memo block is 64 bytes and its text starts 8 bytes in, so block 8 starts reading at offset
// 520; the text ends at the first NUL.
QByteArray memoText(const QByteArray& memo, int block) {
    const QByteArray from = memo.mid(block * 64 + 8);
    return from.left(from.indexOf('\0'));
}

// The small bid with a client, an area, a longer description and lines of the other kinds.
BidProject twoItemBid() {
    // Built on smallBid; the two-line description of the second bill item is what goes to the memo
    // checked by builderSegmentsReadBack.
    BidProject bid =
        BidFixtures::smallBid(QStringLiteral("甲建设有限公司"), QStringLiteral("3.50"));
    bid.client = QStringLiteral("滨河置业有限公司");
    bid.area = QStringLiteral("5230.50");
    BidUnitProject& unit = bid.unitProjects[0];
    unit.billItems[1].description = QStringLiteral("1.土壤类别：三类土\r\n2.挖土深度：2m内");
    unit.unpricedMaterials = {{.name = QStringLiteral("商品混凝土"),
                               .spec = QStringLiteral("C30"),
                               .unit = QStringLiteral("m3"),
                               .category = QStringLiteral("主材"),
                               .price = QStringLiteral("10"),
                               .storageCharge = QStringLiteral("0.25"),
                               .quantity = QStringLiteral("4")}};
    unit.measures = {{.code = QStringLiteral("011701001001"),
                      .name = QStringLiteral("综合脚手架"),
                      .total = QStringLiteral("12000.00")}};
    bid.materials = {{.name = QStringLiteral("钢筋 HRB400 Φ12"),
                      .unit = QStringLiteral("t"),
                      .price = QStringLiteral("4150.00"),
                      .quantity = QStringLiteral("2.5")}};
    bid.labour = {{.name = QStringLiteral("综合工日"),
                   .unit = QStringLiteral("工日"),
                   .basePrice = QStringLiteral("90.00"),
                   .price = QStringLiteral("120.00"),
                   .quantity = QStringLiteral("300")}};
    return bid;
}

// The result of ReadDbfTable is ignored, so a segment that fails to parse shows up as missing
// records or cells in the checks.
DbfTable read(const QByteArray& segment) {
    DbfTable table;
    SilentProgress progress;
    ReadDbfTable(segment, table, progress);
    return table;
}

} // namespace

class TestBidWriter : public QObject {
    Q_OBJECT

private slots:
    void tableReadByDbfread();
    void builderSegmentsReadBack();
    void encipheredFileSplitsLikePlainOne();
};

void TestBidWriter::tableReadByDbfread() {
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import dbfread")});
    // Fails instead of skipping, so the independent reader cannot be left out by accident.
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        QFAIL("Debian's python3-dbfread is not installed; tools/install-deps.sh installs it");

    VfpMemo memo;
    // add() returns the memo block number, which the record stores as text in the memo field SM.
    const quint32 block = memo.add(QStringLiteral("第一行\r\n第二行'引号'"));
    VfpTable table({VfpTable::text(QStringLiteral("MC"), 20),
                    VfpTable::number(QStringLiteral("DJ"), 10, 2),
                    VfpTable::date(QStringLiteral("RQ")), VfpTable::memo(QStringLiteral("SM")),
                    VfpTable::logical(QStringLiteral("YX"))});
    table.addRecord(QStringList{QStringLiteral("钢筋 HRB400"), QStringLiteral("4150.00"),
                                QStringLiteral("20240510"), QString::number(block),
                                QStringLiteral("T")});
    // The second argument marks this record as deleted; dbfread reports it under deleted, with
    // None for its empty memo.
    table.addRecord(QStringList{QStringLiteral("作废"), QStringLiteral("1.5"),
                                QStringLiteral("20231231"), QString(), QStringLiteral("F")},
                    true);
    TestFolder folder(false);
    const QString dbf = folder.write(QStringLiteral("t.dbf"), table.bytes());
    folder.write(QStringLiteral("t.fpt"), memo.bytes());

    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(DbfreadScript), dbf});
    QVERIFY(process.waitForFinished());
    // Empty stderr means the strict GBK decoding raised nothing.
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
    const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    // Date, memo and logical fields have the fixed lengths 8, 4 and 1 no matter what the
    // constructor was given.
    QCOMPARE(result[u"fields"].toArray(),
             QJsonDocument::fromJson(R"([["MC","C",20,0],["DJ","N",10,2],["RQ","D",8,0],
                                         ["SM","M",4,0],["YX","L",1,0]])")
                 .array());
    // dbfread reads the N field 4150.00 back as the float 4150.0, the date in ISO form and T as
    // True.
    QCOMPARE(result[u"records"].toArray(),
             QJsonDocument::fromJson(
                 QStringLiteral(
                     R"([["钢筋 HRB400","4150.0","2024-05-10","第一行\r\n第二行'引号'","True"]])")
                     .toUtf8())
                 .array());
    QCOMPARE(result[u"deleted"].toArray(),
             QJsonDocument::fromJson(
                 QStringLiteral(R"([["作废","1.5","2023-12-31","None","False"]])").toUtf8())
                 .array());
}

void TestBidWriter::builderSegmentsReadBack() {
    const QList<QByteArray> segments = BidFileBuilder::segments(twoItemBid());
    QCOMPARE(segments.size(), 16 + 13);

    // Segment 0 holds two records: record 1 is the project and record 2 its unit project.
    const DbfTable project = read(segments[0]);
    QCOMPARE(project.recordCount, 2);
    QCOMPARE(CellText(project, 1, QStringLiteral("GCMC")), QStringLiteral("滨河小区3#楼"));
    QCOMPARE(CellText(project, 1, QStringLiteral("BZDW")), QStringLiteral("甲建设有限公司"));
    QCOMPARE(CellText(project, 1, QStringLiteral("BZRQ")), QStringLiteral("20240510"));
    QCOMPARE(CellText(project, 1, QStringLiteral("JZMJ")), QStringLiteral("5230.50"));
    QCOMPARE(CellText(project, 2, QStringLiteral("NAME")), QStringLiteral("0001"));
    QCOMPARE(CellText(project, 2, QStringLiteral("ZY")), QStringLiteral("建筑"));
    QCOMPARE(CellText(project, 2, QStringLiteral("GF_FD")), QStringLiteral("1.0000"));

    const DbfTable totals = read(segments[2]);
    QCOMPARE(totals.recordCount, 1);
    QCOMPARE(CellText(totals, 1, QStringLiteral("MC")), QStringLiteral("3#楼建筑工程"));
    QCOMPARE(CellText(totals, 1, QStringLiteral("HJ_GC")), QStringLiteral("4846.00"));
    QCOMPARE(CellText(totals, 1, QStringLiteral("HJ_C1")), QStringLiteral("12000.00"));
    // HJ_ZC equals the unpriced material's HJ below: (10 + 0.25) × 4 = 41.00; HJ_C1 is the one
    // measure's total.
    QCOMPARE(CellText(totals, 1, QStringLiteral("HJ_ZC")), QStringLiteral("41.00"));

    const DbfTable materials = read(segments[9]);
    QCOMPARE(CellText(materials, 1, QStringLiteral("LRH")), QStringLiteral("0001"));
    QCOMPARE(CellText(materials, 1, QStringLiteral("MCGG")), QStringLiteral("钢筋 HRB400 Φ12"));
    // HJ is price times quantity: 4150.00 × 2.5 = 10375.00.
    QCOMPARE(CellText(materials, 1, QStringLiteral("HJ")), QStringLiteral("10375.00"));
    QCOMPARE(CellText(read(segments[12]), 1, QStringLiteral("DJ_JJ")), QStringLiteral("90.00"));

    // The value of groupSegment is one past the list index used here, hence the -1.
    const DbfTable bills = read(segments[BidFileBuilder::groupSegment(0, 1) - 1]);
    QCOMPARE(bills.recordCount, 2);
    QCOMPARE(CellText(bills, 2, QStringLiteral("LRH")), QStringLiteral("00010002"));
    QCOMPARE(CellText(bills, 2, QStringLiteral("DEBH")), QStringLiteral("010101002"));
    QCOMPARE(CellText(bills, 2, QStringLiteral("DEBH_")), QStringLiteral("001"));
    QCOMPARE(CellText(bills, 2, QStringLiteral("DEMC")), QStringLiteral("挖一般土方"));
    QCOMPARE(CellText(bills, 2, QStringLiteral("GCLGS")), QStringLiteral("120"));
    QCOMPARE(CellText(bills, 2, QStringLiteral("DJ")), QStringLiteral("25.80"));
    // HJ is quantity times unit price: 120 × 25.80 = 3096.00.
    QCOMPARE(CellText(bills, 2, QStringLiteral("HJ")), QStringLiteral("3096.00"));
    QCOMPARE(CellText(bills, 2, QStringLiteral("DJ_RG")), QStringLiteral("0"));
    // SM of 0 marks a bill item without a memo; block 0 reads back as empty text further down.
    QCOMPARE(CellText(bills, 1, QStringLiteral("SM")), QStringLiteral("0"));
    const int block = CellText(bills, 2, QStringLiteral("SM")).toInt();
    QCOMPARE(block, 8);
    // This segment holds the memo blocks that the bill table's SM numbers point into.
    const QByteArray memo = segments[BidFileBuilder::groupSegment(0, 2) - 1];
    QCOMPARE(memoText(memo, block),
             Gbk::encode(QStringLiteral("1.土壤类别：三类土\r\n2.挖土深度：2m内")));
    QCOMPARE(memoText(memo, 0), QByteArray());

    const DbfTable unpriced = read(segments[BidFileBuilder::groupSegment(0, 5) - 1]);
    QCOMPARE(CellText(unpriced, 1, QStringLiteral("GG")), QStringLiteral("C30"));
    QCOMPARE(CellText(unpriced, 1, QStringLiteral("CGF")), QStringLiteral("0.25"));
    QCOMPARE(CellText(unpriced, 1, QStringLiteral("HJ")), QStringLiteral("41.00"));

    const DbfTable measures = read(segments[BidFileBuilder::groupSegment(0, 7) - 1]);
    QCOMPARE(CellText(measures, 1, QStringLiteral("MC")), QStringLiteral("综合脚手架"));
    QCOMPARE(CellText(measures, 1, QStringLiteral("DEBH_")), QStringLiteral("001"));
    // Only the presence of the GCLGS field is checked for group 9's table.
    QCOMPARE(read(segments[BidFileBuilder::groupSegment(0, 9) - 1])
                 .fieldNames.contains(QStringLiteral("GCLGS")),
             true);
}

void TestBidWriter::encipheredFileSplitsLikePlainOne() {
    TestFolder folder(false);
    const QString library = folder.programFolder().dataFile(QStringLiteral("libdevoduv.so"));
    QVERIFY(QFile::copy(QStringLiteral(VEREDO_STANDIN_DECRYPTOR), library));
    const BidProject bid = twoItemBid();
    const QString plain = folder.write(QStringLiteral("plain.bsj"), BidFileBuilder::build(bid));
    const QString secret = folder.write(
        QStringLiteral("secret.bsj"),
        BidFileBuilder::build(bid, {.encipherAll = true, .separatorBefore = {1, 17, 18}}));
    QVERIFY(QFile(plain).size() < QFile(secret).size());

    Settings settings;
    settings.analyseLabourMaterialMachine = true;
    Decryptor decryptor(library);
    ScriptedPrompter prompter;
    SilentProgress progress;
    ImportContext fromPlain;
    ImportContext fromSecret;
    QCOMPARE(Shown(SplitBidFile(plain, fromPlain, settings, progress, decryptor), prompter), 1);
    QCOMPARE(Shown(SplitBidFile(secret, fromSecret, settings, progress, decryptor), prompter), 1);
    // Splitting either file must select the same segments, with the same numbers and identical
    // bytes, so enciphering and separators leave no trace after decryption.
    QCOMPARE(fromPlain.selectedSegments.size(), 4 + 6);
    QCOMPARE(fromSecret.selectedSegments.size(), fromPlain.selectedSegments.size());
    for (qsizetype i = 0; i < fromPlain.selectedSegments.size(); ++i) {
        QCOMPARE(fromSecret.selectedSegments[i].number, fromPlain.selectedSegments[i].number);
        QCOMPARE(fromSecret.selectedSegments[i].bytes, fromPlain.selectedSegments[i].bytes);
    }
    // Neither split may leave a message for the prompter to show.
    QVERIFY(prompter.messages().isEmpty());
}

QTEST_GUILESS_MAIN(TestBidWriter)
#include "tst_bidwriter.moc"
