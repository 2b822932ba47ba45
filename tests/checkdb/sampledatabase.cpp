#include "sampledatabase.h"

#include "connection.h"
#include "halfwidth.h"
#include "testfolder.h"

#include <QDir>
#include <QFile>

namespace {

const char* const Rows[] = {
    // Bill items.
    "INSERT INTO 清单计价表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, 合价, 类别, "
    "文件名称) VALUES "
    // A group of one bid at three prices in two unit projects: reported by check 一.
    "('0001000001', '010101001001', '挖土方', 'm3', '一类土', 10, 25.5, 255, 'T', 'A.bsj\\土建'),"
    "('0002000001', '010101001002', '挖土方', 'm3', '一类土', 5, 27, 135, 'A', 'A.bsj\\安装'),"
    // Equal prices in one bid: not reported.
    "('0001000002', '010401001001', '砌砖墙', 'm3', '240墙', 3, 300, 900, 'T', 'A.bsj\\土建'),"
    "('0002000002', '010401001002', '砌砖墙', 'm3', '240墙', 3, 300, 900, 'A', 'A.bsj\\安装'),"
    // The third price of the 挖土方 group, imported after other items.
    "('0001000003', '010101001003', '挖土方', 'm3', '一类土', 2, 26, 52, 'T', 'A.bsj\\土建'),"
    // One name and unit with two descriptions at two prices: reported by check 二 only.
    "('0001000004', '010501001001', '混凝土', 'm3', 'C20', 2, 400, 800, 'T', 'A.bsj\\土建'),"
    "('0001000005', '010501001002', '混凝土', 'm3', 'C30', 2, 450, 900, 'T', 'A.bsj\\土建'),"
    // A zero unit price and an unknown one: reported by 综合单价为0.
    "('0001000006', '010515001001', '钢筋', 't', NULL, 1, 0, 0, 'T', 'A.bsj\\土建'),"
    "('0002000003', '030411001001', '配管', 'm', 'PC20', 100, NULL, NULL, 'A', 'A.bsj\\安装'),"
    // A coefficient item and a separately listed material without a price: never in tab 2.
    "('0001', '系数项目1', '安全文明施工费', '元', NULL, 1, 0, 0, 'T', 'A.bsj\\土建'),"
    "('0001', '单列未计价材1', '水泥 P.O42.5', 't', '材料', 0, NULL, 0, 'T', 'A.bsj\\土建'),"
    // The same items in bid B at other prices than in A: not reported.
    "('0001000001', '010101001001', '挖土方', 'm3', '一类土', 10, 30, 300, 'T', 'B.bsj\\土建'),"
    "('0001000002', '010401001001', '砌砖墙', 'm3', '240墙', 3, 310, 930, 'T', 'B.bsj\\土建')",

    // Main materials, with the keys the import writes (a missing unit keyed as '').
    "INSERT INTO 主材表 (来源, 材料名称, 类别属性, 单位, 单价, 数量, 合价, 类别, 文件名称, 名称键, "
    "单位键) VALUES "
    // An empty unit and a missing one.
    "('0001000001', '水泥', '材料', '', 450, 10, 4500, 'T', 'A.bsj\\土建', '水泥', ''),"
    "('0002000001', '水泥', '材料', NULL, 450, 2, 900, 'A', 'A.bsj\\安装', '水泥', ''),"
    // Priced 0 with a quantity; priced 0 but not used.
    "('0001000002', '钢材', '材料', 't', 0, 2, 0, 'T', 'A.bsj\\土建', '钢材', 't'),"
    "('0001000003', '砂', '材料', 'm3', 0, 0, 0, 'T', 'A.bsj\\土建', '砂', 'm3'),"
    // Two prices in bid A; bid B's own price is not compared with them.
    "('0001000004', '碎石', '材料', 'm3', 80, 5, 400, 'T', 'A.bsj\\土建', '碎石', 'm3'),"
    "('0002000002', '碎石', '材料', 'm3', 85, 3, 255, 'A', 'A.bsj\\安装', '碎石', 'm3'),"
    "('0001000004', '碎石', '材料', 'm3', 90, 4, 360, 'T', 'B.bsj\\土建', '碎石', 'm3')",

    // Measures.
    "INSERT INTO 措施费表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, 合价, 类别, "
    "文件名称) VALUES "
    "('0001000001', '011701001001', '脚手架', '项', '措施费2', 1, 0, 0, 'T', 'A.bsj\\土建'),"
    "('0001000002', '011702001001', '模板', '项', '措施费2', 1, 5000, 5000, 'T', 'A.bsj\\土建'),"
    "('0001000003', '011707001', '安全文明施工', '元', '措施费1', 1, NULL, NULL, 'T', "
    "'B.bsj\\土建')",

    // Labour, material and machine.
    "INSERT INTO 工料机表 (来源, 材料名称, 类别属性, 单位, 定额单价, 单价, 数量, 类别, 文件名称) "
    "VALUES "
    "('0001000001', '综合工日', '人工', '工日', 100, 120, 10, 'T', 'A.bsj\\土建'),"
    "('0002000001', '综合工日', '人工', '工日', 100, 120, 5, 'A', 'A.bsj\\安装'),"
    "('0001000001', '综合工日', '人工', '工日', 100, 100, 8, 'T', 'B.bsj\\土建')",

    // Totals.
    "INSERT INTO 总价汇总表 (表号, 类别, 专业工程, 分部分项清单合计, 含税总计, 税金总计, 文件名称) "
    "VALUES "
    "('1', 'T', '土建', 800, 1000, 30, 'A.bsj'),"
    "('2', 'A', '安装', 400, 500, 15, 'A.bsj'),"
    "('1', 'T', '土建', 1000, 1200, 36, 'B.bsj')",
};

} // namespace

