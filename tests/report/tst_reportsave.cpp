// Saving the report tabs into a database made from the save template, and opening the saved
// file again.

#include "checknames.h"
#include "loadcheckdatabase.h"
#include "reportbook.h"
#include "reportfixtures.h"
#include "reportlayout.h"
#include "savereports.h"
#include "scriptedprogress.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Bytes put into a target file before a save that should fail or stop; reading the target back and
// comparing with them shows the old file was neither replaced nor truncated.
const QByteArray OldBytes = QByteArrayLiteral("the reviewer's earlier file");

// The template the save copies when it is meant to succeed; tests that expect a failure pass
// another path instead (access01.dat, a missing file or a generated one).
QString saveTemplate() {
    return ReportFixtures::templatePath(QStringLiteral("access02.dat"));
}

// Builds the tabs, then loads the database at the given tolerance; the full LoadResult goes to out
// only when a pointer is given, so callers can check flags such as savedReport, and the return
// tells only whether loading succeeded.
bool loadFile(ReportBook& book, const QString& path, float tolerance, LoadResult* out = nullptr) {
    // The tabs are set up before loading, so the loader has grids to fill.
    BuildReportTabs(book);
    SilentProgress progress;
    const LoadResult result = LoadCheckDatabase(book, path, tolerance, progress);
    if (out)
        *out = result;
    return result.loaded();
}

using TestFiles::contents;
using TestFiles::entries;
using TestFiles::writeFile;

// What a reviewer sees of every tab: captions, row counts, cell texts of columns 1..17 and
// the colours of columns 1..9.
QStringList shown(const ReportBook& book) {
    // One text line per caption and row count, then the cell texts, then one line of hex colours
    // per data row; comparing two such lists compares everything shown at once.
    QStringList lines;
    for (int t = 0; t < book.tabCount(); ++t) {
        const ReportGrid& grid = book.grid(t);
        // The row count is a line of its own, so a tab that gains or loses rows fails even where
        // the cell texts happen to agree.
        lines << book.caption(t) + QStringLiteral(" rows ") + QString::number(grid.rowCount());
        lines << ReportFixtures::cellTexts(grid);
        // Colours are read from row 2 up to the last SpareRows rows, which are left out; for
        // example, with 12 rows and a SpareRows of 3, rows 2 to 8 are compared.
        for (int row = 2; row < grid.rowCount() - ReportGrid::SpareRows; ++row) {
            QStringList colours;
            for (int c = 1; c <= 9; ++c)
                colours << QString::number(grid.colour(row, c), 16);
            lines << colours.join(u' ');
        }
    }
    return lines;
}

} // namespace

// Each test loads a check database, saves it through SaveReports into a file copied from a
// template, and checks the saved file either with the loader or with the sqlite3 tool; the failure
// tests check that nothing beside the target is left behind.
class TestReportSave : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests; a failed check here stops the whole run, so no test runs without
    // the source database or the sqlite3 tool.
    void initTestCase();

    void roundTrip();
    void savedFileReadByTheSqliteTool();
    void savedReportIsNotNarrowedAgain();
    void sevenTabsLeaveTheLabourTableEmpty();
    void tabsOfTheSourceComeBack_data();
    void tabsOfTheSourceComeBack();
    void unnamedColumnsAreSkipped();
    void onlySeventeenColumnsAreSaved();
    void rowsTheDatabaseRefuses();
    void progressCaptions();

    void extensions_data();
    void extensions();
    void missingTemplate();
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
    void stopLeavesTheOldFile();
    void neighboursOfTheTargetAreKept_data();
    void neighboursOfTheTargetAreKept();

private:
    // One temporary folder for the whole run; tests save into it under fixed names, and
    // data-driven tests reuse those names, so each save first removes its target.
    QTemporaryDir m_dir;
    // Path of the filled check database built in initTestCase; the tests here only load from it
    // and never save over it.
    QString m_filled;
};

