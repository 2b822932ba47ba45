#pragma once

#include "biddata.h"

#include <QString>

#include <vector>

class Connection;

// The main materials (主材表) the bids price, for 相同异常: two bids that give a main material
// the same price to the cent, where few other bids do, share an odd choice.
struct MaterialPrices {
    // A bid's non-zero price of a material, to the cent; each bid, material and price once.
    struct Price {
        int bid = 0;      // BidData::bids
        int material = 0; // into names
        long long cents = 0;
    };
    // A material is its name and unit (名称键 and 单位键: the half-width forms the import
    // writes, trimmed), kept as the name, a '\n' and the unit.
    TextPool names;
    std::vector<Price> prices;

    // Adds a bid's price of a material (a zero or a value without cents is passed over).
    void add(int bid, std::string_view name, std::string_view unit, double price);
    // "name（unit）", or the name alone without a unit.
    QString label(int material) const;
};

// Reads the main materials of an open CheckDatabase (the view 主材明细). Bids are BidData's
// (LoadBidData reads every bid with materials too); rows of a bid it does not know are passed
// over. Materials are numbered in the order their rows were written. Pumps and asks progress
// every few thousand rows: false on a stop (error empty) or a failure (error set).
bool LoadMaterialPrices(Connection& db, const BidData& data, MaterialPrices& materials,
                        Progress& progress, QString& error);

// The significant digits of a price in cents, trailing zeros dropped: 128.00 has 3, 3.30 has 2,
// 65.96 has 4.
int SignificantDigits(long long cents);

// Per pair of bids (at first × bids + second, first < second): the materials, in material
// order, both price the same to the cent at a rare price: at most max(2, ⌊n/2⌋) of the n bids
// pricing the material give it that price, and not all n (a price every bid pricing the
// material gives, say an information price with two bids, tells nothing about a pair), with at
// least minDigits significant digits (bidders meet on round or short prices by chance). Each
// material counts once per pair.
std::vector<std::vector<int>> SharedRareMaterialPrices(const MaterialPrices& materials, int bids,
                                                       int minDigits);
