// The two database templates: their tables, the catalogue, and what the stored queries find
// in a small hand-made dataset.

#include "checknames.h"
#include "connection.h"
#include "recordset.h"
#include "sampledatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Rows = QStringList;
using Materials = QList<SampleDatabase::Material>;

// The rows of a query, each as the texts of the given columns (from 1) joined by "|".
Rows readRows(RecordSet& records, const QList<int>& columns) {
    // Columns are numbered from 1 as in the data tables and turned into record indexes with c-1. A
    // null cell reads as empty text, which gives rows such as "A.bsj\安装|配管|PC20|". The loop starts
    // with moveFirst, so a record set that was already walked is read again from the start.
    Rows rows;
    for (records.moveFirst(); !records.atEnd(); records.moveNext()) {
        QStringList cells;
        for (int c : columns)
            cells << records.valueText(c - 1);
        rows << cells.join(u'|');
    }
    return rows;
}

// The names come in field order. Two queries therefore compare equal only when they have the same
// titles in the same positions.
QStringList fieldNames(const RecordSet& records) {
    QStringList names;
    for (int i = 0; i < records.fieldCount(); ++i)
        names << records.fieldName(i);
    return names;
}

// Column names and declared types of a table or view, read through the engine.
QStringList columnKinds(Connection& connection, const QString& table) {
    RecordSet records;
    records.attach(&connection);
    if (!records.open(QStringLiteral("SELECT type FROM pragma_table_info('%1')").arg(table)))
        return {};
    QStringList kinds;
    for (records.moveFirst(); !records.atEnd(); records.moveNext())
        kinds << (records.valueText(0) == QStringLiteral("TEXT") ? QStringLiteral("T")
                                                                 : QStringLiteral("N"));
    return kinds;
}

} // namespace

// Materials is registered as a metatype so that lists of sample materials can be used as a QTest
// data column.
Q_DECLARE_METATYPE(Materials)

class TestCheckDbTemplates : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void checkQueries_data();
    void checkQueries();
    void materialChecksGroupByHalfWidthForms_data();
    void materialChecksGroupByHalfWidthForms();
    void listingQueries_data();
    void listingQueries();

    void catalogueListsEntriesInOrder();
    void queriesOfOneTabShareTheirColumns();
    void importTablesHaveTheirColumns_data();
    void importTablesHaveTheirColumns();

    void savedReportTables_data();
    void savedReportTables();
    void savedReportReturnsRowsInSavedOrder();
    void savedReportProbe();

    void templatesOpenInTheSqliteTool_data();
    void templatesOpenInTheSqliteTool();

private:
    // The temporary folder lives as long as the test object. Every database built during the run,
    // including the sample, stays available to all test functions.
    QTemporaryDir m_dir;
    // The sample is built once in initTestCase. Several test functions then open it from this
    // path, so none of them should write to it.
    QString m_sample;
};

void TestCheckDbTemplates::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_sample = SampleDatabase::create(m_dir.path());
    QVERIFY2(!m_sample.isEmpty(), "the sample CheckDatabase could not be built");
}

