// Loading a CheckDatabase into the report tabs: the queries and their tabs, field names, the
// catalogue's merged notes, narrowing and colours at load, the dropped labour tab, refusals
// and a stop.

#include "checknames.h"
#include "connection.h"
#include "loadcheckdatabase.h"
#include "reportbook.h"
#include "reportfixtures.h"
#include "reportlayout.h"
#include "scriptedprogress.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList captions(const ReportBook& book) {
    QStringList list;
    for (int t = 0; t < book.tabCount(); ++t)
        list << book.caption(t);
    return list;
}

// Everything the book shows, for comparing two states.
QStringList snapshot(const ReportBook& book) {
    QStringList lines = captions(book);
    for (int t = 0; t < book.tabCount(); ++t) {
        lines << QString::number(book.grid(t).rowCount());
        lines << ReportFixtures::cellTexts(book.grid(t), 18);
    }
    return lines;
}

LoadResult load(ReportBook& book, const QString& path, float tolerance, Progress& progress) {
    BuildReportTabs(book);
    return LoadCheckDatabase(book, path, tolerance, progress);
}

LoadResult load(ReportBook& book, const QString& path, float tolerance = 0) {
    SilentProgress progress;
    return load(book, path, tolerance, progress);
}

// The texts of column c of every data row.
QStringList column(const ReportGrid& grid, int c) {
    QStringList texts;
    for (int row = 2; row < grid.rowCount() - ReportGrid::SpareRows; ++row)
        texts << grid.text(row, c);
    return texts;
}

} // namespace

class TestReportLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void everyQueryFillsItsTab();
    void unitPriceRowsInQueryOrder();
    void catalogueNotesMerged_data();
    void catalogueNotesMerged();
    void narrowedAndColouredAtLoad();
    void fieldNamesOfTheFirstQueryWithRows_data();
    void fieldNamesOfTheFirstQueryWithRows();
    void failingQueryAddsNoRows_data();
    void failingQueryAddsNoRows();
    void emptyLabourTabIsDropped();
    void labourRowWithoutFileNameKeepsItsTab();
    void analysisTabsShown_data();
    void analysisTabsShown();
    void analysisTabsColoured();
    void feeRateRowsShowTheirRates_data();
    void feeRateRowsShowTheirRates();

    void refusesOtherFileNames_data();
    void refusesOtherFileNames();
    void acceptsUpperCaseExtension();
    void refusesFilesThatAreNoCheckDatabase_data();
    void refusesFilesThatAreNoCheckDatabase();

    void stopAtAnyPump_data();
    void stopAtAnyPump();
    void stopWithinTheRowsOfAQuery();

private:
    QTemporaryDir m_dir;
    QString m_filled;
    QString m_many;
};

void TestReportLoad::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_filled = ReportFixtures::checkDatabase(m_dir.path(), QStringLiteral("filled.mdb"));
    QVERIFY(!m_filled.isEmpty());
    // 3000 more bill items priced 0: one query of many rows, and enough rows for the
    // narrowing and the colouring to report progress too.
    m_many = ReportFixtures::checkDatabase(
        m_dir.path(), QStringLiteral("many.mdb"),
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                        "i < 3000) INSERT INTO 清单计价表 (项目编码, 项目名称, 计量单位, 单价, "
                        "文件名称) SELECT 'N' || i, '项目' || i, 'm', 0, 'A.bsj\\土建' FROM n")});
    QVERIFY(!m_many.isEmpty());
}

