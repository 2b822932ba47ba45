// The reviewer's verdicts: finding keys, the tables and their log, the columns and tallies of a
// loaded report, narrowing, save and open, export, carrying forward and the CSV round trip.

#include "cataloguerows.h"
#include "connection.h"
#include "exportreports.h"
#include "findingverdicts.h"
#include "loadcheckdatabase.h"
#include "progress.h"
#include "reportbook.h"
#include "reportfixtures.h"
#include "reportlayout.h"
#include "savereports.h"
#include "testfolder.h"
#include "verdicts.h"
#include "verdicttransfer.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

#include <csignal>

using namespace ReportFixtures;
using Verdicts::FindingKey;
using Verdicts::Verdict;

// Registers Verdict with Qt's meta-type system, so it can be a QTest data column and be read with
// QFETCH.
Q_DECLARE_METATYPE(Verdict)

namespace {

// Turns UTF-8 literals into a QStringList, so the Chinese cell texts in the data rows decode
// correctly and stay short to write.
QStringList L(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// The caption of the unit-price tab; it is also the tab part of that tab's finding keys.
const QString UnitPrice = QStringLiteral("综合单价检查");

// The book of a database as the browser shows it, at this tolerance.
bool load(ReportBook& book, const QString& path, float tolerance = 0.0f) {
    SilentProgress progress;
    BuildReportTabs(book);
    return LoadCheckDatabase(book, path, tolerance, progress).loaded();
}

// Returns -1 when no tab has this caption; a book loaded without the analyses lacks some tabs, and
// columnsAndTallies skips them.
int tabOf(const ReportBook& book, const QString& caption) {
    for (int t = 0; t < book.tabCount(); ++t)
        if (book.caption(t) == caption)
            return t;
    return -1;
}

// The row of a tab whose key is this one, or -1.
int rowOfKey(const ReportBook& book, int tab, const QString& key) {
    // Keys are built from the grid together with its caption, so the same cells on another tab
    // give another key.
    const ReportGrid& grid = book.grid(tab);
    const FindingVerdicts::RowKeys keys(grid, book.caption(tab));
    // Scans the data rows only, from FirstDataRow for dataRowCount rows, and returns the first row
    // whose key text matches.
    for (int row = ReportGrid::FirstDataRow; row < ReportGrid::FirstDataRow + grid.dataRowCount();
         ++row)
        if (keys.key(row).text() == key)
            return row;
    return -1;
}

// Keys are compared by their text; equal keys collapse into one entry of the set.
QSet<QString> keyTexts(const std::vector<FindingKey>& keys) {
    QSet<QString> texts;
    for (const FindingKey& key : keys)
        texts.insert(key.text());
    return texts;
}

// The parts in order are tab, label, bid, unit project and item.
FindingKey key(const QString& tab, const QString& label, const QString& bid, const QString& unit,
               const QString& item) {
    return {tab, label, bid, unit, item};
}

// The findings the fixture database holds, by name.
FindingKey zeroPrice() {
    // The zero-price finding of item Z1 in unit project 土建 of bid A.bsj.
    return key(UnitPrice, QStringLiteral("单价为0"), QStringLiteral("A.bsj"),
               QStringLiteral("土建"), QStringLiteral("Z1"));
}
// A finding of the group of rows with differing prices, in the given unit project and item of bid
// A.bsj.
FindingKey digging(const QString& unit, const QString& code) {
    return key(UnitPrice, QStringLiteral("单价不一致/按项目名称、单位、说明分组"),
               QStringLiteral("A.bsj"), unit, code);
}
// The similarity finding for the pair of bids; its bid part names both bids, and its unit and item
// parts are empty.
FindingKey identicalAB() {
    return key(QStringLiteral("雷同分析"), QStringLiteral("报价雷同"),
               QStringLiteral("A.bsj ↔ B.bsj"), QString(), QString());
}

// The default person and time are the ones writesAndRefusals and csvRoundTrip later expect to find
// on the stored records.
Verdicts::Context context(const QString& reviewer = QStringLiteral("张工"),
                          const QString& time = QStringLiteral("2026-01-02 03:04:05")) {
    Verdicts::Context c;
    c.reviewer = reviewer;
    c.time = time;
    return c;
}

// Opens the database read-only; if it cannot be opened the result is empty, so the size checks
// fail instead of reading from a bad connection.
Verdicts::Records recordsOf(const QString& path) {
    Connection connection;
    if (!connection.open(path, Connection::Mode::ReadOnly))
        return {};
    return Verdicts::read(connection);
}

// Same as recordsOf, for the log of changes.
std::vector<Verdicts::LogEntry> logOf(const QString& path) {
    Connection connection;
    if (!connection.open(path, Connection::Mode::ReadOnly))
        return {};
    return Verdicts::readLog(connection);
}

} // namespace

// Each test builds its own named database in the shared test folder, writes verdicts with
// Verdicts::write or the CSV and carry-forward calls, and checks the stored records and log, or
// the book loaded from the database.
class TestVerdicts : public QObject {
    Q_OBJECT
private slots:
    void keysOfRows_data();
    void keysOfRows();
    void keysAcrossLoads_data();
    void keysAcrossLoads();
    void writesAndRefusals_data();
    void writesAndRefusals();
    void logHoldsEveryChangeInOrder();
    void earlierDatabaseOpensAsBefore();
    void columnsAndTallies();
    void narrowingKeepsHeldFindings_data();
    void narrowingKeepsHeldFindings();
    void saveAndOpen();
    void exportCarriesColumns_data();
    void exportCarriesColumns();
    void carryForward();
    void csvRoundTrip();
    void killedRightAfterVerdict();

private:
    // Holds every database and workbook the tests create, each under its own file name.
    TestFolder m_folder;
};

// A key reads the finding's own cells: where the row stands, and the figures other bids or the
// settings make, do not change it; the parts that name the finding do.
void TestVerdicts::keysOfRows_data() {
    // Each row gives a tab caption, its field names, two rows of cells and whether the two rows
    // must get the same key.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<bool>("same");

    const QStringList unitPrice{QStringLiteral("文件名称"), QStringLiteral("项目编码"),
                                QStringLiteral("单价"), QStringLiteral("检查结果")};
    // Only the price differs, so the key stays the same: the price is a figure, not part of what
    // names the finding.
    QTest::newRow("price changes")
        << UnitPrice << unitPrice << L({"A.bsj\\土建", "D1", "10", "单价为0"})
        << L({"A.bsj\\土建", "D1", "12", "单价为0"}) << true;
    QTest::newRow("code differs") << UnitPrice << unitPrice
                                  << L({"A.bsj\\土建", "D1", "10", "单价为0"})
                                  << L({"A.bsj\\土建", "D2", "10", "单价为0"}) << false;
    // The 文件名称 cell carries both the bid and the unit project, joined by a backslash; changing
    // only the part after the backslash gives another key.
    QTest::newRow("unit project differs")
        << UnitPrice << unitPrice << L({"A.bsj\\土建", "D1", "10", "单价为0"})
        << L({"A.bsj\\安装", "D1", "10", "单价为0"}) << false;
    QTest::newRow("label differs")
        << UnitPrice << unitPrice << L({"A.bsj\\土建", "D1", "10", "单价为0"})
        << L({"A.bsj\\土建", "D1", "10", "单价不一致/x"}) << false;

    const QStringList material{QStringLiteral("文件名称"), QStringLiteral("材料名称"),
                               QStringLiteral("单位"), QStringLiteral("单价"),
                               QStringLiteral("检查结果")};
    // The full-width spelling of the material name gives the same key as the ASCII spelling.
    QTest::newRow("material full-width name")
        << QStringLiteral("主材设备检查") << material
        << L({"A.bsj\\土建", "HRB400", "t", "1", "单价为0"})
        << L({"A.bsj\\土建", "ＨＲＢ４００", "t", "2", "单价为0"}) << true;
    QTest::newRow("material unit differs")
        << QStringLiteral("主材设备检查") << material
        << L({"A.bsj\\土建", "水泥", "t", "1", "单价为0"})
        << L({"A.bsj\\土建", "水泥", "kg", "1", "单价为0"}) << false;

    const QStringList comparison{QStringLiteral("单位工程"), QStringLiteral("项目编码"),
                                 QStringLiteral("投标文件"), QStringLiteral("多数工程量"),
                                 QStringLiteral("平均单价"), QStringLiteral("检查结果")};
    // Majority quantity and mean price are worked out from the other bids, so changing them keeps
    // the key.
    QTest::newRow("majority and mean change")
        << QStringLiteral("横向对比") << comparison
        << L({"土建", "010101001001", "C.bsj", "10", "12", "工程量与多数不同"})
        << L({"土建", "010101001001", "C.bsj", "11", "15", "工程量与多数不同"}) << true;
    QTest::newRow("other bid") << QStringLiteral("横向对比") << comparison
                               << L({"土建", "010101001001", "C.bsj", "10", "12", "缺项"})
                               << L({"土建", "010101001001", "D.bsj", "10", "12", "缺项"}) << false;

    const QStringList pairs{QStringLiteral("投标文件一"), QStringLiteral("投标文件二"),
                            QStringLiteral("相同单价比例"), QStringLiteral("检查结果")};
    // A pair listed the other way round gives the same key, so A with B and B with A count as one
    // finding.
    QTest::newRow("pair listed the other way round")
        << QStringLiteral("雷同分析") << pairs << L({"A.bsj", "B.bsj", "50", "报价雷同"})
        << L({"B.bsj", "A.bsj", "40", "报价雷同"}) << true;
    QTest::newRow("pair differs") << QStringLiteral("雷同分析") << pairs
                                  << L({"A.bsj", "B.bsj", "50", "报价雷同"})
                                  << L({"A.bsj", "C.bsj", "50", "报价雷同"}) << false;
}

// Puts the other row first, a filler row second and the row under test third, so the two rows
// compared never share a position.
void TestVerdicts::keysOfRows() {
    QFETCH(QString, caption);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, row);
    QFETCH(QStringList, other);
    QFETCH(bool, same);
    ReportGrid grid;
    for (int c = 0; c < fields.size(); ++c)
        grid.setFieldName(c + 1, fields[c]);
    // The other row first, then filler rows, then the row: positions differ.
    const int first = grid.appendRows(3);
    for (int c = 0; c < fields.size(); ++c) {
        grid.setText(first, c + 1, other[c]);
        grid.setText(first + 1, c + 1, QStringLiteral("x"));
        grid.setText(first + 2, c + 1, row[c]);
    }
    const FindingVerdicts::RowKeys keys(grid, caption);
    const FindingKey a = keys.key(first + 2);
    const FindingKey b = keys.key(first);
    // The key of the row under test must be valid before its text is compared with the other's.
    QVERIFY(a.isValid());
    QCOMPARE(a.text() == b.text(), same);
}