// Each row names a check query, the column that holds its label, the label, and the expected rows.
// A price of 0 shows as "0", while an unpriced value is empty. For example, the measure "安全文明施工"
// has no price and ends in "|".
void TestCheckDbTemplates::checkQueries_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("labelColumn");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Rows>("rows"); // 文件名称 | name | description or 单位 | 单价

    // Only two rows may come back: an unpriced material under 安装 and a zero-priced 钢筋 under 土建.
    // Coefficient items are left out.
    QTest::newRow("zero unit price; coefficient items and unpriced materials left out")
        << CheckNames::CheckQueries[0] << 8 << CheckNames::LabelZeroUnitPrice
        << Rows{QStringLiteral("A.bsj\\安装|配管|PC20|"), QStringLiteral("A.bsj\\土建|钢筋||0")};
    // The two 土建 prices of 挖土方 form the group. The 安装 row of the same item follows them, as the
    // row name says.
    QTest::newRow("two prices for one item of one bid, rows together; other bids apart")
        << CheckNames::CheckQueries[1] << 8 << CheckNames::LabelByNameUnitDescription
        << Rows{QStringLiteral("A.bsj\\土建|挖土方|一类土|25.5"),
                QStringLiteral("A.bsj\\土建|挖土方|一类土|26"),
                QStringLiteral("A.bsj\\安装|挖土方|一类土|27")};
    QTest::newRow("name and unit with two descriptions at two prices")
        << CheckNames::CheckQueries[2] << 8 << CheckNames::LabelByNameUnit
        << Rows{QStringLiteral("A.bsj\\土建|混凝土|C20|400"),
                QStringLiteral("A.bsj\\土建|混凝土|C30|450")};
    QTest::newRow("material with an empty or missing unit")
        << CheckNames::CheckQueries[3] << 9 << CheckNames::LabelEmptyUnit
        << Rows{QStringLiteral("A.bsj\\土建|水泥||450"), QStringLiteral("A.bsj\\安装|水泥||450")};
    QTest::newRow("material priced 0 with a quantity")
        << CheckNames::CheckQueries[4] << 9 << CheckNames::LabelZeroMaterialPrice
        << Rows{QStringLiteral("A.bsj\\土建|钢材|t|0")};
    QTest::newRow("material at two prices in one bid")
        << CheckNames::CheckQueries[5] << 9 << CheckNames::LabelMaterialPrices
        << Rows{QStringLiteral("A.bsj\\土建|碎石|m3|80"), QStringLiteral("A.bsj\\安装|碎石|m3|85")};
    QTest::newRow("measure priced 0 or not priced")
        << CheckNames::CheckQueries[6] << 8 << CheckNames::LabelZeroMeasure
        << Rows{QStringLiteral("A.bsj\\土建|脚手架|措施费2|0"),
                QStringLiteral("B.bsj\\土建|安全文明施工|措施费1|")};
}

// Each check query must return exactly the expected rows in order. Every row must carry the
// check's label, and column 7 must hold a number or nothing. No check may have more than 17
// columns, the width of the saved report tables.
void TestCheckDbTemplates::checkQueries() {
    QFETCH(QString, query);
    QFETCH(int, labelColumn);
    QFETCH(QString, label);
    QFETCH(Rows, rows);

    Connection connection;
    QVERIFY(connection.open(m_sample));
    RecordSet records;
    records.attach(&connection);
    QVERIFY2(records.open(QStringLiteral("exec ") + query), qPrintable(connection.lastError()));

    // Tab 3 keeps name and unit in columns 5 and 6; tabs 2 and 4 name, description and unit
    // in 4, 5 and 6.
    const QList<int> columns = labelColumn == 9 ? QList<int>{1, 5, 6, 7} : QList<int>{1, 4, 5, 7};
    QCOMPARE(readRows(records, columns), rows);

    // valueText and value use 0-based indexes. labelColumn - 1 is therefore the label column, and
    // index 6 is column 7, the unit price.
    for (records.moveFirst(); !records.atEnd(); records.moveNext()) {
        QCOMPARE(records.valueText(labelColumn - 1), label);
        const QVariant price = records.value(6);
        QVERIFY2(price.isNull() || price.typeId() == QMetaType::Double,
                 "the unit price in column 7 is a number");
    }
    QVERIFY(records.fieldCount() <= 17);
}

