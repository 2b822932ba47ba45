/*
 * Builds the inputs and readers that the report tests share. checkDatabase copies the access01.dat
 * template, makes the copy writable and runs SQL on it through runSql: the fixture rows from
 * filledRows or analysisRows, then any further statements such as beforeAnalyses. readWithTool
 * reads a database back through the sqlite3 command-line program, and cellTexts reads a grid in
 * the same '|'-joined form. buildBook and appendUnitPriceRows fill report tabs in memory.
 * appendUnitPriceRows writes each row's input position into column 2, so rowIndices can show which
 * rows a pass kept and in what order.
 */
#include "reportfixtures.h"

#include "connection.h"
#include "reportbook.h"
#include "reportlayout.h"
#include "testfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace ReportFixtures {

// Templates are looked up in the data folder beside the built program, not in the source tree.
QString templatePath(const QString& name) {
    return TestFolder::builtProgramFolder() + QStringLiteral("/data/") + name;
}

// Runs the inserts into the bill, material, measure, labour and total-price tables, then sets the
// catalogue's error counts, then appends analysisRows. The CASE gives IDs 2, 3 and 6 a count of 2,
// and IDs 1, 4, 5 and 7 a count of 1; 7 gets its 1 through ELSE, and IDs above 7 are left
// unchanged.
QStringList filledRows() {
    return QStringList{
               QStringLiteral(
                   "INSERT INTO 清单计价表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, "
                   "单价, 合价, "
                   "类别, 文件名称) VALUES "
                   "('0001000001', 'Z1', '钢筋', 't', NULL, 1, 0, 0, 'T', 'A.bsj\\土建'),"
                   "('0001000002', 'D1', '挖土方', 'm3', '一类土', 10, 10.0, 100, 'T', "
                   "'A.bsj\\土建'),"
                   "('0002000001', 'D2', '挖土方', 'm3', '一类土', 5, 10.4, 52, 'A', "
                   "'A.bsj\\安装'),"
                   "('0001000003', 'E1', '混凝土', 'm3', 'C20', 2, 400, 800, 'T', 'A.bsj\\土建'),"
                   "('0001000004', 'E2', '混凝土', 'm3', 'C30', 2, 450, 900, 'T', 'A.bsj\\土建')"),
               QStringLiteral(
                   "INSERT INTO 主材表 (来源, 材料名称, 类别属性, 单位, 单价, 数量, 合价, 类别, "
                   "文件名称) "
                   "VALUES "
                   "('0001000001', '水泥', '材料', NULL, 450, 10, 4500, 'T', 'A.bsj\\土建'),"
                   "('0001000002', '钢材', '材料', 't', 0, 2, 0, 'T', 'A.bsj\\土建'),"
                   "('0001000003', '碎石', '材料', 'm3', 80, 5, 400, 'T', 'A.bsj\\土建'),"
                   "('0002000001', '碎石', '材料', 'm3', 85, 3, 255, 'A', 'A.bsj\\安装')"),
               QStringLiteral(
                   "INSERT INTO 措施费表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, "
                   "合价, "
                   "类别, 文件名称) VALUES "
                   "('0001000001', 'M1', '脚手架', '项', '措施费2', 1, 0, 0, 'T', 'A.bsj\\土建')"),
               QStringLiteral(
                   "INSERT INTO 工料机表 (来源, 材料名称, 类别属性, 单位, 定额单价, 单价, 数量, "
                   "类别, "
                   "文件名称) VALUES "
                   "('0001000001', '综合工日', '人工', '工日', 100, 120, 10, 'T', 'A.bsj\\土建')"),
               QStringLiteral(
                   "INSERT INTO 总价汇总表 (表号, 类别, 专业工程, 分部分项清单合计, 含税总计, "
                   "税金总计, 文件名称) VALUES "
                   "('1', 'T', '土建', 800, 1000, 30, 'A.bsj'),"
                   "('1', 'T', '土建', 1000, 1200, 36, 'B.bsj'),"
                   "('1', 'T', '土建', 900, 1100, 33, 'C.bsj')"),
               QStringLiteral(
                   "UPDATE 目录表 SET 错误数量 = CASE ID WHEN 1 THEN 1 WHEN 2 THEN 2 WHEN 3 "
                   "THEN 2 WHEN 4 THEN 1 WHEN 5 THEN 1 WHEN 6 THEN 2 ELSE 1 END "
                   "WHERE ID <= 7"),
           } +
           analysisRows();
}