void TestReportSave::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_filled = ReportFixtures::checkDatabase(m_dir.path(), QStringLiteral("filled.mdb"));
    QVERIFY(!m_filled.isEmpty());
    // readWithTool runs the sqlite3 tool, so the checks that read saved files need it on the path.
    QVERIFY2(ReportFixtures::toolAvailable(), "the sqlite3 tool is needed");
}

// Load, narrow, edit, save, load the saved file: the same cells, colours and merges.
void TestReportSave::roundTrip() {
    ReportBook book;
    // At tolerance 0.5 the unit-price tab is narrowed to 3 data rows; at tolerance 0 the same
    // database gives 5 (see savedReportIsNotNarrowedAgain).
    QVERIFY(loadFile(book, m_filled, 0.5f));
    ReportGrid& unitPrices = book.grid(1);
    QCOMPARE(unitPrices.dataRowCount(), 3);
    // Straight and curly quotes with Chinese text check that text is stored exactly as typed,
    // whatever characters it holds.
    QVERIFY(unitPrices.setText(2, 4, QStringLiteral("O'Brien’s \"挖土方\"")));
    // Fifteen significant digits: the number must come back exactly (checked below), while the
    // display rounds it to two decimals with thousands separators.
    QVERIFY(unitPrices.setText(2, 7, QStringLiteral("123456789.012345")));
    // This text is the shortest form of the double 0.1 + 0.2, so the exact-equality check below
    // shows that no precision is lost on the way to the file and back.
    QVERIFY(unitPrices.setText(3, 10, QStringLiteral("0.30000000000000004")));
    QVERIFY(unitPrices.setText(4, 10, QString())); // an emptied amount stays blank
    // A text that starts and ends with a single quote, on another tab.
    QVERIFY(book.grid(6).setText(2, 3, QStringLiteral("'土建'")));

    const QString target = m_dir.filePath(QStringLiteral("saved.mdb"));
    // Each save here starts without a file at the target.
    QFile::remove(target);
    ScriptedProgress progress;
    // ScriptedProgress records every status the save shows, so later checks can read the statuses
    // back.
    const SaveResult saved = SaveReports(book, target, saveTemplate(), progress);
    // On failure the reason text is printed with the failed check.
    QVERIFY2(saved.saved(), qPrintable(saved.outcome.reason().text));
    QCOMPARE(saved.rejectedRows, 0);
    // With no rejected rows the rejected-rows message is the empty string.
    QCOMPARE(RejectedRowsMessage(saved), QString());
    QVERIFY(saved.outcome.reason().text.isEmpty());
    // Only names that contain saved.mdb are kept, so a leftover such as saved.mdb-journal or a
    // temporary copy named after the target would show up here.
    QCOMPARE(entries(m_dir.path()).filter(QStringLiteral("saved.mdb")),
             QStringList{QStringLiteral("saved.mdb")});
    // The saved file must be readable by other users, not just its owner.
    QVERIFY(QFileInfo(target).permissions() & QFile::ReadOther);

    ReportBook reopened;
    LoadResult result;
    QVERIFY(loadFile(reopened, target, 0.5f, &result));
    // The loader marks the file as a saved report rather than a fresh check database; this is the
    // mark that keeps a later load from narrowing it again.
    QVERIFY(result.savedReport);
    // Every blank stays blank: nothing is read back as 0 that was not 0.
    QCOMPARE(shown(reopened), shown(book));
    QCOMPARE(reopened.grid(1).number(2, 7), 123456789.012345);
    QCOMPARE(reopened.grid(1).number(3, 10), 0.1 + 0.2);
    // displayText gives the rounded, grouped form, while number above gives the stored value in
    // full.
    QCOMPARE(reopened.grid(1).displayText(2, 7), QStringLiteral("123,456,789.01"));
    QVERIFY(reopened.grid(1).isEmpty(4, 10));
    QVERIFY(reopened.grid(0).isEmpty(9, 4)); // a listing report has no count
    // The catalogue tab's three merged ranges must survive the round trip.
    QCOMPARE(reopened.grid(0).merges().size(), size_t(3));
    // Column 4 of catalogue rows 2 to 8 keeps its count colour after reopening.
    for (int row = 2; row <= 8; ++row)
        QCOMPARE(reopened.grid(0).colour(row, 4), ReportGrid::CountTextColour);
    // Field names are compared up to column 18, one past the 17 columns the save writes, so an
    // extra name on reopening would fail here.
    for (int t = 0; t < book.tabCount(); ++t)
        for (int c = 1; c <= 18; ++c)
            QCOMPARE(reopened.grid(t).fieldName(c), book.grid(t).fieldName(c));
}