// The findings of the same bids keep their keys when the report is narrowed, when the rows come
// in another order, and when a bid is added.
void TestVerdicts::keysAcrossLoads_data() {
    // Each row gives SQL for a changed copy of the test database, the tolerance to load that copy
    // at, and whether its keys must be a subset of the original's keys.
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<bool>("subset"); // the changed database's keys are among the original's
    // At tolerance 100 rows drop out, so the narrowed book has fewer keys, all of them among the
    // original's.
    QTest::newRow("tolerance narrows") << QStringList{} << 100.0f << true;
    // Reversing the 次序 values reorders the analysis rows without changing what they say.
    QTest::newRow("rows in another order")
        << QStringList{QStringLiteral("UPDATE 雷同分析结果 SET 次序 = 4 - 次序"),
                       QStringLiteral("UPDATE 计算检查结果 SET 次序 = 3 - 次序")}
        << 0.0f << true;
    // A zero-price row and a similar pair for a new bid D.bsj add findings, so the keys after the
    // change are a strict superset.
    QTest::newRow("a bid added")
        << QStringList{QStringLiteral(
                           "INSERT INTO 清单计价表 (来源, 项目编码, 项目名称, 计量单位, 单价, "
                           "合价, "
                           "类别, 文件名称) VALUES ('0001000001', 'Z9', '模板', 'm2', 0, 0, 'T', "
                           "'D.bsj\\土建')"),
                       QStringLiteral(
                           "INSERT INTO 雷同分析结果 (投标文件一, 投标文件二, 共同项数, "
                           "相同单价项数, 相同单价比例, 相同错误数, 检查结果, 相同错误, "
                           "次序) VALUES ('A.bsj', 'D.bsj', 10, 9, 90, 0, '报价雷同', '', 0)")}
        << 0.0f << false;
}