// Every cell of every tab holds what the report queries return, in load order, and row 1 the
// queries' field names.
void TestReportLoad::everyQueryFillsItsTab() {
    ReportBook book;
    ScriptedProgress progress;
    const LoadResult result = load(book, m_filled, 0, progress);
    QVERIFY(result.loaded());
    QVERIFY(!result.savedReport);
    QVERIFY(result.outcome.isFinished());
    QVERIFY(result.outcome.reason().text.isEmpty());
    QCOMPARE(book.tabCount(), ReportLayout::TabCount);
    for (int t = 1; t <= ReportLayout::TabCount; ++t)
        QCOMPARE(book.caption(t - 1), ReportLayout::caption(t));

    Connection connection;
    QVERIFY(connection.open(m_filled));
    QList<QList<QList<QVariant>>> expected(ReportLayout::TabCount);
    QList<QStringList> names(ReportLayout::TabCount);
    for (size_t i = 0; i < CheckNames::ReportQueries.size(); ++i) {
        const int t = CheckNames::ReportQueryTabs[i] - 1;
        QStringList fields;
        QList<QList<QVariant>> rows;
        QVERIFY(
            connection.query(QStringLiteral("exec ") + CheckNames::ReportQueries[i], fields, rows));
        QVERIFY2(!rows.isEmpty(), qPrintable(CheckNames::ReportQueries[i]));
        if (names[t].isEmpty())
            names[t] = fields;
        expected[t] << rows;
    }

    // 雷同分析: three pairs and, below them, two screens of the totals.
    const QList<int> counts{18, 5, 4, 1, 1, 3, 3, 6, 2, 5, 5};
    for (int t = 0; t < ReportLayout::TabCount; ++t) {
        const ReportGrid& grid = book.grid(t);
        QCOMPARE(grid.dataRowCount(), counts[t]);
        QCOMPARE(grid.rowCount(), 100 + counts[t]);
        for (int c = 1; c <= 18; ++c)
            QCOMPARE(grid.fieldName(c), c <= names[t].size() ? names[t][c - 1] : QString());
        for (int r = 0; r < counts[t]; ++r) {
            const int row = 2 + r;
            const QList<QVariant>& record = expected[t][r];
            for (int c = 1; c <= record.size(); ++c) {
                const QVariant& value = record[c - 1];
                const QString where =
                    QStringLiteral("tab %1 cell (%2,%3)").arg(t + 1).arg(row).arg(c);
                if (value.isNull()) {
                    QVERIFY2(grid.isEmpty(row, c), qPrintable(where));
                } else if (value.typeId() == QMetaType::QString) {
                    QVERIFY2(grid.text(row, c) == value.toString(), qPrintable(where));
                } else if (grid.column(c).kind == ReportGrid::Kind::Number) {
                    QVERIFY2(grid.isNumber(row, c), qPrintable(where));
                    QVERIFY2(grid.number(row, c) == value.toDouble(), qPrintable(where));
                } else {
                    QVERIFY2(grid.text(row, c) == ReportGrid::exactNumber(value.toDouble()),
                             qPrintable(where));
                }
            }
        }
    }
    // The material mirror shows the mean price of 碎石 (655 / 8) and its amount as money, with
    // two decimals.
    QCOMPARE(book.grid(5).text(3, 3), QStringLiteral("碎石"));
    QCOMPARE(book.grid(5).displayText(3, 5), QStringLiteral("81.88"));
    QCOMPARE(book.grid(5).displayText(3, 7), QStringLiteral("655.00"));
    // The analysis tabs keep codes and texts as texts, whatever column they are in.
    QCOMPARE(book.grid(8).text(3, 2), QStringLiteral("010101001001"));
    QCOMPARE(book.grid(8).displayText(3, 10), QStringLiteral("0.3775"));
    QCOMPARE(book.grid(9).text(2, 11), CheckNames::LabelFeeRate);
    QCOMPARE(book.grid(9).text(5, 12), QStringLiteral("高于其他各家均价41.18%"));
    QCOMPARE(book.grid(9).displayText(5, 10), QStringLiteral("41.18"));
    QCOMPARE(book.grid(10).text(3, 8),
             QStringLiteral("010101001001 缺项；010101002001 工程量与多数不同"));
    QCOMPARE(book.grid(10).displayText(2, 5), QStringLiteral("50.00"));
    QVERIFY(book.grid(10).isEmpty(4, 5)); // no common items: no share
    QVERIFY(progress.running());
}

