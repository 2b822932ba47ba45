// veredo-cli dump, run as a program from a temporary program folder.

#include "bidcontainerwriter.h"
#include "bidfilebuilder.h"
#include "gbk.h"
#include "testfolder.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Exit code and UTF-8 decoded output of one run; -1 and empty texts when the process does not
// finish in time.
struct Run {
    int exitCode;
    QString out;
    QString err;
};

// Two bill items: the first name contains a comma, so its CSV cell is quoted; the second contains
// double quotes, which the CSV shows as ’.
BidProject smallBid() {
    BidProject bid;
    bid.name = QStringLiteral("滨河小区3#楼");
    BidUnitProject& unit = bid.unitProjects.emplaceBack();
    unit.code = QStringLiteral("0001");
    unit.name = QStringLiteral("建筑工程");
    unit.profession = QStringLiteral("建筑");
    unit.billItems = {{.code = QStringLiteral("010101001001"),
                       .name = QStringLiteral("挖土方,运距1km"),
                       .unit = QStringLiteral("m3"),
                       .description = QStringLiteral("三类土"),
                       .quantity = QStringLiteral("120"),
                       .unitPrice = QStringLiteral("25.80")},
                      {.code = QStringLiteral("010101002001"),
                       .name = QStringLiteral("回填\"素土\""),
                       .unit = QStringLiteral("m3"),
                       .quantity = QStringLiteral("80"),
                       .unitPrice = QStringLiteral("12.50")}};
    return bid;
}

} // namespace

class TestDumpCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dump_data();
    void dump();

private:
    Run run(const QStringList& arguments);

    TestFolder m_folder{false};
    QString m_program;
    QString m_plain;
    QString m_secret;
};

void TestDumpCommand::initTestCase() {
    // The program is copied into the temporary folder, where the settings and data files are
    // written next.
    m_program = m_folder.path() + QStringLiteral("/veredo-cli");
    QVERIFY(QFile::copy(QStringLiteral(VEREDO_CLI), m_program));
    // The settings file is written GBK-encoded with CRLF line ends.
    m_folder.write(QStringLiteral("data/设置.ini"),
                   Gbk::encode(QStringLiteral("[设置]\r\n是否分析工料机=真\r\n")));
    QVERIFY(QFile::copy(QStringLiteral(VEREDO_STANDIN_DECRYPTOR),
                        m_folder.programFolder().dataFile(QStringLiteral("libdevoduv.so"))));
    m_plain = m_folder.write(QStringLiteral("bids/甲.bsj"), BidFileBuilder::build(smallBid()));
    // The same bid with segments 2 and 17 enciphered, which the listing marks as 加密 while segment
    // 18 stays 明文.
    m_secret = m_folder.write(
        QStringLiteral("bids/乙.bsj"),
        BidFileBuilder::build(smallBid(), {.enciphered = {2, 17}, .separatorBefore = {17}}));
}

