// Whole BidFiles imported into a CheckDatabase, checked row by row in the database.

#include "appstate.h"
#include "bidcontainerreader.h"
#include "bidcontainerwriter.h"
#include "bidfilebuilder.h"
#include "bidfixtures.h"
#include "connection.h"
#include "decryptor.h"
#include "importbidfile.h"
#include "importcontext.h"
#include "recordset.h"
#include "scriptedprogress.h"
#include "scriptedprompter.h"
#include "testfolder.h"
#include "vfptable.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

using BidFixtures::billItem;

// A bid of two unit projects with a few lines of every kind.
BidProject twoUnitBid(const QString& bidder) {
    // Every field is set as text, as the bid file carries it; the import turns numeric texts such
    // as "1200.50" or "300" into numbers, so the tests see 300.0 where a field reads "300".
    BidProject bid;
    bid.name = QStringLiteral("滨河小区3#楼");
    bid.client = QStringLiteral("市城建局");
    bid.bidder = bidder;
    bid.area = QStringLiteral("1200.50");
    bid.groundArea = QStringLiteral("300");

    // The reference is used only until the second emplaceBack, because growing the list may move
    // its elements and leave the reference dangling.
    BidUnitProject& building = bid.unitProjects.emplaceBack();
    // A unit project's code is what sources are matched against: a row belongs to the first unit
    // project whose code equals the first four characters of the row's source.
    building.code = QStringLiteral("0001");
    building.name = QStringLiteral("土建工程");
    building.profession = QStringLiteral("建筑");
    // Two bill items for the building; together with the installation's one they give the three
    // bill rows of 清单计价表 whose codes start with '0'.
    building.billItems = {
        billItem(QStringLiteral("010101001001"), QStringLiteral("平整场地"), QStringLiteral("m2"),
                 QStringLiteral("500"), QStringLiteral("3.50")),
        billItem(QStringLiteral("010101002001"), QStringLiteral("挖一般土方"), QStringLiteral("m3"),
                 QStringLiteral("120"), QStringLiteral("25.80")),
    };
    // Coefficient items become rows 系数项目1, 系数项目2 of 清单计价表, with unit 元, quantity 1 and the amount
    // as both price and total.
    building.coefficientItems = {
        {QStringLiteral("安全文明施工费"), QStringLiteral("1500.00"), {}, {}},
        {QStringLiteral("夜间施工增加费"), QStringLiteral("200.00"), {}, {}}};
    // With the other measure below, this gives the building's two 措施费表 rows, described 措施费1 and
    // 措施费2; the installation has none.
    building.measures = {{QStringLiteral("011701001001"),
                          QStringLiteral("综合脚手架"),
                          QStringLiteral("800.00"),
                          {}}};
    building.otherMeasures = {billItem(QStringLiteral("011702001001"), QStringLiteral("基础模板"),
                                       QStringLiteral("m2"), QStringLiteral("40"),
                                       QStringLiteral("55.00"))};

    // The installation's code 0002 is the prefix that sources such as "00020001" of the machine
    // below are claimed by.
    BidUnitProject& installation = bid.unitProjects.emplaceBack();
    installation.code = QStringLiteral("0002");
    installation.name = QStringLiteral("给排水工程");
    installation.profession = QStringLiteral("安装");
    installation.billItems = {billItem(QStringLiteral("031001006001"), QStringLiteral("塑料管"),
                                       QStringLiteral("m"), QStringLiteral("80"),
                                       QStringLiteral("32.00"))};
    installation.coefficientItems = {
        {QStringLiteral("脚手架搭拆费"), QStringLiteral("90.00"), {}, {}}};

    // The cement is the bid's only material; its one 主材表 row carries the price 480.0 and is
    // labelled with the building in the tests.
    BidMaterial cement = BidFixtures::cement();
    cement.category = QStringLiteral("材料");
    bid.materials = {cement};

    const BidLabourItem labour = BidFixtures::dayLabour();
    // The machine starts as a copy of the day labour, so it keeps the labour's prices and quantity
    // (90.0, 120.0, 35.0 in labourList) and differs in name, unit, category and source.
    BidLabourItem machine = labour;
    machine.name = QStringLiteral("载重汽车 8t");
    machine.unit = QStringLiteral("台班");
    machine.category = QStringLiteral("机械");
    machine.source = QStringLiteral("00020001");
    // Labour rows reach 工料机表 only when settings.analyseLabourMaterialMachine is on, so with the
    // Fixture's defaults this list adds no row.
    bid.labour = {labour, machine};
    return bid;
}

// The order matters: snapshot() counts the tables in this order, WholeBidRows and the damagedBid
// rows are compared position by position, and 工料机表 is kept last so that mid(0, size - 1) leaves
// out exactly it.
const QStringList ImportTables = {QStringLiteral("工程项目简介表"), QStringLiteral("专业工程列表"),
                                  QStringLiteral("总价汇总表"),     QStringLiteral("清单计价表"),
                                  QStringLiteral("措施费表"),       QStringLiteral("主材表"),
                                  QStringLiteral("工料机表")};

// A program folder with an empty CheckDatabase, and the ports the import reports through.
class Fixture {
public:
    // Members are initialised in declaration order, and folder is declared before decryptor and
    // database, so the TestFolder exists before both are built from it; reordering the fields
    // would break this.
    Fixture()
        : decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so"))),
          database(BidFixtures::emptyCheckDatabase(folder)) {}

    // Builds the BidFile's bytes from the bid and stores them under bids/, returning the path the
    // import should read.
    QString write(const QString& name, const BidProject& bid) {
        return write(name, BidFileBuilder::build(bid));
    }
    QString write(const QString& name, const QByteArray& bytes) {
        return folder.write(QStringLiteral("bids/") + name, bytes);
    }

    // Wraps one run: the environment is made of the Fixture's own connection, settings and
    // decryptor with the given progress, and Shown reports the outcome's messages to the prompter
    // and turns it into the int the tests compare (1 for a finished run, 0 for a stopped or failed
    // one).
    int import(const QString& path, Progress& progress) {
        ImportEnvironment env{connection, settings, progress, decryptor};
        return Shown(ImportBidFile(path, database, env), prompter);
    }
    int import(const QString& path) { return import(path, progress); }

    // The rows of a query, each row's fields as SQL literals (quote()) joined by "|".
    QStringList rows(const QString& table, const QString& columns,
                     const QString& where = QString()) const {
        // Each column is wrapped in quote() so text comes out as 'text', NULL as NULL and reals as
        // e.g. 480.0; for columns "项目名称, 投标人" the query becomes select
        // quote(项目名称)||'|'||quote(投标人) from … order by rowid, i.e. rows in the order they were
        // inserted.
        QStringList quoted;
        for (const QString& column : columns.split(u','))
            quoted << QStringLiteral("quote(") + column.trimmed() + u')';
        return select(QStringLiteral("select ") + quoted.join(QStringLiteral("||'|'||")) +
                      QStringLiteral(" from ") + table +
                      (where.isEmpty() ? QString() : QStringLiteral(" where ") + where) +
                      QStringLiteral(" order by rowid"));
    }

    // A fresh Connection is opened on the database path for every query, separate from the
    // Fixture's connection that the import uses, so only what the import left in the file is seen.
    QStringList select(const QString& sql) const {
        Connection reader;
        RecordSet records;
        records.attach(&reader);
        QStringList result;
        // A failed open or query yields one line naming the error instead of an empty list, so a
        // comparison fails with the reason visible rather than matching an expected empty result.
        if (!reader.open(database) || !records.open(sql))
            return {QStringLiteral("<query failed: ") + reader.lastError() + u'>'};
        // Only the first column of each record is read; rows() therefore concatenates all fields
        // into that one column.
        for (records.moveFirst(); !records.atEnd(); records.moveNext())
            result << records.valueText(0);
        return result;
    }