// Each row builds a fresh database holding only the listed materials. It then runs one of checks 4
// to 6 and lists the rows the check must return, in order.
void TestCheckDbTemplates::materialChecksGroupByHalfWidthForms_data() {
    QTest::addColumn<int>("check"); // from 4 to 6, as numbered in the catalogue
    QTest::addColumn<Materials>("materials");
    QTest::addColumn<Rows>("rows"); // 文件名称 | 材料名称 | 单位 | 单价, as the check returns them

    const QString building = QStringLiteral("A.bsj\\土建");
    const QString plumbing = QStringLiteral("A.bsj\\安装");
    const QString other = QStringLiteral("B.bsj\\土建");
    const QString rebar = QStringLiteral("钢筋HRB400");
    const QString wideRebar = QStringLiteral("钢筋ＨＲＢ４００");
    const QString t = QStringLiteral("t");

    // The full-width name "钢筋ＨＲＢ４００" and the half-width "钢筋HRB400" count as one material. Two
    // different prices within bid A therefore make a finding of two rows.
    QTest::newRow("full-width and half-width name at two prices: one group")
        << 6 << Materials{{building, wideRebar, t, 4100}, {plumbing, rebar, t, 4150}}
        << Rows{QStringLiteral("A.bsj\\土建|钢筋ＨＲＢ４００|t|4100"),
                QStringLiteral("A.bsj\\安装|钢筋HRB400|t|4150")};
    QTest::newRow("full-width and half-width unit at two prices: one group")
        << 6
        << Materials{{building, QStringLiteral("中砂"), QStringLiteral("ｍ３"), 60},
                     {plumbing, QStringLiteral("中砂"), QStringLiteral("m3"), 65}}
        << Rows{QStringLiteral("A.bsj\\土建|中砂|ｍ３|60"),
                QStringLiteral("A.bsj\\安装|中砂|m3|65")};
    // The names differ only in full-width letters, digits, points and spaces. They fold to one
    // material, and since the price matches, nothing is reported.
    QTest::newRow("names equal but for full-width signs and spaces, one price: no finding")
        << 6
        << Materials{{building, QStringLiteral("水泥　Ｐ．Ｏ４２．５"), t, 480},
                     {plumbing, QStringLiteral("水泥 P.O42.5"), t, 480}}
        << Rows{};
    // Folding alone does not join rows across bids. A's and B's rebar at different prices give no
    // finding, because the comparison stays within one bid.
    QTest::newRow("the same material in two bids is not compared")
        << 6 << Materials{{building, wideRebar, t, 4100}, {other, rebar, t, 4150}} << Rows{};
    // As written, 钢筋HRB500 sorts between 钢筋HRB400 and 钢筋ＨＲＢ４００.
    QTest::newRow("the rows of a group stay together")
        << 6
        << Materials{{building, rebar, t, 4150},
                     {building, QStringLiteral("钢筋HRB500"), t, 4300},
                     {plumbing, QStringLiteral("钢筋HRB500"), t, 4350},
                     {plumbing, wideRebar, t, 4100},
                     {other, wideRebar, t, 4200}}
        << Rows{QStringLiteral("A.bsj\\土建|钢筋HRB400|t|4150"),
                QStringLiteral("A.bsj\\安装|钢筋ＨＲＢ４００|t|4100"),
                QStringLiteral("A.bsj\\土建|钢筋HRB500|t|4300"),
                QStringLiteral("A.bsj\\安装|钢筋HRB500|t|4350")};
    // A fifth member set to false is the case the row name calls written without keys. Such rows
    // group by name and unit exactly as written, so the two widths of rebar do not meet and
    // nothing is reported.
    QTest::newRow("rows written without keys group by name and unit as written")
        << 6
        << Materials{{building, wideRebar, t, 4100, false},
                     {plumbing, rebar, t, 4150, false},
                     {plumbing, QStringLiteral("碎石"), QStringLiteral("m3"), 80, false}}
        << Rows{};
    // Checks 4 and 5 keep the same order, so that tab 3 stays grouped alike.
    QTest::newRow("empty units: a name in both widths together")
        << 4
        << Materials{{building, rebar, QString(), 4100},
                     {building, QStringLiteral("钢筋HRB500"), QString(), 4300},
                     {plumbing, wideRebar, QStringLiteral("　"), 4150},
                     {plumbing, QStringLiteral("钢材"), t, 4000}}
        << Rows{QStringLiteral("A.bsj\\土建|钢筋HRB400||4100"),
                QStringLiteral("A.bsj\\安装|钢筋ＨＲＢ４００|　|4150"),
                QStringLiteral("A.bsj\\土建|钢筋HRB500||4300")};
    // Check 5 folds "t" and "ｔ" the same way, so the zero prices of HRB400 come out together. 钢材
    // has a nonzero price and is not listed.
    QTest::newRow("prices of 0: a name in both widths together")
        << 5
        << Materials{{building, rebar, t, 0},
                     {building, QStringLiteral("钢筋HRB500"), t, 0},
                     {plumbing, wideRebar, QStringLiteral("ｔ"), 0},
                     {plumbing, QStringLiteral("钢材"), t, 4000}}
        << Rows{QStringLiteral("A.bsj\\土建|钢筋HRB400|t|0"),
                QStringLiteral("A.bsj\\安装|钢筋ＨＲＢ４００|ｔ|0"),
                QStringLiteral("A.bsj\\土建|钢筋HRB500|t|0")};
}

