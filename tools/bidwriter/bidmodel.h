#pragma once

// A small model of a bid, as the estimating software stores it in a BidFile. Every value is
// the cell text written into the table: numbers as decimal texts ("12.50"), an empty number
// cell is written blank. Values left empty that can be derived are derived by the builder
// (see the comments); everything else is written as given.

#include <QList>
#include <QSet>
#include <QString>

#include <array>

// A bill item (group Segment r = 1 and its memo r = 2) or a measure of the second kind (r = 9,
// where the description is not stored).
struct BidBillItem {
    QString code{};        // 12-digit item code: DEBH (first 9) and DEBH_ (the rest)
    QString name{};        // DEMC
    QString unit{};        // DEDW
    QString description{}; // memo text (SM); empty: no memo
    QString quantity{};    // GCLGS
    QString unitPrice{};   // DJ
    QString total{};       // HJ; empty: quantity × unit price, two decimals
    QString source{};      // LRH; empty: unit project code + running number
    // DJ_RG, DJ_CL, DJ_ZC, DJ_SB, DJ_JX, DJ_FY, DJ_GF, DJ_LR; each part given also writes its
    // total (HJ_RG …) as part × quantity.
    std::array<QString, 8> unitParts{};
};

// An item charged by coefficient (r = 3).
struct BidCoefficientItem {
    QString name{};  // MC
    QString total{}; // HJ
    QString basis{}; // JSJC, the base the rate applies to
    QString rate{};  // FL
};

// A separately listed unpriced material (r = 5).
struct BidUnpricedMaterial {
    QString name{};          // MCGG
    QString spec{};          // GG
    QString unit{};          // DW
    QString category{};      // LB
    QString price{};         // DJ
    QString storageCharge{}; // CGF
    QString quantity{};      // HJL
    QString total{};         // HJ (and HJ_ZC); empty: (price + storage charge) × quantity
};

// A measure of the first kind (r = 7).
struct BidMeasure {
    QString code{};   // DEBH + DEBH_
    QString name{};   // MC
    QString total{};  // HJ
    QString source{}; // LRH; empty: unit project code + running number
};

// A main material of the whole bid (Segment 10).
struct BidMaterial {
    QString name{};          // MCGG
    QString unit{};          // DW
    QString price{};         // DJ
    QString quantity{};      // HJL
    QString category{};      // LB
    QString storageCharge{}; // CGF
    QString lossFactor{};    // XHL
    QString total{};         // HJ; empty: price × quantity
    QString source{};        // LRH; empty: code of the first unit project
};

// A line of the labour, material and machine list (Segment 13).
struct BidLabourItem {
    QString name{};      // MCGG
    QString unit{};      // DW
    QString basePrice{}; // DJ_JJ
    QString price{};     // DJ
    QString quantity{};  // HJL
    QString category{};  // LB
    QString source{};    // LRH; empty: code of the first unit project
};

// A total line (Segment 3).
struct BidTotalLine {
    QString number{};     // HC
    QString profession{}; // ZY
    QString name{};       // MC
    // HJ_GC, HJ_C1, HJ_C2, HJ, HJ_RG, HJ_CL, HJ_ZC, HJ_SB, HJ_JX, HJ_FY, HJ_GF, HJ_LR, HJ_SJ,
    // HJ_QT
    std::array<QString, 14> amounts{};
};

// A unit project (a record of Segment 1 after the first, and its group of 13 Segments).
struct BidUnitProject {
    QString code{};       // NAME, 4 characters
    QString name{};       // GCMC
    QString profession{}; // ZY
    QList<BidBillItem> billItems{};
    QList<BidCoefficientItem> coefficientItems{};
    QList<BidUnpricedMaterial> unpricedMaterials{};
    QList<BidMeasure> measures{};                       // first kind
    QList<BidBillItem> otherMeasures{};                 // second kind
    QString autoStorageCharge = QStringLiteral("1");    // ZD_ZC_CGF
    QString storageChargeRate = QStringLiteral("2.00"); // ZC_CGFL
    QString totalDecimals = QStringLiteral("2");        // HJXS
    QString priceDecimals = QStringLiteral("2");        // DJXS
    QString overheadFactor = QStringLiteral("1.0000");  // FYL
    QString overheadRate = QStringLiteral("12.0000");   // FYL_GS
    QString feeRate = QStringLiteral("4.5000");         // FYL_GF
    QString profitRate = QStringLiteral("7.0000");      // LRL
    QString feeFactor = QStringLiteral("1.0000");       // GF_FD
};

// The whole bid (record 1 of Segment 1 and everything else).
struct BidProject {
    QString name{};                            // GCMC
    QString client{};                          // JSDW
    QString bidder{};                          // BZDW
    QString date = QStringLiteral("20240510"); // BZRQ, YYYYMMDD
    QString area{};                            // JZMJ
    QString groundArea{};                      // JZMJ_SC
    QList<BidUnitProject> unitProjects{};
    QList<BidTotalLine> totals{}; // empty: one line per unit project, summed from its items
    QList<BidMaterial> materials{};
    QList<BidLabourItem> labour{};
};

// How the container is written.
struct BidFileOptions {
    QSet<int> enciphered{};      // Segment numbers stored enciphered
    bool encipherAll = false;    // every non-empty Segment enciphered
    QSet<int> separatorBefore{}; // Segment numbers preceded by a separator
};
