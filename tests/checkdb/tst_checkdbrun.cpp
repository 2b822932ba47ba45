// Making a CheckDatabase for a run, counting the checks into the catalogue and the summary.

#include "checknames.h"
#include "connection.h"
#include "createcheckdatabase.h"
#include "gbk.h"
#include "recordset.h"
#include "runchecks.h"
#include "sampledatabase.h"
#include "scriptedprompter.h"
#include "testfolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Counts = std::array<qint64, 7>;
// Counts carries the seven check counts in catalogue order, so entry k-1 belongs to check k and to
// catalogue row ID k. Declaring it as a metatype lets QTest use it as a data column.
Q_DECLARE_METATYPE(Counts)
using Materials = QList<SampleDatabase::Material>;
Q_DECLARE_METATYPE(Materials)

namespace {

// Gives an empty array when the file cannot be opened. createCopiesTheTemplate therefore checks
// that the template bytes are not empty before it compares copies against them.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCheckDbRun : public QObject {
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void runChecksCountsWhatTheQueriesReturn_data();
    void runChecksCountsWhatTheQueriesReturn();
    void runChecksOnAnEmptyDatabase();
    void runChecksReportsWhatCouldNotRun_data();
    void runChecksReportsWhatCouldNotRun();

    void createCopiesTheTemplate();
    void createFails_data();
    void createFails();
    void dateText_data();
    void dateText();
};

// The expected texts pad each count with blanks in GBK bytes, not in characters. A short count is
// followed by blanks up to byte 39, and "条" comes after that.
void TestCheckDbRun::summary_data() {
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<QString>("expected");

    // Labels are 24 to 29 GBK bytes long; counts start in byte 32, "条" follows byte 39.
    QTest::newRow("five zero prices")
        << Counts{5, 0, 0, 0, 0, 0, 0}
        << QStringLiteral("检查结果：\r\n"
                          "    1、综合单价为0的错误       5       条\r\n"
                          "    2、综合单价不一致一的错误  0       条\r\n"
                          "    3、综合单价不一致二的错误  0       条\r\n"
                          "    4、主材表单位为空的错误    0       条\r\n"
                          "    5、主材表单价为0的错误     0       条\r\n"
                          "    6、主材表单价不一致的错误  0       条\r\n"
                          "    7、措施费为0的错误         0       条");
    // Counts of up to seven digits still end on the same column. 100000 has six digits, so bytes
    // 32 to 37 hold the count and bytes 38 and 39 are blanks.
    QTest::newRow("long counts are never cut")
        << Counts{100000, 12345, 1234, 0, 0, 0, 7}
        << QStringLiteral("检查结果：\r\n"
                          "    1、综合单价为0的错误       100000  条\r\n"
                          "    2、综合单价不一致一的错误  12345   条\r\n"
                          "    3、综合单价不一致二的错误  1234    条\r\n"
                          "    4、主材表单位为空的错误    0       条\r\n"
                          "    5、主材表单价为0的错误     0       条\r\n"
                          "    6、主材表单价不一致的错误  0       条\r\n"
                          "    7、措施费为0的错误         7       条");
    // 1234567 fills bytes 32 to 38 and leaves exactly one blank. 12345678 runs past byte 39, so
    // the line grows by one byte instead of losing a digit or the separating blank.
    QTest::newRow("seven digits fit, more keep a blank")
        << Counts{1234567, 12345678, 0, 0, 0, 0, 0}
        << QStringLiteral("检查结果：\r\n"
                          "    1、综合单价为0的错误       1234567 条\r\n"
                          "    2、综合单价不一致一的错误  12345678 条\r\n"
                          "    3、综合单价不一致二的错误  0       条\r\n"
                          "    4、主材表单位为空的错误    0       条\r\n"
                          "    5、主材表单价为0的错误     0       条\r\n"
                          "    6、主材表单价不一致的错误  0       条\r\n"
                          "    7、措施费为0的错误         0       条");
}