// Reads the saved file with the sqlite3 tool rather than the program's own loader, so the checks
// see what is actually stored: types, NULLs and row order.
void TestReportSave::savedFileReadByTheSqliteTool() {
    ReportBook book;
    QVERIFY(loadFile(book, m_filled, 0.5f));
    QVERIFY(book.grid(1).setText(2, 4, QStringLiteral("O'Brien’s 挖土方")));
    QVERIFY(book.grid(1).setText(2, 7, QStringLiteral("123456789.012345")));
    const QString target = m_dir.filePath(QStringLiteral("tool.mdb"));
    QFile::remove(target);
    SilentProgress progress;
    QVERIFY(SaveReports(book, target, saveTemplate(), progress).saved());

    using ReportFixtures::readWithTool;
    // Rows come back in rowid order; the first row carries the edited name and price exactly, and
    // E1 and E2 show that prices are stored as reals (400.0).
    QCOMPARE(readWithTool(target, QStringLiteral("SELECT 项目编码, 项目名称, 单价, 检查结果 FROM "
                                                 "综合单价检查表 ORDER BY rowid")),
             (QStringList{QStringLiteral("Z1|O'Brien’s 挖土方|123456789.012345|单价为0"),
                          QStringLiteral("E1|混凝土|400.0|") + CheckNames::LabelByNameUnit,
                          QStringLiteral("E2|混凝土|450.0|") + CheckNames::LabelByNameUnit}));
    // Catalogue row 2 stores a count of 0 as real 0.0, while row 8, whose count cell is blank,
    // stores NULL; a blank is never written as zero.
    QCOMPARE(
        readWithTool(target, QStringLiteral("SELECT ID, 错误数量, typeof(错误数量) FROM 目录表 "
                                            "WHERE ID IN (2, 8) ORDER BY rowid")),
        (QStringList{QStringLiteral("2.0|0.0|real"), QStringLiteral("8.0||null")}));
    // An empty cell of an analysis tab stays empty: no majority quantity for a deviating price.
    QCOMPARE(
        readWithTool(target, QStringLiteral("SELECT 投标文件, typeof(多数工程量), 偏差百分比 "
                                            "FROM 横向对比表 WHERE 检查结果 = '单价偏离均价'")),
        (QStringList{QStringLiteral("B.bsj|null|41.176"), QStringLiteral("C.bsj|null|-50.0")}));
    // A fee-rate row keeps its rates in columns of their own, its quantities empty.
    QCOMPARE(
        readWithTool(target, QStringLiteral("SELECT 规费费率, 多数费率, typeof(工程量), "
                                            "typeof(多数工程量) FROM 横向对比表 WHERE 检查结果 "
                                            "= '规费费率与多数不同'")),
        QStringList{QStringLiteral("3.9|4.1|null|null")});
    // Exactly one row of the comparison table uses either fee-rate column, so no other kind of row
    // writes into them.
    QCOMPARE(readWithTool(target, QStringLiteral("SELECT count(*) FROM 横向对比表 WHERE 规费费率 "
                                                 "IS NOT NULL OR 多数费率 IS NOT NULL")),
             QStringList{QStringLiteral("1")});
    // Row counts of all ten report tables in one query; a tab that saved too few or too many rows
    // changes one of the numbers.
    QCOMPARE(readWithTool(target, QStringLiteral("SELECT (SELECT count(*) FROM 目录表), "
                                                 "(SELECT count(*) FROM 主材设备检查表), "
                                                 "(SELECT count(*) FROM 措施费检查表), "
                                                 "(SELECT count(*) FROM 工料机表), "
                                                 "(SELECT count(*) FROM 主材设备表), "
                                                 "(SELECT count(*) FROM 总价明细表), "
                                                 "(SELECT count(*) FROM 总价表), "
                                                 "(SELECT count(*) FROM 计算检查表), "
                                                 "(SELECT count(*) FROM 横向对比表), "
                                                 "(SELECT count(*) FROM 雷同分析表)")),
             QStringList{QStringLiteral("18|4|1|1|3|3|6|2|5|5")});
    // SQLite's own integrity check must report the file as well formed.
    QCOMPARE(readWithTool(target, QStringLiteral("PRAGMA integrity_check")),
             QStringList{QStringLiteral("ok")});
}