    // Row counts of every import table and the tolerance note: what a file adds or changes.
    QStringList snapshot() const {
        // Seven counts, one per import table, followed by the text of 目录表's row with ID 11;
        // callers that want only counts take mid(0, ImportTables.size()).
        QStringList counts;
        for (const QString& table : ImportTables)
            counts << select(QStringLiteral("select count(*) from ") + table);
        // The tolerance note is part of the snapshot so that a run that rewrote it, even without
        // adding rows, is seen as a change.
        counts << select(QStringLiteral("select 检查项目 from 目录表 where ID=11"));
        return counts;
    }

    TestFolder folder;
    Decryptor decryptor;
    // The path of the CheckDatabase the import writes into; a test may point it elsewhere before
    // importing.
    QString database;
    Settings settings;
    ScriptedProgress progress;
    ScriptedPrompter prompter;
    // Handed to every import; the tests check that it is closed again after each run, finished or
    // not.
    Connection connection;
};

} // namespace

// Qt Test runs each private slot as one test; a slot named X_data supplies the rows that QFETCH
// reads in X, which then runs once per row.
class TestImportBidFile : public QObject {
    Q_OBJECT

private slots:
    void twoFilesKeepTheirLabels();
    void labelsOnlyTheFilesOwnRows();
    void coefficientItemsNumberedPerGroup();
    void unpricedMaterial();
    void materialGroupKeys();
    void textsAndBareValues();
    void labourList_data();
    void labourList();
    void unmatchedSourceLabelledWithItsFile();
    void labelsAsWrittenMatchLabellingAfterwards_data();
    void labelsAsWrittenMatchLabellingAfterwards();
    void toleranceNote_data();
    void toleranceNote();
    void progressAndStatus();
    void stopAtEveryPointLeavesNoRow();
    void stopWhileRowsMoveLeavesNoRow();
    void unopenableDatabase_data();
    void unopenableDatabase();
    void rejectedStatementsReported();
    void missingFile();
    void fileWithoutBidData_data();
    void fileWithoutBidData();
    void damagedBid_data();
    void damagedBid();
    void tablesBoundToADatabase();
    void writesIntoADatabaseInMemory();
    void budgetEndsTheImport();
    void bidReachedThroughLinkOrReadOnly_data();
    void bidReachedThroughLinkOrReadOnly();
};

// Rows of project-level tables carry just the file's name; rows of unit projects carry the file
// name and the unit project's name joined by a backslash, and the category is the unit project's
// profession.
void TestImportBidFile::twoFilesKeepTheirLabels() {
    Fixture f;
    QCOMPARE(f.import(f.write(QStringLiteral("甲公司.bsj"), twoUnitBid(QStringLiteral("甲公司")))),
             1);
    // The second bid keeps only its first unit project and renames it, so every label tells which
    // file and which unit project a row came from.
    BidProject second = twoUnitBid(QStringLiteral("乙公司"));
    second.unitProjects.removeLast();
    second.unitProjects[0].name = QStringLiteral("主体工程");
    second.unitProjects[0].profession = QStringLiteral("土建");
    // The .bsl extension is imported like .bsj.
    QCOMPARE(f.import(f.write(QStringLiteral("乙公司.bsl"), second)), 1);
    QCOMPARE(f.prompter.messages().size(), 0);

    QCOMPARE(f.rows(QStringLiteral("工程项目简介表"), QStringLiteral("项目名称, 投标人, 文件名称")),
             QStringList({QStringLiteral("'滨河小区3#楼'|'甲公司'|'甲公司.bsj'"),
                          QStringLiteral("'滨河小区3#楼'|'乙公司'|'乙公司.bsl'")}));
    QCOMPARE(f.rows(QStringLiteral("专业工程列表"),
                    QStringLiteral("名称编号, 工程名称, 类别, 文件名称")),
             QStringList({QStringLiteral("'0001'|'土建工程'|'建筑'|'甲公司.bsj'"),
                          QStringLiteral("'0002'|'给排水工程'|'安装'|'甲公司.bsj'"),
                          QStringLiteral("'0001'|'主体工程'|'土建'|'乙公司.bsl'")}));
    // 总价汇总表 holds one row per unit project: two from the first file, one from the second.
    QCOMPARE(f.rows(QStringLiteral("总价汇总表"), QStringLiteral("文件名称")),
             QStringList({QStringLiteral("'甲公司.bsj'"), QStringLiteral("'甲公司.bsj'"),
                          QStringLiteral("'乙公司.bsl'")}));

    // The filter keeps bill items and leaves out the 系数项目 rows, whose codes do not start with '0'.
    QCOMPARE(f.rows(QStringLiteral("清单计价表"), QStringLiteral("项目编码, 类别, 文件名称"),
                    QStringLiteral("项目编码 like '0%'")),
             QStringList({QStringLiteral("'010101001001'|'建筑'|'甲公司.bsj\\土建工程'"),
                          QStringLiteral("'010101002001'|'建筑'|'甲公司.bsj\\土建工程'"),
                          QStringLiteral("'031001006001'|'安装'|'甲公司.bsj\\给排水工程'"),
                          QStringLiteral("'010101001001'|'土建'|'乙公司.bsl\\主体工程'"),
                          QStringLiteral("'010101002001'|'土建'|'乙公司.bsl\\主体工程'")}));
    // The numbering of 措施费 descriptions restarts for each unit project: the second file's rows
    // again read 措施费1 and 措施费2.
    QCOMPARE(f.rows(QStringLiteral("措施费表"), QStringLiteral("说明, 类别, 文件名称")),
             QStringList({QStringLiteral("'措施费1'|'建筑'|'甲公司.bsj\\土建工程'"),
                          QStringLiteral("'措施费2'|'建筑'|'甲公司.bsj\\土建工程'"),
                          QStringLiteral("'措施费1'|'土建'|'乙公司.bsl\\主体工程'"),
                          QStringLiteral("'措施费2'|'土建'|'乙公司.bsl\\主体工程'")}));
    // The bid-level cement appears once per file, labelled with the first unit project each time.
    QCOMPARE(f.rows(QStringLiteral("主材表"), QStringLiteral("材料名称, 单价, 类别, 文件名称")),
             QStringList({QStringLiteral("'水泥 P.O42.5'|480.0|'建筑'|'甲公司.bsj\\土建工程'"),
                          QStringLiteral("'水泥 P.O42.5'|480.0|'土建'|'乙公司.bsl\\主体工程'")}));
}