void TestReportLoad::unitPriceRowsInQueryOrder() {
    ReportBook book;
    QVERIFY(load(book, m_filled).loaded());
    const ReportGrid& grid = book.grid(1);
    QCOMPARE(column(grid, 2),
             (QStringList{QStringLiteral("Z1"), QStringLiteral("D1"), QStringLiteral("D2"),
                          QStringLiteral("E1"), QStringLiteral("E2")}));
    QCOMPARE(column(grid, 8),
             (QStringList{CheckNames::LabelZeroUnitPrice, CheckNames::LabelByNameUnitDescription,
                          CheckNames::LabelByNameUnitDescription, CheckNames::LabelByNameUnit,
                          CheckNames::LabelByNameUnit}));
    QCOMPARE(grid.displayText(4, 7), QStringLiteral("10.40"));
    QCOMPARE(column(book.grid(2), 9),
             (QStringList{CheckNames::LabelEmptyUnit, CheckNames::LabelZeroMaterialPrice,
                          CheckNames::LabelMaterialPrices, CheckNames::LabelMaterialPrices}));
    QCOMPARE(column(book.grid(7), 1),
             (QStringList{QStringLiteral("A.bsj"), QStringLiteral("B.bsj"), QStringLiteral("C.bsj"),
                          QStringLiteral("最低报价"), QStringLiteral("最高报价"),
                          QStringLiteral("平均报价")}));
}

void TestReportLoad::catalogueNotesMerged_data() {
    QTest::addColumn<bool>("analyses");
    QTest::addColumn<int>("firstNote"); // grid row of note 11
    // The catalogue lists the analyses (IDs 14..18) before the notes.
    QTest::newRow("with the analyses across bids") << true << 17;
    QTest::newRow("made before the analyses") << false << 12;
}

void TestReportLoad::catalogueNotesMerged() {
    QFETCH(bool, analyses);
    QFETCH(int, firstNote);

    const QString path =
        analyses ? m_filled
                 : ReportFixtures::checkDatabase(m_dir.path(), QStringLiteral("old.mdb"),
                                                 ReportFixtures::beforeAnalyses());
    QVERIFY(!path.isEmpty());
    ReportBook book;
    QVERIFY(load(book, path, 0.5f).loaded());
    const ReportGrid& catalogue = book.grid(0);
    QCOMPARE(catalogue.merges().size(), size_t(3));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(catalogue.merges()[i].row, firstNote + i);
        QCOMPARE(catalogue.merges()[i].first, 2);
        QCOMPARE(catalogue.merges()[i].last, 5);
    }
    // The tolerance note is the one the narrowing rewrites, wherever it stands.
    // It says by how many rows the narrowing lowered the counts (the two of ID 2).
    QCOMPARE(catalogue.text(firstNote, 2), ReportFixtures::toleranceNote(QStringLiteral("0.5")) +
                                               CheckNames::LoweredCountsHead + QStringLiteral("2") +
                                               CheckNames::LoweredCountsTail);
    QCOMPARE(catalogue.text(3, 1), QStringLiteral("2"));
    QCOMPARE(catalogue.text(3, 4), QStringLiteral("0")); // lowered by the narrowing
    QCOMPARE(catalogue.text(4, 4), QStringLiteral("2"));
    QVERIFY(catalogue.isEmpty(9, 4)); // a listing report has no count
    // The counts of the checks and of the analyses are red, the other rows are not.
    for (int row = 2; row < 2 + catalogue.dataRowCount(); ++row) {
        const int id = static_cast<int>(catalogue.number(row, 1));
        const bool counts = id <= 7 || id >= 14;
        QCOMPARE(catalogue.colour(row, 4),
                 counts ? ReportGrid::CountTextColour : ReportGrid::NoColour);
    }
}