// Loaded at tolerance 0, the unit-price tab keeps all 5 rows; reopening the saved file at
// tolerance 1000 must not narrow it, because the file is marked as a saved report.
void TestReportSave::savedReportIsNotNarrowedAgain() {
    ReportBook book;
    QVERIFY(loadFile(book, m_filled, 0));
    QCOMPARE(book.grid(1).dataRowCount(), 5);
    const QString target = m_dir.filePath(QStringLiteral("wide.mdb"));
    QFile::remove(target);
    SilentProgress progress;
    QVERIFY(SaveReports(book, target, saveTemplate(), progress).saved());

    ReportBook reopened;
    LoadResult result;
    QVERIFY(loadFile(reopened, target, 1000.0f, &result));
    QVERIFY(result.savedReport);
    QCOMPARE(reopened.grid(1).dataRowCount(), 5);
    // The catalogue still shows the count and tolerance note from the save, not ones worked out
    // again from the tolerance of 1000.
    QCOMPARE(reopened.grid(0).text(3, 4), QStringLiteral("2"));
    QCOMPARE(reopened.grid(0).text(17, 2), ReportFixtures::toleranceNote(QStringLiteral("0")));
    // The unit-price groups are coloured as before.
    QCOMPARE(reopened.grid(1).colour(3, 1), ReportGrid::GroupTextColour);
    QCOMPARE(reopened.grid(1).colour(5, 1), ReportGrid::NoColour);
}

// With the labour table emptied the book has 10 tabs instead of the 11 that progressCaptions
// counts, so the save has 11 steps and the remaining tabs move up one step.
void TestReportSave::sevenTabsLeaveTheLabourTableEmpty() {
    const QString source = ReportFixtures::checkDatabase(
        m_dir.path(), QStringLiteral("nolabour.mdb"), {QStringLiteral("DELETE FROM 工料机表")});
    QVERIFY(!source.isEmpty());
    ReportBook book;
    QVERIFY(loadFile(book, source, 0));
    QCOMPARE(book.tabCount(), 10);
    const QString target = m_dir.filePath(QStringLiteral("seven.mdb"));
    QFile::remove(target);
    ScriptedProgress progress;
    const SaveResult saved = SaveReports(book, target, saveTemplate(), progress);
    QVERIFY(saved.saved());
    QCOMPARE(saved.rejectedRows, 0);
    // value(4) is the fifth status, the material-equipment tab as step 5 of 11; value() returns an
    // empty string for a short list, so a missing status fails the compare rather than crashing.
    QCOMPARE(progress.statuses().value(4), QStringLiteral("正在读取‘主材设备表’表  5/11"));
    // The labour table copied from the template stays empty (0 rows), and the material-equipment
    // table still gets its 3 rows.
    QCOMPARE(ReportFixtures::readWithTool(target,
                                          QStringLiteral("SELECT (SELECT count(*) FROM 工料机表), "
                                                         "(SELECT count(*) FROM 主材设备表)")),
             QStringList{QStringLiteral("0|3")});

    ReportBook reopened;
    QVERIFY(loadFile(reopened, target, 0));
    QCOMPARE(reopened.tabCount(), 10);
    // Every blank stays blank: nothing is read back as 0 that was not 0.
    QCOMPARE(shown(reopened), shown(book));
}