// Rows already in the CheckDatabase without a label (written by anything but the import)
// are not the file's rows: the finishing updates label the file's rows only.
void TestImportBidFile::labelsOnlyTheFilesOwnRows() {
    Fixture f;
    {
        // The editor's block ends before the import, so no second writer holds the database while
        // it runs.
        Connection editor;
        QVERIFY(editor.open(f.database));
        // The source '0001000009' begins with the building's code 0001 and 主材表's '0002' equals the
        // installation's code, so labelling by source prefix alone would claim these rows; they
        // must stay NULL because they carry no file's label.
        QVERIFY(editor.execute(
            QStringLiteral("INSERT INTO 清单计价表 (来源, 项目编码) VALUES ('0001000009', 'x')")));
        QVERIFY(
            editor.execute(QStringLiteral("INSERT INTO 工程项目简介表 (项目名称) VALUES ('y')")));
        QVERIFY(editor.execute(QStringLiteral("INSERT INTO 主材表 (来源, 材料名称) VALUES ('0002', "
                                              "'z')")));
    }
    QCOMPARE(f.import(f.write(QStringLiteral("甲.bsj"), twoUnitBid(QStringLiteral("甲")))), 1);
    QCOMPARE(f.prompter.messages().size(), 0);

    QCOMPARE(f.rows(QStringLiteral("清单计价表"), QStringLiteral("项目编码, 类别, 文件名称"),
                    QStringLiteral("项目编码 = 'x' or 项目编码 like '0101%'")),
             QStringList({QStringLiteral("'x'|NULL|NULL"),
                          QStringLiteral("'010101001001'|'建筑'|'甲.bsj\\土建工程'"),
                          QStringLiteral("'010101002001'|'建筑'|'甲.bsj\\土建工程'")}));
    QCOMPARE(f.rows(QStringLiteral("工程项目简介表"), QStringLiteral("项目名称, 文件名称")),
             QStringList({QStringLiteral("'y'|NULL"), QStringLiteral("'滨河小区3#楼'|'甲.bsj'")}));
    QCOMPARE(f.rows(QStringLiteral("主材表"), QStringLiteral("材料名称, 类别, 文件名称")),
             QStringList({QStringLiteral("'z'|NULL|NULL"),
                          QStringLiteral("'水泥 P.O42.5'|'建筑'|'甲.bsj\\土建工程'")}));
}

// 来源 of a coefficient row is its unit project's code, and the numbering restarts at 1 for the
// second unit project.
void TestImportBidFile::coefficientItemsNumberedPerGroup() {
    Fixture f;
    QCOMPARE(f.import(f.write(QStringLiteral("甲.bsj"), twoUnitBid(QStringLiteral("甲")))), 1);
    QCOMPARE(
        f.rows(QStringLiteral("清单计价表"),
               QStringLiteral("来源, 项目编码, 项目名称, 计量单位, 工程量, 单价, 合价, 文件名称"),
               QStringLiteral("项目编码 like '系数项目%'")),
        QStringList({QStringLiteral("'0001'|'系数项目1'|'安全文明施工费'|'元'|1.0|1500.0|"
                                    "1500.0|'甲.bsj\\土建工程'"),
                     QStringLiteral("'0001'|'系数项目2'|'夜间施工增加费'|'元'|1.0|200.0|200.0|"
                                    "'甲.bsj\\土建工程'"),
                     QStringLiteral("'0002'|'系数项目1'|'脚手架搭拆费'|'元'|1.0|90.0|90.0|"
                                    "'甲.bsj\\给排水工程'")}));
}

void TestImportBidFile::unpricedMaterial() {
    Fixture f;
    BidProject bid = twoUnitBid(QStringLiteral("甲"));
    // Worked numbers: the unit price is price plus storage charge, 10 + 0.25 = 10.25, and the
    // total is 10.25 × 4 = 41.0; the name is name and spec joined by a blank.
    BidUnpricedMaterial tile;
    tile.name = QStringLiteral("地砖");
    tile.spec = QStringLiteral("600×600");
    tile.unit = QStringLiteral("m2");
    tile.category = QStringLiteral("主材");
    tile.price = QStringLiteral("10");
    tile.storageCharge = QStringLiteral("0.25");
    tile.quantity = QStringLiteral("4");
    bid.unitProjects[1].unpricedMaterials = {tile};
    QCOMPARE(f.import(f.write(QStringLiteral("甲.bsj"), bid)), 1);

    QCOMPARE(
        f.rows(QStringLiteral("主材表"),
               QStringLiteral("来源, 材料名称, 类别属性, 单位, 单价, 数量, 合价, 类别, 文件名称"),
               QStringLiteral("材料名称 like '地砖%'")),
        QStringList{QStringLiteral("'0002'|'地砖 600×600'|'主材'|'m2'|10.25|4.0|41.0|'安装'|"
                                   "'甲.bsj\\给排水工程'")});
    // The same material also becomes a bill row 单列未计价材1 of 清单计价表, with its 类别属性 in 说明 and the same
    // price, quantity and total.
    QCOMPARE(f.rows(QStringLiteral("清单计价表"),
                    QStringLiteral("来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, 合价"),
                    QStringLiteral("项目编码 like '单列未计价材%'")),
             QStringList{QStringLiteral(
                 "'0002'|'单列未计价材1'|'地砖 600×600'|'m2'|'主材'|4.0|10.25|41.0")});
}

// Beside every material's name and unit the import writes their half-width forms, which check
// 6 groups by: here one material named in both widths at two prices in one bid, found as one
// group of two rows that show the names as written. The keys pass through the staging tables.
void TestImportBidFile::materialGroupKeys() {
    Fixture f;
    BidProject bid = twoUnitBid(QStringLiteral("甲"));
    // Full-width letters, digits and unit: the import keeps them in 材料名称 and 单位 and writes the
    // half-width forms "钢筋HRB400" and "t" into 名称键 and 单位键.
    BidMaterial wide{.name = QStringLiteral("钢筋ＨＲＢ４００"),
                     .unit = QStringLiteral("ｔ"),
                     .price = QStringLiteral("4100.00"),
                     .quantity = QStringLiteral("2"),
                     .category = QStringLiteral("主材")};
    BidMaterial narrow = wide;
    narrow.name = QStringLiteral("钢筋HRB400");
    narrow.unit = QStringLiteral("t");
    narrow.price = QStringLiteral("4150.00");
    narrow.source = QStringLiteral("00020001");
    // A material with no name and unit gets empty strings, not NULL, in all four columns.
    const BidMaterial unnamed{.price = QStringLiteral("1.00"), .quantity = QStringLiteral("1")};
    bid.materials << wide << narrow << unnamed;
    BidUnpricedMaterial tile;
    tile.name = QStringLiteral("地砖");
    tile.spec = QStringLiteral("６００×６００");
    tile.unit = QStringLiteral("ｍ２");
    tile.price = QStringLiteral("10");
    tile.quantity = QStringLiteral("4");
    // The tile's full-width spec and unit are keyed the same way after name and spec are joined.
    bid.unitProjects[1].unpricedMaterials = {tile};
    QCOMPARE(f.import(f.write(QStringLiteral("甲.bsj"), bid)), 1);
    QCOMPARE(f.prompter.messages().size(), 0);

    QCOMPARE(f.rows(QStringLiteral("主材表"), QStringLiteral("材料名称, 单位, 名称键, 单位键")),
             QStringList({QStringLiteral("'水泥 P.O42.5'|'t'|'水泥 P.O42.5'|'t'"),
                          QStringLiteral("'钢筋ＨＲＢ４００'|'ｔ'|'钢筋HRB400'|'t'"),
                          QStringLiteral("'钢筋HRB400'|'t'|'钢筋HRB400'|'t'"),
                          QStringLiteral("''|''|''|''"),
                          QStringLiteral("'地砖 ６００×６００'|'ｍ２'|'地砖 600×600'|'m2'")}));
    // 主材表单价不一致查询 lists both steel rows as one group, keyed by the half-width forms, with their
    // prices 4100.0 and 4150.0 apart; the narrow row is labelled with the installation because of
    // its source 00020001.
    QCOMPARE(f.select(QStringLiteral("select quote(文件名称)||'|'||quote(材料名称)||'|'||"
                                     "quote(单位)||'|'||quote(单价) from 主材表单价不一致查询")),
             QStringList({QStringLiteral("'甲.bsj\\土建工程'|'钢筋ＨＲＢ４００'|'ｔ'|4100.0"),
                          QStringLiteral("'甲.bsj\\给排水工程'|'钢筋HRB400'|'t'|4150.0")}));
}