void TestReportLoad::narrowedAndColouredAtLoad() {
    ReportBook book;
    QVERIFY(load(book, m_filled, 0.5f).loaded());
    const ReportGrid& grid = book.grid(1);
    // 挖土方 at 10.00 and 10.40 is within 0.5; 混凝土 at 400 and 450 is not.
    QCOMPARE(column(grid, 2),
             (QStringList{QStringLiteral("Z1"), QStringLiteral("E1"), QStringLiteral("E2")}));
    QCOMPARE(grid.rowCount(), 103);
    const ReportGrid& catalogue = book.grid(0);
    QCOMPARE(catalogue.text(3, 4), QStringLiteral("0"));
    QCOMPARE(catalogue.text(4, 4), QStringLiteral("2"));
    QCOMPARE(catalogue.text(17, 2), ReportFixtures::toleranceNote(QStringLiteral("0.5")) +
                                        CheckNames::LoweredCountsHead + QStringLiteral("2") +
                                        CheckNames::LoweredCountsTail);

    for (int c = 1; c <= 8; ++c) {
        QCOMPARE(grid.colour(2, c), ReportGrid::NoColour);
        QCOMPARE(grid.colour(3, c), ReportGrid::GroupTextColour);
        QCOMPARE(grid.colour(4, c), ReportGrid::GroupTextColour);
    }
    const ReportGrid& materials = book.grid(2);
    for (int c = 1; c <= 9; ++c) {
        QCOMPARE(materials.colour(2, c), ReportGrid::NoColour);
        QCOMPARE(materials.colour(3, c), ReportGrid::GroupTextColour);
        QCOMPARE(materials.colour(4, c), ReportGrid::NoColour);
        QCOMPARE(materials.colour(5, c), ReportGrid::NoColour);
    }
    for (int row = 2; row <= 8; ++row)
        QCOMPARE(catalogue.colour(row, 4), ReportGrid::CountTextColour);
}

void TestReportLoad::fieldNamesOfTheFirstQueryWithRows_data() {
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("names"); // row 1, columns 1..3 of tab 2
    QTest::addColumn<int>("rows");

    const QStringList usual{QStringLiteral("文件名称"), QStringLiteral("项目编码"),
                            QStringLiteral("类别")};
    QTest::newRow("a later query's names do not replace those of a query with rows")
        << QStringList{QStringLiteral("DROP VIEW 综合单价不一致一查询"),
                       QStringLiteral("CREATE VIEW 综合单价不一致一查询 AS SELECT '甲' AS 甲, "
                                      "'乙' AS 乙")}
        << usual << 4;
    QTest::newRow("an empty first query's names give way to the next query's")
        << QStringList{QStringLiteral("DROP VIEW 综合单价为0查询"),
                       QStringLiteral("CREATE VIEW 综合单价为0查询 AS SELECT 1 AS 甲, 2 AS 乙, "
                                      "3 AS 丙 WHERE 0")}
        << usual << 4;
    QTest::newRow("a query without rows writes its names into an empty grid")
        << QStringList{QStringLiteral("DELETE FROM 清单计价表")} << usual << 0;
}

void TestReportLoad::fieldNamesOfTheFirstQueryWithRows() {
    QFETCH(QStringList, changes);
    QFETCH(QStringList, names);
    QFETCH(int, rows);

    const QString path =
        ReportFixtures::checkDatabase(m_dir.path(), QStringLiteral("names.mdb"), changes);
    QVERIFY(!path.isEmpty());
    ReportBook book;
    QVERIFY(load(book, path).loaded());
    const ReportGrid& grid = book.grid(1);
    QCOMPARE(grid.dataRowCount(), rows);
    QCOMPARE((QStringList{grid.fieldName(1), grid.fieldName(2), grid.fieldName(3)}), names);
}

void TestReportLoad::failingQueryAddsNoRows_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("rows");

    QTest::newRow("措施费为0查询") << QStringLiteral("措施费为0查询") << 4 << 0;
    QTest::newRow("综合单价不一致一查询") << QStringLiteral("综合单价不一致一查询") << 2 << 3;
    QTest::newRow("总价表查询合计查询") << QStringLiteral("总价表查询合计查询") << 8 << 3;
}

void TestReportLoad::failingQueryAddsNoRows() {
    QFETCH(QString, query);
    QFETCH(int, tab);
    QFETCH(int, rows);

    const QString path =
        ReportFixtures::checkDatabase(m_dir.path(), QStringLiteral("dropped.mdb"),
                                      {QStringLiteral("DROP VIEW \"%1\"").arg(query)});
    QVERIFY(!path.isEmpty());
    ReportBook book;
    QVERIFY(load(book, path).loaded());
    QCOMPARE(book.tabCount(), ReportLayout::TabCount);
    QCOMPARE(book.grid(tab - 1).dataRowCount(), rows);
    if (rows == 0)
        QCOMPARE(book.grid(tab - 1).fieldName(1), QString());
    // The queries after it are loaded all the same.
    QCOMPARE(book.grid(6).dataRowCount(), 3);
    QCOMPARE(book.grid(7).dataRowCount(), tab == 8 ? 3 : 6);
}