void TestCheckDbRun::summary() {
    QFETCH(Counts, counts);
    QFETCH(QString, expected);
    const QString text = CheckSummary(counts);
    QCOMPARE(text, expected);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The header plus seven check lines gives eight parts. So the summary has no trailing CRLF,
    // which would add an empty ninth part.
    QCOMPARE(lines.size(), 8);
    for (int k = 1; k <= 7; ++k) {
        // The digit count comes from the decimal text of the count, so 0 counts as one digit. Only
        // values of eight or more digits change the length below.
        const qsizetype digits = QString::number(counts[k - 1]).size();
        // Room for seven digits; a longer count keeps one blank before "条".
        QCOMPARE(Gbk::byteLength(lines[k]), qMax<qsizetype>(39, 31 + digits + 1) + 2);
    }
}

// Each row adds materials to the same sample database and lists the seven counts RunChecks must
// report. The second row differs from the sample only in check 6, which goes from 2 to 4.
void TestCheckDbRun::runChecksCountsWhatTheQueriesReturn_data() {
    QTest::addColumn<Materials>("added"); // materials added to the sample
    QTest::addColumn<Counts>("expected");

    QTest::newRow("sample") << Materials{} << Counts{2, 3, 2, 2, 1, 2, 2};
    // One name in both widths at two prices in bid A: one more group of two rows. Bid B's row
    // of that name is not compared with them.
    QTest::newRow("sample and a material named in both widths")
        << Materials{{QStringLiteral("A.bsj\\土建"), QStringLiteral("钢筋ＨＲＢ４００"),
                      QStringLiteral("t"), 4100},
                     {QStringLiteral("A.bsj\\安装"), QStringLiteral("钢筋HRB400"),
                      QStringLiteral("t"), 4150},
                     {QStringLiteral("B.bsj\\土建"), QStringLiteral("钢筋HRB400"),
                      QStringLiteral("t"), 4200}}
        << Counts{2, 3, 2, 2, 1, 4, 2};
}

// The connection and record set are opened before RunChecks, so RunChecks must cope with open
// handles. It must also leave the connection closed, fill all seven counts, and write them to the
// catalogue.
void TestCheckDbRun::runChecksCountsWhatTheQueriesReturn() {
    QFETCH(Materials, added);
    QFETCH(Counts, expected);

    QTemporaryDir dir;
    const QString path = SampleDatabase::create(dir.path());
    QVERIFY(!path.isEmpty());
    QVERIFY(SampleDatabase::addMaterials(path, added));

    Connection connection;
    RecordSet records;
    records.attach(&connection);
    QVERIFY(connection.open(path));
    QVERIFY(records.open(QStringLiteral("select 1")));

    Counts counts;
    // Filling with -1 makes any entry that RunChecks leaves unset fail the comparison with
    // expected, because no check can legitimately count -1.
    counts.fill(-1);
    const QString summary = RunChecks(path, connection, records, counts);
    QVERIFY(!connection.isOpen());
    QCOMPARE(counts, expected);
    QCOMPARE(summary, CheckSummary(counts));

    // RunChecks closed the connection, so it is reopened and the record set reattached before the
    // counts are cross-checked.
    QVERIFY(connection.open(path));
    records.attach(&connection);
    for (int k = 1; k <= 7; ++k) {
        // Each count must equal the row count of its own stored check query, so the counts are
        // exactly what the queries return.
        QVERIFY(records.open(QStringLiteral("exec ") + CheckNames::CheckQueries[k - 1]));
        QCOMPARE(records.recordCount(), counts[k - 1]);
    }
    // The loop demands consecutive IDs from 1 and, through the final comparison, exactly 18
    // catalogue rows. Rows 1 to 7 hold the counts, rows from FirstAnalysisId hold the text "0",
    // and rows in between must stay empty.
    QVERIFY(records.open(QStringLiteral("select ID, 错误数量 from 目录表 order by ID")));
    qint64 id = 0;
    for (records.moveFirst(); !records.atEnd(); records.moveNext()) {
        ++id;
        QCOMPARE(records.valueInteger(0), id);
        if (id <= 7)
            QCOMPARE(records.valueInteger(1), counts[id - 1]);
        else if (id >= CheckNames::FirstAnalysisId)
            QCOMPARE(records.valueText(1), QStringLiteral("0")); // the analyses write their own
        else
            QCOMPARE(records.valueText(1), QString()); // other rows keep the template's value
    }
    QCOMPARE(id, 18);
}