void TestImportBidFile::textsAndBareValues() {
    Fixture f;
    BidProject bid = twoUnitBid(QStringLiteral("甲"));
    // Both an apostrophe and quotation marks, to check how cell texts are stored.
    bid.name = QStringLiteral("O'Neil \"花园\"");
    bid.area = QStringLiteral("约1200");
    BidBillItem& item = bid.unitProjects[0].billItems[0];
    // A memo text with a CRLF line break and apostrophes; quote() shows the stored apostrophes
    // doubled ('').
    item.description = QStringLiteral("1.土壤类别：三类土\r\n2.运距'5km'");
    // A quantity that is not a number becomes NULL while its row and the price 3.5 are still
    // written.
    item.quantity = QStringLiteral("abc");
    QCOMPARE(f.import(f.write(QStringLiteral("甲.bsj"), bid)), 1);
    QCOMPARE(f.prompter.messages().size(), 0);

    // Apostrophes and quotation marks of table cells are stored as ’; a bare value that is not
    // a number is stored as NULL and its row is kept.
    QCOMPARE(
        f.rows(QStringLiteral("工程项目简介表"), QStringLiteral("项目名称, 建筑面积, 首层面积")),
        QStringList{QStringLiteral("'O’Neil ’花园’'|NULL|300.0")});
    // Memo texts keep their apostrophes; line breaks become two blanks.
    QCOMPARE(
        f.rows(QStringLiteral("清单计价表"), QStringLiteral("项目名称, 说明, 工程量, 单价"),
               QStringLiteral("项目编码 = '010101001001'")),
        QStringList{QStringLiteral("'平整场地'|'1.土壤类别：三类土  2.运距''5km'''|NULL|3.5")});
    // An item without a description gets an empty string in 说明, not NULL.
    QCOMPARE(f.rows(QStringLiteral("清单计价表"), QStringLiteral("说明"),
                    QStringLiteral("项目编码 = '010101002001'")),
             QStringList{QStringLiteral("''")});
}

void TestImportBidFile::labourList_data() {
    QTest::addColumn<bool>("analyse");
    QTest::addColumn<QStringList>("rows");
    // On: the day labour is labelled with the building and the machine, by its source 00020001,
    // with the installation.
    QTest::newRow("on") << true
                        << QStringList{QStringLiteral("'综合工日'|'人工'|90.0|120.0|35.0|'建筑'|"
                                                      "'甲.bsj\\土建工程'"),
                                       QStringLiteral("'载重汽车 8t'|'机械'|90.0|120.0|35.0|'安装'|"
                                                      "'甲.bsj\\给排水工程'")};
    // Off: 工料机表 stays empty.
    QTest::newRow("off") << false << QStringList{};
}

void TestImportBidFile::labourList() {
    QFETCH(bool, analyse);
    QFETCH(QStringList, rows);
    Fixture f;
    f.settings.analyseLabourMaterialMachine = analyse;
    QCOMPARE(f.import(f.write(QStringLiteral("甲.bsj"), twoUnitBid(QStringLiteral("甲")))), 1);
    QCOMPARE(f.rows(QStringLiteral("工料机表"),
                    QStringLiteral("材料名称, 类别属性, 定额单价, 单价, 数量, 类别, 文件名称")),
             rows);
    // Neither setting moves labour or machines into 主材表: it keeps only the cement row.
    QCOMPARE(f.select(QStringLiteral("select count(*) from 主材表")),
             QStringList{QStringLiteral("1")});
}

void TestImportBidFile::unmatchedSourceLabelledWithItsFile() {
    Fixture f;
    BidProject first = twoUnitBid(QStringLiteral("甲"));
    // No unit project of the first bid has code 0009, so this row is claimed by none.
    first.unitProjects[0].billItems[1].source = QStringLiteral("00090001");
    QCOMPARE(f.import(f.write(QStringLiteral("甲.bsj"), first)), 1);

    // A later file with a unit project of that code labels only its own rows.
    BidProject second = twoUnitBid(QStringLiteral("乙"));
    // The second bid's installation takes code 0009, so its own rows have sources starting with
    // 0009 too.
    second.unitProjects[1].code = QStringLiteral("0009");
    QCOMPARE(f.import(f.write(QStringLiteral("乙.bsj"), second)), 1);

    // The first file's unclaimed row keeps its empty category and the bare file name; the later
    // file with a 0009 unit project relabels none of it and labels only its own bill and
    // coefficient rows.
    QCOMPARE(f.rows(QStringLiteral("清单计价表"), QStringLiteral("项目编码, 类别, 文件名称"),
                    QStringLiteral("来源 like '0009%'")),
             QStringList({QStringLiteral("'010101002001'|''|'甲.bsj'"),
                          QStringLiteral("'031001006001'|'安装'|'乙.bsj\\给排水工程'"),
                          QStringLiteral("'系数项目1'|'安装'|'乙.bsj\\给排水工程'")}));
}

// Rows are labelled as they are written; a CheckDatabase whose tables cannot take them so (one
// of them missing) gets the same labels from one update per unit project and table afterwards:
// the first unit project whose code is the source's first four characters (not bytes) claims a
// row, and a row no unit project claims gets an empty category and the file's name.
void TestImportBidFile::labelsAsWrittenMatchLabellingAfterwards_data() {
    QTest::addColumn<QString>("firstCode");
    QTest::addColumn<QString>("secondCode");
    QTest::addColumn<QString>("source"); // of the first unit project's second bill item
    QTest::addColumn<QString>("labels"); // that bill item's 类别 and 文件名称

    // The expected labels of that bill item: claimed by the building, by the installation, or by
    // no unit project.
    const QString building = QStringLiteral("'建筑'|'甲.bsj\\土建工程'");
    const QString installation = QStringLiteral("'安装'|'甲.bsj\\给排水工程'");
    const QString unclaimed = QStringLiteral("''|'甲.bsj'");
    QTest::newRow("usual codes") << QStringLiteral("0001") << QStringLiteral("0002")
                                 << QStringLiteral("00020007") << installation;
    // Both codes are 0001 and the source 00010002 matches both; the first unit project, the
    // building, claims it.
    QTest::newRow("two unit projects of one code")
        << QStringLiteral("0001") << QStringLiteral("0001") << QStringLiteral("00010002")
        << building;
    // The source's first four characters are '甲乙02', the installation's code; a prefix counted in
    // bytes would not equal any code.
    QTest::newRow("characters of several bytes")
        << QStringLiteral("甲乙01") << QStringLiteral("甲乙02") << QStringLiteral("甲乙02九")
        << installation;
    // A three-character source cannot equal a four-character code, so no unit project claims it.
    QTest::newRow("source shorter than a code")
        << QStringLiteral("0001") << QStringLiteral("0002") << QStringLiteral("000") << unclaimed;
    QTest::newRow("source of no unit project") << QStringLiteral("0001") << QStringLiteral("0002")
                                               << QStringLiteral("00090001") << unclaimed;
}

