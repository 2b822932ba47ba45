/*
 * Turns the tables of one unit project's group into INSERT statements that are appended to
 * context.importStatements, one per record in record order, or two per record for the unpriced
 * materials. mapPricedLines serves the bill items and the measures of the second kind. mapLumpSums
 * serves the coefficient items and the measures of the first kind, with a callback that supplies
 * their source and code. MapBillItems sets context.unitCode, and MapCoefficientItems and
 * MapUnpricedMaterials use it as their source, so they take whatever code the last MapBillItems
 * left there. Each mapping counts its records on the progress position and sets it back to 0 when
 * done.
 */
#include "itemmapping.h"

#include "gbk.h"
#include "halfwidth.h"
#include "importcontext.h"
#include "memotexts.h"
#include "numbertext.h"
#include "progress.h"
#include "tablecolumns.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// The nine unit prices and the nine totals of a priced line, in statement order.
struct PricedLineColumns {
    // Positions of DJ … DJ_LR, in the same order as the SQL's 单价 … 利润单价 columns; the totals below
    // follow 合价 … 利润合价 the same way.
    std::array<int, 9> unitPrices;
    std::array<int, 9> totals;

    // Each column is looked up by name once per table, not once per record.
    explicit PricedLineColumns(const TableColumns& columns)
        : unitPrices{columns.position(QStringLiteral("DJ")),
                     columns.position(QStringLiteral("DJ_RG")),
                     columns.position(QStringLiteral("DJ_CL")),
                     columns.position(QStringLiteral("DJ_ZC")),
                     columns.position(QStringLiteral("DJ_SB")),
                     columns.position(QStringLiteral("DJ_JX")),
                     columns.position(QStringLiteral("DJ_FY")),
                     columns.position(QStringLiteral("DJ_GF")),
                     columns.position(QStringLiteral("DJ_LR"))},
          totals{
              columns.position(QStringLiteral("HJ")),    columns.position(QStringLiteral("HJ_RG")),
              columns.position(QStringLiteral("HJ_CL")), columns.position(QStringLiteral("HJ_ZC")),
              columns.position(QStringLiteral("HJ_SB")), columns.position(QStringLiteral("HJ_JX")),
              columns.position(QStringLiteral("HJ_FY")), columns.position(QStringLiteral("HJ_GF")),
              columns.position(QStringLiteral("HJ_LR"))} {}
};

// The totals of a line charged as a whole: 合价 and the six parts that such lines carry.
struct LumpSumColumns {
    int total;
    // Six parts: 主材 (ZC) and 设备 (SB) are left out, matching the six 合价 columns after 合价 in both
    // lump-sum SQL texts.
    std::array<int, 6> parts;

    explicit LumpSumColumns(const TableColumns& columns)
        : total(columns.position(QStringLiteral("HJ"))),
          parts{columns.position(QStringLiteral("HJ_RG")),
                columns.position(QStringLiteral("HJ_CL")),
                columns.position(QStringLiteral("HJ_JX")),
                columns.position(QStringLiteral("HJ_FY")),
                columns.position(QStringLiteral("HJ_GF")),
                columns.position(QStringLiteral("HJ_LR"))} {}
};

