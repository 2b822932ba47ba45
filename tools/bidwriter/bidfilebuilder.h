#pragma once

// Builds whole BidFiles from a small model of a bid, for tests, samples and benchmarks.
//
// A BidFile with one unit project and two bill items:
//
//     BidProject bid;
//     bid.name = QStringLiteral("滨河小区3#楼");
//     bid.bidder = QStringLiteral("甲建设有限公司");
//     BidUnitProject& unit = bid.unitProjects.emplaceBack();
//     unit.code = QStringLiteral("0001");
//     unit.name = QStringLiteral("3#楼建筑工程");
//     unit.profession = QStringLiteral("建筑");
//     unit.billItems = {
//         {.code = QStringLiteral("010101001001"), .name = QStringLiteral("平整场地"),
//          .unit = QStringLiteral("m2"), .quantity = QStringLiteral("500"),
//          .unitPrice = QStringLiteral("3.50")},
//         {.code = QStringLiteral("010101002001"), .name = QStringLiteral("挖一般土方"),
//          .unit = QStringLiteral("m3"), .description = QStringLiteral("1.土壤类别：三类土"),
//          .quantity = QStringLiteral("120"), .unitPrice = QStringLiteral("25.80")},
//     };
//     const QByteArray file = BidFileBuilder::build(bid);          // all Segments plain
//     const QByteArray secret = BidFileBuilder::build(bid, {.encipherAll = true});
//
// Segments: 1 project and unit projects, 3 totals, 10 materials, 13 labour list; per unit
// project k (from 0) 17+13k bill items, 18+13k their memo, 19+13k coefficient items, 21+13k
// unpriced materials, 23+13k and 25+13k the two kinds of measures. The other Segments hold
// small tables of their own. segments() gives the plain images, so a test can change one
// before assemble() writes the container.

#include "bidmodel.h"

#include <QByteArray>
#include <QList>

namespace BidFileBuilder {

QByteArray build(const BidProject& bid, const BidFileOptions& options = {});

// The 总价汇总表 lines a bid without lines of its own is written with: per unit project the
// bill items', measures' and other measures' totals, unpriced materials as 主材费, their sum
// (with the coefficient items) as 含税总计, every other amount 0.
QList<BidTotalLine> derivedTotals(const BidProject& bid);

// The plain Segment images in order; element 0 is Segment 1.
QList<QByteArray> segments(const BidProject& bid);

// Writes the container of these Segments.
QByteArray assemble(const QList<QByteArray>& segments, const BidFileOptions& options = {});

// The Segment number of place r (1 … 13) in the group of unit project k (from 0).
constexpr int groupSegment(int k, int r) {
    return 16 + 13 * k + r;
}

} // namespace BidFileBuilder
