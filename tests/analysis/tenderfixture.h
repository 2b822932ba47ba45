#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A small tender written in code into a fresh CheckDatabase (a copy of the built template
// access01.dat), with the rows as the import leaves them: 文件名称 "bid\unit project" on the
// bill items and measures, the bid's name on 工程项目简介表, 专业工程列表 and 总价汇总表.
namespace TenderFixture {

// A 专业工程列表 row.
struct UnitProject {
    QString bid;
    QString unit;
    QString feeRate = QStringLiteral("3.9");
    QString totalDecimals = QStringLiteral("2");
    QString priceDecimals = QStringLiteral("2");
};

// A bill item (清单计价表) or a measure (措施费表). 合价 is 单价 × 工程量 rounded to the cent
// unless given.
struct Row {
    QString bid;
    QString unit;
    QString code;
    QString name;
    QString measureUnit;
    double quantity = 0;
    double price = 0;
    std::optional<double> total;

    double totalOrProduct() const;
};

// A 主材表 row, its 名称键 and 单位键 the name and unit as written.
struct Material {
    QString bid;
    QString unit;
    QString name;
    QString measureUnit;
    double price = 0;
};

struct Tender {
    QStringList bids; // in import order
    QList<UnitProject> unitProjects;
    QList<Row> items;
    QList<Row> measures;
    // Each 专业工程列表 row gets a 总价汇总表 row whose 分部分项清单合计 is the sum of its items'
    // 合价 plus the offset given here under "bid\unit" (0 when none).
    QHash<QString, double> subtotalOffsets;
    // Every bid also gets a 合计 row in 总价汇总表 with a 分部分项清单合计 that matches nothing,
    // and a coefficient item and an unpriced material whose 合价 is not 单价 × 工程量: the
    // analyses must pass over all three.
    bool distractors = true;
    // 说明 of bill items by "bid\unit|code" (none when not given).
    QHash<QString, QString> descriptions;
    // 含税总计 and 税金总计 of a unit project's 总价汇总表 row by "bid\unit"; without them
    // 1.1 × its 分部分项清单合计 and none.
    QHash<QString, std::pair<double, double>> taxedTotals;
    QList<Material> materials;
};

// Writes the tender into folder/name; returns the path or an empty text (with a warning).
QString write(const Tender& tender, const QString& folder, const QString& name);

// The rows of a query on the database at path, each row's cells joined by '|' (NULL as an
// empty cell, a double with 12 significant digits); one line with the error when the database
// cannot be opened or the query fails.
QStringList queryRows(const QString& path, const QString& sql);

} // namespace TenderFixture