// Check 6 compares materials by the half-width forms of name and unit, within one bid; what
// it counts is what it returns. Checks 4 to 6 list the rows of a name and unit in both widths
// one after another.
void TestCheckDbTemplates::materialChecksGroupByHalfWidthForms() {
    QFETCH(int, check);
    QFETCH(Materials, materials);
    QFETCH(Rows, rows);

    // Each data row calls createEmpty under the same file name. Only the materials of the current
    // row are then added.
    const QString path = SampleDatabase::createEmpty(m_dir.path(), QStringLiteral("widths.mdb"));
    QVERIFY(!path.isEmpty());
    QVERIFY(SampleDatabase::addMaterials(path, materials));

    Connection connection;
    QVERIFY(connection.open(path));
    RecordSet records;
    records.attach(&connection);
    // check is numbered from 1 as in the catalogue, so its query sits at index check - 1. Checks
    // 4, 5 and anything else select their labels, and the data only reaches "anything else" with
    // 6.
    const QString query = CheckNames::CheckQueries[check - 1];
    const QString label = check == 4   ? CheckNames::LabelEmptyUnit
                          : check == 5 ? CheckNames::LabelZeroMaterialPrice
                                       : CheckNames::LabelMaterialPrices;
    QVERIFY2(records.open(QStringLiteral("exec ") + query), qPrintable(connection.lastError()));
    QCOMPARE(readRows(records, {1, 5, 6, 7}), rows);
    for (records.moveFirst(); !records.atEnd(); records.moveNext())
        QCOMPARE(records.valueText(8), label);

    // The query name is quoted as an identifier so that its text is used as written. The count of
    // its rows must equal what it returned through exec, so it counts what it returns.
    QVERIFY(records.open(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(query)));
    QCOMPARE(records.valueInteger(0), rows.size());
}

// Deviations are percentages from the plain mean. For labour, (120 + 100) / 2 = 110 and (120 -
// 110) / 110 gives 9.09 for A and -9.09 for B. For totals, the mean of 1500 and 1200 is 1350, and
// 150 / 1350 gives 11.11.
void TestCheckDbTemplates::listingQueries_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("labour: one row per bid, quantity-weighted, deviation from the mean in %")
        << QStringLiteral("工料机表查询") << QList<int>{1, 3, 6, 7, 9}
        << Rows{QStringLiteral("A.bsj|综合工日|120|15|9.09"),
                QStringLiteral("B.bsj|综合工日|100|8|-9.09")};
    // The material list carries each bid's price, quantity and amount, for example 81.875 × 8 =
    // 655 for 碎石. The last two columns are the lowest and highest price across bids, 81.875 and
    // 90.
    QTest::newRow("materials of every bid side by side, lowest and highest price")
        << QStringLiteral("主材设备表查询") << QList<int>{1, 3, 5, 6, 7, 8, 9}
        << Rows{QStringLiteral("A.bsj|水泥|450|12|5400|450|450"),
                QStringLiteral("A.bsj|砂|0|0|0|0|0"),
                QStringLiteral("A.bsj|碎石|81.875|8|655|81.875|90"),
                QStringLiteral("B.bsj|碎石|90|4|360|81.875|90"),
                QStringLiteral("A.bsj|钢材|0|2|0|0|0")};
    QTest::newRow("totals of the unit projects in import order")
        << QStringLiteral("总价明细表查询") << QList<int>{1, 3, 7}
        << Rows{QStringLiteral("A.bsj|土建|1000"), QStringLiteral("A.bsj|安装|500"),
                QStringLiteral("B.bsj|土建|1200")};
    QTest::newRow("one total per bid with rank and deviation")
        << QStringLiteral("总价表查询") << QList<int>{1, 2, 3, 7, 8, 9}
        << Rows{QStringLiteral("A.bsj|1500|1200|45|2|11.11"),
                QStringLiteral("B.bsj|1200|1000|36|1|-11.11")};
    QTest::newRow("lowest, highest and mean bid")
        << QStringLiteral("总价表查询合计查询") << QList<int>{1, 2, 8, 9}
        << Rows{QStringLiteral("最低报价|1200||-11.11"), QStringLiteral("最高报价|1500||11.11"),
                QStringLiteral("平均报价|1350||0")};
}