void TestImportBidFile::labelsAsWrittenMatchLabellingAfterwards() {
    QFETCH(QString, firstCode);
    QFETCH(QString, secondCode);
    QFETCH(QString, source);
    QFETCH(QString, labels);
    BidProject bid = twoUnitBid(QStringLiteral("甲"));
    bid.unitProjects[0].code = firstCode;
    bid.unitProjects[1].code = secondCode;
    bid.unitProjects[0].billItems[1].source = source;

    // One import into the usual database labels rows as they are written.
    Fixture asWritten;
    QCOMPARE(asWritten.import(asWritten.write(QStringLiteral("甲.bsj"), bid)), 1);
    QCOMPARE(asWritten.prompter.messages().size(), 0);
    Fixture afterwards;
    {
        Connection editor;
        QVERIFY(editor.open(afterwards.database));
        // Dropping 工料机表 makes the database unable to take labelled rows directly, so the second
        // import labels them with updates afterwards.
        QVERIFY(editor.execute(QStringLiteral("DROP TABLE 工料机表")));
    }
    // With labour analysis off no 工料机表 row is attempted, so the updates of the missing table are
    // the only rejected statements and give the one message.
    afterwards.settings.analyseLabourMaterialMachine = false;
    QCOMPARE(afterwards.import(afterwards.write(QStringLiteral("甲.bsj"), bid)), 1);
    // Only the updates of the missing table were rejected.
    QCOMPARE(afterwards.prompter.messages().size(), 1);

    // Every table but the last, 工料机表, which the second database lacks, is compared over all its
    // columns.
    for (const QString& table : ImportTables.mid(0, ImportTables.size() - 1)) {
        const QString columns =
            asWritten
                .select(QStringLiteral("select group_concat(name, ',') from pragma_table_info('") +
                        table + QStringLiteral("')"))
                .value(0);
        const QStringList rows = asWritten.rows(table, columns);
        // The non-empty check keeps the comparison from passing on two empty tables.
        QVERIFY2(!rows.isEmpty() && rows == afterwards.rows(table, columns), qPrintable(table));
    }
    // Confirms that the changed bill item got the labels this data row names.
    QCOMPARE(asWritten.rows(QStringLiteral("清单计价表"), QStringLiteral("类别, 文件名称"),
                            QStringLiteral("来源 = '") + source + u'\''),
             QStringList{labels});
}

void TestImportBidFile::toleranceNote_data() {
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<QString>("shown");
    // The note shows the float in general notation with six significant digits: 0.3f reads 0.3
    // although its float value is not exactly 0.3, 0 and 2 show no decimals, and 1234567 becomes
    // 1.23457e+06.
    QTest::newRow("0.3") << 0.3f << QStringLiteral("0.3");
    QTest::newRow("0") << 0.0f << QStringLiteral("0");
    QTest::newRow("2") << 2.0f << QStringLiteral("2");
    QTest::newRow("1234567") << 1234567.0f << QStringLiteral("1.23457e+06");
}

void TestImportBidFile::toleranceNote() {
    QFETCH(float, tolerance);
    QFETCH(QString, shown);
    Fixture f;
    f.settings.priceTolerance = tolerance;
    QCOMPARE(f.import(f.write(QStringLiteral("甲.bsj"), twoUnitBid(QStringLiteral("甲")))), 1);
    QCOMPARE(f.select(QStringLiteral("select 检查项目 from 目录表 where ID=11")),
             QStringList{QStringLiteral("1、综合单价检查，忽略了") + shown +
                         QStringLiteral("元内的差别，在设置中可以更改忽略值大小。")});
}

void TestImportBidFile::progressAndStatus() {
    Fixture f;
    const QString path = f.write(QStringLiteral("甲.bsj"), twoUnitBid(QStringLiteral("甲")));
    qint64 maximumInDatabasePhase = 0;
    // Records the maximum while the last status is the database phase, where it counts statements
    // rather than the earlier stages' work.
    f.progress.onPump([&](qint64) {
        if (!f.progress.statuses().isEmpty() &&
            f.progress.statuses().last() == QStringLiteral("导入到数据库"))
            maximumInDatabasePhase = f.progress.maximum();
    });
    QCOMPARE(f.import(path), 1);

    const QStringList statuses = f.progress.statuses();
    for (const QString& status :
         {QStringLiteral("导入专业工程列表"), QStringLiteral("导入总价汇总表"),
          QStringLiteral("导入主材表"), QStringLiteral("导入清单计价表"),
          QStringLiteral("导入按系数计取的项目"), QStringLiteral("导入措施费一"),
          QStringLiteral("导入措施费二")})
        QVERIFY2(statuses.contains(status), qPrintable(status));
    // The database phase is the last stage, and the status is cleared to an empty string when the
    // run ends.
    QCOMPARE(statuses.mid(statuses.size() - 2),
             QStringList({QStringLiteral("导入到数据库"), QString()}));
    // The position is reset to 0 after the run.
    QCOMPARE(f.progress.position(), 0);
    // The database phase counts statements: every row, 4 + 4 + 3 + 1 updates, no more.
    const qint64 rows =
        f.select(QStringLiteral("select (select count(*) from 工程项目简介表) + (select count(*) "
                                "from 专业工程列表) + (select count(*) from 总价汇总表) + (select "
                                "count(*) from 清单计价表) + (select count(*) from 措施费表) + "
                                "(select count(*) from 主材表)"))
            .value(0)
            .toLongLong();
    // With this bid's 1 + 2 + 2 + 6 + 2 + 1 = 14 rows (工料机表 is not counted; labour analysis is
    // off), the expected maximum is 14 + 16 = 30.
    QCOMPARE(maximumInDatabasePhase, rows + 2 * 4 + 4 + 3 + 1);
    QVERIFY(!f.connection.isOpen());
}

void TestImportBidFile::stopAtEveryPointLeavesNoRow() {
    Fixture f;
    // The baseline file includes labour rows, so the snapshot to keep covers 工料机表 too.
    f.settings.analyseLabourMaterialMachine = true;
    QCOMPARE(f.import(f.write(QStringLiteral("甲.bsj"), twoUnitBid(QStringLiteral("甲")))), 1);
    const QStringList before = f.snapshot();

    BidProject second = twoUnitBid(QStringLiteral("乙"));
    BidUnpricedMaterial tile;
    tile.name = QStringLiteral("地砖");
    tile.quantity = QStringLiteral("4");
    // Two unpriced materials and a description give the unpriced-material and memo stages work to
    // be stopped in.
    second.unitProjects[0].unpricedMaterials = {tile, tile};
    second.unitProjects[0].billItems[0].description = QStringLiteral("说明");
    const QString path = f.write(QStringLiteral("乙.bsj"), second);
    // A changed tolerance would rewrite the note, so a stopped run that wrote it would show in the
    // snapshot.
    f.settings.priceTolerance = 0.7f;

    // How many pumps a whole import of the second file makes (into a scratch database).
    const QString scratch = f.folder.path() + QStringLiteral("/scratch.mdb");
    QVERIFY(
        QFile::copy(f.folder.programFolder().dataFile(QStringLiteral("access01.dat")), scratch));
    QFile::setPermissions(scratch, QFile::permissions(scratch) | QFileDevice::WriteOwner);
    ScriptedProgress counting;
    {
        ImportEnvironment env{f.connection, f.settings, counting, f.decryptor};
        QCOMPARE(Shown(ImportBidFile(path, scratch, env), f.prompter), 1);
    }
    QVERIFY(counting.pumps() > 50);

    QSet<QString> stoppedDuring;
    // One run per pump: each run is stopped at pump k, from the first to the last pump a whole run
    // makes.
    for (qint64 k = 1; k <= counting.pumps(); ++k) {
        ScriptedProgress progress;
        progress.stopAtPump(k);
        QString statusAtStop;
        progress.onPump([&](qint64 n) {
            // The status current when the stop hits, so the set below can show that every stage
            // was interrupted somewhere.
            if (n == k)
                statusAtStop = progress.statuses().value(progress.statuses().size() - 1);
        });
        const QByteArray where = "stop at pump " + QByteArray::number(k);
        // A stopped run returns 0, leaves the table counts and the note as they were and closes
        // the connection.
        QVERIFY2(f.import(path, progress) == 0, where.constData());
        QVERIFY2(f.snapshot() == before, where.constData());
        QVERIFY2(!f.connection.isOpen(), where.constData());
        // File-reading statuses start with the same text followed by more, so they are folded into
        // that prefix; an empty status means a stop while no stage was named.
        stoppedDuring.insert(statusAtStop.startsWith(QStringLiteral("读Veredo文件："))
                                 ? QStringLiteral("读Veredo文件：")
                                 : statusAtStop);
    }
    // Every kind of work was interrupted somewhere.
    for (const QString& status :
         {QStringLiteral("读Veredo文件："), QStringLiteral("读DBF数据"), QString(),
          QStringLiteral("导入专业工程列表"), QStringLiteral("导入总价汇总表"),
          QStringLiteral("导入主材表"), QStringLiteral("导入工料机表"),
          QStringLiteral("导入清单计价表"), QStringLiteral("导入按系数计取的项目"),
          QStringLiteral("导入单列未计价材料"), QStringLiteral("导入措施费一"),
          QStringLiteral("导入措施费二"), QStringLiteral("导入到数据库")})
        QVERIFY2(stoppedDuring.contains(status), qPrintable(status));
    // Stops are not reported to the reviewer.
    QCOMPARE(f.prompter.messages().size(), 0);

    // The same file imports completely afterwards.
    QCOMPARE(f.import(path), 1);
    QVERIFY(f.snapshot() != before);
}