void TestReportLoad::emptyLabourTabIsDropped() {
    const QString path = ReportFixtures::checkDatabase(m_dir.path(), QStringLiteral("nolabour.mdb"),
                                                       {QStringLiteral("DELETE FROM 工料机表")});
    QVERIFY(!path.isEmpty());
    ReportBook book;
    QVERIFY(load(book, path).loaded());
    QCOMPARE(captions(book),
             (QStringList{QStringLiteral("目录"), QStringLiteral("综合单价检查"),
                          QStringLiteral("主材设备检查"), QStringLiteral("措施费检查"),
                          QStringLiteral("主材设备表"), QStringLiteral("总价明细表"),
                          QStringLiteral("总价表"), QStringLiteral("计算检查"),
                          QStringLiteral("横向对比"), QStringLiteral("雷同分析")}));
    const ReportGrid& mirror = book.grid(4);
    QCOMPARE(mirror.fieldName(8), QStringLiteral("最低价"));
    QCOMPARE(column(mirror, 3),
             (QStringList{QStringLiteral("水泥"), QStringLiteral("碎石"), QStringLiteral("钢材")}));
    QCOMPARE(mirror.column(7).decimals, 2);
    QCOMPARE(mirror.column(5).decimals, 2);
    QCOMPARE(book.grid(6).dataRowCount(), 6);

    // A rebuild brings the tab back.
    BuildReportTabs(book);
    QCOMPARE(book.tabCount(), ReportLayout::TabCount);
}

// A saved report whose labour row lost its 文件名称 still has a row to show.
void TestReportLoad::labourRowWithoutFileNameKeepsItsTab() {
    const QString path = m_dir.filePath(QStringLiteral("labour.mdb"));
    QFile::remove(path);
    QVERIFY(QFile::copy(ReportFixtures::templatePath(QStringLiteral("access02.dat")), path));
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    QVERIFY(ReportFixtures::runSql(
        path,
        {QStringLiteral("INSERT INTO 目录表 VALUES (1, '综合单价为0', '综合单价检查', 0, '')"),
         QStringLiteral("INSERT INTO 工料机表 VALUES (NULL, '人工', '综合工日', '工日', 100, "
                        "120, 10, 1200, 0)")}));
    ReportBook book;
    const LoadResult result = load(book, path);
    QVERIFY(result.loaded());
    QVERIFY(result.savedReport);
    QCOMPARE(book.tabCount(), ReportLayout::TabCount);
    QCOMPARE(book.caption(4), QStringLiteral("工料机表"));
    QCOMPARE(book.grid(4).text(2, 3), QStringLiteral("综合工日"));
}

// An analysis tab goes when the database has no view for it (it was made before the analyses
// across bids), not when its view returns no rows; the labour tab's rule holds beside it.
void TestReportLoad::analysisTabsShown_data() {
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QList<int>>("tabs"); // the report tabs shown, from 1

    const QStringList before = ReportFixtures::beforeAnalyses();
    const QString noLabour = QStringLiteral("DELETE FROM 工料机表");
    QTest::newRow("with findings")
        << QStringList{} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QTest::newRow("without findings") << QStringList{QStringLiteral("DELETE FROM 计算检查结果"),
                                                     QStringLiteral("DELETE FROM 横向对比结果"),
                                                     QStringLiteral("DELETE FROM 雷同分析结果")}
                                      << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QTest::newRow("made before the analyses") << before << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("before the analyses, no labour rows")
        << before + QStringList{noLabour} << QList<int>{1, 2, 3, 4, 6, 7, 8};
    QTest::newRow("no labour rows")
        << QStringList{noLabour} << QList<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11};
    QTest::newRow("one analysis view missing")
        << QStringList{QStringLiteral("DROP VIEW 横向对比查询")}
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11};
}

