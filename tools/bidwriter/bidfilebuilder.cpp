/*
 * Turns a BidProject into the byte image of a BidFile container. Each Segment is a VfpTable (bill
 * descriptions go to a VfpMemo) filled from the model's text values; a missing total is derived
 * from quantities and prices through number() and money(). segments() lays the Segments out in a
 * fixed order: sixteen project-wide places, then a group of thirteen per unit project, with small
 * filler tables where the import reads nothing. assemble() passes the list to BidContainerWriter
 * and decides per Segment number whether to encipher it and whether a separator goes before it;
 * build() chains the two.
 */
#include "bidfilebuilder.h"

#include "bidcontainerwriter.h"
#include "numbertext.h"
#include "vfpmemo.h"
#include "vfptable.h"

namespace BidFileBuilder {

namespace {

// Order matters: billTable reads item.unitParts[p] for the part named PartNames[p], and billFields
// emits the DJ_ and HJ_ columns in this order.
const QStringList PartNames = {QStringLiteral("RG"), QStringLiteral("CL"), QStringLiteral("ZC"),
                               QStringLiteral("SB"), QStringLiteral("JX"), QStringLiteral("FY"),
                               QStringLiteral("GF"), QStringLiteral("LR")};
// The part columns of the coefficient and measure tables, a subset of PartNames without ZC and SB.
const QStringList CoefficientParts = {QStringLiteral("RG"), QStringLiteral("CL"),
                                      QStringLiteral("JX"), QStringLiteral("FY"),
                                      QStringLiteral("GF"), QStringLiteral("LR")};
// totalsTable writes a line's amounts by position into these fourteen columns, so amounts[0] lands
// in HJ_GC, amounts[3] in HJ and amounts[6] in HJ_ZC.
const QStringList TotalNames = {
    QStringLiteral("HJ_GC"), QStringLiteral("HJ_C1"), QStringLiteral("HJ_C2"),
    QStringLiteral("HJ"),    QStringLiteral("HJ_RG"), QStringLiteral("HJ_CL"),
    QStringLiteral("HJ_ZC"), QStringLiteral("HJ_SB"), QStringLiteral("HJ_JX"),
    QStringLiteral("HJ_FY"), QStringLiteral("HJ_GF"), QStringLiteral("HJ_LR"),
    QStringLiteral("HJ_SJ"), QStringLiteral("HJ_QT")};

QString S(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// Every arithmetic step in this file reads text through this one helper, so how text becomes a
// double is decided only in NumberText.
double number(const QString& text) {
    return NumberText::parsePrefix(text);
}

// Two fixed decimals, e.g. 500 × 3.5 gives "1750.00".
QString money(double value) {
    return QString::number(value, 'f', 2);
}

// A given text is written unchanged even if it disagrees with the derived value; only an empty one
// is replaced by the computed amount.
QString orDerived(const QString& given, double derived) {
    return given.isEmpty() ? money(derived) : given;
}

// Generates unit code plus a four-digit running number, e.g. "0001" and j = 3 give "00010003";
// numbers above 9999 keep all their digits.
QString runningSource(const QString& given, const QString& unitCode, int j) {
    return given.isEmpty() ? unitCode + QString::number(j).rightJustified(4, u'0') : given;
}

// The SM memo column exists only when billTable is given a memo, so the other-measures table has
// one column fewer than the bill-items table.
QList<VfpField> billFields(bool withMemo) {
    QList<VfpField> f = {VfpTable::text(S("LRH"), 20), VfpTable::text(S("DEBH"), 9),
                         VfpTable::text(S("DEBH_"), 3), VfpTable::text(S("DEMC"), 100),
                         VfpTable::text(S("DEDW"), 10)};
    if (withMemo)
        f << VfpTable::memo(S("SM"));
    f << VfpTable::number(S("GCLGS"), 14, 3) << VfpTable::number(S("DJ"), 12, 2);
    for (const QString& p : PartNames)
        f << VfpTable::number(S("DJ_") + p, 12, 2);
    f << VfpTable::number(S("HJ"), 14, 2);
    for (const QString& p : PartNames)
        f << VfpTable::number(S("HJ_") + p, 14, 2);
    return f;
}

QList<VfpField> totalFields(const QList<VfpField>& head, const QStringList& parts) {
    QList<VfpField> f = head;
    f << VfpTable::number(S("HJ"), 14, 2);
    for (const QString& p : parts)
        f << VfpTable::number(S("HJ_") + p, 14, 2);
    return f;
}

// j restarts at 1 on each call, so generated sources number the items of one table. The code is
// split after nine characters: "010101001001" gives "010101001" and "001".
QByteArray billTable(const QList<BidBillItem>& items, const QString& unitCode, VfpMemo* memo) {
    VfpTable table(billFields(memo != nullptr));
    int j = 0;
    for (const BidBillItem& item : items) {
        ++j;
        const double quantity = number(item.quantity);
        QHash<QString, QString> cells;
        cells.insert(S("LRH"), runningSource(item.source, unitCode, j));
        cells.insert(S("DEBH"), item.code.left(9));
        cells.insert(S("DEBH_"), item.code.mid(9));
        cells.insert(S("DEMC"), item.name);
        cells.insert(S("DEDW"), item.unit);
        // The SM cell holds the number memo->add returns for the description; without a memo, or
        // with an empty description, the cell stays unset.
        if (memo && !item.description.isEmpty())
            cells.insert(S("SM"), QString::number(memo->add(item.description)));
        cells.insert(S("GCLGS"), item.quantity);
        cells.insert(S("DJ"), item.unitPrice);
        // E.g. quantity "500" and unit price "3.50" with no total give "1750.00".
        cells.insert(S("HJ"), orDerived(item.total, quantity * number(item.unitPrice)));
        for (qsizetype p = 0; p < PartNames.size(); ++p) {
            // An empty part price leaves both of its columns unset; a filled one also gets its
            // part total computed as quantity × part price, never taken from the model.
            if (item.unitParts[p].isEmpty())
                continue;
            cells.insert(S("DJ_") + PartNames[p], item.unitParts[p]);
            cells.insert(S("HJ_") + PartNames[p], money(quantity * number(item.unitParts[p])));
        }
        table.addRecord(cells);
    }
    return table.bytes();
}

// The source is always generated, and only name, basis, rate and total are written; the HJ_ part
// columns stay unset.
QByteArray coefficientTable(const QList<BidCoefficientItem>& items, const QString& unitCode) {
    VfpTable table(totalFields({VfpTable::text(S("LRH"), 20), VfpTable::text(S("MC"), 100),
                                VfpTable::text(S("JSJC"), 40), VfpTable::number(S("FL"), 8, 4)},
                               CoefficientParts));
    int j = 0;
    for (const BidCoefficientItem& item : items) {
        ++j;
        table.addRecord(QHash<QString, QString>{{S("LRH"), runningSource({}, unitCode, j)},
                                                {S("MC"), item.name},
                                                {S("JSJC"), item.basis},
                                                {S("FL"), item.rate},
                                                {S("HJ"), item.total}});
    }
    return table.bytes();
}

// Storage charge is added to the price before multiplying, e.g. price 100, charge 2, quantity 10
// give "1020.00". unpricedTable and derivedTotals both use this, so the table and the totals
// agree.
QString unpricedTotal(const BidUnpricedMaterial& m) {
    return orDerived(m.total, (number(m.price) + number(m.storageCharge)) * number(m.quantity));
}

QByteArray unpricedTable(const QList<BidUnpricedMaterial>& items, const QString& unitCode) {
    VfpTable table({VfpTable::text(S("LRH"), 20), VfpTable::text(S("MCGG"), 60),
                    VfpTable::text(S("GG"), 40), VfpTable::text(S("LB"), 10),
                    VfpTable::text(S("DW"), 10), VfpTable::number(S("DJ"), 12, 2),
                    VfpTable::number(S("CGF"), 10, 2), VfpTable::number(S("HJL"), 14, 4),
                    VfpTable::number(S("HJ"), 14, 2), VfpTable::number(S("HJ_ZC"), 14, 2),
                    VfpTable::number(S("HJ_SB"), 14, 2), VfpTable::number(S("HJ_GF"), 14, 2),
                    VfpTable::number(S("HJ_LR"), 14, 2)});
    int j = 0;
    for (const BidUnpricedMaterial& m : items) {
        ++j;
        const QString total = unpricedTotal(m);
        // The same total goes into HJ and HJ_ZC; the other part columns stay unset.
        table.addRecord(QHash<QString, QString>{{S("LRH"), runningSource({}, unitCode, j)},
                                                {S("MCGG"), m.name},
                                                {S("GG"), m.spec},
                                                {S("LB"), m.category},
                                                {S("DW"), m.unit},
                                                {S("DJ"), m.price},
                                                {S("CGF"), m.storageCharge},
                                                {S("HJL"), m.quantity},
                                                {S("HJ"), total},
                                                {S("HJ_ZC"), total}});
    }
    return table.bytes();
}

QByteArray measureTable(const QList<BidMeasure>& items, const QString& unitCode) {
    VfpTable table(totalFields({VfpTable::text(S("LRH"), 20), VfpTable::text(S("DEBH"), 9),
                                VfpTable::text(S("DEBH_"), 3), VfpTable::text(S("MC"), 100),
                                VfpTable::text(S("JSJC"), 40), VfpTable::number(S("FL"), 8, 4)},
                               CoefficientParts));
    int j = 0;
    for (const BidMeasure& m : items) {
        ++j;
        // Unlike coefficient items, a measure's own source is used when given; JSJC, FL and the
        // part columns get no value here.
        table.addRecord(QHash<QString, QString>{{S("LRH"), runningSource(m.source, unitCode, j)},
                                                {S("DEBH"), m.code.left(9)},
                                                {S("DEBH_"), m.code.mid(9)},
                                                {S("MC"), m.name},
                                                {S("HJ"), m.total}});
    }
    return table.bytes();
}

QByteArray projectTable(const BidProject& bid) {
    VfpTable table({VfpTable::text(S("GCMC"), 100), VfpTable::text(S("JSDW"), 60),
                    VfpTable::text(S("BZDW"), 60), VfpTable::date(S("BZRQ")),
                    VfpTable::number(S("JZMJ"), 12, 2), VfpTable::number(S("JZMJ_SC"), 12, 2),
                    VfpTable::text(S("NAME"), 10), VfpTable::text(S("ZY"), 10),
                    VfpTable::text(S("ZD_ZC_CGF"), 1), VfpTable::number(S("ZC_CGFL"), 6, 2),
                    VfpTable::number(S("HJXS"), 1), VfpTable::number(S("DJXS"), 1),
                    VfpTable::number(S("FYL"), 8, 4), VfpTable::number(S("FYL_GS"), 8, 4),
                    VfpTable::number(S("FYL_GF"), 8, 4), VfpTable::number(S("LRL"), 8, 4),
                    VfpTable::number(S("GF_FD"), 8, 4)});
    // The first record describes the project and fills only its own six columns; each unit project
    // then adds a record that shares only GCMC with it.
    table.addRecord(QHash<QString, QString>{{S("GCMC"), bid.name},
                                            {S("JSDW"), bid.client},
                                            {S("BZDW"), bid.bidder},
                                            {S("BZRQ"), bid.date},
                                            {S("JZMJ"), bid.area},
                                            {S("JZMJ_SC"), bid.groundArea}});
    for (const BidUnitProject& u : bid.unitProjects)
        table.addRecord(QHash<QString, QString>{{S("GCMC"), u.name},
                                                {S("NAME"), u.code},
                                                {S("ZY"), u.profession},
                                                {S("ZD_ZC_CGF"), u.autoStorageCharge},
                                                {S("ZC_CGFL"), u.storageChargeRate},
                                                {S("HJXS"), u.totalDecimals},
                                                {S("DJXS"), u.priceDecimals},
                                                {S("FYL"), u.overheadFactor},
                                                {S("FYL_GS"), u.overheadRate},
                                                {S("FYL_GF"), u.feeRate},
                                                {S("LRL"), u.profitRate},
                                                {S("GF_FD"), u.feeFactor}});
    return table.bytes();
}

// Same rule as the HJ cell in billTable: a given total is parsed, otherwise quantity × unit price.
double billSum(const QList<BidBillItem>& items) {
    double sum = 0;
    for (const BidBillItem& i : items)
        sum += i.total.isEmpty() ? number(i.quantity) * number(i.unitPrice) : number(i.total);
    return sum;
}

} // namespace

// One line per unit project, numbered from 1. With the header's example, bill items sum to 1750 +
// 3096 = 4846; with measures 200, no other measures and coefficients 100, amounts[3] becomes
// "5146.00". Coefficient items count only in that sum.
QList<BidTotalLine> derivedTotals(const BidProject& bid) {
    QList<BidTotalLine> lines;
    int k = 0;
    for (const BidUnitProject& u : bid.unitProjects) {
        BidTotalLine line{QString::number(++k), u.profession, u.name, {}};
        double measures = 0, coefficients = 0, unpriced = 0;
        for (const BidMeasure& m : u.measures)
            measures += number(m.total);
        for (const BidCoefficientItem& c : u.coefficientItems)
            coefficients += number(c.total);
        for (const BidUnpricedMaterial& m : u.unpricedMaterials)
            unpriced += number(unpricedTotal(m));
        const double items = billSum(u.billItems);
        const double other = billSum(u.otherMeasures);
        // Every existing amount starts as "0", so places not set below are written as zero.
        line.amounts.fill(QStringLiteral("0"));
        line.amounts[0] = money(items);
        line.amounts[1] = money(measures);
        line.amounts[2] = money(other);
        line.amounts[3] = money(items + measures + other + coefficients);
        line.amounts[6] = money(unpriced);
        lines << line;
    }
    return lines;
}

namespace {

QByteArray totalsTable(const BidProject& bid) {
    QList<VfpField> fields = {VfpTable::text(S("HC"), 10), VfpTable::text(S("ZY"), 10),
                              VfpTable::text(S("MC"), 100)};
    for (const QString& n : TotalNames)
        fields << VfpTable::number(n, 16, 2);
    VfpTable table(fields);
    // Lines of the model's own replace derived ones entirely; cells are positional, so amounts
    // must follow TotalNames order.
    for (const BidTotalLine& line : bid.totals.isEmpty() ? derivedTotals(bid) : bid.totals) {
        QStringList cells = {line.number, line.profession, line.name};
        for (const QString& a : line.amounts)
            cells << a;
        table.addRecord(cells);
    }
    return table.bytes();
}

QString firstUnitCode(const BidProject& bid) {
    // An empty code when there are no unit projects.
    return bid.unitProjects.isEmpty() ? QString() : bid.unitProjects.first().code;
}

QByteArray materialTable(const BidProject& bid) {
    VfpTable table({VfpTable::text(S("LRH"), 20), VfpTable::text(S("MCGG"), 100),
                    VfpTable::text(S("LB"), 10), VfpTable::text(S("DW"), 10),
                    VfpTable::number(S("DJ"), 12, 2), VfpTable::number(S("CGF"), 10, 2),
                    VfpTable::number(S("XHL"), 8, 4), VfpTable::number(S("HJL"), 14, 4),
                    VfpTable::number(S("HJ"), 14, 2)});
    for (const BidMaterial& m : bid.materials)
        table.addRecord(QStringList{m.source.isEmpty() ? firstUnitCode(bid) : m.source, m.name,
                                    m.category, m.unit, m.price, m.storageCharge, m.lossFactor,
                                    m.quantity,
                                    orDerived(m.total, number(m.price) * number(m.quantity))});
    return table.bytes();
}

QByteArray labourTable(const BidProject& bid) {
    VfpTable table({VfpTable::text(S("LRH"), 20), VfpTable::text(S("MCGG"), 100),
                    VfpTable::text(S("LB"), 10), VfpTable::text(S("DW"), 10),
                    VfpTable::number(S("DJ_JJ"), 12, 2), VfpTable::number(S("DJ"), 12, 2),
                    VfpTable::number(S("HJL"), 14, 4), VfpTable::number(S("HJ"), 14, 2)});
    for (const BidLabourItem& l : bid.labour)
        table.addRecord(QStringList{l.source.isEmpty() ? firstUnitCode(bid) : l.source, l.name,
                                    l.category, l.unit, l.basePrice, l.price, l.quantity,
                                    money(number(l.price) * number(l.quantity))});
    return table.bytes();
}

// A Segment the import does not use: a small table of its own.
QByteArray otherTable(int segmentNumber) {
    // The Segment number goes into BH, so filler Segments differ from each other.
    VfpTable table({VfpTable::text(S("BH"), 10), VfpTable::text(S("MC"), 40),
                    VfpTable::number(S("SL"), 10, 2)});
    table.addRecord(QStringList{QString::number(segmentNumber), QStringLiteral("备用"),
                                QStringLiteral("0.00")});
    return table.bytes();
}

} // namespace

QList<QByteArray> segments(const BidProject& bid) {
    QList<QByteArray> out;
    // Places 1 to 16 are fixed; every place without a table of its own gets a filler carrying its
    // number.
    for (int n = 1; n <= 16; ++n) {
        switch (n) {
        case 1:
            out << projectTable(bid);
            break;
        case 3:
            out << totalsTable(bid);
            break;
        case 10:
            out << materialTable(bid);
            break;
        case 13:
            out << labourTable(bid);
            break;
        default:
            out << otherTable(n);
        }
    }
    for (const BidUnitProject& u : bid.unitProjects) {
        // A fresh memo per unit project, so the bill table's memo numbers refer to the memo
        // Segment written right after it.
        VfpMemo memo;
        out << billTable(u.billItems, u.code, &memo);
        out << memo.bytes();
        out << coefficientTable(u.coefficientItems, u.code);
        // out.size() + 1 is the number this filler will have. For unit k the group runs 17+13k
        // bill items, 18+13k memo, 19+13k coefficients, 20+13k filler, 21+13k unpriced, 22+13k
        // filler, 23+13k measures, 24+13k filler, 25+13k other measures.
        out << otherTable(int(out.size()) + 1);
        out << unpricedTable(u.unpricedMaterials, u.code);
        out << otherTable(int(out.size()) + 1);
        out << measureTable(u.measures, u.code);
        out << otherTable(int(out.size()) + 1);
        out << billTable(u.otherMeasures, u.code, nullptr);
        // Four fillers, 26+13k to 29+13k, complete the group of thirteen that groupSegment
        // assumes.
        for (int r = 10; r <= 13; ++r)
            out << otherTable(int(out.size()) + 1);
    }
    return out;
}

QByteArray assemble(const QList<QByteArray>& segments, const BidFileOptions& options) {
    BidContainerWriter writer;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        // Options name Segments from 1, so list index i is Segment i + 1.
        const int n = int(i) + 1;
        const bool enciphered =
            !segments[i].isEmpty() && (options.encipherAll || options.enciphered.contains(n));
        writer.addSegment(segments[i], enciphered, options.separatorBefore.contains(n));
    }
    return writer.bytes();
}

QByteArray build(const BidProject& bid, const BidFileOptions& options) {
    return assemble(segments(bid), options);
}

} // namespace BidFileBuilder
