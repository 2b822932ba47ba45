#pragma once

#include "bidmodel.h"

#include <QString>

class TestFolder;

// Small bids for the tests that write BidFiles, and the empty CheckDatabase they import into.
namespace BidFixtures {

BidBillItem billItem(const QString& code, const QString& name, const QString& unit,
                     const QString& quantity, const QString& price);

// A bid for 滨河小区3#楼 of one unit project (0001 3#楼建筑工程, 建筑) with two bill items:
// 500 m2 平整场地 at `price` and 120 m3 挖一般土方 at 25.80, the latter with a description.
BidProject smallBid(const QString& bidder, const QString& price);

// 12.5 t of cement at 480.00, no category.
BidMaterial cement();

// 35 工日 of 人工 at 120.00, base price 90.00.
BidLabourItem dayLabour();

// Copies the built CheckDatabase template of the folder's data/ to check.mdb in the folder,
// writable; returns its path.
QString emptyCheckDatabase(const TestFolder& folder);

} // namespace BidFixtures