void TestReportLoad::analysisTabsShown() {
    QFETCH(QStringList, changes);
    QFETCH(QList<int>, tabs);

    const QString path =
        ReportFixtures::checkDatabase(m_dir.path(), QStringLiteral("analyses.mdb"), changes);
    QVERIFY(!path.isEmpty());
    ReportBook book;
    QVERIFY(load(book, path).loaded());
    QStringList expected;
    for (const int t : tabs)
        expected << ReportLayout::caption(t);
    QCOMPARE(captions(book), expected);
    // A shown analysis tab has its view's field names, rows or not.
    Connection connection;
    QVERIFY(connection.open(path));
    for (int t = 0; t < book.tabCount(); ++t) {
        const int tab = tabs[t];
        if (tab < ReportLayout::FirstAnalysisTab)
            continue;
        QStringList fields;
        QList<QList<QVariant>> rows;
        QVERIFY(connection.query(QStringLiteral("exec ") +
                                     CheckNames::ReportQueries[static_cast<size_t>(tab + 4)],
                                 fields, rows));
        // The tab's later queries (the screens below the pairs) add their rows, when there.
        qsizetype more = 0;
        for (size_t i = static_cast<size_t>(tab + 5);
             i < CheckNames::ReportQueries.size() && CheckNames::ReportQueryTabs[i] == tab; ++i) {
            QStringList moreFields;
            QList<QList<QVariant>> moreRows;
            if (connection.query(QStringLiteral("exec ") + CheckNames::ReportQueries[i], moreFields,
                                 moreRows))
                more += moreRows.size();
        }
        QCOMPARE(book.grid(t).dataRowCount(), rows.size() + more);
        QCOMPARE(book.grid(t).fieldName(1), fields.first());
        QCOMPARE(book.grid(t).fieldName(static_cast<int>(fields.size())), fields.last());
    }
}

// The comparison tab alternates the colour between the groups of one unit project and code,
// the first uncoloured; the identical-prices tab shows the pairs found in red.
void TestReportLoad::analysisTabsColoured() {
    ReportBook book;
    QVERIFY(load(book, m_filled).loaded());
    const ReportGrid& comparison = book.grid(ReportLayout::ComparisonTab - 1);
    QCOMPARE(column(comparison, 2),
             (QStringList{QString(), QStringLiteral("010101001001"), QStringLiteral("010101001001"),
                          QStringLiteral("010101002001"), QStringLiteral("010101002001")}));
    const QList<bool> grouped{false, true, true, false, false};
    for (int r = 0; r < grouped.size(); ++r)
        for (int c = 1; c <= 12; ++c)
            QCOMPARE(comparison.colour(2 + r, c),
                     grouped[r] ? ReportGrid::GroupTextColour : ReportGrid::NoColour);

    const ReportGrid& pairs = book.grid(ReportLayout::IdenticalPricesTab - 1);
    // Below the pairs the screens of the totals, their figures under 投标文件二; an unflagged
    // 等差报价 is not red.
    QCOMPARE(column(pairs, 2),
             (QStringList{QStringLiteral("B.bsj"), QStringLiteral("C.bsj"), QStringLiteral("C.bsj"),
                          QStringLiteral("0.0123"), QStringLiteral("3.0000")}));
    const QList<bool> found{true, true, false, false, false};
    for (int r = 0; r < found.size(); ++r)
        for (int c = 1; c <= 8; ++c)
            QCOMPARE(pairs.colour(2 + r, c),
                     found[r] ? ReportGrid::CountTextColour : ReportGrid::NoColour);
    // The arithmetic tab has no groups.
    QCOMPARE(book.grid(8).colour(2, 1), ReportGrid::NoColour);
}

