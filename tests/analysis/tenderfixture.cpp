/*
 * Builds a CheckDatabase from a Tender held in memory, and reads query results back as text for
 * tests to compare. write starts from an empty database made by SampleDatabase::createEmpty and
 * opens one transaction. It then inserts, in order, the bids, the unit projects, the bill items,
 * the measures and the materials, then one 总价汇总表 row per unit project computed from that project's
 * items, then the distractor rows. Every statement goes through run, and the first failure makes
 * write return an empty text before the commit. A single counter n runs through every bill item
 * and measure row, so each 来源 value is different.
 */
#include "tenderfixture.h"

#include "connection.h"
#include "sampledatabase.h"

#include <cmath>

namespace TenderFixture {

namespace {

SqlValue number(double value) {
    // Seventeen significant digits give back the same double when the text is read, and a bare
    // value goes into the SQL unquoted.
    return SqlValue::bare(QString::number(value, 'g', 17));
}

SqlValue text(const QString& value) {
    return SqlValue::quoted(value);
}

// On failure the SQL and the connection's error are logged, so callers only need to stop and
// return.
bool run(Connection& connection, const Statement& statement) {
    if (connection.execute(statement))
        return true;
    qWarning("%s: %s", qPrintable(statement.sql), qPrintable(connection.lastError()));
    return false;
}

bool insertRow(Connection& connection, const QString& table, const Row& row, int n,
               const QHash<QString, QString>& descriptions = {}) {
    const auto description = descriptions.constFind(row.bid + u'\\' + row.unit + u'|' + row.code);
    return run(
        connection,
        Statement{QStringLiteral("INSERT INTO ") + table +
                      QStringLiteral(" (来源, 项目编码, 项目名称, 计量单位, 工程量, 单价, "
                                     "合价, 类别, 文件名称, 说明) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                     "'', ?, ?)"),
                  {text(QString::number(n).rightJustified(10, u'0')), text(row.code),
                   text(row.name), text(row.measureUnit), number(row.quantity), number(row.price),
                   number(row.totalOrProduct()), text(row.bid + u'\\' + row.unit),
                   description == descriptions.constEnd() ? SqlValue::bare(QString())
                                                          : text(*description)}});
}

} // namespace

double Row::totalOrProduct() const {
    // When no total is given, the product is rounded to the cent: 3 × 1.111 = 3.333, times 100 is
    // 333.3, which rounds to 333, giving 3.33.
    return total ? *total : std::round(price * quantity * 100) / 100;
}

QString write(const Tender& tender, const QString& folder, const QString& name) {
    const QString path = SampleDatabase::createEmpty(folder, name);
    Connection connection;
    // A failure to create, open or start the transaction gives an empty text, the same as a failed
    // insert further down.
    if (path.isEmpty() || !connection.open(path) || !connection.beginTransaction())
        return {};
    int n = 0;
    for (const QString& bid : tender.bids)
        if (!run(connection,
                 Statement{QStringLiteral("INSERT INTO 工程项目简介表 (项目名称, 投标人, "
                                          "文件名称) VALUES ('工程', ?, ?)"),
                           {text(bid), text(bid)}}))
            return {};
    for (const UnitProject& unit : tender.unitProjects)
        if (!run(connection,
                 Statement{QStringLiteral("INSERT INTO 专业工程列表 (名称编号, 工程名称, 类别, "
                                          "合价小数保留位, 单价小数保留位, 规费费率, 文件名称) "
                                          "VALUES ('0001', ?, '建筑', ?, ?, ?, ?)"),
                           {text(unit.unit), text(unit.totalDecimals), text(unit.priceDecimals),
                            text(unit.feeRate), text(unit.bid)}}))
            return {};
    // The pre-increment numbers the first row 1. Measures carry on from the last bill item's
    // number.
    for (const Row& row : tender.items)
        if (!insertRow(connection, QStringLiteral("清单计价表"), row, ++n, tender.descriptions))
            return {};
    for (const Row& row : tender.measures)
        if (!insertRow(connection, QStringLiteral("措施费表"), row, ++n))
            return {};
    for (const Material& m : tender.materials)
        if (!run(connection,
                 Statement{QStringLiteral("INSERT INTO 主材表 (材料名称, 单位, 单价, 数量, 名称键, "
                                          "单位键, 文件名称) VALUES (?, ?, ?, 1, ?, ?, ?)"),
                           {text(m.name), text(m.measureUnit), number(m.price), text(m.name),
                            text(m.measureUnit), text(m.bid + u'\\' + m.unit)}}))
            return {};
    // The subtotal adds up only the bill items of this bid and unit project; measures are left
    // out. A missing offset reads as 0. For example, items of 100 and 50 with an offset of −10
    // give 140. Without taxedTotals, 含税总计 is then 154 and 税金总计 is the bare empty value.
    for (const UnitProject& unit : tender.unitProjects) {
        double sum = 0;
        for (const Row& row : tender.items)
            if (row.bid == unit.bid && row.unit == unit.unit)
                sum += row.totalOrProduct();
        const QString place = unit.bid + u'\\' + unit.unit;
        sum += tender.subtotalOffsets.value(place);
        const auto taxed = tender.taxedTotals.constFind(place);
        const bool given = taxed != tender.taxedTotals.constEnd();
        if (!run(connection,
                 Statement{QStringLiteral("INSERT INTO 总价汇总表 (表号, 专业工程, "
                                          "分部分项清单合计, 含税总计, 税金总计, 文件名称) "
                                          "VALUES ('1', ?, ?, ?, ?, ?)"),
                           {text(unit.unit), number(sum), number(given ? taxed->first : sum * 1.1),
                            given ? number(taxed->second) : SqlValue::bare(QString()),
                            text(unit.bid)}}))
            return {};
    }
    // For each bid this adds a 合计 summary row with a fixed subtotal, and two bill items whose 合价
    // (900 and 300) is not price 0 × quantity. Both items go under the first unit project's name,
    // which is empty when the list has none.
    if (tender.distractors)
        for (const QString& bid : tender.bids) {
            const QString unit = tender.unitProjects.value(0).unit;
            if (!run(connection, Statement{QStringLiteral("INSERT INTO 总价汇总表 (表号, 专业工程, "
                                                          "分部分项清单合计, 文件名称) VALUES "
                                                          "('合计', '合计', 1234567.89, ?)"),
                                           {text(bid)}}) ||
                !insertRow(connection, QStringLiteral("清单计价表"),
                           Row{bid, unit, QStringLiteral("系数项目1"),
                               QStringLiteral("安全文明施工费"), QStringLiteral("元"), 1, 0, 900.0},
                           ++n) ||
                !insertRow(connection, QStringLiteral("清单计价表"),
                           Row{bid, unit, QStringLiteral("单列未计价材1"), QStringLiteral("水泥"),
                               QStringLiteral("t"), 2, 0, 300.0},
                           ++n))
                return {};
        }
    // The path is returned only when the commit succeeds.
    return connection.commitTransaction() ? path : QString();
}

QStringList queryRows(const QString& path, const QString& sql) {
    // Doubles are shown with 12 significant digits so that binary noise in the last places does
    // not show up in the comparisons.
    const auto cell = [](const QVariant& value) {
        if (value.isNull())
            return QString();
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 12);
        return value.toString();
    };
    Connection connection;
    // Both errors come back as a one-line list, so a test that compares lists fails and shows the
    // message.
    if (!connection.open(path))
        return {QStringLiteral("cannot open")};
    QStringList fields;
    QList<QList<QVariant>> rows;
    if (!connection.query(sql, fields, rows))
        return {connection.lastError()};
    QStringList out;
    for (const QList<QVariant>& r : rows) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << cell(v);
        out << cells.join(u'|');
    }
    return out;
}

} // namespace TenderFixture
