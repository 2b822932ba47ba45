// The mappings of the tables onto statements, on tables built in code: every statement's
// text, column order and values, the memo texts and the unit code.

#include "dbftable.h"
#include "gbk.h"
#include "importcontext.h"
#include "itemmapping.h"
#include "materialmapping.h"
#include "memotexts.h"
#include "numbertext.h"
#include "projectmapping.h"
#include "scriptedprogress.h"

#include <QTest>

namespace {

using Columns = QList<QPair<QString, QStringList>>;

// A table given column by column: each field with its cells, record after record.
DbfTable makeTable(const Columns& columns) {
    // The longest column sets the record count; a shorter column is padded with empty cells rather
    // than shortening the table.
    DbfTable table;
    qsizetype records = 0;
    for (const auto& column : columns) {
        table.fieldNames << column.first;
        records = std::max(records, column.second.size());
    }
    // Cells go in record by record and field by field, so each record's cells follow fieldNames
    // order. QStringList::value gives an empty string past a short column's end. For example,
    // columns A {1,2} and B {x} give the cells 1, x, 2 and empty, with a record count of 2.
    for (qsizetype j = 0; j < records; ++j)
        for (const auto& column : columns)
            table.appendCell(column.second.value(j));
    // The record count is set from the longest column, so every mapping that reads
    // table.recordCount walks each row built here.
    table.recordCount = records;
    return table;
}

// The statement with its values written into the text, quoted texts between apostrophes and
// bare values as they are bound: decimal literals as they stand, anything else as NULL.
QString spliced(const Statement& statement) {
    // Each '?' in the SQL is replaced by the next bound value, in order, so the result can be
    // compared as one readable string.
    QString text;
    qsizetype next = 0;
    for (QChar c : statement.sql) {
        if (c != u'?') {
            text += c;
            continue;
        }
        // More placeholders than values yields a marker text instead of a partial statement, so
        // the comparison fails with a visible reason.
        if (next >= statement.values.size())
            return QStringLiteral("<too few values>");
        const SqlValue& value = statement.values.at(next++);
        // Text values are wrapped in apostrophes as they stand. An empty text therefore reads ''
        // and stays distinct from NULL.
        if (value.kind == SqlValue::Kind::Text)
            text += u'\'' + value.text + u'\'';
        else
            text += NumberText::isDecimalLiteral(value.text) ? value.text : QStringLiteral("NULL");
    }
    // Values left over after the last '?' also produce a marker, so a statement whose column list
    // and values disagree never matches an expected row.
    if (next != statement.values.size())
        return QStringLiteral("<too many values>");
    return text;
}

// True when both statements carry the very same text, not two copies of it.
bool sameText(const Statement& a, const Statement& b) {
    // This compares the buffers the two QStrings point at. Implicitly shared copies of one string
    // share a buffer, but two equal strings built separately do not, so equal content alone
    // returns false.
    return a.sql.constData() == b.sql.constData();
}

// There is one entry per mapping function, so a data row can name the mapping that runMapping
// calls. The metatype declaration below lets QTest carry it in a column.
enum class Mapping {
    ProjectList,
    PriceSummary,
    BillItems,
    CoefficientItems,
    UnpricedMaterials,
    MeasuresOne,
    MeasuresTwo,
    Materials,
    LabourMaterialMachine
};

// This dispatches to the mapping chosen by a data row. The memo bytes reach only MapBillItems; the
// other mappings take none, and the default is an empty view.
void runMapping(Mapping mapping, const DbfTable& table, ImportContext& context, Progress& progress,
                QByteArrayView memo = {}) {
    // The count comes from the table itself here, while damagedMemoIsNoted and unitCode call a
    // mapping directly with their own count.
    const qint64 records = table.recordCount;
    switch (mapping) {
    case Mapping::ProjectList:
        return MapProjectList(table, records, context, progress);
    case Mapping::PriceSummary:
        return MapPriceSummary(table, records, context, progress);
    case Mapping::BillItems:
        return MapBillItems(table, records, memo, context, progress);
    case Mapping::CoefficientItems:
        return MapCoefficientItems(table, records, context, progress);
    case Mapping::UnpricedMaterials:
        return MapUnpricedMaterials(table, records, context, progress);
    case Mapping::MeasuresOne:
        return MapMeasuresOne(table, records, context, progress);
    case Mapping::MeasuresTwo:
        return MapMeasuresTwo(table, records, context, progress);
    case Mapping::Materials:
        return MapMaterials(table, records, context, progress);
    case Mapping::LabourMaterialMachine:
        return MapLabourMaterialMachine(table, records, context, progress);
    }
}

// A memo Segment: 512 bytes of header, then the texts in 64-byte blocks from block 8.
QByteArray memoWith(const QList<QPair<int, QByteArray>>& texts) {
    // The 512 zero bytes form the header, so block 0 holds only zeros. Each text is written 8
    // bytes past the start of its block, at block * 64 + 8.
    QByteArray memo(512, '\0');
    for (const auto& [block, text] : texts) {
        const qsizetype start = qsizetype(block) * 64;
        // The buffer grows when it cannot hold the text plus one zero byte, and is rounded down to
        // a whole number of 64-byte blocks. For example, block 8 with 20 bytes needs 541 bytes, so
        // it grows to (512 + 8 + 20 + 64) / 64 * 64 = 576, leaving zeros from byte 540 on.
        if (memo.size() < start + 8 + text.size() + 1)
            memo.resize((start + 8 + text.size() + 64) / 64 * 64, '\0');
        // This overwrites in place without changing the size, and the zero fill after the text
        // ends it unless a later entry covers that byte.
        memo.replace(start + 8, text.size(), text);
    }
    return memo;
}

// Fields of a priced line with distinct values: DJ… 11 to 19, HJ… 21 to 29.
Columns pricedLine(const Columns& texts) {
    // DJ fields are prepended and HJ fields appended, so the DJ group lands before the given
    // fields in reverse suffix order. The table's field order therefore differs from the
    // statement's column order, and each value is found by name.
    Columns columns = texts;
    const QStringList parts = {QString(),
                               QStringLiteral("_RG"),
                               QStringLiteral("_CL"),
                               QStringLiteral("_ZC"),
                               QStringLiteral("_SB"),
                               QStringLiteral("_JX"),
                               QStringLiteral("_FY"),
                               QStringLiteral("_GF"),
                               QStringLiteral("_LR")};
    // The nine suffixes give one record with DJ 11, DJ_RG 12 through DJ_LR 19, and HJ 21 through
    // HJ_LR 29. This is the sequence that numbers lists in the statement's unit price and total
    // columns.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        columns.append({QStringLiteral("HJ") + parts.at(i), {QString::number(21 + i)}});
        columns.prepend({QStringLiteral("DJ") + parts.at(i), {QString::number(11 + i)}});
    }
    return columns;
}

} // namespace