// A saved report opens with the tabs it was saved with: a report of a CheckDatabase made
// before the analyses comes back without the analysis tabs, one with them (empty or not) with
// them.
void TestReportSave::tabsOfTheSourceComeBack_data() {
    // Each row gives SQL statements to run on the test database and the number of tabs the loaded
    // book must have: 8 before the analyses, 7 when the labour rows are gone as well, and 11 when
    // the analyses exist but found nothing.
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("tabs");
    QTest::newRow("made before the analyses") << ReportFixtures::beforeAnalyses() << 8;
    QTest::newRow("before the analyses, no labour rows")
        << ReportFixtures::beforeAnalyses() + QStringList{QStringLiteral("DELETE FROM 工料机表")}
        << 7;
    QTest::newRow("analyses without findings")
        << QStringList{QStringLiteral("DELETE FROM 计算检查结果"),
                       QStringLiteral("DELETE FROM 横向对比结果"),
                       QStringLiteral("DELETE FROM 雷同分析结果")}
        << 11;
}

// Loads, saves, reopens, saves the reopened book again, and loads that second file; the third book
// must show the same as the first, so a second save neither adds nor drops tabs.
void TestReportSave::tabsOfTheSourceComeBack() {
    QFETCH(QStringList, changes);
    QFETCH(int, tabs);
    const QString source =
        ReportFixtures::checkDatabase(m_dir.path(), QStringLiteral("source.mdb"), changes);
    QVERIFY(!source.isEmpty());
    ReportBook book;
    QVERIFY(loadFile(book, source, 0));
    QCOMPARE(book.tabCount(), tabs);
    const QString target = m_dir.filePath(QStringLiteral("again.mdb"));
    QFile::remove(target);
    SilentProgress progress;
    const SaveResult saved = SaveReports(book, target, saveTemplate(), progress);
    QVERIFY2(saved.saved(), qPrintable(saved.outcome.reason().text));
    QCOMPARE(saved.rejectedRows, 0);

    ReportBook reopened;
    QVERIFY(loadFile(reopened, target, 0));
    // Every blank stays blank: nothing is read back as 0 that was not 0.
    QCOMPARE(shown(reopened), shown(book));
    // Saving the reopened report again gives the same tabs once more.
    const QString second = m_dir.filePath(QStringLiteral("again2.mdb"));
    QFile::remove(second);
    // The same SilentProgress serves both saves.
    QVERIFY(SaveReports(reopened, second, saveTemplate(), progress).saved());
    ReportBook third;
    QVERIFY(loadFile(third, second, 0));
    QCOMPARE(shown(third), shown(book));
}

// Columns without a field name are not saved; the others keep their own values.
void TestReportSave::unnamedColumnsAreSkipped() {
    // Clearing the name of catalogue column 2 drops that column from the save; the other columns
    // are matched by their own names, so they do not move left into its place.
    ReportBook book;
    QVERIFY(loadFile(book, m_filled, 0));
    book.grid(0).setFieldName(2, QString()); // 检查项目
    const QString target = m_dir.filePath(QStringLiteral("gap.mdb"));
    QFile::remove(target);
    SilentProgress progress;
    const SaveResult saved = SaveReports(book, target, saveTemplate(), progress);
    QVERIFY(saved.saved());
    QCOMPARE(saved.rejectedRows, 0);
    // The sqlite3 tool prints an absent 检查项目 value as nothing between the bars, while 报表位置 and
    // 错误数量 keep their own values.
    QCOMPARE(ReportFixtures::readWithTool(
                 target, QStringLiteral("SELECT ID, 检查项目, 报表位置, 错误数量 FROM 目录表 "
                                        "WHERE ID = 2")),
             QStringList{QStringLiteral("2.0||综合单价检查|2.0")});
}

// Tab 7 fills columns 1 to 17; a named column 18 with a number in it is still left out, so the
// save rejects no rows and the table gets its usual 6.
void TestReportSave::onlySeventeenColumnsAreSaved() {
    ReportBook book;
    QVERIFY(loadFile(book, m_filled, 0));
    ReportGrid& totals = book.grid(7);
    QCOMPARE(totals.fieldName(17), QStringLiteral("其他总计"));
    totals.setFieldName(18, QStringLiteral("第十八列"));
    totals.setNumber(2, 18, 5);
    const QString target = m_dir.filePath(QStringLiteral("wide18.mdb"));
    QFile::remove(target);
    SilentProgress progress;
    const SaveResult saved = SaveReports(book, target, saveTemplate(), progress);
    QVERIFY(saved.saved());
    QCOMPARE(saved.rejectedRows, 0);
    QCOMPARE(ReportFixtures::readWithTool(target, QStringLiteral("SELECT count(*) FROM 总价表")),
             QStringList{QStringLiteral("6")});
}

