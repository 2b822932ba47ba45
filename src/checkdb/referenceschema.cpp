/*
 * Sets the reference's rows aside: they are moved from each import table into a copy named with
 * the reference prefix, then the comparison tables, the replaced totals views and the catalogue
 * rows of the analyses are added. SetAsideReference wraps all of it in one immediate transaction,
 * so any failure rolls back every table, row and view made so far. setAside works in a fixed
 * order: roles table, table copies, schema scripts, catalogue rows. ReferenceOf later reads the
 * reference's name back from the roles table.
 */
#include "referenceschema.h"

#include "connection.h"
#include "referencenames.h"
#include "sqlstatement.h"

namespace {

// What each catalogue row of the analyses against the reference explains, in catalogue order.
const std::array<QString, ReferenceNames::AnalysisCount> AnalysisNotes = {
    QStringLiteral("招标控制价（参照文件）的单位工程中有、投标文件同一单位工程中没有的清单项目（按"
                   "项目编码）；投标文件缺少整个单位工程时记一条，项目编码为空。"),
    QStringLiteral("投标文件中有、招标控制价同一单位工程中没有的清单项目（按项目编码）。"),
    QStringLiteral("同一单位工程、同一项目编码的工程量之和与招标工程量不同（相对误差超过百万分之一"
                   "）的清单项目。"),
    QStringLiteral("项目名称与招标清单不同的清单项目（去掉首尾空白、全角字符视同半角后比较）。"),
    QStringLiteral(
        "项目特征（说明）与招标清单不同的清单项目（去掉首尾空白、全角字符视同半角后比较）。"),
    QStringLiteral("计量单位与招标清单不同的清单项目（去掉首尾空白、全角字符视同半角后比较）。"),
    QStringLiteral(
        "投标文件中招标控制价没有的单位工程（工程名称去掉首尾空白、全角视同半角后比较）。"),
    QStringLiteral("综合单价比招标控制价的单价高出半分钱以上的清单项目，超出比例为高出的百分比。"),
    QStringLiteral("单位工程的含税总计高于招标控制价中同一单位工程的含税总计。"),
    QStringLiteral("投标总价（含税总计之和）高于招标控制价的总价：按规定应否决其投标。"),
    QStringLiteral("同一单位工程的规费费率与招标控制价不同（按0.01个百分点比较）。"),
    QStringLiteral("同一单位工程的税率（税金总计÷（含税总计－税金总计））与招标控制价不同（按0."
                   "01个百分点比较）。"),
};

// The reference's rows of an import table: its own 文件名称, or "name\unit project".
const QString OfReference =
    QStringLiteral(" WHERE 文件名称 = ?1 OR substr(文件名称, 1, length(?1) + 1) = ?1 || '\\'");

// The findings against the reference and the view of the tab 控制价对比: the rows of one unit
// project and code together (the whole bid's rows, without either, first).
const QString ComparisonSchema = QStringLiteral(R"(
CREATE TABLE 控制价对比结果 (
    单位工程 TEXT, 项目编码 TEXT, 项目名称 TEXT, 计量单位 TEXT, 投标文件 TEXT,
    工程量 REAL, 招标工程量 REAL, 单价 REAL, 控制价单价 REAL, 超出比例 REAL,
    检查结果 TEXT, 说明 TEXT, 次序 INTEGER
);
CREATE VIEW 控制价对比查询 AS
SELECT 单位工程, 项目编码, 项目名称, 计量单位, 投标文件, 工程量, 招标工程量, 单价, 控制价单价,
       超出比例, 检查结果, 说明
FROM 控制价对比结果
ORDER BY 单位工程, 项目编码, 次序;
CREATE TABLE 报价浮动率 (
    投标文件 TEXT, 单位工程 TEXT, 投标报价 REAL, 控制价 REAL, 报价浮动率 REAL, 次序 INTEGER
);
)");

// 总价表 with the control price: the bids as before plus 报价浮动率, (1 − bid ÷ control price) ×
// 100 to 2 decimals; below them the lowest, highest and mean as before and the control price.
const QString TotalsSchema = QStringLiteral(R"(
DROP VIEW 总价表查询合计查询;
DROP VIEW 总价表查询;
CREATE VIEW 总价表查询 AS
WITH 每家 AS (
    SELECT coalesce(文件名称, '') AS 投标文件, min(rowid) AS 次序,
           total(含税总计) AS 含税总计, total(分部分项清单合计) AS 分部分项清单合计,
           total(措施清单一合计) AS 措施清单一合计, total(措施清单二合计) AS 措施清单二合计,
           total(规费总计) AS 规费总计, total(税金总计) AS 税金总计,
           total(人工费总计) AS 人工费总计, total(材料费总计) AS 材料费总计,
           total(主材费总计) AS 主材费总计, total(设备费总计) AS 设备费总计,
           total(机械费总计) AS 机械费总计, total(管理费总计) AS 管理费总计,
           total(利润总计) AS 利润总计, total(其他总计) AS 其他总计
    FROM 总价汇总表
    GROUP BY coalesce(文件名称, '')
), 控制价 AS (SELECT total(含税总计) AS 总价 FROM 控制价_总价汇总表)
SELECT 投标文件, 含税总计, 分部分项清单合计, 措施清单一合计, 措施清单二合计, 规费总计, 税金总计,
       rank() OVER (ORDER BY 含税总计) AS 报价排名,
       CASE WHEN avg(含税总计) OVER () <> 0
            THEN round((含税总计 / avg(含税总计) OVER () - 1) * 100, 2) END AS 与均价偏差百分比,
       人工费总计, 材料费总计, 主材费总计, 设备费总计, 机械费总计, 管理费总计, 利润总计, 其他总计,
       CASE WHEN 控制价.总价 <> 0 THEN round((1 - 含税总计 / 控制价.总价) * 100, 2) END AS 报价浮动率
FROM 每家, 控制价
ORDER BY 次序;
CREATE VIEW 总价表查询合计查询 AS
WITH 各家 AS (SELECT * FROM 总价表查询),
统计 AS (
    SELECT 1 AS 次序, '最低报价' AS 投标文件,
           min(含税总计) AS 含税总计, min(分部分项清单合计) AS 分部分项清单合计,
           min(措施清单一合计) AS 措施清单一合计, min(措施清单二合计) AS 措施清单二合计,
           min(规费总计) AS 规费总计, min(税金总计) AS 税金总计,
           min(人工费总计) AS 人工费总计, min(材料费总计) AS 材料费总计, min(主材费总计) AS 主材费总计,
           min(设备费总计) AS 设备费总计, min(机械费总计) AS 机械费总计, min(管理费总计) AS 管理费总计,
           min(利润总计) AS 利润总计, min(其他总计) AS 其他总计
    FROM 各家 HAVING count(*) > 0
    UNION ALL
    SELECT 2, '最高报价',
           max(含税总计), max(分部分项清单合计), max(措施清单一合计), max(措施清单二合计),
           max(规费总计), max(税金总计), max(人工费总计), max(材料费总计), max(主材费总计),
           max(设备费总计), max(机械费总计), max(管理费总计), max(利润总计), max(其他总计)
    FROM 各家 HAVING count(*) > 0
    UNION ALL
    SELECT 3, '平均报价',
           round(avg(含税总计), 2), round(avg(分部分项清单合计), 2), round(avg(措施清单一合计), 2),
           round(avg(措施清单二合计), 2), round(avg(规费总计), 2), round(avg(税金总计), 2),
           round(avg(人工费总计), 2), round(avg(材料费总计), 2), round(avg(主材费总计), 2),
           round(avg(设备费总计), 2), round(avg(机械费总计), 2), round(avg(管理费总计), 2),
           round(avg(利润总计), 2), round(avg(其他总计), 2)
    FROM 各家 HAVING count(*) > 0
    UNION ALL
    SELECT 4, '招标控制价',
           total(含税总计), total(分部分项清单合计), total(措施清单一合计), total(措施清单二合计),
           total(规费总计), total(税金总计), total(人工费总计), total(材料费总计), total(主材费总计),
           total(设备费总计), total(机械费总计), total(管理费总计), total(利润总计), total(其他总计)
    FROM 控制价_总价汇总表
), 均价 AS (SELECT avg(含税总计) AS 平均 FROM 各家),
控制价 AS (SELECT total(含税总计) AS 总价 FROM 控制价_总价汇总表)
SELECT 投标文件, 含税总计, 分部分项清单合计, 措施清单一合计, 措施清单二合计, 规费总计, 税金总计,
       NULL AS 报价排名,
       CASE WHEN 均价.平均 <> 0 THEN round((含税总计 / 均价.平均 - 1) * 100, 2) END AS 与均价偏差百分比,
       人工费总计, 材料费总计, 主材费总计, 设备费总计, 机械费总计, 管理费总计, 利润总计, 其他总计,
       CASE WHEN 控制价.总价 <> 0 THEN round((1 - 含税总计 / 控制价.总价) * 100, 2) END AS 报价浮动率
FROM 统计, 均价, 控制价
ORDER BY 次序;
)");

// Prepares, binds and runs one statement; a null name binds nothing, for texts without ?1, and any
// failure copies the statement's error into error.
bool run(Connection& db, const QString& sql, const QString& name, QString& error) {
    SqlStatement statement(db, sql);
    if (!statement.isValid() || (!name.isNull() && !statement.bindText(1, name)) ||
        !statement.run()) {
        error = statement.lastError();
        return false;
    }
    return true;
}

bool setAside(Connection& db, const QString& referenceName, const QStringList& bidNames,
              QString& error) {
    using namespace ReferenceNames;
    // The roles table is created without IF NOT EXISTS, so a database that was already set aside
    // fails here and the transaction rolls back.
    if (!db.execute(QStringLiteral("CREATE TABLE %1 (文件名称 TEXT, 角色 TEXT)").arg(RolesTable))) {
        error = db.lastError();
        return false;
    }
    // arg fills %1 with the table name and leaves %2, which each arg(role) below fills; the file
    // name is bound as ?1, not pasted into the text.
    const QString addRole =
        QStringLiteral("INSERT INTO %1 (文件名称, 角色) VALUES (?1, '%2')").arg(RolesTable);
    for (const QString& bid : bidNames)
        if (!run(db, addRole.arg(RoleBid), bid, error))
            return false;
    if (!run(db, addRole.arg(RoleReference), referenceName, error))
        return false;

    // For each import table an empty copy with the same columns is made (WHERE 0 copies no rows),
    // the reference's rows are copied into it, and only then deleted from the original, since
    // deleting first would lose them. OfReference matches the name itself or the name followed by
    // a backslash: for "A" it takes "A" and "A\土建" but not "AB".
    for (const QString& table : ImportTables) {
        const QString copy = TablePrefix + table;
        if (!run(db, QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2 WHERE 0").arg(copy, table),
                 QString(), error) ||
            !run(db,
                 QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(copy, table) + OfReference,
                 referenceName, error) ||
            !run(db, QStringLiteral("DELETE FROM %1").arg(table) + OfReference, referenceName,
                 error))
            return false;
    }

    // The totals script reads 控制价_总价汇总表, filled just above. Its 报价浮动率 is (1 − bid ÷ control price)
    // × 100 to 2 decimals, e.g. 950000 against 1000000 gives 5. With no bids the lowest, highest
    // and mean rows are left out by HAVING count(*) > 0, while the control price row always
    // appears.
    if (!db.executeScript(ComparisonSchema) || !db.executeScript(TotalsSchema)) {
        error = db.lastError();
        return false;
    }
    // One statement is rebound for each analysis: row k gets ID 19 + k, so the twelfth, 税率与控制价不同,
    // gets 30; each starts with 错误数量 0 and the tab caption as its 报表位置.
    SqlStatement catalogue(db,
                           QStringLiteral("INSERT INTO 目录表 (ID, 检查项目, 报表位置, 错误数量, "
                                          "说明) VALUES (?, ?, ?, 0, ?)"));
    for (int k = 0; k < AnalysisCount; ++k) {
        if (!catalogue.isValid() || !catalogue.bindInt64(1, FirstAnalysisId + k) ||
            !catalogue.bindText(2, AnalysisNames[k]) || !catalogue.bindText(3, TabCaption) ||
            !catalogue.bindText(4, AnalysisNotes[k]) || !catalogue.run()) {
            error = catalogue.lastError();
            return false;
        }
    }
    return true;
}

} // namespace

bool SetAsideReference(Connection& db, const QString& referenceName, const QStringList& bidNames,
                       QString& error) {
    // The write lock is taken before any change, so the work cannot stop half-way because a reader
    // holds the file.
    if (!db.beginImmediateTransaction()) {
        error = db.lastError();
        return false;
    }
    if (!setAside(db, referenceName, bidNames, error)) {
        db.rollbackTransaction();
        return false;
    }
    // A failed commit is also rolled back, so the connection is not left inside the transaction.
    if (!db.commitTransaction()) {
        error = db.lastError();
        db.rollbackTransaction();
        return false;
    }
    return true;
}

// Gives an empty text when the roles table does not exist (preparing fails), when no row has the
// reference role, or when reading fails, so a run without a reference reads as having none.
QString ReferenceOf(Connection& db) {
    SqlStatement query(
        db,
        QStringLiteral("SELECT 文件名称 FROM %1 WHERE 角色 = ?1").arg(ReferenceNames::RolesTable));
    if (!query.isValid() || !query.bindText(1, ReferenceNames::RoleReference) || !query.next())
        return {};
    return query.columnText(0);
}