void TestVerdicts::keysAcrossLoads() {
    QFETCH(QStringList, more);
    QFETCH(float, tolerance);
    QFETCH(bool, subset);
    // Both databases come from the same test data; only the changed copy gets the extra SQL.
    const QString original = checkDatabase(m_folder.path(), QStringLiteral("original.mdb"));
    const QString changed = checkDatabase(m_folder.path(), QStringLiteral("changed.mdb"), more);
    QVERIFY(!original.isEmpty() && !changed.isEmpty());
    ReportBook before, after;
    QVERIFY(load(before, original));
    QVERIFY(load(after, changed, tolerance));
    const QSet<QString> keysBefore = keyTexts(FindingVerdicts::findingKeys(before));
    const QSet<QString> keysAfter = keyTexts(FindingVerdicts::findingKeys(after));
    QVERIFY(keysBefore.contains(zeroPrice().text()));
    QVERIFY(keysBefore.contains(identicalAB().text()));
    if (subset) {
        // QSet::contains with a set is true when every element of that set is present.
        QVERIFY(keysBefore.contains(keysAfter));
    } else {
        // Every finding of the original bids keeps its key; the new bid brings new ones.
        QVERIFY(keysAfter.contains(keysBefore));
        QVERIFY(keysAfter.size() > keysBefore.size());
    }
}