void TestCheckDbTemplates::listingQueries() {
    QFETCH(QString, query);
    QFETCH(QList<int>, columns);
    QFETCH(Rows, rows);

    Connection connection;
    QVERIFY(connection.open(m_sample));
    RecordSet records;
    records.attach(&connection);
    QVERIFY2(records.open(QStringLiteral("exec ") + query), qPrintable(connection.lastError()));
    QCOMPARE(readRows(records, columns), rows);
}

// The view is first run as a plain statement, then read as the catalogue query. It must list 18
// rows in the given order, each with a title. Check rows 1–7 and analysis rows show "0", and other
// rows show nothing. Each analysis row must also have its name and the texts in fields 2 and 4.
void TestCheckDbTemplates::catalogueListsEntriesInOrder() {
    Connection connection;
    QVERIFY(connection.open(m_sample));
    QVERIFY(connection.execute(QStringLiteral("select * from 目录表查询")));
    RecordSet records;
    records.attach(&connection);
    QVERIFY(records.open(QStringLiteral("exec ") + CheckNames::CatalogueQuery));
    QCOMPARE(records.recordCount(), 18);
    QCOMPARE(records.fieldName(1), QStringLiteral("检查项目"));
    QCOMPARE(records.fieldName(3), QStringLiteral("错误数量"));
    // The checks and listings (1-10), the analyses across bids (14-18), then the notes (11-13).
    const QList<qint64> order{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18, 11, 12, 13};
    qsizetype k = 0;
    for (records.moveFirst(); !records.atEnd(); records.moveNext(), ++k) {
        const qint64 id = order.at(k);
        QCOMPARE(records.valueInteger(0), id);
        QVERIFY(!records.valueText(1).isEmpty());
        if (id <= 7 || id >= CheckNames::FirstAnalysisId)
            QCOMPARE(records.valueText(3), QStringLiteral("0"));
        else
            QCOMPARE(records.valueText(3), QString());
        if (id >= CheckNames::FirstAnalysisId) {
            QCOMPARE(records.valueText(1), CheckNames::AnalysisNames[id - CheckNames::FirstAnalysisId]);
            QVERIFY(!records.valueText(2).isEmpty());
            QVERIFY(!records.valueText(4).isEmpty());
        }
    }
    QCOMPARE(k, order.size());
    // Fifteen moves from the first row land on the sixteenth row. In the order list that is ID 11,
    // the first note, whose text is checked.
    records.moveFirst();
    for (int i = 1; i < 16; ++i)
        records.moveNext();
    QCOMPARE(records.valueText(1),
             QStringLiteral("1、综合单价检查，忽略了0元内的差别，在设置中可以更改忽略值大小。"));
}