// QTest::addColumn and QFETCH need a registered metatype for the enum used as a data column.
Q_DECLARE_METATYPE(Mapping)

class TestMappings : public QObject {
    Q_OBJECT

private slots:
    // Each _data slot fills the rows that QTest runs through its same-named test slot.
    void statements_data();
    void statements();
    void progressPerRecord_data();
    void progressPerRecord();
    void unitProjectList();
    void unitCode_data();
    void unitCode();
    void memoText_data();
    void memoText();
    void memoTextsOfATable_data();
    void memoTextsOfATable();
    void damagedMemoIsNoted();
    void statementTextsAreShared();
};

// Each row gives a mapping, the table's columns, the memo bytes and the expected statements after
// splicing, in the order they are queued.
void TestMappings::statements_data() {
    QTest::addColumn<Mapping>("mapping");
    QTest::addColumn<Columns>("columns");
    QTest::addColumn<QByteArray>("memo");
    QTest::addColumn<QStringList>("expected");

    // An empty QByteArray is passed where a mapping takes no memo or where the row needs none.
    const QByteArray noMemo;

    // Segment 1, fields deliberately not in statement order.
    const Columns projectList = {
        {QStringLiteral("NAME"), {QStringLiteral("X"), QStringLiteral("0001")}},
        {QStringLiteral("ZY"), {QStringLiteral("Y"), QStringLiteral("建筑")}},
        {QStringLiteral("GCMC"), {QStringLiteral("滨河小区3#楼"), QStringLiteral("土建工程")}},
        {QStringLiteral("JSDW"), {QStringLiteral("市城建局"), QString()}},
        {QStringLiteral("BZDW"), {QStringLiteral("甲建设有限公司"), QString()}},
        {QStringLiteral("BZRQ"), {QStringLiteral("20240105"), QString()}},
        {QStringLiteral("JZMJ_SC"), {QStringLiteral("300"), QString()}},
        {QStringLiteral("JZMJ"), {QStringLiteral("1200.50"), QString()}},
        {QStringLiteral("GF_FD"), {QString(), QStringLiteral("g")}},
        {QStringLiteral("LRL"), {QString(), QStringLiteral("f")}},
        {QStringLiteral("FYL_GF"), {QString(), QStringLiteral("e")}},
        {QStringLiteral("FYL_GS"), {QString(), QStringLiteral("d")}},
        {QStringLiteral("FYL"), {QString(), QStringLiteral("c")}},
        {QStringLiteral("DJXS"), {QString(), QStringLiteral("2")}},
        {QStringLiteral("HJXS"), {QString(), QStringLiteral("b")}},
        {QStringLiteral("ZC_CGFL"), {QString(), QStringLiteral("a")}},
        {QStringLiteral("ZD_ZC_CGF"), {QString(), QStringLiteral("1")}},
    };
    // Record 1 yields the project statement, with both areas bare: 1200.50 keeps its trailing
    // zero. Record 2 yields the unit project statement, where every setting goes in quoted, even
    // the digits 1 and 2, and the order is taken from field names, not from the columns.
    QTest::newRow("project and unit project")
        << Mapping::ProjectList << projectList << noMemo
        << QStringList{
               QStringLiteral("INSERT INTO 工程项目简介表 ( 项目名称, 建设单位, 投标人, 编制日期, "
                              "建筑面积, 首层面积) VALUES ('滨河小区3#楼','市城建局','甲建设有限公"
                              "司','20240105',1200.50,300)"),
               QStringLiteral("INSERT  INTO 专业工程列表 (名称编号,工程名称, 类别, "
                              "自动计算未计价采保费, 未计价材料采保费率, 合价小数保留位, "
                              "单价小数保留位, 管理费调整系数, 管理费费率, 规费费率, 利润率, "
                              "规费调整系数) VALUES ('0001','土建工程','建筑','1','a','b','2','c',"
                              "'d','e','f','g')  ")};

    // With a single record, only the project statement is expected, with no unit project
    // statement. Empty cells become '' while the non-numeric area becomes NULL and 0 stays 0.
    QTest::newRow("project area with letters is NULL")
        << Mapping::ProjectList
        << Columns{{QStringLiteral("GCMC"), {QStringLiteral("张’s 工程")}},
                   {QStringLiteral("JSDW"), {QString()}},
                   {QStringLiteral("BZDW"), {QString()}},
                   {QStringLiteral("BZRQ"), {QString()}},
                   {QStringLiteral("JZMJ"), {QStringLiteral("约1200")}},
                   {QStringLiteral("JZMJ_SC"), {QStringLiteral("0")}}}
        << noMemo
        << QStringList{QStringLiteral(
               "INSERT INTO 工程项目简介表 ( 项目名称, 建设单位, 投标人, 编制日期, 建筑面积, "
               "首层面积) VALUES ('张’s 工程','','','',NULL,0)")};

    // The head is shared by both expected rows, because all the spliced statements of this mapping
    // begin with the same column list.
    const QString summaryHead = QStringLiteral(
        "INSERT  INTO 总价汇总表 (表号, 类别, 专业工程, 分部分项清单合计, 措施清单一合计, "
        "措施清单二合计, 含税总计, 人工费总计, 材料费总计, 主材费总计, 设备费总计, 机械费总计, "
        "管理费总计, 规费总计,利润总计, 税金总计, 其他总计) VALUES ");
    // Record 2 has a number but no name and is dropped. Record 3 has a name but no number and is
    // kept. 1234.500 is expected as 1234.5, the long fraction as 0.1234567890123, and the text abc
    // and empty cells as 0.
    QTest::newRow("price summary converts amounts, drops lines without a name")
        << Mapping::PriceSummary
        << Columns{{QStringLiteral("HC"), {QStringLiteral("1"), QStringLiteral("2"), QString()}},
                   {QStringLiteral("ZY"), {QStringLiteral("建筑"), QString(), QString()}},
                   {QStringLiteral("MC"),
                    {QStringLiteral("土建"), QString(), QStringLiteral("安装")}},
                   {QStringLiteral("HJ_QT"), {QStringLiteral("14")}},
                   {QStringLiteral("HJ_SJ"), {QStringLiteral("13")}},
                   {QStringLiteral("HJ_LR"), {QStringLiteral("12")}},
                   {QStringLiteral("HJ_GF"), {QStringLiteral("11")}},
                   {QStringLiteral("HJ_FY"), {QStringLiteral("10")}},
                   {QStringLiteral("HJ_JX"), {QStringLiteral("9")}},
                   {QStringLiteral("HJ_SB"), {QStringLiteral("8")}},
                   {QStringLiteral("HJ_ZC"), {QStringLiteral("7")}},
                   {QStringLiteral("HJ_CL"), {QStringLiteral("6")}},
                   {QStringLiteral("HJ_RG"), {QStringLiteral("5")}},
                   {QStringLiteral("HJ"), {QStringLiteral("4")}},
                   {QStringLiteral("HJ_C2"), {QStringLiteral("abc")}},
                   {QStringLiteral("HJ_C1"), {QString()}},
                   {QStringLiteral("HJ_GC"),
                    {QStringLiteral("1234.500"), QString(), QStringLiteral("0.1234567890123456")}}}
        << noMemo
        << QStringList{
               summaryHead +
                   QStringLiteral("('1','建筑','土建',1234.5,0,0,4,5,6,7,8,9,10,11,12,13,14)"),
               summaryHead +
                   QStringLiteral("('','','安装',0.1234567890123,0,0,0,0,0,0,0,0,0,0,0,0,0)")};

    // The bill item columns run source, code, name, unit and description, then quantity, then the
    // nine unit prices and the nine totals.
    const QString billHead = QStringLiteral(
        "INSERT  INTO 清单计价表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, "
        "人工费单价, 材料费单价, 主材费单价, 设备费单价, 机械费单价, 管理费单价, 规费单价, "
        "利润单价, 合价, 人工费合价, 材料费合价, 主材费合价, 设备费合价, 机械费合价, 管理费合价, "
        "规费合价, 利润合价) VALUES ");
    // These are the DJ values 11 to 19 and the HJ values 21 to 29 that pricedLine puts into its
    // single record, in the statement's column order.
    const QString numbers = QStringLiteral("11,12,13,14,15,16,17,18,19,21,22,23,24,25,26,27,28,29");
    // The code joins DEBH and DEBH_ into 010101001002, and the source is LRH as written. SM 8
    // points at block 8, whose GBK text has its CR LF expected as two blanks, while GCLGS keeps
    // 500.00 as written.
    QTest::newRow("bill item with memo")
        << Mapping::BillItems
        << pricedLine({{QStringLiteral("SM"), {QStringLiteral("8")}},
                       {QStringLiteral("LRH"), {QStringLiteral("00020017")}},
                       {QStringLiteral("DEBH"), {QStringLiteral("010101001")}},
                       {QStringLiteral("DEBH_"), {QStringLiteral("002")}},
                       {QStringLiteral("DEMC"), {QStringLiteral("平整场地")}},
                       {QStringLiteral("DEDW"), {QStringLiteral("m2")}},
                       {QStringLiteral("GCLGS"), {QStringLiteral("500.00")}}})
        << memoWith({{8, Gbk::encode(QStringLiteral("1.土壤类别：三类土\r\n2.弃土运距：5km"))}})
        << QStringList{billHead +
                       QStringLiteral("('00020017','010101001002','平整场地','m2','1."
                                      "土壤类别：三类土  2.弃土运距：5km',500.00,") +
                       numbers + u')'};

    // A memo is supplied with a pointer to it, yet the expected description is a fixed text, so
    // this mapping is expected not to read the memo.
    QTest::newRow("measure of the second kind")
        << Mapping::MeasuresTwo
        << pricedLine({{QStringLiteral("LRH"), {QStringLiteral("00020101")}},
                       {QStringLiteral("DEBH"), {QStringLiteral("011701001")}},
                       {QStringLiteral("DEBH_"), {QStringLiteral("001")}},
                       {QStringLiteral("DEMC"), {QStringLiteral("综合脚手架")}},
                       {QStringLiteral("DEDW"), {QStringLiteral("m2")}},
                       {QStringLiteral("GCLGS"), {QStringLiteral("1200")}},
                       {QStringLiteral("SM"), {QStringLiteral("8")}}})
        << memoWith({{8, QByteArray("not read")}})
        << QStringList{
               QStringLiteral(
                   "INSERT  INTO 措施费表 (来源, 项目编码, 项目名称, 计量单位, 说明, "
                   "工程量, 单价, 人工费单价, 材料费单价, 主材费单价, 设备费单价, "
                   "机械费单价, 管理费单价, 规费单价, 利润单价, 合价, 人工费合价, "
                   "材料费合价, 主材费合价, 设备费合价, 机械费合价, 管理费合价, 规费合价, "
                   "利润合价) VALUES ('00020101','011701001001','综合脚手架','m2','措施费2',"
                   "1200,") +
               numbers + u')'};

    // Two records are shared by the coefficient and first-kind measure rows, so the same cells can
    // be checked against two different statements.
    const Columns lumpSum = {
        {QStringLiteral("LRH"), {QStringLiteral("9999"), QStringLiteral("9999")}},
        {QStringLiteral("DEBH"), {QStringLiteral("011707001"), QStringLiteral("011707002")}},
        {QStringLiteral("DEBH_"), {QStringLiteral("001"), QStringLiteral("001")}},
        {QStringLiteral("MC"), {QStringLiteral("安全文明施工"), QStringLiteral("夜间施工")}},
        {QStringLiteral("HJ_LR"), {QStringLiteral("6"), QStringLiteral("0")}},
        {QStringLiteral("HJ_GF"), {QStringLiteral("5"), QStringLiteral("0")}},
        {QStringLiteral("HJ_FY"), {QStringLiteral("4"), QStringLiteral("0")}},
        {QStringLiteral("HJ_JX"), {QStringLiteral("3"), QStringLiteral("0")}},
        {QStringLiteral("HJ_CL"), {QStringLiteral("2"), QStringLiteral("0")}},
        {QStringLiteral("HJ_RG"), {QStringLiteral("1"), QStringLiteral("0")}},
        {QStringLiteral("HJ"), {QStringLiteral("1500.00"), QStringLiteral("0")}},
    };
    const QString coefficientHead = QStringLiteral(
        "INSERT  INTO 清单计价表 (来源, 项目编码, 项目名称, 计量单位,  工程量, 单价,  合价, "
        "人工费合价, 材料费合价,  机械费合价, 管理费合价, 规费合价, 利润合价) VALUES ");
    // The source is the context's unit code 0002, not LRH 9999. The code is a fixed text with the
    // record's number counted from 1. The unit is fixed, the quantity is 1, and HJ serves as both
    // the unit price and the total.
    QTest::newRow("coefficient items use the unit code and their number")
        << Mapping::CoefficientItems << lumpSum << noMemo
        << QStringList{coefficientHead + QStringLiteral("('0002','系数项目1','安全文明施工','元',1,"
                                                        "1500.00,1500.00,1,2,3,4,5,6)"),
                       coefficientHead + QStringLiteral("('0002','系数项目2','夜间施工','元',1,"
                                                        "0,0,0,0,0,0,0,0)")};

    const QString measureHead = QStringLiteral(
        "INSERT  INTO 措施费表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, 合价, "
        "人工费合价, 材料费合价,  机械费合价, 管理费合价, 规费合价, 利润合价) VALUES ");
    // Unlike the coefficient items, the source here is LRH and the code joins DEBH and DEBH_. The
    // unit, quantity 1 and the HJ price and total are shared, and the description is a fixed text.
    QTest::newRow("measures of the first kind")
        << Mapping::MeasuresOne << lumpSum << noMemo
        << QStringList{measureHead + QStringLiteral("('9999','011707001001','安全文明施工','元',"
                                                    "'措施费1',1,1500.00,1500.00,1,2,3,4,5,6)"),
                       measureHead + QStringLiteral("('9999','011707002001','夜间施工','元',"
                                                    "'措施费1',1,0,0,0,0,0,0,0,0)")};

    // Record 1 has a quantity and record 2 does not, and only record 2's name and unit use
    // full-width letters and digits.
    const Columns unpriced = {
        {QStringLiteral("LRH"), {QStringLiteral("7777"), QStringLiteral("7777")}},
        {QStringLiteral("MCGG"), {QStringLiteral("地砖"), QStringLiteral("钢筋")}},
        {QStringLiteral("GG"), {QStringLiteral("600×600"), QStringLiteral("ＨＲＢ４００")}},
        {QStringLiteral("LB"), {QStringLiteral("主材"), QStringLiteral("设备")}},
        {QStringLiteral("DW"), {QStringLiteral("m2"), QStringLiteral("ｔ")}},
        {QStringLiteral("DJ"), {QStringLiteral("10"), QStringLiteral("4000")}},
        {QStringLiteral("CGF"), {QStringLiteral("0.25"), QStringLiteral("0")}},
        {QStringLiteral("HJL"), {QStringLiteral("4"), QStringLiteral("0")}},
        {QStringLiteral("HJ"), {QStringLiteral("41.00"), QStringLiteral("100")}},
        {QStringLiteral("HJ_ZC"), {QStringLiteral("41"), QStringLiteral("0")}},
        {QStringLiteral("HJ_SB"), {QStringLiteral("0"), QStringLiteral("100")}},
        {QStringLiteral("HJ_GF"), {QStringLiteral("0.5"), QStringLiteral("0")}},
        {QStringLiteral("HJ_LR"), {QStringLiteral("0.7"), QStringLiteral("0")}},
    };
    // There are no unit price columns besides the one price, and the totals are limited to the
    // main material, equipment, fee and profit totals.
    const QString unpricedHead = QStringLiteral(
        "INSERT  INTO 清单计价表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, 合价,   "
        "主材费合价, 设备费合价,规费合价, 利润合价) VALUES ");
    // The name key and unit key columns hold the folded name and unit used to group materials.
    const QString materialHead = QStringLiteral(
        "INSERT  INTO 主材表 (来源, 材料名称, 类别属性, 单位, 名称键, 单位键, 单价,  "
        "数量, 合价) VALUES ");
    // The material list gets the half-width name and unit as group keys; the bill items do not.
    QTest::newRow("unpriced materials: two walks, no unit price without a quantity")
        << Mapping::UnpricedMaterials << unpriced << noMemo
        << QStringList{
               unpricedHead + QStringLiteral("('0002','单列未计价材1','地砖 600×600','m2','主材',4,"
                                             "10.25,41.00,41,0,0.5,0.7)"),
               unpricedHead +
                   QStringLiteral("('0002','单列未计价材2','钢筋 ＨＲＢ４００','ｔ','设备',"
                                  "0,NULL,100,0,100,0,0)"),
               materialHead + QStringLiteral("('0002','地砖 600×600','主材','m2','地砖 600×600',"
                                             "'m2',10.25,4,41)"),
               materialHead +
                   QStringLiteral("('0002','钢筋 ＨＲＢ４００','设备','ｔ','钢筋 HRB400',"
                                  "'t',4000,0,0)")};

    // This column list adds the purchase fee and loss factor to the one used for the unpriced
    // materials.
    const QString materialListHead = QStringLiteral(
        "INSERT  INTO 主材表 (来源, 材料名称, 类别属性, 单位, 名称键, 单位键, 单价, 采保费, "
        "损耗系数, 数量, 合价) VALUES ");
    // DJ 12.500 keeps its trailing zeros, and the fields are listed in reverse of the statement
    // order.
    QTest::newRow("main materials keep the cells as written")
        << Mapping::Materials
        << Columns{{QStringLiteral("HJ"), {QStringLiteral("5")}},
                   {QStringLiteral("HJL"), {QStringLiteral("4")}},
                   {QStringLiteral("XHL"), {QStringLiteral("3")}},
                   {QStringLiteral("CGF"), {QStringLiteral("2")}},
                   {QStringLiteral("DJ"), {QStringLiteral("12.500")}},
                   {QStringLiteral("DW"), {QStringLiteral("t")}},
                   {QStringLiteral("LB"), {QStringLiteral("材料")}},
                   {QStringLiteral("MCGG"), {QStringLiteral("水泥 P.O42.5")}},
                   {QStringLiteral("LRH"), {QStringLiteral("0001")}}}
        << noMemo
        << QStringList{materialListHead +
                       QStringLiteral("('0001','水泥 P.O42.5','材料','t','水泥 P.O42.5','t',"
                                      "12.500,2,3,4,5)")};

    // Full-width letters, digits, signs and the ideographic space fold in the keys only; a
    // missing name or unit is keyed as the empty text.
    QTest::newRow("main materials keyed by the half-width name and unit")
        << Mapping::Materials
        << Columns{{QStringLiteral("LRH"), {QStringLiteral("0001"), QStringLiteral("0002")}},
                   {QStringLiteral("MCGG"), {QStringLiteral("钢筋　ＨＲＢ４００（Φ２５）")}},
                   {QStringLiteral("LB"), {QStringLiteral("主材"), QStringLiteral("主材")}},
                   {QStringLiteral("DW"), {QStringLiteral("ｔ")}},
                   {QStringLiteral("DJ"), {QStringLiteral("4100"), QStringLiteral("7")}},
                   {QStringLiteral("CGF"), {QStringLiteral("0"), QStringLiteral("0")}},
                   {QStringLiteral("XHL"), {QStringLiteral("1"), QStringLiteral("1")}},
                   {QStringLiteral("HJL"), {QStringLiteral("2"), QStringLiteral("1")}},
                   {QStringLiteral("HJ"), {QStringLiteral("8200"), QStringLiteral("7")}}}
        << noMemo
        << QStringList{materialListHead +
                           QStringLiteral("('0001','钢筋　ＨＲＢ４００（Φ２５）','主材',"
                                          "'ｔ','钢筋 HRB400(Φ25)','t',4100,0,1,2,"
                                          "8200)"),
                       materialListHead + QStringLiteral("('0002','','主材','','','',7,0,1,1,7)")};

    // DJ_JJ goes to the quota unit price, DJ to the unit price and HJL to the quantity.
    QTest::newRow("labour, material and machine list")
        << Mapping::LabourMaterialMachine
        << Columns{{QStringLiteral("HJL"), {QStringLiteral("3")}},
                   {QStringLiteral("DJ"), {QStringLiteral("2")}},
                   {QStringLiteral("DJ_JJ"), {QStringLiteral("1")}},
                   {QStringLiteral("DW"), {QStringLiteral("工日")}},
                   {QStringLiteral("LB"), {QStringLiteral("人工")}},
                   {QStringLiteral("MCGG"), {QStringLiteral("综合工日")}},
                   {QStringLiteral("LRH"), {QStringLiteral("0001")}}}
        << noMemo
        << QStringList{QStringLiteral(
               "INSERT  INTO 工料机表 (来源, 材料名称, 类别属性, 单位, 定额单价, 单价, 数量) "
               "VALUES ('0001','综合工日','人工','工日',1,2,3)")};

    // Only LRH, MCGG and HJL exist, and HJL is last, so the category, unit and both prices are all
    // expected to read its 3.
    QTest::newRow("a missing field reads the last field")
        << Mapping::LabourMaterialMachine
        << Columns{{QStringLiteral("LRH"), {QStringLiteral("0001")}},
                   {QStringLiteral("MCGG"), {QStringLiteral("综合工日")}},
                   {QStringLiteral("HJL"), {QStringLiteral("3")}}}
        << noMemo
        << QStringList{QStringLiteral(
               "INSERT  INTO 工料机表 (来源, 材料名称, 类别属性, 单位, 定额单价, 单价, 数量) "
               "VALUES ('0001','综合工日','3','3',3,3,3)")};
}