// 排除 needs a note; a refused call writes nothing (an earlier database does not even get the
// tables); any other change is stored with who and when.
void TestVerdicts::writesAndRefusals_data() {
    // Each row gives the verdict, its note and whether the write must be accepted.
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("written");
    QTest::newRow("确认 without note") << Verdict::Confirmed << QString() << true;
    QTest::newRow("需澄清 with note") << Verdict::Clarify << QStringLiteral("问投标人") << true;
    QTest::newRow("排除 with note") << Verdict::Dismissed << QStringLiteral("按系数计取") << true;
    QTest::newRow("排除 without note") << Verdict::Dismissed << QString() << false;
    // A note of only blanks counts as no note.
    QTest::newRow("排除 with blanks") << Verdict::Dismissed << QStringLiteral("  ") << false;
}

void TestVerdicts::writesAndRefusals() {
    QFETCH(Verdict, verdict);
    QFETCH(QString, note);
    QFETCH(bool, written);
    const QString path = checkDatabase(m_folder.path(), QStringLiteral("write.mdb"));
    // One write with a single entry of key, verdict and note, stamped with the default context.
    const Outcome outcome = Verdicts::write(path, {{zeroPrice(), verdict, note}}, context());
    QCOMPARE(outcome.isFinished(), written);
    Connection connection;
    QVERIFY(connection.open(path, Connection::Mode::ReadOnly));
    // A refused write leaves the database without the verdict tables, while an accepted one
    // creates them.
    QCOMPARE(Verdicts::hasTables(connection), written);
    if (!written) {
        QCOMPARE(outcome.reason().title, Verdicts::RefusalTitle);
        QCOMPARE(outcome.reason().text, Verdicts::DismissNeedsNote);
        return;
    }
    const Verdicts::Records records = Verdicts::read(connection);
    QCOMPARE(records.size(), size_t(1));
    // Records are looked up by the key's text; the record keeps the parts of its finding, such as
    // bid and item.
    const Verdicts::Record& record = records.at(zeroPrice().text());
    QCOMPARE(record.verdict, verdict);
    QCOMPARE(record.note, note);
    QCOMPARE(record.reviewer, QStringLiteral("张工"));
    QCOMPARE(record.time, QStringLiteral("2026-01-02 03:04:05"));
    QCOMPARE(record.finding.bid, QStringLiteral("A.bsj"));
    QCOMPARE(record.finding.item, QStringLiteral("Z1"));
}

// Four writes by two people: a verdict, the same verdict again, two changes with a new setting,
// and one verdict set back to 未审. The log must hold each real change once, in order.
void TestVerdicts::logHoldsEveryChangeInOrder() {
    const QString path = checkDatabase(m_folder.path(), QStringLiteral("log.mdb"));
    Verdicts::Context first =
        context(QStringLiteral("张工"), QStringLiteral("2026-01-02 08:00:00"));
    // Settings in the context are logged too, as their own event, when they change.
    first.settings = {{QStringLiteral("综合单价允许偏差"), QStringLiteral("0")}};
    QVERIFY(Verdicts::write(path, {{zeroPrice(), Verdict::Clarify, QStringLiteral("问")}}, first)
                .isFinished());
    // The same verdict again changes nothing and logs nothing.
    QVERIFY(Verdicts::write(path, {{zeroPrice(), Verdict::Clarify, QStringLiteral("问")}}, first)
                .isFinished());
    Verdicts::Context second =
        context(QStringLiteral("李工"), QStringLiteral("2026-01-02 09:00:00"));
    // The second context changes the tolerance setting from 0 to 0.5, which the log records as old
    // and new value.
    second.settings = {{QStringLiteral("综合单价允许偏差"), QStringLiteral("0.5")}};
    QVERIFY(Verdicts::write(path,
                            {{zeroPrice(), Verdict::Confirmed, QStringLiteral("已核实")},
                             {identicalAB(), Verdict::Dismissed, QStringLiteral("同一集团")}},
                            second)
                .isFinished());
    QVERIFY(Verdicts::write(path, {{identicalAB(), Verdict::Unreviewed, QString()}}, second)
                .isFinished());

    const auto log = logOf(path);
    // Six entries: each setting change comes before the verdict changes of the same write; an
    // unchanged setting and the repeated write add nothing, and 未审 is logged as an empty verdict.
    const QStringList expected = {
        QStringLiteral("设置|综合单价允许偏差||0|张工"),
        QStringLiteral("修改|%1||需澄清|张工").arg(zeroPrice().text()),
        QStringLiteral("设置|综合单价允许偏差|0|0.5|李工"),
        QStringLiteral("修改|%1|需澄清|确认|李工").arg(zeroPrice().text()),
        QStringLiteral("修改|%1||排除|李工").arg(identicalAB().text()),
        QStringLiteral("修改|%1|排除||李工").arg(identicalAB().text()),
    };
    QStringList actual;
    qint64 number = 0;
    for (const Verdicts::LogEntry& entry : log) {
        // Log numbers rise strictly, so the entries can be ordered by number alone.
        QVERIFY(entry.number > number);
        number = entry.number;
        actual << QStringList{entry.event, entry.key, entry.oldVerdict, entry.newVerdict,
                              entry.reviewer}
                      .join(u'|');
    }
    QCOMPARE(actual, expected);
    // The fourth entry also keeps the old note and the new one.
    QCOMPARE(log[3].oldNote, QStringLiteral("问"));
    QCOMPARE(log[3].newNote, QStringLiteral("已核实"));
    // 未审 removes the verdict's row.
    QCOMPARE(recordsOf(path).count(identicalAB().text()), size_t(0));
}