// Every report query must open on the bare template and stay within 17 columns. Queries sharing a
// tab must have identical field names, compared against the previous query of that tab.
void TestCheckDbTemplates::queriesOfOneTabShareTheirColumns() {
    Connection connection;
    QVERIFY(connection.open(SampleDatabase::templatePath(QStringLiteral("access01.dat"))));
    RecordSet records;
    records.attach(&connection);
    QHash<int, QStringList> tabFields;
    for (int i = 0; i < 13; ++i) {
        const QString& query = CheckNames::ReportQueries[i];
        QVERIFY2(records.open(QStringLiteral("exec ") + query), qPrintable(query));
        QVERIFY2(records.fieldCount() <= 17, qPrintable(query));
        const QStringList fields = fieldNames(records);
        const int tab = CheckNames::ReportQueryTabs[i];
        if (tabFields.contains(tab))
            QCOMPARE(fields, tabFields[tab]);
        tabFields[tab] = fields;
    }
}

// Expected columns are written as "name T" for TEXT and "name N" for any other declared type, in
// declaration order. The same detail layout serves both 清单计价表 and 措施费表.
void TestCheckDbTemplates::importTablesHaveTheirColumns_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");

    const QString detail = QStringLiteral(
        "来源 T,项目编码 T,项目名称 T,计量单位 T,说明 T,工程量 N,单价 N,人工费单价 N,材料费单价 N,"
        "主材费单价 N,设备费单价 N,机械费单价 N,管理费单价 N,规费单价 N,利润单价 N,合价 N,"
        "人工费合价 N,材料费合价 N,主材费合价 N,设备费合价 N,机械费合价 N,管理费合价 N,规费合价 N,"
        "利润合价 N,类别 T,文件名称 T");
    QTest::newRow("工程项目简介表")
        << QStringLiteral("工程项目简介表")
        << QStringLiteral("项目名称 T,建设单位 T,投标人 T,编制日期 T,建筑面积 N,首层面积 N,"
                          "文件名称 T");
    QTest::newRow("专业工程列表")
        << QStringLiteral("专业工程列表")
        << QStringLiteral(
               "名称编号 T,工程名称 T,类别 T,自动计算未计价采保费 T,未计价材料采保费率 T,"
               "合价小数保留位 T,单价小数保留位 T,管理费调整系数 T,管理费费率 T,规费费率 T,"
               "利润率 T,规费调整系数 T,文件名称 T");
    QTest::newRow("总价汇总表")
        << QStringLiteral("总价汇总表")
        << QStringLiteral("表号 T,类别 T,专业工程 T,分部分项清单合计 N,措施清单一合计 N,"
                          "措施清单二合计 N,含税总计 N,人工费总计 N,材料费总计 N,主材费总计 N,"
                          "设备费总计 N,机械费总计 N,管理费总计 N,规费总计 N,利润总计 N,税金总计 N,"
                          "其他总计 N,文件名称 T");
    QTest::newRow("清单计价表") << QStringLiteral("清单计价表") << detail;
    QTest::newRow("措施费表") << QStringLiteral("措施费表") << detail;
    QTest::newRow("主材表") << QStringLiteral("主材表")
                            << QStringLiteral("来源 T,材料名称 T,类别属性 T,单位 T,单价 N,采保费 N,"
                                              "损耗系数 N,数量 N,合价 N,类别 T,文件名称 T,"
                                              "名称键 T,单位键 T");
    QTest::newRow("工料机表") << QStringLiteral("工料机表")
                              << QStringLiteral(
                                     "来源 T,材料名称 T,类别属性 T,单位 T,定额单价 N,单价 N,"
                                     "数量 N,类别 T,文件名称 T");
}

// The names and kinds are joined by commas, so the order, the count and the type of every column
// must all match.
void TestCheckDbTemplates::importTablesHaveTheirColumns() {
    QFETCH(QString, table);
    QFETCH(QString, columns);

    Connection connection;
    QVERIFY(connection.open(SampleDatabase::templatePath(QStringLiteral("access01.dat"))));
    RecordSet records;
    records.attach(&connection);
    QVERIFY(
        records.open(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table)));
    QStringList actual;
    for (records.moveFirst(); !records.atEnd(); records.moveNext())
        actual << records.valueText(0) + (records.valueText(1) == QStringLiteral("TEXT")
                                              ? QStringLiteral(" T")
                                              : QStringLiteral(" N"));
    QCOMPARE(actual.join(u','), columns);
}