namespace SampleDatabase {

QString templatePath(const QString& name) {
    return TestFolder::builtProgramFolder() + QStringLiteral("/data/") + name;
}

QString createEmpty(const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    QFile::remove(path);
    if (!QFile::copy(templatePath(QStringLiteral("access01.dat")), path))
        return {};
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    return path;
}

bool addMaterials(const QString& path, const QList<Material>& materials) {
    const QString columns = QStringLiteral(
        "INSERT INTO 主材表 (来源, 类别属性, 数量, 类别, 材料名称, 单位, 单价, 合价, 文件名称");
    const QString values = QStringLiteral(") VALUES ('0001', '主材', 1, '', ?, ?, ?, ?, ?");
    const QString keyed =
        columns + QStringLiteral(", 名称键, 单位键") + values + QStringLiteral(", ?, ?)");
    const QString unkeyed = columns + values + u')';

    Connection connection;
    if (!connection.open(path) || !connection.beginTransaction())
        return false;
    for (const Material& m : materials) {
        const SqlValue price = SqlValue::bare(QString::number(m.price, 'g', 15));
        Statement insert{m.keyed ? keyed : unkeyed,
                         {SqlValue::quoted(m.name), SqlValue::quoted(m.unit), price, price,
                          SqlValue::quoted(m.file)}};
        if (m.keyed)
            insert.values << SqlValue::quoted(HalfWidth::fold(m.name))
                          << SqlValue::quoted(HalfWidth::fold(m.unit));
        if (!connection.execute(insert)) {
            qWarning("%s", qPrintable(connection.lastError()));
            return false;
        }
    }
    return connection.commitTransaction();
}

QString create(const QString& folder, const QString& name) {
    const QString path = createEmpty(folder, name);
    Connection connection;
    if (path.isEmpty() || !connection.open(path) || !connection.beginTransaction())
        return {};
    for (const char* sql : Rows)
        if (!connection.execute(QString::fromUtf8(sql))) {
            qWarning("%s", qPrintable(connection.lastError()));
            return {};
        }
    return connection.commitTransaction() ? path : QString();
}

} // namespace SampleDatabase
