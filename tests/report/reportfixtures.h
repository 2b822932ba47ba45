#pragma once

#include "reportgrid.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

class ReportBook;

// Fixtures of the report tests: small CheckDatabases made from the built template, hand-made
// report rows, and an outside reader of database files.
namespace ReportFixtures {

// The built templates (access01.dat, access02.dat), read only.
QString templatePath(const QString& name);

// The SQL that fills a copy of access01.dat so that every report query returns rows:
//   综合单价检查: 钢筋 priced 0; 挖土方 at 10.00 and 10.40 (name/unit/description group);
//                 混凝土 C20/C30 at 400 and 450 (name/unit group)
//   主材设备检查: 水泥 without a unit; 钢材 at 0; 碎石 at 80 and 85
//   措施费检查: 脚手架 at 0;  工料机表: 综合工日;  主材设备表: 水泥, 钢材, 碎石 of bid A
//   总价明细表: bids A, B and C, one row each;  总价表: three bids and three statistics rows
//   计算检查, 横向对比, 雷同分析: analysisRows()
// The catalogue counts of checks 1..7 are 1, 2, 2, 1, 1, 2, 1.
QStringList filledRows();

// Findings of the analyses across bids, as the check run writes them:
//   计算检查结果: 分部分项合计不符 of A, 计算错误 of B (code 010101001001)
//   横向对比结果: 规费费率 of C (code ''); 010101001001 缺项 of A and 工程量与多数不同 of C;
//                 010101002001 单价偏离均价 of B and C (view order: by code)
//   雷同分析结果: A–B share 50 (报价雷同), A–C share 10 with 2 identical mistakes (报价雷同),
//                 B–C no common items (share NULL, no finding); the view lists them in this order
//   总价筛查结果: 变异系数 and an unflagged 等差报价, shown below the pairs
QStringList analysisRows();

// Statements that turn a copy of access01.dat into a CheckDatabase as made before the
// analyses across bids: no result tables and views, a catalogue of 13 rows in ID order.
QStringList beforeAnalyses();

// Copies access01.dat to folder/name and runs the statements (filledRows() when none are
// given, then `more`). Returns the path, or an empty text after a warning.
QString checkDatabase(const QString& folder, const QString& name, const QStringList& more = {},
                      const QStringList& rows = filledRows());

// Runs SQL statements on a database file; false after a warning.
bool runSql(const QString& path, const QStringList& statements);

// Rows of a query read by the sqlite3 command-line tool, fields joined by "|", each REAL shown
// with 15 significant digits as the tool shows it. Empty list and a warning on failure.
QStringList readWithTool(const QString& path, const QString& sql);
bool toolAvailable();

// One hand-made row of the unit-price report (tab 2).
struct UnitPriceRow {
    QString file;        // 文件名称, "bid\unit project"
    QString name;        // 项目名称
    QString description; // 说明
    QString unit;        // 计量单位
    double price;        // 单价
    QString label;       // 检查结果
};

// Appends the rows to the grid of tab 2; column 2 (项目编码) gets the row's index in the list,
// so that the rows left afterwards can be named.
void appendUnitPriceRows(ReportGrid& grid, const QList<UnitPriceRow>& rows);

// The indices (column 2) of the data rows of a grid, in grid order.
QList<int> rowIndices(const ReportGrid& grid);

// A built book whose catalogue holds 13 rows as a CheckDatabase's: counts 10 in rows 2..8
// (column 4) and the tolerance note in row 12 naming `namedTolerance`.
void buildBook(ReportBook& book, const QString& namedTolerance = QStringLiteral("0"));

// The tolerance note of the catalogue naming the given amount.
QString toleranceNote(const QString& amount);

// Every cell text of the data rows 1..17 of a grid, a row per line (row 1 included).
QStringList cellTexts(const ReportGrid& grid, int lastColumn = 17);

} // namespace ReportFixtures

Q_DECLARE_METATYPE(ReportFixtures::UnitPriceRow)