// The comparison tab shows a fee-rate row's rates in 规费费率 and 多数费率 (columns 13 and 14),
// its quantity columns empty; a database made by an earlier version, whose view has no such
// columns, still opens with the rates where that version put them.
void TestReportLoad::feeRateRowsShowTheirRates_data() {
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("rateColumn");
    QTest::addColumn<QStringList>("rates"); // as shown

    QTest::newRow("rates apart") << QStringList{} << 14 << 13
                                 << QStringList{QStringLiteral("3.90"), QStringLiteral("4.10")};
    QTest::newRow("made by an earlier version")
        << QStringList{QStringLiteral("DROP VIEW 横向对比查询"),
                       QStringLiteral("CREATE VIEW 横向对比查询 AS SELECT 单位工程, 项目编码, "
                                      "项目名称, 计量单位, 投标文件, 工程量, 多数工程量, 单价, "
                                      "平均单价, 偏差百分比, 检查结果, 说明 FROM 横向对比结果 "
                                      "ORDER BY 单位工程, 项目编码, 分析, 次序")}
        << 12 << 6 << QStringList{QStringLiteral("3.900"), QStringLiteral("4.100")};
}

void TestReportLoad::feeRateRowsShowTheirRates() {
    QFETCH(QStringList, changes);
    QFETCH(int, fields);
    QFETCH(int, rateColumn);
    QFETCH(QStringList, rates);

    const QString path =
        ReportFixtures::checkDatabase(m_dir.path(), QStringLiteral("feerates.mdb"), changes);
    QVERIFY(!path.isEmpty());
    ReportBook book;
    QVERIFY(load(book, path).loaded());
    const ReportGrid& comparison = book.grid(ReportLayout::ComparisonTab - 1);
    QCOMPARE(comparison.fieldName(fields),
             fields == 14 ? QStringLiteral("多数费率") : QStringLiteral("说明"));
    QVERIFY(comparison.fieldName(fields + 1).isEmpty());
    if (fields == 14)
        QCOMPARE(comparison.fieldName(13), QStringLiteral("规费费率"));
    const int feeRow = 2; // the unit project's fee rate comes before its codes
    QCOMPARE(comparison.text(feeRow, 11), CheckNames::LabelFeeRate);
    QCOMPARE(comparison.displayText(feeRow, rateColumn), rates.at(0));
    QCOMPARE(comparison.displayText(feeRow, rateColumn + 1), rates.at(1));
    QCOMPARE(comparison.number(feeRow, rateColumn), 3.9);
    if (fields == 14) {
        QVERIFY(comparison.isEmpty(feeRow, 6));
        QVERIFY(comparison.isEmpty(feeRow, 7));
    }
    // The other rows have no rates; their quantities stay where they were.
    for (int row = feeRow + 1; row < ReportGrid::FirstDataRow + comparison.dataRowCount(); ++row) {
        QVERIFY(comparison.isEmpty(row, 13));
        QVERIFY(comparison.isEmpty(row, 14));
    }
    QCOMPARE(comparison.displayText(4, 6), QStringLiteral("11.000"));
}

void TestReportLoad::refusesOtherFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow(".mdb.bak") << QStringLiteral("report.mdb.bak");
    QTest::newRow(".accdb") << QStringLiteral("report.accdb");
    QTest::newRow(".mdbx") << QStringLiteral("report.mdbx");
    QTest::newRow("no extension") << QStringLiteral("reportmdb");
}

void TestReportLoad::refusesOtherFileNames() {
    QFETCH(QString, name);
    // A CheckDatabase under another name.
    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    QVERIFY(QFile::copy(m_filled, path));

    ReportBook book;
    QVERIFY(load(book, m_filled).loaded());
    const QStringList before = snapshot(book);
    SilentProgress progress;
    const LoadResult result = LoadCheckDatabase(book, path, 0, progress);
    QCOMPARE(result.refusal, LoadResult::Refusal::NotAccessFile);
    QVERIFY(!result.loaded());
    QVERIFY(result.outcome.isFailed());
    QCOMPARE(result.outcome.reason().text, QStringLiteral("选择的不是ACCESS文件(*.mdb)"));
    QCOMPARE(result.outcome.reason().title, QStringLiteral("错误提示"));
    QCOMPARE(result.outcome.reason().icon, PromptIcon::Question);
    QCOMPARE(snapshot(book), before);
}