// The database is a fresh copy of the template, and the connection and record set are handed over
// unopened. Starting every count at 1 makes the reset to zero observable.
void TestCheckDbRun::runChecksOnAnEmptyDatabase() {
    TestFolder folder;
    const QString path = CreateCheckDatabase(folder.programFolder()).path;
    Connection connection;
    RecordSet records;
    Counts counts{1, 1, 1, 1, 1, 1, 1};
    const QString summary = RunChecks(path, connection, records, counts);
    QCOMPARE(counts, Counts{});
    // mid(1) skips the header line. Every check line must then show a zero count padded to the
    // same column as in the summary test.
    for (const QString& line : summary.split(QStringLiteral("\r\n")).mid(1))
        QVERIFY2(line.endsWith(QStringLiteral("0       条")), qPrintable(line));
}

// Each row breaks the database in a different way. "missing" points RunChecks at a file that does
// not exist. The other rows drop a check view, or add a trigger that aborts every update of the
// catalogue.
void TestCheckDbRun::runChecksReportsWhatCouldNotRun_data() {
    QTest::addColumn<QString>("damage"); // a statement run on the database first, or "missing"
    QTest::newRow("database missing") << QStringLiteral("missing");
    QTest::newRow("a check query missing") << QStringLiteral("DROP VIEW 主材表单价为0查询");
    QTest::newRow("catalogue not writable")
        << QStringLiteral("CREATE TRIGGER 只读 BEFORE UPDATE ON 目录表 "
                          "BEGIN SELECT RAISE(ABORT, '目录表只读'); END");
}

// A check that could not run must not read as "0    条": the summary is empty, the error is
// given, and the catalogue keeps what it had.
void TestCheckDbRun::runChecksReportsWhatCouldNotRun() {
    QFETCH(QString, damage);
    TestFolder folder;
    QString path = CreateCheckDatabase(folder.programFolder()).path;
    Connection connection;
    // Appending a suffix makes a path that CreateCheckDatabase never wrote, so opening it must
    // fail.
    if (damage == u"missing") {
        path += QStringLiteral(".none");
    } else {
        // The damage is applied on a separate open, then the connection is closed. RunChecks then
        // has to open the damaged file itself.
        QVERIFY(connection.open(path));
        QVERIFY(connection.execute(damage));
        connection.close();
    }
    RecordSet records;
    Counts counts;
    QString error;
    // The counts are never read here, because a failed run gives no summary to check them against.
    // Only the empty return value, the error text and the closed connection are tested.
    QCOMPARE(RunChecks(path, connection, records, counts, &error), QString());
    QVERIFY(!error.isEmpty());
    QVERIFY(!connection.isOpen());
    if (damage != u"missing") {
        QVERIFY(connection.open(path));
        records.attach(&connection);
        // The fresh template holds no nonzero count, so any nonzero value would mean that counts
        // from a failed run reached the catalogue.
        QVERIFY(records.open(QStringLiteral("select count(*) from 目录表 where 错误数量 <> 0")));
        QCOMPARE(records.valueInteger(0), 0);
    }
}