// This runs one row's mapping on a fresh context and compares every queued statement, spliced, in
// queue order. The count and order of statements count as much as their text.
void TestMappings::statements() {
    QFETCH(Mapping, mapping);
    QFETCH(Columns, columns);
    QFETCH(QByteArray, memo);
    QFETCH(QStringList, expected);

    ImportContext context;
    // The coefficient and unpriced material rows expect this code as their source, so it must be
    // set before the mapping runs.
    context.unitCode = QStringLiteral("0002");
    ScriptedProgress progress;
    runMapping(mapping, makeTable(columns), context, progress, memo);

    QStringList actual;
    for (qsizetype k = 0; k < context.importStatements.size(); ++k)
        actual << spliced(context.importStatements.statement(k));
    QCOMPARE(actual, expected);
}

// Each mapping is expected to show exactly the one status text listed for it.
void TestMappings::progressPerRecord_data() {
    QTest::addColumn<Mapping>("mapping");
    QTest::addColumn<QString>("status");
    QTest::newRow("project list") << Mapping::ProjectList << QStringLiteral("导入专业工程列表");
    QTest::newRow("price summary") << Mapping::PriceSummary << QStringLiteral("导入总价汇总表");
    QTest::newRow("bill items") << Mapping::BillItems << QStringLiteral("导入清单计价表");
    QTest::newRow("coefficient items")
        << Mapping::CoefficientItems << QStringLiteral("导入按系数计取的项目");
    QTest::newRow("unpriced materials")
        << Mapping::UnpricedMaterials << QStringLiteral("导入单列未计价材料");
    QTest::newRow("measures one") << Mapping::MeasuresOne << QStringLiteral("导入措施费一");
    QTest::newRow("measures two") << Mapping::MeasuresTwo << QStringLiteral("导入措施费二");
    QTest::newRow("materials") << Mapping::Materials << QStringLiteral("导入主材表");
    QTest::newRow("labour list") << Mapping::LabourMaterialMachine
                                 << QStringLiteral("导入工料机表");
}

