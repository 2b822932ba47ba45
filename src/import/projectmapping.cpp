/*
 * Maps two tables of a BidFile into INSERT statements appended to context.importStatements.
 * MapProjectList makes record 1 the single row of 工程项目简介表 and each later record a row of 专业工程列表,
 * and it rebuilds context.unitProjectList from those later records. MapPriceSummary writes one
 * 总价汇总表 row per record that has a name, with its amounts rewritten through a number. Both count
 * records on the progress position and set it back to 0 at the end.
 */
#include "projectmapping.h"

#include "importcontext.h"
#include "numbertext.h"
#include "progress.h"
#include "tablecolumns.h"

#include <array>

void MapProjectList(const DbfTable& table, qint64 records, ImportContext& context,
                    Progress& progress) {
    // Cleared first so that a second call replaces the list instead of adding the same projects
    // again.
    context.unitProjectList.clear();
    progress.setStatus(QStringLiteral("导入专业工程列表"));

    const QString projectSql = QStringLiteral(
        "INSERT INTO 工程项目简介表 ( 项目名称, 建设单位, 投标人, 编制日期, 建筑面积, "
        "首层面积) VALUES (?,?,?,?,?,?)");
    // 12 placeholders: NAME, GCMC and ZY, then the nine parameters.
    const QString unitSql = QStringLiteral(
        "INSERT  INTO 专业工程列表 (名称编号,工程名称, 类别, 自动计算未计价采保费, "
        "未计价材料采保费率, 合价小数保留位, 单价小数保留位, 管理费调整系数, 管理费费率, "
        "规费费率, 利润率, 规费调整系数) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)  ");

    const TableColumns columns(table);
    const int gcmc = columns.position(QStringLiteral("GCMC"));
    const int jsdw = columns.position(QStringLiteral("JSDW"));
    const int bzdw = columns.position(QStringLiteral("BZDW"));
    const int bzrq = columns.position(QStringLiteral("BZRQ"));
    const int jzmj = columns.position(QStringLiteral("JZMJ"));
    const int jzmjSc = columns.position(QStringLiteral("JZMJ_SC"));
    const int name = columns.position(QStringLiteral("NAME"));
    const int zy = columns.position(QStringLiteral("ZY"));
    // The unit project parameters, in statement order after 名称编号, 工程名称 and 类别.
    const std::array<int, 9> parameters = {
        columns.position(QStringLiteral("ZD_ZC_CGF")), columns.position(QStringLiteral("ZC_CGFL")),
        columns.position(QStringLiteral("HJXS")),      columns.position(QStringLiteral("DJXS")),
        columns.position(QStringLiteral("FYL")),       columns.position(QStringLiteral("FYL_GS")),
        columns.position(QStringLiteral("FYL_GF")),    columns.position(QStringLiteral("LRL")),
        columns.position(QStringLiteral("GF_FD")),
    };

    StatementList& list = context.importStatements;
    for (qint64 j = 1; j <= records; ++j) {
        // Record 1 describes the whole project, not a unit project; it fills the 6 placeholders of
        // projectSql.
        if (j == 1) {
            list.add(projectSql);
            list.addText(columns.cell(j, gcmc));
            list.addText(columns.cell(j, jsdw));
            list.addText(columns.cell(j, bzdw));
            list.addText(columns.cell(j, bzrq));
            list.addBare(columns.cell(j, jzmj));
            list.addBare(columns.cell(j, jzmjSc));
        } else {
            list.add(unitSql);
            list.addText(columns.cell(j, name));
            // GCMC serves twice: as the project's 项目名称 in record 1 and as each unit project's 工程名称
            // after it.
            list.addText(columns.cell(j, gcmc));
            list.addText(columns.cell(j, zy));
            for (int position : parameters)
                list.addText(columns.cell(j, position));
            context.unitProjectList.append(
                {columns.text(j, name), columns.text(j, zy), columns.text(j, gcmc)});
        }
        progress.setPosition(j);
        progress.pump();
    }
    progress.setPosition(0);
}

void MapPriceSummary(const DbfTable& table, qint64 records, ImportContext& context,
                     Progress& progress) {
    progress.setStatus(QStringLiteral("导入总价汇总表"));

    // 17 placeholders: HC, ZY and MC, then the 14 amounts in the order of the array below.
    const QString sql = QStringLiteral(
        "INSERT  INTO 总价汇总表 (表号, 类别, 专业工程, 分部分项清单合计, 措施清单一合计, "
        "措施清单二合计, 含税总计, 人工费总计, 材料费总计, 主材费总计, 设备费总计, 机械费总计, "
        "管理费总计, 规费总计,利润总计, 税金总计, 其他总计) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");

    const TableColumns columns(table);
    const int hc = columns.position(QStringLiteral("HC"));
    const int zy = columns.position(QStringLiteral("ZY"));
    const int mc = columns.position(QStringLiteral("MC"));
    const std::array<int, 14> amounts = {
        columns.position(QStringLiteral("HJ_GC")), columns.position(QStringLiteral("HJ_C1")),
        columns.position(QStringLiteral("HJ_C2")), columns.position(QStringLiteral("HJ")),
        columns.position(QStringLiteral("HJ_RG")), columns.position(QStringLiteral("HJ_CL")),
        columns.position(QStringLiteral("HJ_ZC")), columns.position(QStringLiteral("HJ_SB")),
        columns.position(QStringLiteral("HJ_JX")), columns.position(QStringLiteral("HJ_FY")),
        columns.position(QStringLiteral("HJ_GF")), columns.position(QStringLiteral("HJ_LR")),
        columns.position(QStringLiteral("HJ_SJ")), columns.position(QStringLiteral("HJ_QT")),
    };

    StatementList& list = context.importStatements;
    for (qint64 j = 1; j <= records; ++j) {
        const QByteArrayView name = columns.cell(j, mc);
        // A record with an empty MC writes no row, but it still moves the progress on.
        if (!name.isEmpty()) {
            list.add(sql);
            list.addText(columns.cell(j, hc));
            list.addText(columns.cell(j, zy));
            list.addText(name);
            // Amounts go through a number and back, so "12.50" is written as 12.5.
            for (int position : amounts)
                list.addBare(QStringView(
                    NumberText::g13(NumberText::parsePrefix(columns.cell(j, position)))));
        }
        progress.setPosition(j);
        progress.pump();
    }
    progress.setPosition(0);
}