// A database without the tables opens with the columns it always had, and is not changed.
void TestVerdicts::earlierDatabaseOpensAsBefore() {
    // Loads a database with no verdict tables: no tab gets a verdict column or any column past the
    // laid-out ones, the catalogue gets no tally header, and loading does not create the tables.
    const QString path = checkDatabase(m_folder.path(), QStringLiteral("earlier.mdb"));
    ReportBook book;
    SilentProgress progress;
    BuildReportTabs(book);
    const LoadResult loaded = LoadCheckDatabase(book, path, 0.0f, progress);
    QVERIFY(loaded.loaded());
    QVERIFY(!loaded.reviewed);
    for (int t = 0; t < book.tabCount(); ++t) {
        QCOMPARE(FindingVerdicts::verdictColumn(book.grid(t)), 0);
        QCOMPARE(book.grid(t).lastColumn(), ReportGrid::LaidOutColumns);
    }
    QCOMPARE(book.grid(0).fieldName(FindingVerdicts::FirstTallyColumn), QString());
    Connection connection;
    QVERIFY(connection.open(path, Connection::Mode::ReadOnly));
    QVERIFY(!Verdicts::hasTables(connection));
}

// Writes one confirmed, one dismissed and one asked-about verdict, then checks where the verdict
// columns land on each tab and the four counts in the catalogue.
void TestVerdicts::columnsAndTallies() {
    const QString path = checkDatabase(m_folder.path(), QStringLiteral("columns.mdb"));
    QVERIFY(Verdicts::write(path,
                            {{zeroPrice(), Verdict::Confirmed, QStringLiteral("漏报")},
                             {identicalAB(), Verdict::Dismissed, QStringLiteral("同一集团")},
                             {digging(QStringLiteral("安装"), QStringLiteral("D2")),
                              Verdict::Clarify, QString()}},
                            context())
                .isFinished());
    ReportBook book;
    QVERIFY(load(book, path));
    // Tabs this book lacks are skipped; every other finding tab puts its verdict column right
    // after its last named column and the note column after that.
    for (const auto& tab : FindingVerdicts::findingTabs()) {
        const int t = tabOf(book, tab.caption);
        if (t < 0)
            continue;
        const ReportGrid& grid = book.grid(t);
        const int c = FindingVerdicts::verdictColumn(grid);
        QVERIFY2(c > 1, qPrintable(tab.caption));
        // Right of the tab's own columns.
        QVERIFY(!grid.fieldName(c - 1).isEmpty());
        QCOMPARE(grid.fieldName(c + 1), Verdicts::NoteColumn);
        // lastColumn is the note column, unless the laid-out columns reach further.
        QCOMPARE(grid.lastColumn(), std::max(c + 1, ReportGrid::LaidOutColumns));
    }
    const int unitPrice = tabOf(book, UnitPrice);
    const ReportGrid& grid = book.grid(unitPrice);
    const int c = FindingVerdicts::verdictColumn(grid);
    QCOMPARE(c, 18); // the unit-price report's 17 fields fill columns 1 to 17
    const int row = rowOfKey(book, unitPrice, zeroPrice().text());
    QVERIFY(row > 0);
    QCOMPARE(grid.text(row, c), QStringLiteral("确认"));
    QCOMPARE(grid.text(row, c + 1), QStringLiteral("漏报"));
    const int pairs = tabOf(book, QStringLiteral("雷同分析"));
    const int pairRow = rowOfKey(book, pairs, identicalAB().text());
    QCOMPARE(book.grid(pairs).text(pairRow, FindingVerdicts::verdictColumn(book.grid(pairs))),
             QStringLiteral("排除"));

    // The catalogue: 未审, 确认, 排除, 需澄清 per check and analysis.
    const ReportGrid& catalogue = book.grid(0);
    // The tally block is headed 未审 in column 6 and 需澄清 in column 9.
    QCOMPARE(catalogue.fieldName(6), QStringLiteral("未审"));
    QCOMPARE(catalogue.fieldName(9), QStringLiteral("需澄清"));
    // Reads the four counts of one catalogue row, found by its check id, joined as not
    // judged/confirmed/dismissed/asked.
    const auto tally = [&catalogue](int id) {
        const int r = CatalogueRows::rowOf(catalogue, id);
        QStringList counts;
        for (int k = 0; k < 4; ++k)
            counts << catalogue.text(r, FindingVerdicts::FirstTallyColumn + k);
        return counts.join(u'/');
    };
    // Row 1 holds one finding and it is confirmed; row 2 holds one finding not yet judged and one
    // asked about; row 17 holds one not judged and one dismissed.
    QCOMPARE(tally(1), QStringLiteral("0/1/0/0"));
    QCOMPARE(tally(2), QStringLiteral("1/0/0/1"));
    QCOMPARE(tally(3), QStringLiteral("2/0/0/0"));
    QCOMPARE(tally(17), QStringLiteral("1/0/1/0"));
    QCOMPARE(tally(16), QStringLiteral("2/0/0/0"));
    // Row 8 shows no tally at all, not a 0.
    QCOMPARE(catalogue.text(CatalogueRows::rowOf(catalogue, 8), 6), QString());
}