void TestImportBidFile::unopenableDatabase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // A path into a folder that does not exist: the database is never created.
    QTest::newRow("missing") << QStringLiteral("nowhere/check.mdb") << QByteArray();
    QTest::newRow("not a database")
        << QStringLiteral("text.mdb") << QByteArray("this is not a database file\n").repeated(40);
}

void TestImportBidFile::unopenableDatabase() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    Fixture f;
    // Replaces the Fixture's database path, so the import and the message both refer to the bad
    // path.
    f.database = content.isEmpty() ? f.folder.path() + u'/' + name : f.folder.write(name, content);
    QCOMPARE(f.import(f.write(QStringLiteral("甲.bsj"), twoUnitBid(QStringLiteral("甲")))), 0);
    // A single error message, titled 错误提示：, that names the database; the run returns 0 and the
    // connection is closed again.
    QCOMPARE(f.prompter.messages().size(), 1);
    QCOMPARE(f.prompter.messages().at(0).title, QStringLiteral("错误提示："));
    QVERIFY2(f.prompter.messages().at(0).text.contains(f.database),
             qPrintable(f.prompter.messages().at(0).text));
    QVERIFY(!f.connection.isOpen());
}

void TestImportBidFile::rejectedStatementsReported() {
    Fixture f;
    {
        Connection editor;
        QVERIFY(editor.open(f.database));
        QVERIFY(editor.execute(QStringLiteral("DROP TABLE 工料机表")));
    }
    // Labour analysis on makes the import write labour rows into the dropped 工料机表.
    f.settings.analyseLabourMaterialMachine = true;
    QCOMPARE(f.import(f.write(QStringLiteral("甲.bsj"), twoUnitBid(QStringLiteral("甲")))), 1);

    // Two rows, two unit project updates and the update of unclaimed rows fail; the rest is in.
    QCOMPARE(f.prompter.messages().size(), 1);
    const QString text = f.prompter.messages().at(0).text;
    // The one message names the file, the count 5 and the table; the blanks around 5 keep the
    // check from matching a digit inside another number.
    QVERIFY2(text.contains(QStringLiteral("甲.bsj")) && text.contains(QStringLiteral(" 5 ")) &&
                 text.contains(QStringLiteral("工料机表")),
             qPrintable(text));
    // The other tables are complete: 清单计价表 has its six rows and the run returns 1.
    QCOMPARE(f.select(QStringLiteral("select count(*) from 清单计价表")),
             QStringList{QStringLiteral("6")});
}

void TestImportBidFile::missingFile() {
    Fixture f;
    // The file does not exist; the one message reads exactly 打开文件失败 and no table gets a row.
    QCOMPARE(f.import(f.folder.path() + QStringLiteral("/bids/无.bsj")), 0);
    QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("打开文件失败")});
    QCOMPARE(f.snapshot().mid(0, ImportTables.size()),
             QStringList(ImportTables.size(), QStringLiteral("0")));
}

void TestImportBidFile::fileWithoutBidData_data() {
    QTest::addColumn<QByteArray>("content");
    // Too short for a container header.
    QTest::newRow("shorter than the header") << QByteArray(100, 'x');
    QTest::newRow("not a BidFile") << QByteArray("this is a letter, not a bid\r\n").repeated(40);
    // A well-formed container whose thirty Segments are all empty.
    QTest::newRow("empty Segments") << BidFileBuilder::assemble(QList<QByteArray>(30));
}

// A file that yields no row is not a failure of the run, but the reviewer hears of it once.
void TestImportBidFile::fileWithoutBidData() {
    QFETCH(QByteArray, content);
    Fixture f;
    // The run counts as finished (1) and gives one Information message titled 提示： that names the
    // file.
    QCOMPARE(f.import(f.write(QStringLiteral("空.bsj"), content)), 1);
    QCOMPARE(f.prompter.messages().size(), 1);
    const ScriptedPrompter::Message& message = f.prompter.messages().at(0);
    QCOMPARE(message.icon, PromptIcon::Information);
    QCOMPARE(message.title, QStringLiteral("提示："));
    QVERIFY2(message.text.contains(QStringLiteral("空.bsj")), qPrintable(message.text));
    QCOMPARE(f.snapshot().mid(0, ImportTables.size()),
             QStringList(ImportTables.size(), QStringLiteral("0")));
    QVERIFY(!f.connection.isOpen());

    // A following BidFile imports as usual, without a further message.
    QCOMPARE(f.import(f.write(QStringLiteral("甲.bsj"), twoUnitBid(QStringLiteral("甲")))), 1);
    QCOMPARE(f.prompter.messages().size(), 1);
    QCOMPARE(f.select(QStringLiteral("select count(*) from 工程项目简介表")),
             QStringList{QStringLiteral("1")});
}

namespace {

// Rows per import table after importing the whole of twoUnitBid.
const QStringList WholeBidRows = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"),
                                  QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("1"),
                                  QStringLiteral("0")};

} // namespace