// This runs every mapping on a three-record table with only an MC field. It checks the status, the
// number of pumps and that the position is 1, 2 and 3 at those pumps.
void TestMappings::progressPerRecord() {
    QFETCH(Mapping, mapping);
    QFETCH(QString, status);

    const DbfTable table = makeTable(
        {{QStringLiteral("MC"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}});
    ImportContext context;
    ScriptedProgress progress;
    qint64 lastPosition = 0;
    bool inOrder = true;
    // The position is read at each pump. inOrder stays true only if every pump sees exactly one
    // more than the previous, starting from 1.
    progress.onPump([&](qint64) {
        inOrder = inOrder && progress.position() == lastPosition + 1;
        lastPosition = progress.position();
    });
    runMapping(mapping, table, context, progress);

    QCOMPARE(progress.statuses(), QStringList{status});
    // One pump per record, after its position (the unpriced materials' first walk is silent).
    QCOMPARE(progress.pumps(), 3);
    QVERIFY(inOrder);
    // After the last record, the position is expected back at 0.
    QCOMPARE(progress.position(), 0);
}

// Record 1 (P, Q) is the project itself, so only records 2 and 3 are expected in the unit project
// list.
void TestMappings::unitProjectList() {
    const DbfTable table = makeTable({
        {QStringLiteral("NAME"),
         {QStringLiteral("P"), QStringLiteral("0001"), QStringLiteral("0002")}},
        {QStringLiteral("ZY"),
         {QStringLiteral("Q"), QStringLiteral("建筑"), QStringLiteral("安装")}},
        {QStringLiteral("GCMC"),
         {QStringLiteral("项目"), QStringLiteral("土建"), QStringLiteral("给排水")}},
    });
    ImportContext context;
    // A preset entry must be gone afterwards, which shows that the list is replaced, not appended
    // to.
    context.unitProjectList.append({QStringLiteral("old"), {}, {}});
    ScriptedProgress progress;
    MapProjectList(table, table.recordCount, context, progress);

    QCOMPARE(context.unitProjectList.size(), 2);
    QCOMPARE(context.unitProjectList.at(0).code, QStringLiteral("0001"));
    QCOMPARE(context.unitProjectList.at(0).category, QStringLiteral("建筑"));
    QCOMPARE(context.unitProjectList.at(0).name, QStringLiteral("土建"));
    QCOMPARE(context.unitProjectList.at(1).code, QStringLiteral("0002"));
    QCOMPARE(context.unitProjectList.at(1).name, QStringLiteral("给排水"));
}

// The unit code is the first four GBK bytes of record 1's LRH. Each Chinese character here takes
// two bytes, so the second row keeps two characters. In the third row, A plus one character is 3
// bytes, and the next character would make 5, so it stops there.
void TestMappings::unitCode_data() {
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("unitCode");
    QTest::newRow("first four bytes of record 1")
        << QStringList{QStringLiteral("00030001"), QStringLiteral("00040002")}
        << QStringLiteral("0003");
    QTest::newRow("counted in GBK bytes")
        << QStringList{QStringLiteral("土建01")} << QStringLiteral("土建");
    QTest::newRow("a character is never cut")
        << QStringList{QStringLiteral("A土建")} << QStringLiteral("A土");
    // With no record to read, the preset prev must still be replaced, by an empty code.
    QTest::newRow("no records: empty") << QStringList{} << QString();
}

// QStringList(n) gives n empty SM cells, so no record points into a memo, and the memo view is
// empty.
void TestMappings::unitCode() {
    QFETCH(QStringList, sources);
    QFETCH(QString, unitCode);

    ImportContext context;
    context.unitCode = QStringLiteral("prev");
    ScriptedProgress progress;
    const DbfTable table = makeTable(
        {{QStringLiteral("LRH"), sources}, {QStringLiteral("SM"), QStringList(sources.size())}});
    MapBillItems(table, table.recordCount, {}, context, progress);
    QCOMPARE(context.unitCode, unitCode);
}

// There are texts at blocks 8, 9 and 10. Block 10 holds 56 bytes, which fill its 64-byte block
// after the 8-byte prefix.
void TestMappings::memoText_data() {
    QTest::addColumn<QByteArray>("memo");
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QString>("text");

    const QByteArray memo = memoWith({{8, Gbk::encode(QStringLiteral("第一行\r\n第二行"))},
                                      {9, QByteArray("it's \"ok\"")},
                                      {10, QByteArray(56, 'x')}});
    // The header is all zeros, so block 0's text begins with a zero byte and reads empty.
    QTest::newRow("block 0 of a zero header is empty") << memo << QStringLiteral("0") << QString();
    QTest::newRow("line breaks become two blanks")
        << memo << QStringLiteral("8") << QStringLiteral("第一行  第二行");
    QTest::newRow("apostrophes and quotes kept")
        << memo << QStringLiteral("9") << QStringLiteral("it's \"ok\"");
    // Cutting the memo to 10 * 64 + 8 + 20 bytes leaves 20 x and no ending zero, so the text runs
    // to the memo's end.
    QTest::newRow("text up to the end of the memo")
        << memo.left(10 * 64 + 8 + 20) << QStringLiteral("10") << QString(20, u'x');
    QTest::newRow("block beyond the end") << memo << QStringLiteral("11") << QString();
    // 2147483647 is the largest 32-bit int, and that block number times 64 does not fit in 32
    // bits.
    QTest::newRow("huge block number") << memo << QStringLiteral("2147483647") << QString();
    QTest::newRow("negative block number") << memo << QStringLiteral("-3") << QString();
    QTest::newRow("no memo Segment") << QByteArray() << QStringLiteral("8") << QString();
}

// MemoText takes the whole memo and the pointer as text and returns the decoded text, or empty
// when there is none.
void TestMappings::memoText() {
    QFETCH(QByteArray, memo);
    QFETCH(QString, pointer);
    QFETCH(QString, text);
    QCOMPARE(MemoText(memo, pointer), text);
}

// Each row reads the listed pointers with one reader in order, then checks the texts and whether
// the reader reports an overrun.
void TestMappings::memoTextsOfATable_data() {
    QTest::addColumn<QByteArray>("memo");
    QTest::addColumn<QStringList>("pointers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("overrun");

    // Blocks 8 and 9 are read in a mixed order, and block 0 is read between them. None of these
    // reads is expected to raise an overrun.
    const QByteArray sound = memoWith({{8, QByteArray("eight")}, {9, QByteArray("nine")}});
    QTest::newRow("sound memo")
        << sound << QStringList{QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("8")}
        << QStringList{QStringLiteral("nine"), QString(), QStringLiteral("eight")} << false;
    // Texts of 1 016 and 952 bytes would overlap; together they hold more than the memo.
    const QByteArray runOn = QByteArray(512, '\0') + QByteArray(16 * 64, 'A');
    QTest::newRow("a memo without zero bytes, block after block")
        << runOn
        << QStringList{QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
                       QStringLiteral("0")}
        << QStringList{QString(1016, u'A'), QString(), QString(), QString()} << true;
    // Block 9 lies inside the text of block 8; a sound memo never points into another text.
    QTest::newRow("a text inside another")
        << (memoWith({{8, QByteArray(100, 'a')}}) + QByteArray(64, '\0'))
        << QStringList{QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("8")}
        << QStringList{QString(100, u'a'), QString(), QString(100, u'a')} << true;
    // The 8 bytes of 1 keep block 8's prefix nonzero, and 70000 x have no ending zero. The text is
    // cut at 65536 characters and the overrun is reported.
    QTest::newRow("a text longer than 64 KB is cut")
        << (QByteArray(512, '\0') + QByteArray(8, '\1') + QByteArray(70000, 'x'))
        << QStringList{QStringLiteral("8")} << QStringList{QString(64 * 1024, u'x')} << true;
    // Read three times it would hold more than the memo; it is read once.
    const QByteArray once = memoWith({{8, QByteArray(600, 'y')}});
    QTest::newRow("the same block three times") << once << QStringList(3, QStringLiteral("8"))
                                                << QStringList(3, QString(600, u'y')) << false;
}

// The memo texts of one table read together: what a damaged memo can cost stays within its
// size.
void TestMappings::memoTextsOfATable() {
    QFETCH(QByteArray, memo);
    QFETCH(QStringList, pointers);
    QFETCH(QStringList, texts);
    QFETCH(bool, overrun);
    // One reader serves every pointer of a table, so its spent size and its overrun flag carry
    // over from one text() call to the next.
    MemoTexts reader(memo);
    QStringList read;
    for (const QString& pointer : std::as_const(pointers))
        read << reader.text(pointer);
    QCOMPARE(read, texts);
    QCOMPARE(reader.overrun(), overrun);
}

// Pointers 8 and 9 read a sound memo without any note. On the run-on memo, 9 overlaps 8, and the
// expectation is still both statements but exactly one reason.
void TestMappings::damagedMemoIsNoted() {
    const DbfTable table = makeTable(
        {{QStringLiteral("LRH"), {QStringLiteral("00010001"), QStringLiteral("00010002")}},
         {QStringLiteral("SM"), {QStringLiteral("8"), QStringLiteral("9")}}});
    // One progress object serves both runs, since only the contexts are compared.
    ScriptedProgress progress;
    ImportContext sound;
    MapBillItems(table, 2, memoWith({{8, QByteArray("a")}, {9, QByteArray("b")}}), sound, progress);
    QVERIFY(sound.incompleteReasons.isEmpty());
    ImportContext damaged;
    const QByteArray runOn = QByteArray(512, '\0') + QByteArray(16 * 64, 'A');
    MapBillItems(table, 2, runOn, damaged, progress);
    QCOMPARE(damaged.importStatements.size(), 2);
    QCOMPARE(damaged.incompleteReasons,
             QStringList{QStringLiteral("清单的备注数据损坏，部分说明没有读出")});
}

// Unpriced materials with two records give two bill item statements followed by two material
// statements. This is why 0 and 1 share a text, 2 and 3 share one, and 1 and 2 do not.
void TestMappings::statementTextsAreShared() {
    // Every statement of one kind carries the same text object, so the database prepares it
    // once and the texts cost no memory per row.
    const DbfTable table =
        makeTable({{QStringLiteral("MC"), {QStringLiteral("a"), QStringLiteral("b")}}});
    ImportContext context;
    ScriptedProgress progress;
    MapUnpricedMaterials(table, table.recordCount, context, progress);
    QCOMPARE(context.importStatements.size(), 4);
    QVERIFY(sameText(context.importStatements.statement(0), context.importStatements.statement(1)));
    QVERIFY(sameText(context.importStatements.statement(2), context.importStatements.statement(3)));
    QVERIFY(
        !sameText(context.importStatements.statement(1), context.importStatements.statement(2)));
}

// This defines main with a GUI-less application. The moc file included after it holds the
// meta-object code for the Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(TestMappings)
#include "tst_mappings.moc"