// Renaming a column of tab 3 to a name the table lacks makes the database refuse that tab's row;
// the save still reports success, counts the rejected row and keeps the first error text.
void TestReportSave::rowsTheDatabaseRefuses() {
    ReportBook book;
    QVERIFY(loadFile(book, m_filled, 0));
    book.grid(3).setFieldName(3, QStringLiteral("没有这一列"));
    const QString target = m_dir.filePath(QStringLiteral("refused.mdb"));
    QFile::remove(target);
    SilentProgress progress;
    const SaveResult saved = SaveReports(book, target, saveTemplate(), progress);
    QVERIFY(saved.saved());
    QCOMPARE(saved.rejectedRows, 1);
    // The first error names the column the table does not have.
    QVERIFY(saved.firstError.contains(QStringLiteral("没有这一列")));
    // The message for the user holds both the count of rejected rows and the first error.
    QVERIFY(RejectedRowsMessage(saved).contains(QStringLiteral("1")));
    QVERIFY(RejectedRowsMessage(saved).contains(saved.firstError));
    // The refused tab's table ends up empty (0 rows), while the totals table still gets all 6 of
    // its rows.
    QCOMPARE(ReportFixtures::readWithTool(
                 target, QStringLiteral("SELECT (SELECT count(*) FROM 措施费检查表), "
                                        "(SELECT count(*) FROM 总价表)")),
             QStringList{QStringLiteral("0|6")});
}

// The save reports one status per tab, numbered 1 to 11 out of 12, then a status for writing the
// file as step 12, naming only the file, not its folder, and then a closing status.
void TestReportSave::progressCaptions() {
    ReportBook book;
    QVERIFY(loadFile(book, m_filled, 0));
    const QString target = m_dir.filePath(QStringLiteral("captions.mdb"));
    QFile::remove(target);
    ScriptedProgress progress;
    QVERIFY(SaveReports(book, target, saveTemplate(), progress).saved());
    QStringList expected;
    for (int t = 1; t <= 11; ++t)
        expected << QStringLiteral("正在读取‘%1’表  %2/12").arg(ReportLayout::caption(t)).arg(t);
    expected << QStringLiteral("正在保存到文件 captions.mdb  12/12")
             << QStringLiteral("保存文件结束");
    QCOMPARE(progress.statuses(), expected);
    QCOMPARE(progress.statuses().first(), QStringLiteral("正在读取‘目录’表  1/12"));
}

// The .mdb extension is accepted in any letter case; a name that only contains mdb, ends with
// another suffix after it, or uses another extension is refused.
void TestReportSave::extensions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow(".mdb") << QStringLiteral("a.mdb") << true;
    QTest::newRow(".MDB") << QStringLiteral("B.MDB") << true;
    QTest::newRow(".Mdb") << QStringLiteral("c.Mdb") << true;
    QTest::newRow(".mdb.bak") << QStringLiteral("d.mdb.bak") << false;
    QTest::newRow(".accdb") << QStringLiteral("e.accdb") << false;
    QTest::newRow("no extension") << QStringLiteral("fmdb") << false;
}