void TestCheckDbTemplates::savedReportTables_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("kinds"); // columns 1 to 9, then the kind of columns 10 to 17

    // In each string, characters 0 to 8 are the kinds of columns 1 to 9 and character 9 is a blank
    // separator. Character 10 is the kind shared by columns 10 to 17, so "NTTNTNNNN T" makes every
    // column from 10 on TEXT.
    const char* const kinds[] = {"NTTNTNNNN T", "TTTTTTNTN N", "TTTTTTNNT N", "TTTTTTNTN N",
                                 "TTTTNNNNN N", "TTTTNNNNN N", "TTTNNNNNN N", "TNNNNNNNN N"};
    for (int tab = 1; tab <= 8; ++tab)
        QTest::newRow(qPrintable(CheckNames::SavedTables[tab - 1]))
            << tab << QString::fromLatin1(kinds[tab - 1]);
}

void TestCheckDbTemplates::savedReportTables() {
    QFETCH(int, tab);
    QFETCH(QString, kinds);

    // The saved table bears the column titles of the tab: the field names of its first query.
    Connection checkDatabase;
    QVERIFY(checkDatabase.open(SampleDatabase::templatePath(QStringLiteral("access01.dat"))));
    RecordSet records;
    records.attach(&checkDatabase);
    // The titles come from the first report query assigned to the tab in ReportQueryTabs. Its
    // index serves both arrays, because ReportQueries and ReportQueryTabs are read side by side.
    const int first = static_cast<int>(
        std::find(CheckNames::ReportQueryTabs.begin(), CheckNames::ReportQueryTabs.end(), tab) -
        CheckNames::ReportQueryTabs.begin());
    QVERIFY(records.open(QStringLiteral("exec ") + CheckNames::ReportQueries[first]));
    const QStringList titles = fieldNames(records);

    Connection saved;
    QVERIFY(saved.open(SampleDatabase::templatePath(QStringLiteral("access02.dat"))));
    RecordSet table;
    table.attach(&saved);
    QVERIFY(table.open(QStringLiteral("select * from ") + CheckNames::SavedTables[tab - 1]));
    // Field names come from the saved template access02, and column kinds are then checked one by
    // one. Column c (from 0) takes its kind from position c below 9, and from position 10
    // otherwise.
    QCOMPARE(fieldNames(table), titles);

    const QStringList actual = columnKinds(saved, CheckNames::SavedTables[tab - 1]);
    for (int c = 0; c < actual.size(); ++c) {
        const QChar expected = c < 9 ? kinds[c] : kinds[10];
        QCOMPARE(actual[c], QString(expected));
    }
}

// Works on a writable copy of the saved-report template. Three rows are inserted, all with a price
// of 1, in a fixed order. 综合单价为0查询 must return them in that same order. So on this template the
// query lists the saved table as stored rather than testing for zero prices.
void TestCheckDbTemplates::savedReportReturnsRowsInSavedOrder() {
    const QString path = m_dir.filePath(QStringLiteral("saved.mdb"));
    QFile::remove(path);
    QVERIFY(QFile::copy(SampleDatabase::templatePath(QStringLiteral("access02.dat")), path));
    // The copy keeps the template's permissions, so write permission is added before the inserts
    // are attempted.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);

    Connection connection;
    QVERIFY(connection.open(path));
    QVERIFY(connection.beginTransaction());
    for (const char* name : {"砌砖墙", "挖土方", "混凝土"})
        QVERIFY(connection.execute(
            QStringLiteral("INSERT INTO 综合单价检查表 ( 文件名称 , 项目名称 , 单价 ) VALUES ( "
                           "'A.bsj' , '%1' , 1 )")
                .arg(QString::fromUtf8(name))));
    QVERIFY(connection.commitTransaction());

    RecordSet records;
    records.attach(&connection);
    QVERIFY(records.open(QStringLiteral("exec 综合单价为0查询")));
    QCOMPARE(readRows(records, {4}),
             (Rows{QStringLiteral("砌砖墙"), QStringLiteral("挖土方"), QStringLiteral("混凝土")}));
    const QStringList titles = fieldNames(records);
    // The other two queries of tab 1 return no rows here but must keep the same titles. Finally,
    // every report query must still open on the saved database.
    for (const char* other : {"综合单价不一致一查询", "综合单价不一致二查询"}) {
        QVERIFY(records.open(QStringLiteral("exec ") + QString::fromUtf8(other)));
        QCOMPARE(records.recordCount(), 0);
        QCOMPARE(fieldNames(records), titles);
    }
    for (const QString& query : CheckNames::ReportQueries)
        QVERIFY2(records.open(QStringLiteral("exec ") + query), qPrintable(query));
}