void TestReportLoad::acceptsUpperCaseExtension() {
    const QString path = m_dir.filePath(QStringLiteral("REPORT.MDB"));
    QFile::remove(path);
    QVERIFY(QFile::copy(m_filled, path));
    ReportBook book;
    QVERIFY(IsCheckDatabase(path));
    QVERIFY(load(book, path).loaded());
    QCOMPARE(book.grid(1).dataRowCount(), 5);
}

void TestReportLoad::refusesFilesThatAreNoCheckDatabase_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty SQLite database") << QStringLiteral("empty");
    QTest::newRow("text file named .mdb") << QStringLiteral("text");
    QTest::newRow("no such file") << QStringLiteral("missing");
    QTest::newRow("database without the catalogue query") << QStringLiteral("nocatalogue");
}

void TestReportLoad::refusesFilesThatAreNoCheckDatabase() {
    QFETCH(QString, kind);
    QString path = m_dir.filePath(kind + QStringLiteral(".mdb"));
    QFile::remove(path);
    if (kind == QStringLiteral("empty")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(ReportFixtures::runSql(path, {QStringLiteral("CREATE TABLE t (x)")}));
    } else if (kind == QStringLiteral("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ID,检查项目\n1,综合单价为0\n");
    } else if (kind == QStringLiteral("nocatalogue")) {
        path = ReportFixtures::checkDatabase(m_dir.path(), kind + QStringLiteral(".mdb"),
                                             {QStringLiteral("DROP VIEW 目录表查询")});
        QVERIFY(!path.isEmpty());
    }

    QVERIFY(!IsCheckDatabase(path));
    ReportBook book;
    QVERIFY(load(book, m_filled).loaded());
    const QStringList before = snapshot(book);
    SilentProgress progress;
    const LoadResult result = LoadCheckDatabase(book, path, 0, progress);
    QCOMPARE(result.refusal, LoadResult::Refusal::NotCheckDatabase);
    QVERIFY(result.outcome.isFailed());
    QCOMPARE(result.outcome.reason().text, QStringLiteral("选择的文件不是本软件生成的检查表文件"));
    QCOMPARE(result.outcome.reason().title, QStringLiteral("错误提示"));
    QCOMPARE(result.outcome.reason().icon, PromptIcon::Question);
    QCOMPARE(snapshot(book), before);
    QCOMPARE(QFile::exists(path), kind != QStringLiteral("missing"));
}

// A stop requested during any pump of a load ends it as Stopped, whether it comes while the
// queries are read or while the unit-price report is narrowed and coloured.
void TestReportLoad::stopAtAnyPump_data() {
    QTest::addColumn<bool>("many");
    QTest::newRow("small CheckDatabase") << false;
    QTest::newRow("3000 rows in one query") << true;
}

void TestReportLoad::stopAtAnyPump() {
    QFETCH(bool, many);
    const QString path = many ? m_many : m_filled;

    ReportBook book;
    ScriptedProgress full;
    QVERIFY(load(book, path, 0.5f, full).loaded());
    const qint64 pumps = full.pumps();
    QVERIFY(pumps >= 13);
    for (qint64 k = 1; k <= pumps; ++k) {
        ReportBook stopped;
        ScriptedProgress progress;
        progress.stopAtPump(k);
        const LoadResult result = load(stopped, path, 0.5f, progress);
        QVERIFY2(result.outcome.isStopped(),
                 qPrintable(QStringLiteral("stop at pump %1 of %2").arg(k).arg(pumps)));
        QVERIFY(!result.loaded());
    }
}

void TestReportLoad::stopWithinTheRowsOfAQuery() {
    ReportBook book;
    ScriptedProgress progress;
    progress.onPump([&](qint64) {
        if (book.tabCount() > 1 && book.grid(1).dataRowCount() > 1000)
            progress.stopAtPump(progress.pumps());
    });
    const LoadResult result = load(book, m_many, 0, progress);
    QVERIFY(result.outcome.isStopped());
    QVERIFY(book.grid(1).dataRowCount() < 3001);
    QCOMPARE(book.grid(7).dataRowCount(), 0);
}

QTEST_GUILESS_MAIN(TestReportLoad)
#include "tst_reportload.moc"