// Fills the four analysis result tables, which are the same tables that beforeAnalyses drops.
QStringList analysisRows() {
    return {
        QStringLiteral(
            "INSERT INTO 计算检查结果 VALUES "
            "('B.bsj', '土建', 'B.bsj\\土建', '010101001001', '挖土方', 'm3', 12.345, 10.5, 130, "
            "'计算错误', 129.6225, 0.3775, 0.066725, 1),"
            "('A.bsj', '土建', 'A.bsj\\土建', '', '', '', NULL, NULL, 800, '分部分项合计不符', "
            "1852, -1052, 0.03, 1)"),
        QStringLiteral(
            "INSERT INTO 横向对比结果 VALUES "
            "('土建', '010101001001', '挖土方', 'm3', 'A.bsj', NULL, 10, NULL, NULL, NULL, '缺项', "
            "'多数投标人有此项目', 2, 1),"
            "('土建', '010101001001', '挖土方', 'm3', 'C.bsj', 11, 10, 12, NULL, NULL, "
            "'工程量与多数不同', '工程量11，多数为10', 2, 2),"
            "('土建', '010101002001', '混凝土', 'm3', 'B.bsj', 2, NULL, 600, 425, 41.176, "
            "'单价偏离均价', '高于其他各家均价41.18%', 3, 1),"
            "('土建', '010101002001', '混凝土', 'm3', 'C.bsj', 2, NULL, 250, 500, -50, "
            "'单价偏离均价', '低于其他各家均价50.00%', 3, 2),"
            "('土建', '', '规费费率', '', 'C.bsj', 3.9, 4.1, NULL, NULL, NULL, "
            "'规费费率与多数不同', '规费费率3.9，多数为4.1', 5, 1)"),
        QStringLiteral("INSERT INTO 雷同分析结果 (投标文件一, 投标文件二, 共同项数, 相同单价项数, "
                       "相同单价比例, 相同错误数, 检查结果, 相同错误, 次序, 罕见相同项数, "
                       "罕见相同比例, 相同异常数, 说明) VALUES "
                       "('B.bsj', 'C.bsj', 0, 0, NULL, 0, '', '', 3, 0, NULL, 0, ''),"
                       "('A.bsj', 'C.bsj', 10, 1, 10, 2, '报价雷同', "
                       "'010101001001 缺项；010101002001 工程量与多数不同', 2, 1, 10, 2, "
                       "'相同异常2处'),"
                       "('A.bsj', 'B.bsj', 10, 5, 50, 0, '报价雷同', '', 1, 5, 50, 0, "
                       "'罕见相同单价5项，占共同项目50.00%')"),
        QStringLiteral("INSERT INTO 总价筛查结果 VALUES "
                       "('变异系数', 0.0123, '', '', '总价的标准差与平均值之比。"
                       "统计信号，需结合其他证据判断', 1),"
                       "('等差报价', 3, '', '', '没有连续4家总价的相邻差额或相邻比值相同', 2)"),
    };
}

// Drops the four analysis views, then their tables, and then the catalogue rows from ID 14 on. It
// then drops the catalogue view and creates it again as a plain select over the catalogue, ordered
// by ID.
QStringList beforeAnalyses() {
    return {
        QStringLiteral("DROP VIEW 计算检查查询"),
        QStringLiteral("DROP VIEW 横向对比查询"),
        QStringLiteral("DROP VIEW 雷同分析查询"),
        QStringLiteral("DROP VIEW 总价筛查查询"),
        QStringLiteral("DROP TABLE 总价筛查结果"),
        QStringLiteral("DROP TABLE 计算检查结果"),
        QStringLiteral("DROP TABLE 横向对比结果"),
        QStringLiteral("DROP TABLE 雷同分析结果"),
        QStringLiteral("DELETE FROM 目录表 WHERE ID >= 14"),
        QStringLiteral("DROP VIEW 目录表查询"),
        QStringLiteral("CREATE VIEW 目录表查询 AS SELECT ID, 检查项目, 报表位置, 错误数量, 说明 "
                       "FROM 目录表 ORDER BY ID"),
    };
}

// Stops at the first statement that fails and returns false. The warning shows only the first 80
// characters of that statement.
bool runSql(const QString& path, const QStringList& statements) {
    Connection connection;
    if (!connection.open(path)) {
        qWarning("cannot open %s: %s", qPrintable(path), qPrintable(connection.lastError()));
        return false;
    }
    for (const QString& sql : statements)
        if (!connection.executeScript(sql)) {
            qWarning("%s: %s", qPrintable(sql.left(80)), qPrintable(connection.lastError()));
            return false;
        }
    return true;
}