// Narrowing drops a group within the tolerance unless the reviewer confirmed or asked about one
// of its rows.
void TestVerdicts::narrowingKeepsHeldFindings_data() {
    // Only 确认 and 需澄清 hold a group during narrowing; 未审 and 排除 let it drop.
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<bool>("kept");
    QTest::newRow("未审") << Verdict::Unreviewed << false;
    QTest::newRow("确认") << Verdict::Confirmed << true;
    QTest::newRow("需澄清") << Verdict::Clarify << true;
    QTest::newRow("排除") << Verdict::Dismissed << false;
}

void TestVerdicts::narrowingKeepsHeldFindings() {
    QFETCH(Verdict, verdict);
    QFETCH(bool, kept);
    // Each case also confirms the zero-price finding, so the database has verdicts even when the
    // verdict under test is 未审; the note lets 排除 be accepted.
    const QString path = checkDatabase(m_folder.path(), QStringLiteral("narrow.mdb"));
    // An unrelated verdict makes the database a reviewed one in every case.
    QVERIFY(Verdicts::write(path,
                            {{zeroPrice(), Verdict::Confirmed, QString()},
                             {digging(QStringLiteral("土建"), QStringLiteral("D1")), verdict,
                              QStringLiteral("理由")}},
                            context())
                .isFinished());
    ReportBook book;
    QVERIFY(load(book, path, 1.0f)); // 10.00 and 10.40 lie within 1 yuan
    const int unitPrice = tabOf(book, UnitPrice);
    // The D1 row of 土建 survives narrowing only when its verdict holds it.
    QCOMPARE(
        rowOfKey(book, unitPrice, digging(QStringLiteral("土建"), QStringLiteral("D1")).text()) > 0,
        kept);
    // The whole group stays together.
    QCOMPARE(
        rowOfKey(book, unitPrice, digging(QStringLiteral("安装"), QStringLiteral("D2")).text()) > 0,
        kept);
}

// Saves a book that has verdicts, passing the source database as the last argument; the saved file
// gets both records and as many log entries as the source, and reopens with the same cells.
void TestVerdicts::saveAndOpen() {
    const QString path = checkDatabase(m_folder.path(), QStringLiteral("tosave.mdb"));
    QVERIFY(Verdicts::write(path,
                            {{zeroPrice(), Verdict::Confirmed, QStringLiteral("漏报")},
                             {identicalAB(), Verdict::Dismissed, QStringLiteral("同一集团")}},
                            context())
                .isFinished());
    ReportBook book;
    QVERIFY(load(book, path));
    SilentProgress progress;
    const QString saved = m_folder.path() + QStringLiteral("/saved.mdb");
    const SaveResult result =
        SaveReports(book, saved, templatePath(QStringLiteral("access02.dat")), progress, path);
    QVERIFY(result.saved());
    QCOMPARE(result.rejectedRows, qint64(0));
    QCOMPARE(recordsOf(saved).size(), size_t(2));
    QCOMPARE(logOf(saved).size(), logOf(path).size());

    ReportBook reopened;
    QVERIFY(load(reopened, saved));
    for (int t = 0; t < book.tabCount(); ++t) {
        QCOMPARE(reopened.caption(t), book.caption(t));
        // Twenty columns take in the verdict column (18) and the note column (19) of the
        // unit-price tab.
        QCOMPARE(cellTexts(reopened.grid(t), 20), cellTexts(book.grid(t), 20));
    }
}

// Each row gives a workbook suffix and a Python script that prints columns 18 and 19 of the named
// sheet, joined by '|'; xlrd counts columns from 0 and openpyxl from 1, so both read the same two
// columns.
void TestVerdicts::exportCarriesColumns_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("reader");
    QTest::newRow("xls") << QStringLiteral("xls")
                         << QStringLiteral(
                                "import xlrd, sys\n"
                                "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name(sys.argv[2])\n"
                                "for r in range(s.nrows):\n"
                                "    print('|'.join(str(v) for v in s.row_values(r)[17:19]))\n");
    QTest::newRow("xlsx")
        << QStringLiteral("xlsx")
        << QStringLiteral("import openpyxl, sys\n"
                          "s = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]\n"
                          "for row in s.iter_rows(min_col=18, max_col=19, values_only=True):\n"
                          "    print('|'.join('' if v is None else str(v) for v in row))\n");
}