// The probe table exists in the saved-report template but not in a filled CheckDatabase. Selecting
// from it must succeed on the first and fail with an error text on the second. The same Connection
// is reopened on the sample in between.
void TestCheckDbTemplates::savedReportProbe() {
    const QString probe = QStringLiteral("select * from ") + CheckNames::SavedReportProbeTable;
    Connection connection;
    QVERIFY(connection.open(SampleDatabase::templatePath(QStringLiteral("access02.dat"))));
    QVERIFY(connection.execute(QStringLiteral("select * from 目录表查询")));
    QVERIFY(connection.execute(probe));
    QVERIFY(connection.open(m_sample));
    QVERIFY(!connection.execute(probe));
    QVERIFY(!connection.lastError().isEmpty());
}

void TestCheckDbTemplates::templatesOpenInTheSqliteTool_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("access01") << SampleDatabase::templatePath(QStringLiteral("access01.dat"));
    QTest::newRow("access02") << SampleDatabase::templatePath(QStringLiteral("access02.dat"));
    // An empty file name stands for the filled sample, which the test function swaps in for
    // m_sample.
    QTest::newRow("filled CheckDatabase") << QString();
}

// Uses the sqlite3 command-line tool, and the test is skipped if the tool is absent. The tool must
// list every report query, and for CheckDatabase files also the three analysis tables. It must
// then run count(*) on each with -bail, writing nothing to stderr and printing one line per query.
// Both runs are given 30 seconds.
void TestCheckDbTemplates::templatesOpenInTheSqliteTool() {
    QFETCH(QString, file);
    if (file.isEmpty())
        file = m_sample;
    const QString tool = QStringLiteral("/usr/bin/sqlite3");
    if (!QFile::exists(tool))
        QSKIP("the sqlite3 tool is not installed");

    QProcess tables;
    tables.start(tool, {QStringLiteral("-readonly"), file, QStringLiteral(".tables")});
    QVERIFY(tables.waitForFinished(30000));
    QCOMPARE(tables.exitCode(), 0);
    const QString listed = QString::fromUtf8(tables.readAllStandardOutput());
    // The report queries, and in a CheckDatabase the tables the analyses across bids write.
    QStringList queries(CheckNames::ReportQueries.begin(), CheckNames::ReportQueries.end());
    // Only access02 lacks the analysis tables. The other files must list all three as well.
    if (!file.endsWith(QStringLiteral("access02.dat")))
        queries << CheckNames::ArithmeticTable << CheckNames::ComparisonTable
                << CheckNames::IdenticalPricesTable;
    for (const QString& query : std::as_const(queries))
        QVERIFY2(listed.contains(query), qPrintable(query));

    // Every stored query runs without the functions the program registers.
    QStringList script;
    for (const QString& query : std::as_const(queries))
        script << QStringLiteral("SELECT count(*) FROM \"%1\";").arg(query);
    QProcess run;
    run.start(tool, {QStringLiteral("-bail"), QStringLiteral("-readonly"), file});
    run.write(script.join(u'\n').toUtf8());
    run.closeWriteChannel();
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(run.readAllStandardError()), QString());
    QCOMPARE(run.exitCode(), 0);
    // With -bail, a failing statement would stop the script early. An exact line count therefore
    // also shows that every count(*) ran.
    QCOMPARE(QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size(),
             queries.size());
}

QTEST_GUILESS_MAIN(TestCheckDbTemplates)
#include "tst_checkdbtemplates.moc"
