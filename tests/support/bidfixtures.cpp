/*
 * Builds small bid data for tests that write bid files, plus a writable copy of the empty check
 * database. smallBid fills one unit project with two bill items made by billItem. cement and
 * dayLabour return fixed single records. emptyCheckDatabase copies a data file of the given
 * TestFolder, so that folder must have been made with its built data.
 */
#include "bidfixtures.h"

#include "testfolder.h"

#include <QFile>

namespace BidFixtures {

BidBillItem billItem(const QString& code, const QString& name, const QString& unit,
                     const QString& quantity, const QString& price) {
    // Designated initializers leave the other fields at their defaults, so a bill item has no
    // description unless one is set afterwards.
    return {.code = code, .name = name, .unit = unit, .quantity = quantity, .unitPrice = price};
}

BidProject smallBid(const QString& bidder, const QString& price) {
    BidProject project;
    project.name = QStringLiteral("滨河小区3#楼");
    project.bidder = bidder;
    // emplaceBack returns a reference to the new element, so the unit is filled in place inside
    // the project.
    BidUnitProject& unit = project.unitProjects.emplaceBack();
    unit.code = QStringLiteral("0001");
    unit.name = QStringLiteral("3#楼建筑工程");
    unit.profession = QStringLiteral("建筑");
    unit.billItems = {billItem(QStringLiteral("010101001001"), QStringLiteral("平整场地"),
                               QStringLiteral("m2"), QStringLiteral("500"), price),
                      billItem(QStringLiteral("010101002001"), QStringLiteral("挖一般土方"),
                               QStringLiteral("m3"), QStringLiteral("120"),
                               QStringLiteral("25.80"))};
    // Only the second item, 挖一般土方, gets a description; the first keeps it empty.
    unit.billItems[1].description = QStringLiteral("1.土壤类别：三类土");
    return project;
}

BidMaterial cement() {
    return {.name = QStringLiteral("水泥 P.O42.5"),
            .unit = QStringLiteral("t"),
            .price = QStringLiteral("480.00"),
            .quantity = QStringLiteral("12.5")};
}

BidLabourItem dayLabour() {
    return {.name = QStringLiteral("综合工日"),
            .unit = QStringLiteral("工日"),
            .basePrice = QStringLiteral("90.00"),
            .price = QStringLiteral("120.00"),
            .quantity = QStringLiteral("35"),
            .category = QStringLiteral("人工")};
}

QString emptyCheckDatabase(const TestFolder& folder) {
    const QString database = folder.path() + QStringLiteral("/check.mdb");
    // The copy's return value is not checked; a failure shows up later when the returned path is
    // opened.
    QFile::copy(folder.programFolder().dataFile(QStringLiteral("access01.dat")), database);
    // QFile::copy carries the source's permissions over, so write permission for the owner is
    // added to let tests import into the copy.
    QFile::setPermissions(database, QFile::permissions(database) | QFileDevice::WriteOwner);
    return database;
}

} // namespace BidFixtures