Run TestDumpCommand::run(const QStringList& arguments) {
    QProcess process;
    // Every run starts with the dump command word before the test's arguments.
    process.start(m_program, QStringList{QStringLiteral("dump")} + arguments);
    // Waits at most 60 seconds before reporting the run as unfinished.
    if (!process.waitForFinished(60000))
        return {-1, {}, {}};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void TestDumpCommand::dump_data() {
    QTest::addColumn<QStringList>("arguments"); // "plain" and "secret" stand for the two files
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("outLines"); // lines of stdout that must be there, in order
    QTest::addColumn<QString>("errPart");

    const QString plain = QStringLiteral("plain");
    const QString secret = QStringLiteral("secret");
    const QString csvHead =
        QStringLiteral("LRH,DEBH,DEBH_,DEMC,DEDW,SM,GCLGS,DJ,DJ_RG,DJ_CL,DJ_ZC,DJ_SB,DJ_JX,"
                       "DJ_FY,DJ_GF,DJ_LR,HJ,HJ_RG,HJ_CL,HJ_ZC,HJ_SB,HJ_JX,HJ_FY,HJ_GF,HJ_LR"
                       // the backlink area's eight descriptors, the first starting with 0x0D
                       ",\"\r\",,,,,,,");
    // Each data row closes with eight empty cells for the backlink-area fields.
    const QString backlinkCells = QStringLiteral(",,,,,,,,");

    // Only the start and end of listing lines are matched, leaving out the length columns between
    // them.
    QTest::newRow("list plain") << QStringList{plain} << 0
                                << QStringList{QStringLiteral(
                                                   "段号\t声明长度\t读到长度\t加密\t导入"),
                                               QStringLiteral("1\t"),
                                               QStringLiteral("\t明文\t读取"),
                                               QStringLiteral("2\t"),
                                               QStringLiteral("\t明文\t-"),
                                               QStringLiteral("13\t"),
                                               QStringLiteral("\t明文\t读取"),
                                               QStringLiteral("29\t")}
                                << QString();
    QTest::newRow("list enciphered")
        << QStringList{secret} << 0
        << QStringList{QStringLiteral("2\t"),  QStringLiteral("\t加密\t-"),
                       QStringLiteral("17\t"), QStringLiteral("\t加密\t读取"),
                       QStringLiteral("18\t"), QStringLiteral("\t明文\t读取")}
        << QString();
    // HJ is quantity times unit price: 120 × 25.80 = 3096.00 and 80 × 12.50 = 1000.00; the code
    // appears as "010101001" and "001", and each row ends with CRLF.
    QTest::newRow("bill items as CSV")
        << QStringList{plain, QStringLiteral("17")} << 0
        << QStringList{csvHead +
                       QStringLiteral("\r\n00010001,010101001,001,\"挖土方,运距1km\",m3,8,"
                                      "120,25.80,0,0,0,0,0,0,0,0,3096.00,0,0,0,0,0,0,0,0") +
                       backlinkCells +
                       QStringLiteral("\r\n"
                                      "00010002,010101002,001,回填’素土’,m3,0,80,12.50,"
                                      "0,0,0,0,0,0,0,0,1000.00,0,0,0,0,0,0,0,0") +
                       backlinkCells + QStringLiteral("\r\n")}
        << QString();
    QTest::newRow("enciphered Segment deciphered")
        << QStringList{secret, QStringLiteral("17")} << 0
        << QStringList{csvHead + QStringLiteral("\r\n00010001,")} << QString();
    // Errors about the file or a segment exit with 1, while usage errors exit with 2.
    QTest::newRow("memo Segment refused") << QStringList{plain, QStringLiteral("18")} << 1
                                          << QStringList{} << QStringLiteral("备注数据");
    QTest::newRow("no such Segment") << QStringList{plain, QStringLiteral("99")} << 1
                                     << QStringList{} << QStringLiteral("没有第 99 段");
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/a.bsj")} << 1
                                  << QStringList{} << QStringLiteral("打开文件失败");
    QTest::newRow("no arguments") << QStringList{} << 2 << QStringList{}
                                  << QStringLiteral("dump BIDFILE");
    QTest::newRow("segment not a number")
        << QStringList{plain, QStringLiteral("x")} << 2 << QStringList{} << QStringLiteral("段号");
    QTest::newRow("too many arguments")
        << QStringList{plain, QStringLiteral("1"), QStringLiteral("2")} << 2 << QStringList{}
        << QStringLiteral("dump BIDFILE");
}

void TestDumpCommand::dump() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, outLines);
    QFETCH(QString, errPart);
    // Swaps the placeholders for the paths of the files written in initTestCase.
    for (QString& a : arguments) {
        if (a == u"plain")
            a = m_plain;
        else if (a == u"secret")
            a = m_secret;
    }
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // Each piece must appear after the end of the previous match, so order is checked as well as
    // presence.
    qsizetype from = 0;
    for (const QString& piece : outLines) {
        const qsizetype at = result.out.indexOf(piece, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing: ") + piece +
                                     QStringLiteral("\nin:\n") + result.out));
        from = at + piece.size();
    }
    // When no error text is expected, stderr must be empty.
    if (errPart.isEmpty())
        QCOMPARE(result.err, QString());
    else
        QVERIFY2(result.err.contains(errPart), qPrintable(result.err));
    // A failed run writes nothing to stdout.
    if (exitCode != 0)
        QCOMPARE(result.out, QString());
}

QTEST_GUILESS_MAIN(TestDumpCommand)
#include "tst_dumpcommand.moc"