void TestVerdicts::exportCarriesColumns() {
    QFETCH(QString, suffix);
    QFETCH(QString, reader);
    const QString path = checkDatabase(m_folder.path(), QStringLiteral("export.mdb"));
    QVERIFY(Verdicts::write(path, {{zeroPrice(), Verdict::Confirmed, QStringLiteral("漏报")}},
                            context())
                .isFinished());
    ReportBook book;
    QVERIFY(load(book, path));
    SilentProgress progress;
    const QString workbook = m_folder.path() + QStringLiteral("/verdicts.") + suffix;
    const ExportResult exported =
        ExportReports(book, workbook, templatePath(QStringLiteral("excel01.dat")), progress);
    QVERIFY(exported.exported());
    QProcess python;
    // The script comes after -c, and sys.argv[1] and [2] are the workbook path and the sheet name.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), reader, workbook, UnitPrice});
    // Allows up to 60 seconds for the script to finish.
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // At least the header line and one data line must be printed.
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.first(), QStringLiteral("审查结论|审查意见"));
    QVERIFY2(lines.contains(QStringLiteral("确认|漏报")), qPrintable(lines.join(u'\n')));
}

// A new check of the same bids takes the verdicts over: a finding that is gone is logged as
// gone, a new finding (of an added bid) is 未审, and the earlier log comes first.
void TestVerdicts::carryForward() {
    // The old database gets three verdicts, one of them for a measure-fee finding that the new
    // database no longer has.
    const QString old = checkDatabase(m_folder.path(), QStringLiteral("old.mdb"));
    const FindingKey goneKey =
        key(QStringLiteral("措施费检查"), QStringLiteral("措施费为0"), QStringLiteral("A.bsj"),
            QStringLiteral("土建"), QStringLiteral("M1"));
    QVERIFY(Verdicts::write(old,
                            {{zeroPrice(), Verdict::Confirmed, QStringLiteral("漏报")},
                             {identicalAB(), Verdict::Clarify, QStringLiteral("问")},
                             {goneKey, Verdict::Dismissed, QStringLiteral("已含在单价中")}},
                            context())
                .isFinished());
    // The new database loses every measure-fee row, which makes that finding disappear, and gains
    // a zero-price row for the new bid D.bsj.
    const QString fresh = checkDatabase(
        m_folder.path(), QStringLiteral("new.mdb"),
        {QStringLiteral("DELETE FROM 措施费表"),
         QStringLiteral("INSERT INTO 清单计价表 (来源, 项目编码, 项目名称, 计量单位, 单价, 合价, "
                        "类别, 文件名称) VALUES ('0001000001', 'Z9', '模板', 'm2', 0, 0, 'T', "
                        "'D.bsj\\土建')")});
    std::vector<FindingKey> keys;
    QString error;
    // The new database's keys give the expected count of fresh findings: all of them except the
    // two carried.
    QVERIFY(ReadFindingKeys(fresh, keys, error));

    Verdicts::Context carry =
        context(QStringLiteral("李工"), QStringLiteral("2026-02-01 10:00:00"));
    const CarryResult result = CarryVerdictsForward(fresh, old, carry);
    QVERIFY(result.outcome.isFinished());
    // Two verdicts are carried, one is gone, and every remaining finding counts as fresh.
    QCOMPARE(result.carried, 2);
    QCOMPARE(result.gone, 1);
    QCOMPARE(result.fresh, static_cast<int>(keys.size()) - 2);

    const Verdicts::Records records = recordsOf(fresh);
    // Only the two carried verdicts are stored; the gone finding's verdict is not.
    QCOMPARE(records.size(), size_t(2));
    // Carried as given: who and when stay the earlier reviewer's.
    QCOMPARE(records.at(zeroPrice().text()).reviewer, QStringLiteral("张工"));
    QCOMPARE(records.at(identicalAB().text()).verdict, Verdict::Clarify);
    const auto log = logOf(fresh);
    QStringList events;
    for (const auto& entry : log)
        events << entry.event + u' ' + entry.key;
    // The first three log events are the old database's three changes, in the order they were
    // written; the carry-forward events follow them.
    QCOMPARE(events.mid(0, 3), QStringList({QStringLiteral("修改 ") + zeroPrice().text(),
                                            QStringLiteral("修改 ") + identicalAB().text(),
                                            QStringLiteral("修改 ") + goneKey.text()})
                                   .mid(0, 3));
    QVERIFY(events.contains(QStringLiteral("已消失 ") + goneKey.text()));
    QVERIFY(events.contains(QStringLiteral("沿用 ") + zeroPrice().text()));

    ReportBook book;
    QVERIFY(load(book, fresh));
    const int unitPrice = tabOf(book, UnitPrice);
    const FindingKey added = key(UnitPrice, QStringLiteral("单价为0"), QStringLiteral("D.bsj"),
                                 QStringLiteral("土建"), QStringLiteral("Z9"));
    // The new bid's finding is in the loaded book, and its verdict cell is empty.
    const int row = rowOfKey(book, unitPrice, added.text());
    QVERIFY(row > 0);
    QCOMPARE(book.grid(unitPrice).text(row, FindingVerdicts::verdictColumn(book.grid(unitPrice))),
             QString());
}