void TestReportSave::extensions() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);

    // Each row uses a fresh folder, so entries() must list exactly the saved file or nothing at
    // all.
    QTemporaryDir folder;
    ReportBook book;
    QVERIFY(loadFile(book, m_filled, 0));
    const QString target = folder.filePath(name);
    SilentProgress progress;
    const SaveResult saved = SaveReports(book, target, saveTemplate(), progress);
    QCOMPARE(saved.saved(), accepted);
    if (accepted) {
        // After an accepted save the folder holds just the target, with no temporary files beside
        // it.
        QCOMPARE(entries(folder.path()), QStringList{name});
        ReportBook reopened;
        QVERIFY(loadFile(reopened, target, 0));
        QCOMPARE(reopened.grid(1).dataRowCount(), 5);
    } else {
        // A refused extension is reported before anything is written: the failure is BadExtension
        // and the folder stays empty.
        QCOMPARE(saved.failure, SaveResult::Failure::BadExtension);
        QCOMPARE(saved.outcome.reason().text, QStringLiteral("文件后缀名必须为‘.mdb’"));
        QCOMPARE(saved.outcome.reason().title, QStringLiteral("错误提示："));
        QCOMPARE(entries(folder.path()), QStringList{});
    }
}

// The template path points to a file that does not exist; the copy fails, and the existing target
// keeps its bytes with nothing added beside it.
void TestReportSave::missingTemplate() {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("old.mdb"));
    QVERIFY(writeFile(target, OldBytes));
    ReportBook book;
    QVERIFY(loadFile(book, m_filled, 0));
    SilentProgress progress;
    const SaveResult saved =
        SaveReports(book, target, folder.filePath(QStringLiteral("data/access02.dat")), progress);
    QCOMPARE(saved.failure, SaveResult::Failure::CopyFailed);
    QVERIFY2(saved.outcome.reason().text.startsWith(QStringLiteral("复制文件失败")),
             qPrintable(saved.outcome.reason().text));
    QCOMPARE(saved.outcome.reason().title, QStringLiteral("错误提示："));
    QCOMPARE(contents(target), OldBytes);
    QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("old.mdb")});
}

// Each row names one way the save can fail after the target already exists: a template of junk, an
// empty template, a database without the report tables, a folder that cannot be written to, and a
// target that is a directory.
void TestReportSave::failedSaveLeavesTheOldFile_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("template that is not a database") << QStringLiteral("garbage");
    QTest::newRow("empty template file") << QStringLiteral("empty");
    QTest::newRow("database without the report tables") << QStringLiteral("check");
    QTest::newRow("target folder read-only") << QStringLiteral("readonly");
    QTest::newRow("target is a folder") << QStringLiteral("folder");
}

void TestReportSave::failedSaveLeavesTheOldFile() {
    QFETCH(QString, failure);

    QTemporaryDir dir;
    // The target sits in a subfolder, so the read-only case can take write permission away from
    // that folder alone.
    const QString folder = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/old.mdb");
    QString templatePath = saveTemplate();
    // For the directory case the target is made as a folder and gets no old bytes.
    if (failure == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(target));
    } else {
        QVERIFY(writeFile(target, OldBytes));
    }
    if (failure == QStringLiteral("garbage")) {
        templatePath = dir.filePath(QStringLiteral("access02.dat"));
        // 4096 bytes of 'x' make a file that is not a database.
        QVERIFY(writeFile(templatePath, QByteArray(4096, 'x')));
    } else if (failure == QStringLiteral("empty")) {
        templatePath = dir.filePath(QStringLiteral("access02.dat"));
        QVERIFY(writeFile(templatePath, QByteArray()));
    } else if (failure == QStringLiteral("check")) {
        templatePath = ReportFixtures::templatePath(QStringLiteral("access01.dat"));
    } else if (failure == QStringLiteral("readonly")) {
        // The owner keeps read and execute permission but loses write permission.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Some users, such as root, can still write into the folder; then the test puts write
        // permission back and skips, because the failure could not happen.
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user may write into a read-only folder");
        }
    }

    ReportBook book;
    QVERIFY(loadFile(book, m_filled, 0));
    SilentProgress progress;
    const SaveResult saved = SaveReports(book, target, templatePath, progress);
    // Write permission is restored right after the save, before any check that can return early,
    // so the temporary folder can still be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!saved.saved());
    QVERIFY(!saved.outcome.reason().text.isEmpty());
    QCOMPARE(saved.outcome.reason().title, QStringLiteral("错误提示："));
    // A directory target must still be a directory; a file target must still hold its old bytes.
    if (failure == QStringLiteral("folder"))
        QVERIFY(QFileInfo(target).isDir());
    else
        QCOMPARE(contents(target), OldBytes);
    // On every failure path the folder holds only the target, with no copy or temporary left
    // behind.
    QCOMPARE(entries(folder), QStringList{QStringLiteral("old.mdb")});
}

