#include "referencedata.h"

#include "connection.h"
#include "progress.h"
#include "referencenames.h"
#include "sqlstatement.h"

namespace {

QString bidPart(const QString& file) {
    // Example: "A\B\C" gives "A" here, and unitPart gives "B\C". A name without a backslash is
    // taken whole as the bid, with no unit part.
    const qsizetype slash = file.indexOf(u'\\');
    return slash < 0 ? file : file.left(slash);
}

QString unitPart(const QString& file) {
    const qsizetype slash = file.indexOf(u'\\');
    return slash < 0 ? QString() : file.mid(slash + 1);
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

bool LoadReferenceData(Connection& db, const BidData& bids, ReferenceData& data, Progress& progress,
                       QString& error) {
    error.clear();
    const QString prefix = ReferenceNames::TablePrefix;
    BidData& ref = data.reference;

    if (!ReadQueryRows(
            db,
            QStringLiteral("SELECT 文件名称 FROM %1工程项目简介表 WHERE 文件名称 IS NOT NULL "
                           "ORDER BY rowid LIMIT 1")
                .arg(prefix),
            progress, error, [&](const SqlStatement& q) {
                data.name = bidPart(q.columnText(0));
                ref.bids.intern(utf8(data.name));
            }))
        return false;
    // Interned even when the table has no such row, so the reference always has its bid 0.
    if (ref.bids.size() == 0)
        ref.bids.intern(utf8(data.name));

    if (!ReadQueryRows(db,
                       QStringLiteral("SELECT 工程名称, 规费费率 FROM %1专业工程列表 "
                                      "WHERE 文件名称 IS NOT NULL ORDER BY rowid")
                           .arg(prefix),
                       progress, error, [&](const SqlStatement& q) {
                           UnitProjectRow row;
                           // Units are interned here first, so their numbers follow this table.
                           // Summaries and items that name other units add new entries to the
                           // pool.
                           row.unit = ref.units.intern(q.columnView(0));
                           row.feeRate = utf8(q.columnText(1).trimmed());
                           ref.addUnitProject(row);
                       }))
        return false;

    if (!ReadQueryRows(db,
                       QStringLiteral("SELECT 专业工程, 含税总计, 税金总计 FROM %1总价汇总表 "
                                      "WHERE 文件名称 IS NOT NULL ORDER BY rowid")
                           .arg(prefix),
                       progress, error, [&](const SqlStatement& q) {
                           // Bid 0, with the unit number from the reference's own pool.
                           data.referenceSummaries.push_back(
                               SummaryRow{0, ref.units.intern(q.columnView(0)), q.columnDouble(1),
                                          q.columnDouble(2)});
                       }))
        return false;

    // The reference's bill items, chosen as the view 计价清单项目 chooses the bids'.
    if (!ReadQueryRows(
            db,
            QStringLiteral("SELECT 文件名称, 项目编码, 项目名称, 计量单位, 工程量, 单价, 合价, "
                           "说明 FROM %1清单计价表 WHERE 文件名称 IS NOT NULL "
                           "AND substr(coalesce(项目编码, ''), 1, 4) <> '系数项目' "
                           "AND substr(coalesce(项目编码, ''), 1, 6) <> '单列未计价材' "
                           "ORDER BY rowid")
                .arg(prefix),
            progress, error, [&](const SqlStatement& q) {
                // The unit comes from the part of 文件名称 after the backslash, not from a column. The
                // item and its description are appended together, keeping referenceDescriptions
                // aligned one per item.
                ref.items.push_back(BidRow{0, ref.units.intern(utf8(unitPart(q.columnText(0)))),
                                           ref.codes.intern(q.columnView(1)),
                                           ref.texts.intern(utf8(q.columnText(2).trimmed())),
                                           ref.texts.intern(utf8(q.columnText(3).trimmed())),
                                           q.columnDouble(4), q.columnDouble(5),
                                           q.columnDouble(6)});
                data.referenceDescriptions.push_back(
                    data.descriptions.intern(FoldedText(q.columnText(7))));
            }))
        return false;

    // The bids' totals by 专业工程.
    return ReadQueryRows(
        db,
        QStringLiteral("SELECT 文件名称, 专业工程, 含税总计, 税金总计 FROM 总价汇总表 "
                       "WHERE 文件名称 IS NOT NULL ORDER BY rowid"),
        progress, error, [&](const SqlStatement& q) {
            // Rows whose file or unit project the bids' pools do not know are skipped, since the
            // comparison could not reach them.
            const int bid = bids.bids.find(utf8(bidPart(q.columnText(0))));
            const int unit = bids.units.find(q.columnView(1));
            if (bid >= 0 && unit >= 0)
                data.bidSummaries.push_back(
                    SummaryRow{bid, unit, q.columnDouble(2), q.columnDouble(3)});
        });
}