// A BidFile cut short or damaged: what can be read is imported, and the reviewer is told
// after the file, so that the bidder does not look cleaner than the bid is. The length of
// each case's file is shown in the messages as the container holds it.
void TestImportBidFile::damagedBid_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("messages"); // "title text"
    QTest::addColumn<QStringList>("rows");     // per import table
    QTest::addColumn<bool>("incomplete");

    const QList<QByteArray> segments = BidFileBuilder::segments(twoUnitBid(QStringLiteral("甲")));
    const QByteArray whole = BidFileBuilder::assemble(segments);
    // Builds the expected line of an incomplete file; the title comes first because damagedBid
    // joins each message's title and text with a blank.
    const auto incomplete = [](const QString& what) -> QString {
        return QStringLiteral("错误提示： 文件 甲.bsj 不完整：") + what +
               QStringLiteral("，只导入了能读出的部分。");
    };
    const QString nothingFound =
        QStringLiteral("提示： 文件 甲.bsj 中没有找到投标数据，该文件没有导入任何数据。");
    const QStringList none(7, QStringLiteral("0"));

    QTest::newRow("whole") << whole << QStringList() << WholeBidRows << false;
    // Dropping the last byte makes the last Segment one byte shorter than its length field says;
    // every table still gets all its rows.
    QTest::newRow("last Segment one byte short")
        << whole.chopped(1)
        << QStringList{incomplete(QStringLiteral("第 %1 段应有 %2 字节，文件中只有 %3 字节")
                                      .arg(segments.size())
                                      .arg(segments.last().size())
                                      .arg(segments.last().size() - 1))}
        << WholeBidRows << true;
    // Six bytes after the whole file: the start of a next Segment's length field, which is ten
    // bytes wide, so the file ends inside it.
    QTest::newRow("ends inside a length field")
        << (whole + "     1")
        << QStringList{incomplete(
               QStringLiteral("文件在第 %1 段的长度字段处就结束了").arg(segments.size() + 1))}
        << WholeBidRows << true;
    // Segment 1's table holds the project record in its first bytes.
    QTest::newRow("cut at 1 000 bytes")
        << whole.left(1000)
        << QStringList{incomplete(QStringLiteral("第 1 段应有 %1 字节，文件中只有 864 字节")
                                      .arg(segments.first().size()))}
        << QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("0")}
        << true;
    // Every later Segment is swallowed by the first, whose table still reads.
    QByteArray swallowing = whole;
    // Overwrites Segment 1's ten-byte length field, which directly follows the header, with 2 000
    // 000 000.
    swallowing.replace(BidContainerWriter::HeaderLength, 10,
                       BidContainerWriter::lengthField(2000000000));
    QTest::newRow("a length field of 2 000 000 000")
        << swallowing
        << QStringList{incomplete(QStringLiteral("第 1 段应有 2000000000 字节，文件中只有 %1 字节")
                                      .arg(whole.size() - BidContainerWriter::HeaderLength - 10))}
        << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0"),
                       QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("0")}
        << true;
    // Both bill items of the first unit project point at block 0 of a memo without an end.
    QList<QByteArray> runOn = segments;
    // groupSegment numbers Segments from 1, hence the - 1 for the list index; the replacement is
    // eight zero bytes followed by 70 000 bytes that never end the memo.
    runOn[BidFileBuilder::groupSegment(0, 2) - 1] = QByteArray(8, '\0') + QByteArray(70000, 'x');
    QTest::newRow("a memo without an end")
        << BidFileBuilder::assemble(runOn)
        << QStringList{incomplete(QStringLiteral("清单的备注数据损坏，部分说明没有读出"))}
        << WholeBidRows << true;
    // Entries of one byte each: nothing is found, and the file is not marked incomplete.
    QTest::newRow("one-byte entries")
        << (BidContainerWriter::header() + QByteArray("1\0", 2).repeated(20000))
        << QStringList{nothingFound} << none << false;
    // A header followed only by zero bytes: nothing is found, but the file is marked incomplete.
    QTest::newRow("zero bytes") << (BidContainerWriter::header() + QByteArray(93 * 200, '\0'))
                                << QStringList{nothingFound} << none << true;
    // An empty file: nothing is found and it is not marked incomplete.
    QTest::newRow("zero-length file") << QByteArray() << QStringList{nothingFound} << none << false;
}

void TestImportBidFile::damagedBid() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, rows);
    QFETCH(bool, incomplete);
    Fixture f;
    // The flag starts at the opposite of the expected value, so the comparison shows that
    // ImportBidFile sets it either way.
    bool cut = !incomplete;
    ImportEnvironment env{f.connection, f.settings, f.progress, f.decryptor};
    QCOMPARE(Shown(ImportBidFile(f.write(QStringLiteral("甲.bsj"), content), f.database, env, &cut),
                   f.prompter),
             1);
    QCOMPARE(cut, incomplete);
    QStringList told;
    for (const ScriptedPrompter::Message& message : f.prompter.messages()) {
        told << message.title + u' ' + message.text;
        // Messages titled 错误提示： carry the Question icon, all others Information.
        QCOMPARE(message.icon, message.title == QStringLiteral("错误提示：")
                                   ? PromptIcon::Question
                                   : PromptIcon::Information);
    }
    QCOMPARE(told, messages);
    QCOMPARE(f.snapshot().mid(0, ImportTables.size()), rows);
    // However the file was damaged, the database must still pass SQLite's integrity check.
    QCOMPARE(f.select(QStringLiteral("pragma integrity_check")), QStringList{QStringLiteral("ok")});
}

// A large file's rows move into the CheckDatabase's tables in a few long statements: the
// progress is pumped meanwhile, and a stop there leaves nothing of the file behind.
void TestImportBidFile::stopWhileRowsMoveLeavesNoRow() {
    Fixture f;
    BidProject bid = twoUnitBid(QStringLiteral("甲"));
    const BidBillItem item = bid.unitProjects[0].billItems[0];
    // 3000 copies of the first bill item make the rows move into the tables long enough for pumps
    // to happen meanwhile.
    for (int i = 0; i < 3000; ++i) {
        BidBillItem& copy = bid.unitProjects[0].billItems.emplaceBack(item);
        // Codes are '0101' followed by the index padded to eight digits: copy 7 gets
        // "010100000007", so every copy has its own code.
        copy.code = QStringLiteral("0101%1").arg(i, 8, 10, QLatin1Char('0'));
        copy.name = QStringLiteral("项目") + QString::number(i);
    }
    const QString path = f.write(QStringLiteral("甲.bsj"), bid);
    const QStringList before = f.snapshot();

    // The pumps after the last statement, while the rows move.
    ScriptedProgress counting;
    qint64 firstMovePump = 0;
    // The first pump at which the database phase's position has reached its maximum: every
    // statement is counted and only the moving of rows remains.
    counting.onPump([&](qint64 n) {
        if (firstMovePump == 0 && !counting.statuses().isEmpty() &&
            counting.statuses().last() == QStringLiteral("导入到数据库") &&
            counting.maximum() > 0 && counting.position() == counting.maximum())
            firstMovePump = n;
    });
    QCOMPARE(f.import(path, counting), 1);
    QVERIFY(firstMovePump > 0);
    QVERIFY(f.snapshot() != before);

    // A second fixture starts from the same empty CheckDatabase, so after the stopped run its
    // snapshot must equal f's snapshot from before f's import.
    Fixture g;
    ScriptedProgress stopping;
    // Stops at the pump after that one, while the rows are moving.
    stopping.stopAtPump(firstMovePump + 1);
    QCOMPARE(g.import(g.write(QStringLiteral("甲.bsj"), bid), stopping), 0);
    QCOMPARE(g.snapshot(), before);
    QVERIFY(!g.connection.isOpen());
    // The stop leaves no row, closes the connection and sends no message.
    QCOMPARE(g.prompter.messages().size(), 0);
}

// A database held in memory (a copy of the template's bytes) receives a file's rows as the file
// on the disk does, and stays open for the next file; the template file is not touched.
void TestImportBidFile::writesIntoADatabaseInMemory() {
    Fixture f;
    QFile file(f.database);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The image is a copy of the template's bytes; the connection opened on it writes only in
    // memory.
    const QByteArray image = file.readAll();
    file.close();
    Connection memory;
    QVERIFY(memory.openImage(image));
    const QString bids[] = {
        f.write(QStringLiteral("甲公司.bsj"), twoUnitBid(QStringLiteral("甲公司"))),
        f.write(QStringLiteral("乙公司.bsj"), twoUnitBid(QStringLiteral("乙公司")))};
    for (const QString& bid : bids) {
        ImportContext context;
        // Prepare reads the file into the context; Write then puts the prepared rows into the open
        // in-memory connection.
        QVERIFY(PrepareBidFile(bid, context, f.settings, f.progress, f.decryptor).isFinished());
        const Outcome written = WritePreparedBidFile(context, memory, f.progress);
        QVERIFY(written.isFinished());
        QVERIFY(written.notices().isEmpty());
        // After each file the connection stays open and no transaction is left open, ready for the
        // next file.
        QVERIFY(memory.isOpen() && !memory.inTransaction());
    }
    // The file on the disk still has no row.
    QCOMPARE(f.select(QStringLiteral("select count(*) from 清单计价表")),
             QStringList{QStringLiteral("0")});
    // Importing both files into the disk database gives the rows to compare with.
    for (const QString& bid : bids)
        QCOMPARE(f.import(bid), 1);

    RecordSet records;
    records.attach(&memory);
    const auto rowsInMemory = [&](const QString& sql) {
        QStringList values;
        if (!records.open(sql))
            return QStringList{memory.lastError()};
        for (records.moveFirst(); !records.atEnd(); records.moveNext())
            values << records.valueText(0);
        // Closing the record set lets the next query reopen it on the same connection.
        records.close();
        return values;
    };
    // No temporary table or other object is left in the in-memory database after the two files.
    QCOMPARE(rowsInMemory(QStringLiteral("select count(*) from temp.sqlite_master")),
             QStringList{QStringLiteral("0")});
    // Each table's file labels, in insertion order, match those written to the disk.
    for (const QString& table : ImportTables) {
        const QString sql = QStringLiteral("select quote(文件名称) from ") + table +
                            QStringLiteral(" order by rowid");
        QCOMPARE(rowsInMemory(sql), f.select(sql));
    }
    // Two files of six bill rows each.
    QCOMPARE(rowsInMemory(QStringLiteral("select count(*) from 清单计价表")),
             QStringList{QStringLiteral("12")});
}