// Fills the unit-price tab with 2000 rows directly, without loading a database, and asks the
// scripted progress to stop at pump 1; the stopped save must leave the old target untouched.
void TestReportSave::stopLeavesTheOldFile() {
    ReportBook book;
    // The tabs are set up and filled by hand, so no database is loaded.
    BuildReportTabs(book);
    QList<ReportFixtures::UnitPriceRow> rows;
    for (int i = 0; i < 2000; ++i)
        rows.append({QStringLiteral("A.bsj\\土建"), QStringLiteral("项目%1").arg(i), QString(),
                     QStringLiteral("m"), 0, CheckNames::LabelZeroUnitPrice});
    ReportGrid& grid = book.grid(1);
    // Only named columns are saved, so columns 1 and 4 get the names the table uses.
    grid.setFieldName(1, QStringLiteral("文件名称"));
    grid.setFieldName(4, QStringLiteral("项目名称"));
    ReportFixtures::appendUnitPriceRows(grid, rows);

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("old.mdb"));
    QVERIFY(writeFile(target, OldBytes));
    ScriptedProgress progress;
    progress.stopAtPump(1);
    const SaveResult saved = SaveReports(book, target, saveTemplate(), progress);
    // The outcome must report a stop, not a failure or a finished save.
    QVERIFY(saved.outcome.isStopped());
    QCOMPARE(contents(target), OldBytes);
    QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("old.mdb")});
}

// The same check of the files beside the target runs once for a save that succeeds and once for
// one that fails.
void TestReportSave::neighboursOfTheTargetAreKept_data() {
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("saved") << true;
    QTest::newRow("failed") << false;
}

// Files of the reviewer's beside the target, named as a temporary of the target might be, keep
// their bytes whether the save succeeds or fails, and no temporary of the save remains.
void TestReportSave::neighboursOfTheTargetAreKept() {
    QFETCH(bool, succeeds);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("old.mdb"));
    QVERIFY(writeFile(target, OldBytes));
    // Names that a temporary file, journal or partial copy of the target might have; the save must
    // not touch or remove any of them.
    const QStringList neighbours = {
        QStringLiteral("old.mdb.tmp"),         QStringLiteral(".old.mdb.tmp"),
        QStringLiteral(".old.mdb.XXXXXX"),     QStringLiteral(".old.mdb.abc123"),
        QStringLiteral(".old.mdb.abc123.tmp"), QStringLiteral("old.mdb-journal"),
        QStringLiteral("old.mdb.partial"),
    };
    for (const QString& name : neighbours)
        QVERIFY(writeFile(folder.filePath(name), name.toUtf8() + " belongs to the reviewer"));
    // The listing before the save, target included, is what the folder must show afterwards.
    const QStringList before = entries(folder.path());

    ReportBook book;
    QVERIFY(loadFile(book, m_filled, 0));
    SilentProgress progress;
    const QString templatePath =
        succeeds ? saveTemplate() : ReportFixtures::templatePath(QStringLiteral("access01.dat"));
    const SaveResult saved = SaveReports(book, target, templatePath, progress);
    QCOMPARE(saved.saved(), succeeds);
    if (!succeeds) {
        // This failure is reported as WriteFailed, and the old target keeps its bytes.
        QCOMPARE(saved.failure, SaveResult::Failure::WriteFailed);
        QCOMPARE(contents(target), OldBytes);
    }
    // Whether the save succeeds or fails, no file is added to the folder and none is removed.
    QCOMPARE(entries(folder.path()), before);
    for (const QString& name : neighbours)
        QCOMPARE(contents(folder.filePath(name)), name.toUtf8() + " belongs to the reviewer");
}

// Runs the tests with a console application only; no GUI is needed.
QTEST_GUILESS_MAIN(TestReportSave)
#include "tst_reportsave.moc"