// The form shared by the bill items and the measures of the second kind: five texts (the
// description either from the memo or fixed in the statement text) and nineteen numbers.
void mapPricedLines(const DbfTable& table, qint64 records, const QString& sql, QByteArrayView memo,
                    bool descriptionFromMemo, ImportContext& context, Progress& progress) {
    // The positions are looked up once, before the loop; the loop only reads cells by position.
    const TableColumns columns(table);
    const int lrh = columns.position(QStringLiteral("LRH"));
    const int debh = columns.position(QStringLiteral("DEBH"));
    const int debhSuffix = columns.position(QStringLiteral("DEBH_"));
    const int demc = columns.position(QStringLiteral("DEMC"));
    const int dedw = columns.position(QStringLiteral("DEDW"));
    const int sm = columns.position(QStringLiteral("SM"));
    const int gclgs = columns.position(QStringLiteral("GCLGS"));
    const PricedLineColumns priced(columns);
    // Memo texts are paid from the file's budget. A pointer that repeats gives back the text
    // already read instead of a second copy.
    MemoTexts memoTexts(memo, &context.budget);

    StatementList& list = context.importStatements;
    // Records count from 1. For the bill items each statement gets 5 texts, the quantity, 9 unit
    // prices and 9 totals, which fills the 24 placeholders. For the measures of the second kind
    // the description is fixed in the SQL, so 23 values fill its 23 placeholders.
    for (qint64 j = 1; j <= records; ++j) {
        // Starts a statement; the values added after it fill its placeholders in order, so the
        // order of the add calls below must match the SQL's column list.
        list.add(sql);
        list.addText(columns.cell(j, lrh));
        // DEBH and DEBH_ are joined into one text for 项目编码.
        list.addText({columns.cell(j, debh), columns.cell(j, debhSuffix)});
        list.addText(columns.cell(j, demc));
        list.addText(columns.cell(j, dedw));
        // Without a memo nothing is added here, because the SQL then carries the description as a
        // literal.
        if (descriptionFromMemo)
            list.addText(QStringView(memoTexts.text(columns.cell(j, sm))));
        // Numbers are written bare, as the cell's own text, without being converted.
        list.addBare(columns.cell(j, gclgs));
        for (int position : priced.unitPrices)
            list.addBare(columns.cell(j, position));
        for (int position : priced.totals)
            list.addBare(columns.cell(j, position));
        progress.setPosition(j);
        progress.pump();
    }
    // Sets the position back once the table is done, so the next table starts from 0.
    progress.setPosition(0);
    // A damaged memo does not stop the import. The rows are still written, with descriptions that
    // are empty or cut short, and the reason marks the file as incomplete.
    if (memoTexts.overrun())
        context.incompleteReasons << QStringLiteral("清单的备注数据损坏，部分说明没有读出");
}

// The form shared by the items charged by coefficient and the measures of the first kind: a
// source, a code and a name, then the total as unit price and as total, and its six parts.
// Only where the source and the code come from differs: addSourceAndCode adds both texts.
template <typename AddSourceAndCode>
void mapLumpSums(const TableColumns& columns, qint64 records, const QString& sql,
                 AddSourceAndCode addSourceAndCode, ImportContext& context, Progress& progress) {
    const int mc = columns.position(QStringLiteral("MC"));
    const LumpSumColumns lump(columns);
    StatementList& list = context.importStatements;
    for (qint64 j = 1; j <= records; ++j) {
        // These lines have a quantity of 1 in the SQL, so the total goes in twice: once as 单价 and
        // once as 合价. Together with the two texts from the callback, the name and the six parts,
        // that makes the 11 placeholders of either lump-sum SQL.
        const QByteArrayView total = columns.cell(j, lump.total);
        list.add(sql);
        // The callback must add exactly two texts, the source and then the code, or every later
        // value lands in the wrong column.
        addSourceAndCode(list, j);
        list.addText(columns.cell(j, mc));
        list.addBare(total);
        list.addBare(total);
        for (int position : lump.parts)
            list.addBare(columns.cell(j, position));
        progress.setPosition(j);
        progress.pump();
    }
    progress.setPosition(0);
}

// A computed number as written into a statement ("%.13g").
void addComputed(StatementList& list, double value) {
    // 13 significant digits, so 1.0 / 3 is written as 0.3333333333333.
    list.addBare(QStringView(NumberText::g13(value)));
}

// A numbered code: the prefix (UTF-8) followed by the number in decimal.
void addNumbered(StatementList& list, QByteArrayView prefix, qint64 number) {
    // 24 characters hold any qint64 in decimal (at most 19 digits and a sign), so to_chars always
    // fits. For example, prefix 系数项目 with number 12 gives the text 系数项目12.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    list.addText({prefix, QByteArrayView(digits, end - digits)});
}

} // namespace

QString MemoText(QByteArrayView memo, const QString& pointer) {
    // Each call builds a new reader without a budget, so nothing is cached between calls and an
    // overrun is not reported.
    return MemoTexts(memo).text(pointer);
}