// Visual FoxPro tables that belong to a database name it in their backlink area; a bid whose
// tables do imports row for row as the same bid without.
void TestImportBidFile::tablesBoundToADatabase() {
    const QList<QByteArray> segments = BidFileBuilder::segments(twoUnitBid(QStringLiteral("甲")));
    QList<QByteArray> bound;
    // Memo Segments are left as they are; every other Segment's table is given the database name
    // in its backlink area.
    for (qsizetype i = 0; i < segments.size(); ++i)
        bound << (BidContainerReader::isMemoSegment(int(i) + 1)
                      ? segments[i]
                      : VfpTable::boundToDatabase(segments[i], "..\\tender\\bidd.dbc"));
    // Shows that the binding changed at least one Segment, so the comparison below is not of two
    // identical files.
    QVERIFY(bound != segments);

    Fixture plain;
    Fixture withDatabase;
    // Labour analysis is on for both so that 工料机表 is compared too.
    plain.settings.analyseLabourMaterialMachine = true;
    withDatabase.settings.analyseLabourMaterialMachine = true;
    QCOMPARE(
        plain.import(plain.write(QStringLiteral("甲.bsj"), BidFileBuilder::assemble(segments))), 1);
    QCOMPARE(withDatabase.import(
                 withDatabase.write(QStringLiteral("甲.bsj"), BidFileBuilder::assemble(bound))),
             1);
    QCOMPARE(withDatabase.prompter.messages().size(), 0);
    const QList<QPair<QString, QString>> columns = {
        {QStringLiteral("工程项目简介表"), QStringLiteral("项目名称, 建设单位, 投标人, 建筑面积")},
        {QStringLiteral("专业工程列表"), QStringLiteral("名称编号, 工程名称, 类别")},
        {QStringLiteral("清单计价表"),
         QStringLiteral("来源, 项目编码, 项目名称, 说明, 工程量, 单价, 合价, 文件名称")},
        {QStringLiteral("措施费表"), QStringLiteral("来源, 项目名称, 合价")},
        {QStringLiteral("主材表"), QStringLiteral("材料名称, 单位, 单价, 数量")},
        {QStringLiteral("工料机表"), QStringLiteral("材料名称, 单位, 定额单价, 单价, 数量")},
    };
    for (const auto& [table, names] : columns) {
        const QStringList expected = plain.rows(table, names);
        // A table with no rows would let the comparison pass without checking anything.
        QVERIFY2(!expected.isEmpty(), qPrintable(table));
        QCOMPARE(withDatabase.rows(table, names), expected);
    }
}

// A file whose tables and statements would take more memory than its budget is imported as
// far as the budget reaches, and the reviewer is told. (A file's budget is its size and
// 256 MB; here a smaller one stands in for it.)
void TestImportBidFile::budgetEndsTheImport() {
    Fixture f;
    const QString path = f.write(QStringLiteral("甲.bsj"), twoUnitBid(QStringLiteral("甲")));
    ImportContext context;
    // An 8 KiB budget, small enough for this bid to run out before all of it is read.
    context.budget = ImportBudget(8 * 1024);
    // Preparing still finishes (1) even though the budget ran out; the reason is kept in the
    // context.
    QCOMPARE(Shown(PrepareBidFile(path, context, f.settings, f.progress, f.decryptor), f.prompter),
             1);
    QVERIFY(context.budget.ranOut());
    QCOMPARE(context.incompleteReasons.size(), 1);
    const QString reason = context.incompleteReasons.first();
    // The reason names the number of the first Segment whose data was not fully read.
    QVERIFY2(
        QRegularExpression(
            QStringLiteral("^数据量超出了一个标书文件能有的范围，第 \\d+ 段起的数据没有全部读出$"))
            .match(reason)
            .hasMatch(),
        qPrintable(reason));
    // Writing shows one message that wraps the reason in the incomplete-file text.
    QCOMPARE(Shown(WritePreparedBidFile(context, f.database, f.connection, f.progress), f.prompter),
             1);
    QCOMPARE(f.prompter.texts(), QStringList{QStringLiteral("文件 甲.bsj 不完整：") + reason +
                                             QStringLiteral("，只导入了能读出的部分。")});
    // The project record came first and is in; not every later row is.
    const QStringList rows = f.snapshot().mid(0, ImportTables.size());
    QCOMPARE(rows.first(), QStringLiteral("1"));
    qint64 imported = 0;
    qint64 whole = 0;
    // Worked numbers: the whole bid gives 14 rows over the seven tables, so imported must stay
    // below 14.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        imported += rows[i].toLongLong();
        whole += WholeBidRows[i].toLongLong();
    }
    QVERIFY2(imported < whole, qPrintable(rows.join(u',')));
}

void TestImportBidFile::bidReachedThroughLinkOrReadOnly_data() {
    QTest::addColumn<bool>("link");
    QTest::newRow("symbolic link to the bid") << true;
    QTest::newRow("read-only bid in a read-only folder") << false;
}

void TestImportBidFile::bidReachedThroughLinkOrReadOnly() {
    QFETCH(bool, link);
    Fixture f;
    const QString bid = f.write(QStringLiteral("甲.bsj"), twoUnitBid(QStringLiteral("甲")));
    const QString folder = f.folder.path() + QStringLiteral("/bids");
    QString path = bid;
    if (link) {
        // A symbolic link with another name than its target, placed in the folder's root.
        path = f.folder.path() + QStringLiteral("/链接.bsj");
        QVERIFY(QFile::link(bid, path));
    } else {
        // The bid becomes read-only and its folder loses write permission, so the import must read
        // without writing beside the file.
        QVERIFY(QFile::setPermissions(bid, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const int result = f.import(path);
    // Write permission is restored before any check, since a failing QCOMPARE returns at once and
    // would leave the folder unwritable.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(result, 1);
    QCOMPARE(f.prompter.messages().size(), 0);
    QCOMPARE(f.snapshot().mid(0, ImportTables.size()), WholeBidRows);
    // The file name label is the name of the path that was given, the link's name and not its
    // target's.
    QCOMPARE(f.rows(QStringLiteral("工程项目简介表"), QStringLiteral("文件名称")),
             QStringList{link ? QStringLiteral("'链接.bsj'") : QStringLiteral("'甲.bsj'")});
}

// Builds the test's main without a GUI application; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestImportBidFile)
#include "tst_importbidfile.moc"