// The listing reads back; an import takes the rows that match a finding and reports the others
// without changing anything for them.
void TestVerdicts::csvRoundTrip() {
    // Exports the verdicts as CSV, then imports an edited file that has one good line and three
    // bad ones, and checks that only the good line changed anything.
    const QString path = checkDatabase(m_folder.path(), QStringLiteral("csv.mdb"));
    QVERIFY(
        Verdicts::write(path, {{identicalAB(), Verdict::Clarify, QStringLiteral("问")}}, context())
            .isFinished());
    QByteArray csv;
    QString error;
    QVERIFY2(VerdictsCsv(path, csv, error), qPrintable(error));
    const QStringList lines =
        QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("键,报表,检查结果,投标文件,单位工程,项目,审查结论,"
                                           "审查意见,审查人,时间"));
    // The empty unit and item parts of the pair's key show as empty fields.
    QVERIFY(lines.contains(identicalAB().text() +
                           QStringLiteral(",雷同分析,报价雷同,A.bsj ↔ B.bsj,,,需澄清,问,张工,"
                                          "2026-01-02 03:04:05")));

    const QByteArray edited =
        QStringLiteral("键,审查结论,审查意见\r\n"
                       "%1,确认,\"漏报,须补\"\r\n"
                       "未知 | 键,确认,\r\n"
                       "%2,排除,\r\n"
                       "%3,作废,\r\n")
            .arg(zeroPrice().text(), digging(QStringLiteral("土建"), QStringLiteral("D1")).text(),
                 digging(QStringLiteral("安装"), QStringLiteral("D2")).text())
            .toUtf8();
    const ImportResult imported = ImportVerdictsCsv(path, edited, context(QStringLiteral("王工")));
    QVERIFY(imported.outcome.isFinished());
    QCOMPARE(imported.changed, 1);
    QCOMPARE(imported.rejected.size(), 3);
    QVERIFY(imported.rejected[0].startsWith(QStringLiteral("第 3 行：未知的键")));
    QCOMPARE(imported.rejected[1], QStringLiteral("第 4 行：") + Verdicts::DismissNeedsNote);
    const Verdicts::Records records = recordsOf(path);
    // The imported zero-price verdict joins the pair's verdict; rejected lines create no records.
    QCOMPARE(records.size(), size_t(2));
    // The quoted field keeps its comma as part of the note.
    QCOMPARE(records.at(zeroPrice().text()).note, QStringLiteral("漏报,须补"));
    QCOMPARE(records.at(zeroPrice().text()).reviewer, QStringLiteral("王工"));
    // The verdict the file did not name is as it was.
    QCOMPARE(records.at(identicalAB().text()).reviewer, QStringLiteral("张工"));
    // The import adds its own event at the end of the log.
    QCOMPARE(logOf(path).back().event, Verdicts::EventImported);
}

// A process killed right after a verdict leaves it in the database.
void TestVerdicts::killedRightAfterVerdict() {
    // Starts the verdict_writer helper from the test binary's folder with the database path and
    // the five key parts, waits for it to print "written", then kills it with SIGKILL.
    const QString path = checkDatabase(m_folder.path(), QStringLiteral("killed.mdb"));
    QProcess writer;
    writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/verdict_writer"),
                 {path, zeroPrice().tab, zeroPrice().label, zeroPrice().bid, zeroPrice().unit,
                  zeroPrice().item});
    QVERIFY(writer.waitForStarted());
    // Waits up to 30 seconds for the helper to report its write.
    QVERIFY(writer.waitForReadyRead(30000));
    QCOMPARE(writer.readLine().trimmed(), QByteArray("written"));
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    QVERIFY(writer.waitForFinished(10000));
    // The kill must show as a crash exit, so the helper had no chance to shut down cleanly.
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    const Verdicts::Records records = recordsOf(path);
    // The database still holds the single record, with verdict 需澄清.
    QCOMPARE(records.size(), size_t(1));
    QCOMPARE(records.at(zeroPrice().text()).verdict, Verdict::Clarify);
}

// Runs the verdict tests with a console application only; no GUI is needed.
QTEST_GUILESS_MAIN(TestVerdicts)
#include "tst_verdicts.moc"