// The old file is removed first because QFile::copy does not overwrite an existing file. Owner
// write permission is added so that the SQL can write to the copy. The fixture rows run before
// more. Any failure gives an empty path.
QString checkDatabase(const QString& folder, const QString& name, const QStringList& more,
                      const QStringList& rows) {
    const QString path = QDir(folder).filePath(name);
    QFile::remove(path);
    if (!QFile::copy(templatePath(QStringLiteral("access01.dat")), path)) {
        qWarning("cannot copy the template to %s", qPrintable(path));
        return {};
    }
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    return runSql(path, rows + more) ? path : QString();
}

namespace {

QString toolPath() {
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

} // namespace

bool toolAvailable() {
    return !toolPath().isEmpty();
}

// Runs sqlite3 read-only with no header and '|' between columns, and waits up to 60 seconds. It
// strips carriage returns and drops the empty piece after the final newline. For example,
// "a|1\nb|2\n" gives {"a|1", "b|2"}. A timeout, a non-zero exit and an empty result all give an
// empty list.
QStringList readWithTool(const QString& path, const QString& sql) {
    QProcess process;
    process.start(toolPath(), {QStringLiteral("-readonly"), QStringLiteral("-batch"),
                               QStringLiteral("-noheader"), QStringLiteral("-separator"),
                               QStringLiteral("|"), path, sql});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("sqlite3: %s", process.readAllStandardError().constData());
        return {};
    }
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    out.remove(u'\r');
    QStringList lines = out.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Column 2 gets the row's position in rows, as text ("0", "1", …), and does not take a field of
// UnitPriceRow.
void appendUnitPriceRows(ReportGrid& grid, const QList<UnitPriceRow>& rows) {
    const int first = grid.appendRows(static_cast<int>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int row = first + static_cast<int>(i);
        const UnitPriceRow& r = rows[i];
        grid.setText(row, 1, r.file);
        grid.setText(row, 2, QString::number(i));
        grid.setText(row, 4, r.name);
        grid.setText(row, 5, r.description);
        grid.setText(row, 6, r.unit);
        grid.setNumber(row, 7, r.price);
        grid.setText(row, 8, r.label);
    }
}

// Covers the data rows from FirstDataRow up to the spare rows at the end. If a pass removes the
// second of three appended rows, this gives {0, 2}.
QList<int> rowIndices(const ReportGrid& grid) {
    QList<int> indices;
    for (int row = ReportGrid::FirstDataRow; row < grid.rowCount() - ReportGrid::SpareRows; ++row)
        indices << grid.text(row, 2).toInt();
    return indices;
}

QString toleranceNote(const QString& amount) {
    return QStringLiteral("1、综合单价检查，忽略了") + amount +
           QStringLiteral("元内的差别，在设置中可以更改忽略值大小。");
}

// Adds catalogue rows for IDs 1 to 13 and names each one "检查N". Only IDs 1 to 7 get an error count
// of 10. Row 12 is then addressed by its absolute index, not through first, and its name is
// replaced by the tolerance note.
void buildBook(ReportBook& book, const QString& namedTolerance) {
    BuildReportTabs(book);
    ReportGrid& catalogue = book.grid(0);
    const int first = catalogue.appendRows(13);
    for (int id = 1; id <= 13; ++id) {
        const int row = first + id - 1;
        catalogue.setNumber(row, 1, id);
        if (id <= 7)
            catalogue.setNumber(row, 4, 10);
        catalogue.setText(row, 2, QStringLiteral("检查%1").arg(id));
    }
    catalogue.setText(12, 2, toleranceNote(namedTolerance));
}

// Starts at row 1 rather than FirstDataRow. It joins columns 1 to lastColumn with '|', the
// separator readWithTool uses, so a grid and a database read can be compared line by line.
QStringList cellTexts(const ReportGrid& grid, int lastColumn) {
    QStringList lines;
    for (int row = 1; row < grid.rowCount() - ReportGrid::SpareRows; ++row) {
        QStringList cells;
        for (int c = 1; c <= lastColumn; ++c)
            cells << grid.text(row, c);
        lines << cells.join(u'|');
    }
    return lines;
}

} // namespace ReportFixtures