void MapBillItems(const DbfTable& table, qint64 records, QByteArrayView memo,
                  ImportContext& context, Progress& progress) {
    progress.setStatus(QStringLiteral("导入清单计价表"));
    const QString sql = QStringLiteral(
        "INSERT  INTO 清单计价表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, "
        "人工费单价, 材料费单价, 主材费单价, 设备费单价, 机械费单价, 管理费单价, 规费单价, "
        "利润单价, 合价, 人工费合价, 材料费合价, 主材费合价, 设备费合价, 机械费合价, 管理费合价, "
        "规费合价, 利润合价) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    mapPricedLines(table, records, sql, memo, true, context, progress);

    // The coefficient items and unpriced materials of this group carry no source code of
    // their own; they take the unit project's code from the first bill item.
    const TableColumns columns(table);
    // Read after the loop, from record 1's LRH cell, and converted to a QString, which the two
    // later mappings turn back into UTF-8.
    context.unitCode = Gbk::leftBytes(columns.text(1, columns.position(QStringLiteral("LRH"))), 4);
}

void MapMeasuresTwo(const DbfTable& table, qint64 records, ImportContext& context,
                    Progress& progress) {
    progress.setStatus(QStringLiteral("导入措施费二"));
    const QString sql = QStringLiteral(
        "INSERT  INTO 措施费表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, "
        "人工费单价, 材料费单价, 主材费单价, 设备费单价, 机械费单价, 管理费单价, 规费单价, "
        "利润单价, 合价, 人工费合价, 材料费合价, 主材费合价, 设备费合价, 机械费合价, 管理费合价, "
        "规费合价, 利润合价) VALUES (?,?,?,?,'措施费2',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // An empty memo view and no description from the memo: 措施费2 is fixed in the SQL instead.
    mapPricedLines(table, records, sql, {}, false, context, progress);
}

void MapCoefficientItems(const DbfTable& table, qint64 records, ImportContext& context,
                         Progress& progress) {
    progress.setStatus(QStringLiteral("导入按系数计取的项目"));
    const QString sql = QStringLiteral(
        "INSERT  INTO 清单计价表 (来源, 项目编码, 项目名称, 计量单位,  工程量, 单价,  合价, "
        "人工费合价, 材料费合价,  机械费合价, 管理费合价, 规费合价, 利润合价) VALUES "
        "(?,?,?,'元',1,?,?,?,?,?,?,?,?)");

    const TableColumns columns(table);
    // The source is taken once from context.unitCode, so every record of this table gets the same
    // one.
    const QByteArray source = context.unitCode.toUtf8();
    const QByteArray code = QStringLiteral("系数项目").toUtf8();
    mapLumpSums(
        columns, records, sql,
        [&](StatementList& list, qint64 j) {
            list.addText(source);
            // j restarts at 1 for each table, so the numbers count from 系数项目1 within each Segment.
            addNumbered(list, code, j);
        },
        context, progress);
}

void MapUnpricedMaterials(const DbfTable& table, qint64 records, ImportContext& context,
                          Progress& progress) {
    progress.setStatus(QStringLiteral("导入单列未计价材料"));
    const QString itemSql = QStringLiteral(
        "INSERT  INTO 清单计价表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, 合价,   "
        "主材费合价, 设备费合价,规费合价, 利润合价) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    const QString materialSql = QStringLiteral(
        "INSERT  INTO 主材表 (来源, 材料名称, 类别属性, 单位, 名称键, 单位键, 单价,  数量, 合价) "
        "VALUES (?,?,?,?,?,?,?,?,?)");

    const TableColumns columns(table);
    const int mcgg = columns.position(QStringLiteral("MCGG"));
    const int gg = columns.position(QStringLiteral("GG"));
    const int dw = columns.position(QStringLiteral("DW"));
    const int lb = columns.position(QStringLiteral("LB"));
    const int hjl = columns.position(QStringLiteral("HJL"));
    const int hj = columns.position(QStringLiteral("HJ"));
    const int dj = columns.position(QStringLiteral("DJ"));
    const int cgf = columns.position(QStringLiteral("CGF"));
    // The four 合价 parts that this table carries: 主材, 设备, 规费 and 利润.
    const std::array<int, 4> parts = {
        columns.position(QStringLiteral("HJ_ZC")), columns.position(QStringLiteral("HJ_SB")),
        columns.position(QStringLiteral("HJ_GF")), columns.position(QStringLiteral("HJ_LR"))};
    const auto addName = [&](StatementList& list, qint64 j) {
        // Name and specification are joined with one blank: for example 钢管 and DN20 give 钢管 DN20.
        // An empty GG leaves a trailing blank.
        list.addText({columns.cell(j, mcgg), " ", columns.cell(j, gg)});
    };
    const QByteArray source = context.unitCode.toUtf8();
    const QByteArray code = QStringLiteral("单列未计价材").toUtf8();
    StatementList& list = context.importStatements;

    // First walk: each material as a bill item. Its unit price is the total over the
    // quantity; without a quantity there is no unit price (NULL).
    for (qint64 j = 1; j <= records; ++j) {
        const QByteArrayView quantity = columns.cell(j, hjl);
        const QByteArrayView total = columns.cell(j, hj);
        // The unit price is the parsed total over the parsed quantity: for example HJ 150 and HJL
        // 3 give 50. The quantity itself is still written as the cell reads.
        const double divisor = NumberText::parsePrefix(quantity);
        list.add(itemSql);
        // The 12 values, in order: source, numbered code, name, unit, LB (as 说明), quantity, unit
        // price, total and the four parts.
        list.addText(source);
        addNumbered(list, code, j);
        addName(list, j);
        list.addText(columns.cell(j, dw));
        list.addText(columns.cell(j, lb));
        // The quantity cell goes in bare, as it reads, whatever its parsed value.
        list.addBare(quantity);
        if (divisor == 0)
            list.addBare(QByteArrayView());
        else
            addComputed(list, NumberText::parsePrefix(total) / divisor);
        list.addBare(total);
        for (int position : parts)
            list.addBare(columns.cell(j, position));
    }

    // Second walk: each material into the material list, priced with its purchase charge,
    // with the half-width forms of name and unit that the checks group by.
    for (qint64 j = 1; j <= records; ++j) {
        const QByteArrayView quantity = columns.cell(j, hjl);
        // The material's price includes the purchase charge: for example DJ 40 and CGF 2 give 42.
        const double price = NumberText::parsePrefix(columns.cell(j, dj)) +
                             NumberText::parsePrefix(columns.cell(j, cgf));
        // The same name as addName builds, here decoded as text so that it can be folded for the
        // 名称键 key.
        const QString material = columns.text(j, mcgg) + QLatin1Char(' ') + columns.text(j, gg);
        const QByteArrayView unit = columns.cell(j, dw);
        list.add(materialSql);
        list.addText(source);
        addName(list, j);
        list.addText(columns.cell(j, lb));
        list.addText(unit);
        list.addText(QStringView(HalfWidth::fold(material)));
        // The unit key is folded straight from the cell's bytes, and decoding is skipped when they
        // are plain ASCII.
        AddFolded(list, unit);
        addComputed(list, price);
        list.addBare(quantity);
        // The total is computed from the price and the parsed quantity rather than taken from HJ:
        // 42 × 3 gives 126.
        addComputed(list, price * NumberText::parsePrefix(quantity));
        // Progress is counted only in the second walk, so the position runs through the records
        // once although each record makes two statements.
        progress.setPosition(j);
        progress.pump();
    }
    progress.setPosition(0);
}

void MapMeasuresOne(const DbfTable& table, qint64 records, ImportContext& context,
                    Progress& progress) {
    progress.setStatus(QStringLiteral("导入措施费一"));
    const QString sql = QStringLiteral(
        "INSERT  INTO 措施费表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, 合价, "
        "人工费合价, 材料费合价,  机械费合价, 管理费合价, 规费合价, 利润合价) VALUES "
        "(?,?,?,'元','措施费1',1,?,?,?,?,?,?,?,?)");

    const TableColumns columns(table);
    const int lrh = columns.position(QStringLiteral("LRH"));
    const int debh = columns.position(QStringLiteral("DEBH"));
    const int debhSuffix = columns.position(QStringLiteral("DEBH_"));
    // Source and code come from the record's own LRH and DEBH/DEBH_ cells, as for the bill items,
    // and not from the unit code.
    mapLumpSums(
        columns, records, sql,
        [&](StatementList& list, qint64 j) {
            list.addText(columns.cell(j, lrh));
            list.addText({columns.cell(j, debh), columns.cell(j, debhSuffix)});
        },
        context, progress);
}