// Two calls in a row must give two distinct files in the database folder. Each name is built from
// today's date text, "临时文件", a hex suffix and ".mdb". Each file must be a byte-for-byte, writable
// copy of data/access01.dat.
void TestCheckDbRun::createCopiesTheTemplate() {
    TestFolder folder;
    QVERIFY(folder.isValid());
    const NewCheckDatabase made[] = {CreateCheckDatabase(folder.programFolder()),
                                     CreateCheckDatabase(folder.programFolder())};
    QVERIFY(made[0].outcome.isFinished() && made[0].outcome.notices().isEmpty());
    QVERIFY(made[1].outcome.isFinished() && made[1].outcome.notices().isEmpty());
    const QString& first = made[0].path;
    const QString& second = made[1].path;

    // The date text has no zero padding. For example, 2026-01-05 gives "202615", as dateText
    // checks.
    const QString date = CheckDatabaseDateText(QDate::currentDate());
    // Only the folder, date and fixed word are escaped as literal text. The hex part stays a
    // pattern, and anchoredPattern makes the whole path match, not just part of it.
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(folder.programFolder().databaseFolder() + u'/' + date +
                                   QStringLiteral("临时文件")) +
        QStringLiteral("[0-9a-f]+\\.mdb")));
    QVERIFY2(name.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(name.match(second).hasMatch(), qPrintable(second));
    QVERIFY(first != second);

    const QByteArray templateBytes =
        fileBytes(folder.programFolder().dataFile(QStringLiteral("access01.dat")));
    QVERIFY(!templateBytes.isEmpty());
    QCOMPARE(fileBytes(first), templateBytes);
    QCOMPARE(fileBytes(second), templateBytes);
    QVERIFY(QFileInfo(first).isWritable());
}

void TestCheckDbRun::createFails_data() {
    QTest::addColumn<QString>("removed");
    QTest::newRow("no folder for databases") << QStringLiteral("生成的数据库");
    QTest::newRow("no template") << QStringLiteral("data/access01.dat");
}

void TestCheckDbRun::createFails() {
    QFETCH(QString, removed);
    TestFolder folder;
    const QString target = QDir(folder.path()).filePath(removed);
    // A folder must be removed recursively, while the template is a single file. QFileInfo decides
    // which removal applies, and the removal itself must succeed for the case to mean anything.
    QVERIFY(QFileInfo(target).isDir() ? QDir(target).removeRecursively() : QFile::remove(target));

    ScriptedPrompter prompter;
    const NewCheckDatabase made = CreateCheckDatabase(folder.programFolder());
    // The failed outcome must yield 0 when shown, leave no path, and produce exactly one message
    // through the scripted prompter.
    QCOMPARE(Shown(made.outcome, prompter), 0);
    QVERIFY(made.path.isEmpty());
    QCOMPARE(prompter.messages().size(), 1);
    const ScriptedPrompter::Message& message = prompter.messages().first();
    QCOMPARE(message.text, QStringLiteral("建立数据库文件失败"));
    QCOMPARE(message.title, QStringLiteral("错误提示："));
    QCOMPARE(message.icon, PromptIcon::Question);
    QCOMPARE(message.buttons, PromptButtons::Ok);
    // Whichever part was removed, no half-made database may be left behind. Either the databases
    // folder is still absent, or it exists but stays empty.
    QVERIFY(!QDir(folder.path()).exists(QStringLiteral("生成的数据库")) ||
            QDir(folder.programFolder().databaseFolder()).isEmpty());
}

// Month and day are written without leading zeros. 2026-12-05 becomes "2026" + "12" + "5", and
// 2025-10-31 becomes "20251031".
void TestCheckDbRun::dateText_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("5 December") << QDate(2026, 12, 5) << QStringLiteral("2026125");
    QTest::newRow("5 January") << QDate(2026, 1, 5) << QStringLiteral("202615");
    QTest::newRow("31 October") << QDate(2025, 10, 31) << QStringLiteral("20251031");
}

void TestCheckDbRun::dateText() {
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(CheckDatabaseDateText(date), text);
}

QTEST_GUILESS_MAIN(TestCheckDbRun)
#include "tst_checkdbrun.moc"
