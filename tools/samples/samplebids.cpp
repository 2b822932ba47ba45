// Writes the sample bids in samples/: one fictional tender, three bidders, each bid with a
// few deliberate findings for every check (see the comments marked "finding"), and the
// tenderer's control price in samples/招标控制价/ (the bill priced at the tenderer's rates; the
// bids' findings against it are marked "finding against the control price").
//
// Usage: veredo-samples [FOLDER]   (default: the samples folder of the source tree)

#include "bidfilebuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cmath>

namespace {

QString S(const char16_t* text) {
    return QString::fromUtf16(text);
}

QString money(double v) {
    return QString::number(v, 'f', 2);
}

struct ItemSpec {
    const char16_t* code;
    const char16_t* name;
    const char16_t* unit;
    const char16_t* description;
    double quantity;
    double price; // middle price; each bidder prices around it
};

struct UnitSpec {
    const char16_t* code;
    const char16_t* name;
    const char16_t* profession;
    QList<ItemSpec> items;
};

const QList<UnitSpec> Units = {
    {u"0001",
     u"综合楼建筑工程",
     u"建筑",
     {{u"010101001001", u"平整场地", u"m2", u"1.土壤类别：三类土\r\n2.弃土运距：场内平衡", 1860,
       3.2},
      {u"010101002001", u"挖一般土方", u"m3", u"1.土壤类别：三类土\r\n2.挖土深度：2m以内", 2450,
       26.5},
      {u"010103001001", u"回填方", u"m3", u"1.密实度要求：≥0.94\r\n2.填方材料：素土", 1320, 18.6},
      {u"010401001001", u"砖基础", u"m3", u"1.砖品种：MU15页岩实心砖\r\n2.砂浆：M7.5水泥砂浆", 86.4,
       468},
      {u"010501001001", u"垫层", u"m3", u"C15商品混凝土", 142.5, 512},
      {u"010501003001", u"独立基础", u"m3", u"C30商品混凝土", 356.8, 598},
      {u"010502001001", u"矩形柱", u"m3", u"C30商品混凝土", 210.6, 655},
      {u"010503002001", u"矩形梁", u"m3", u"C30商品混凝土", 188.2, 632},
      {u"010505001001", u"有梁板", u"m3", u"C30商品混凝土，板厚120mm", 640.5, 618},
      {u"010515001001", u"现浇构件钢筋", u"t", u"HRB400 Φ12以内", 86.35, 5480},
      {u"010515002001", u"预制构件钢筋", u"t", u"HRB400 Φ12以内", 12.3, 5350},
      {u"010902001001", u"屋面卷材防水", u"m2", u"SBS改性沥青防水卷材 3mm+3mm", 1240, 86},
      {u"011001001001", u"保温隔热屋面", u"m2", u"挤塑聚苯板 60mm", 1240, 58.5},
      {u"011101001001", u"水泥砂浆楼地面", u"m2", u"20mm厚1:2.5水泥砂浆", 420, 29.8}}},
    {u"0002",
     u"综合楼装饰工程",
     u"装饰",
     {{u"011101001001", u"水泥砂浆楼地面", u"m2", u"20mm厚1:2.5水泥砂浆", 680, 29.8},
      {u"011102003001", u"块料楼地面", u"m2", u"800×800抛光砖，1:3水泥砂浆结合层", 3560, 128},
      {u"011201001001", u"墙面一般抹灰", u"m2", u"15mm厚1:3水泥砂浆打底，5mm厚1:2.5水泥砂浆面",
       9820, 28.6},
      {u"011204003001", u"块料墙面", u"m2", u"300×600釉面砖", 1860, 112},
      {u"011301001001", u"天棚抹灰", u"m2", u"混合砂浆", 4120, 22.4},
      {u"011302001001", u"吊顶天棚", u"m2", u"轻钢龙骨纸面石膏板", 2240, 96},
      {u"011406001001", u"抹灰面油漆", u"m2", u"乳胶漆两遍", 13940, 18.2},
      {u"010801001001", u"木质门", u"樘", u"成品实木复合门", 126, 1380},
      {u"010807001001", u"金属窗", u"m2", u"断桥铝合金窗，6+12A+6中空玻璃", 865, 520}}},
    {u"0003",
     u"综合楼安装工程",
     u"安装",
     {{u"030404017001", u"配电箱", u"台", u"照明配电箱 AL1，嵌墙安装", 18, 2650},
      {u"030408001001", u"电力电缆", u"m", u"YJV-4×25+1×16", 460, 128},
      {u"030411001001", u"配管", u"m", u"PC20 暗敷", 5620, 9.6},
      {u"030411004001", u"配线", u"m", u"BV-2.5", 16800, 3.4},
      {u"030412001001", u"普通灯具", u"套", u"LED吸顶灯 18W", 420, 168},
      {u"031001006001", u"塑料管", u"m", u"PP-R给水管 DN25，热熔连接", 1280, 32},
      {u"031004003001", u"洗脸盆", u"组", u"台下式洗脸盆", 36, 560}}},
};

struct Bidder {
    const char16_t* name;
    const char16_t* file;
    double factor;
};

const QList<Bidder> Bidders = {
    {u"江北建设集团有限公司", u"投标1-江北建设集团有限公司.bsj", 0.97},
    {u"宏远建筑工程有限公司", u"投标2-宏远建筑工程有限公司.bsj", 1.02},
    {u"恒泰建工股份有限公司", u"投标3-恒泰建工股份有限公司.bsl", 1.00},
};

// The tenderer's control price, made like a bid (bidder -1): the bill priced 8 % above the
// middle prices, so that only the planted bids exceed it.
const Bidder Tenderer{u"滨江新城开发建设有限公司",
                      u"招标控制价-滨江新城第二幼儿园及综合楼新建工程.bsj", 1.08};
constexpr int ControlPrice = -1;

const Bidder& bidderOf(int b) {
    return b == ControlPrice ? Tenderer : Bidders[b];
}

// A deterministic spread of a few per cent around the bidder's factor (none for the control
// price).
double priceOf(double middle, double factor, int bidder, int line) {
    if (bidder == ControlPrice)
        return std::round(middle * factor * 100.0) / 100.0;
    const double wobble = 1.0 + 0.01 * (((bidder * 7 + line * 13) % 9) - 4);
    return std::round(middle * factor * wobble * 100.0) / 100.0;
}

BidBillItem billItem(const ItemSpec& spec, double price) {
    const QString quantity = QString::number(spec.quantity, 'f', spec.quantity < 100 ? 3 : 2);
    BidBillItem item{.code = S(spec.code),
                     .name = S(spec.name),
                     .unit = S(spec.unit),
                     .description = S(spec.description),
                     .quantity = quantity,
                     .unitPrice = money(price)};
    // Labour, materials, machines, overhead, fees and profit as shares of the unit price.
    const double shares[8] = {0.22, 0.52, 0, 0, 0.08, 0.09, 0.04, 0.05};
    for (int p = 0; p < 8; ++p)
        item.unitParts[p] = money(price * shares[p]);
    return item;
}

// The bid's 总价汇总表 with the amounts a real bid carries: the labour, material, main material,
// equipment, machine, overhead, fee and profit totals of each unit project summed from its bill
// items' unit price parts, and a 9 % tax on the pre-tax total included in 含税总计.
QList<BidTotalLine> totalsWithParts(const BidProject& bid, const QList<double>& taxPercents = {}) {
    QList<BidTotalLine> lines = BidFileBuilder::derivedTotals(bid);
    // Indices of the amounts per unit price part (RG, CL, ZC, SB, JX, FY, GF, LR).
    constexpr int PartAmount[8] = {4, 5, 6, 7, 8, 9, 10, 11};
    for (qsizetype k = 0; k < lines.size(); ++k) {
        std::array<double, 14> amount{};
        for (int a = 0; a < 14; ++a)
            amount[a] = lines[k].amounts[a].toDouble();
        for (const BidBillItem& item : bid.unitProjects[k].billItems)
            for (int p = 0; p < 8; ++p)
                amount[PartAmount[p]] +=
                    std::round(item.quantity.toDouble() * item.unitParts[p].toDouble() * 100.0) /
                    100.0;
        amount[12] = std::round(amount[3] * taxPercents.value(k, 9.0)) / 100.0;
        amount[3] += amount[12];
        for (int a = 0; a < 14; ++a)
            lines[k].amounts[a] = money(amount[a]);
    }
    return lines;
}

BidProject bidOf(int b) {
    const Bidder& bidder = bidderOf(b);
    BidProject bid;
    bid.name = S(u"滨江新城第二幼儿园及综合楼新建工程");
    bid.client = S(u"滨江新城开发建设有限公司");
    bid.bidder = S(bidder.name);
    bid.date = QStringLiteral("2024061%1").arg(b + 2);
    bid.area = QStringLiteral("8650.00");
    bid.groundArea = QStringLiteral("2160.00");

    for (qsizetype u = 0; u < Units.size(); ++u) {
        const UnitSpec& spec = Units[u];
        BidUnitProject& unit = bid.unitProjects.emplaceBack();
        unit.code = S(spec.code);
        unit.name = S(spec.name);
        unit.profession = S(spec.profession);
        for (qsizetype i = 0; i < spec.items.size(); ++i) {
            const std::u16string_view code = spec.items[i].code;
            // finding across bids: the third bidder leaves out the precast reinforcement that
            // the other two price (an item missing against the majority)
            if (b == 2 && code == std::u16string_view(u"010515002001"))
                continue;
            double price = priceOf(spec.items[i].price, bidder.factor, b, int(u * 20 + i));
            // finding across bids: the third bidder's finishes and installation (but the
            // distribution board) carry the second bidder's unit prices to the cent (identical
            // prices of a pair)
            if (b == 2 && (u == 1 || (u == 2 && i > 0)))
                price = priceOf(spec.items[i].price, Bidders[1].factor, 1, int(u * 20 + i));
            // The floor finish appears in two unit projects; every bidder but the first prices
            // it alike in both.
            if (spec.items[i].name == std::u16string_view(u"水泥砂浆楼地面"))
                price = money(spec.items[i].price * bidder.factor).toDouble() +
                        (b == 0 && u == 1 ? 2.6 : 0.0); // finding: same item, two prices
            // finding across bids: the first bidder's suspended ceiling is half again the
            // price of the others' (an unbalanced price)
            if (b == 0 && code == std::u16string_view(u"011302001001"))
                price = std::round(price * 150.0) / 100.0;
            BidBillItem item = billItem(spec.items[i], price);
            // finding across bids: the second bidder digs 100 m3 more than the others (a
            // quantity against the majority) and counts doors in m2 (a unit against it)
            if (b == 1 && code == std::u16string_view(u"010101002001"))
                item.quantity = QStringLiteral("2550.00");
            if (b == 1 && code == std::u16string_view(u"010801001001"))
                item.unit = QStringLiteral("m2");
            // finding against the control price: the first bidder renames the brick footing
            // (名称不符, also a name against the majority) and the third describes its bedding
            // concrete otherwise than the bill (特征不符)
            if (b == 0 && code == std::u16string_view(u"010401001001"))
                item.name = S(u"砖基础（实心砖）");
            if (b == 2 && code == std::u16string_view(u"010501001001"))
                item.description = S(u"C20商品混凝土");
            // finding across bids: the first bidder's wash basins total 100.00 more than their
            // quantity times their unit price (an arithmetic error)
            if (b == 0 && code == std::u16string_view(u"031004003001"))
                item.total =
                    money(std::round(item.quantity.toDouble() * price * 100.0) / 100.0 + 100.0);
            unit.billItems << item;
        }
        // finding across bids: only the first bidder prices an apron (an item added against
        // the majority)
        if (b == 0 && u == 0)
            unit.billItems << billItem(
                {u"010507001001", u"散水", u"m2", u"C15混凝土，厚80mm", 96, 68}, 68.0);
        // finding across bids: the second bidder's installation fee rate differs from the
        // rate the other two apply
        if (b == 1 && u == 2)
            unit.feeRate = QStringLiteral("4.0000");
        unit.coefficientItems = {{.name = S(u"超高施工增加费"),
                                  .total = money(3200 * bidder.factor + 100 * u),
                                  .basis = S(u"人工费+机械费"),
                                  .rate = QStringLiteral("1.5000")},
                                 {.name = S(u"冬雨季施工增加费"),
                                  .total = money(1850 * bidder.factor),
                                  .basis = S(u"人工费"),
                                  .rate = QStringLiteral("0.8000")}};
        unit.measures = {
            {.code = QStringLiteral("011707001001"),
             .name = S(u"安全文明施工费"),
             // finding against the control price: the tenderer allows less for safety in the
             // installation than the third bidder charges there in all (单位工程总价超控制价)
             .total = money(std::round(52000 * bidder.factor * (1 + 0.3 * u)) -
                            (b == ControlPrice && u == 2 ? 45000 : 0))},
            {.code = QStringLiteral("011707002001"),
             .name = S(u"夜间施工增加费"),
             .total =
                 money(b == 1 && u == 0 ? 0.0 : 4200 * bidder.factor)}, // finding: zero measure
            {.code = QStringLiteral("011707004001"),
             .name = S(u"二次搬运费"),
             .total = money(6800 * bidder.factor)}};
        if (u == 0) {
            unit.otherMeasures = {{.code = QStringLiteral("011701001001"),
                                   .name = S(u"综合脚手架"),
                                   .unit = S(u"m2"),
                                   .quantity = QStringLiteral("8650.00"),
                                   .unitPrice = money(28.5 * bidder.factor)},
                                  {.code = QStringLiteral("011703001001"),
                                   .name = S(u"垂直运输"),
                                   .unit = S(u"m2"),
                                   .quantity = QStringLiteral("8650.00"),
                                   .unitPrice = money(19.8 * bidder.factor)},
                                  {.code = QStringLiteral("011702002001"),
                                   .name = S(u"矩形柱模板"),
                                   .unit = S(u"m2"),
                                   .quantity = QStringLiteral("1685.00"),
                                   .unitPrice = money(58 * bidder.factor)}};
        }
        if (u == 2) {
            unit.unpricedMaterials = {{.name = S(u"电力电缆"),
                                       .spec = S(u"YJV-4×25+1×16"),
                                       .unit = S(u"m"),
                                       .category = S(u"主材"),
                                       .price = money(96 * bidder.factor),
                                       .storageCharge = money(96 * bidder.factor * 0.02),
                                       .quantity = QStringLiteral("469.2")},
                                      {.name = S(u"LED吸顶灯"),
                                       .spec = S(u"18W"),
                                       .unit = S(u"套"),
                                       .category = S(u"主材"),
                                       .price = money(85 * bidder.factor),
                                       .storageCharge = QStringLiteral("1.70"),
                                       .quantity = QStringLiteral("424.2")}};
        }
    }

    // finding against the control price: the third bidder prices outdoor works the bill does
    // not have (单位工程不在招标清单), which also lift its total above the control price
    // (总价超控制价)
    if (b == 2) {
        BidUnitProject& outdoor = bid.unitProjects.emplaceBack();
        outdoor.code = QStringLiteral("0004");
        outdoor.name = S(u"室外配套工程");
        outdoor.profession = S(u"市政");
        outdoor.billItems << billItem({u"040203007001", u"水泥混凝土路面", u"m2",
                                       u"C30混凝土，厚220mm", 3200, 165},
                                      165.0)
                          << billItem({u"040501004001", u"塑料管", u"m", u"HDPE双壁波纹管 DN400",
                                       860, 210},
                                      210.0);
    }

    // finding: a zero unit price (the second bidder forgot to price the distribution board)
    if (b == 1)
        bid.unitProjects[2].billItems[0].unitPrice = QStringLiteral("0.00");
    // finding: same name and unit, two descriptions and two prices
    if (b == 2) {
        BidBillItem other = bid.unitProjects[1].billItems[1];
        other.code = QStringLiteral("011102003002");
        other.description = S(u"600×600防滑地砖，1:3水泥砂浆结合层");
        other.quantity = QStringLiteral("420.00");
        other.unitPrice = money(other.unitPrice.toDouble() - 14.0);
        other.total.clear();
        bid.unitProjects[1].billItems << other;
    }

    const double f = bidder.factor;
    bid.materials = {
        {.name = S(u"商品混凝土 C30"),
         .unit = S(u"m3"),
         .price = money(485 * f),
         .quantity = QStringLiteral("1430.5"),
         .category = S(u"材料"),
         .source = QStringLiteral("00010001")},
        {.name = S(u"钢筋 HRB400 Φ12"),
         .unit = S(u"t"),
         .price = money(4150 * f),
         .quantity = QStringLiteral("88.4"),
         .category = S(u"材料"),
         .source = QStringLiteral("00010010")},
        {.name = S(u"水泥 P.O42.5"),
         .unit = S(u"t"),
         .price = money(b == 1 ? 0 : 450 * f),
         .quantity = QStringLiteral("126.3"),
         .category = S(u"材料"),
         .source = QStringLiteral("00010004")}, // finding: material price 0 (second bidder)
        {.name = S(u"中砂"),
         .unit = b == 0 ? QString() : S(u"m3"),
         .price = money(128 * f),
         .quantity = QStringLiteral("310.6"),
         .category = S(u"材料"),
         .source = QStringLiteral("00010004")}, // finding: material without unit (first bidder)
        {.name = S(u"抛光砖 800×800"),
         .unit = S(u"m2"),
         .price = money(68 * f),
         .quantity = QStringLiteral("3631.2"),
         .category = S(u"材料"),
         .source = QStringLiteral("00020002")},
        // The cable is also an unpriced material: the same price, its charge included.
        {.name = S(u"电力电缆 YJV-4×25+1×16"),
         .unit = S(u"m"),
         .price = money(money(96 * f).toDouble() + money(96 * f * 0.02).toDouble()),
         .quantity = QStringLiteral("469.2"),
         .category = S(u"主材"),
         .source = QStringLiteral("00030002")},
    };
    if (b == 2) // finding: the same material at two prices in one bid
        bid.materials << BidMaterial{.name = S(u"钢筋 HRB400 Φ12"),
                                     .unit = S(u"t"),
                                     .price = money(4230),
                                     .quantity = QStringLiteral("12.6"),
                                     .category = S(u"材料"),
                                     .source = QStringLiteral("00030001")};

    bid.labour = {
        {.name = S(u"综合工日（建筑）"),
         .unit = S(u"工日"),
         .basePrice = QStringLiteral("96.00"),
         .price = money(138 * f),
         .quantity = QStringLiteral("12840.5"),
         .category = S(u"人工"),
         .source = QStringLiteral("0001")},
        {.name = S(u"综合工日（装饰）"),
         .unit = S(u"工日"),
         .basePrice = QStringLiteral("106.00"),
         .price = money(152 * f),
         .quantity = QStringLiteral("8420.3"),
         .category = S(u"人工"),
         .source = QStringLiteral("0002")},
        {.name = S(u"水泥 P.O42.5"),
         .unit = S(u"t"),
         .basePrice = QStringLiteral("380.00"),
         .price = money(450 * f),
         .quantity = QStringLiteral("126.3"),
         .category = S(u"材料"),
         .source = QStringLiteral("0001")},
        {.name = S(u"塔式起重机 600kN·m"),
         .unit = S(u"台班"),
         .basePrice = QStringLiteral("620.00"),
         .price = money(780 * f),
         .quantity = QStringLiteral("186"),
         .category = S(u"机械"),
         .source = QStringLiteral("0001")},
    };
    // finding against the control price: the first bidder's finishes carry 10 % tax, the bill's
    // 9 % (税率与控制价不同)
    bid.totals = totalsWithParts(bid, b == 0 ? QList<double>{9.0, 10.0, 9.0} : QList<double>{});
    return bid;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString folder =
        app.arguments().size() > 1 ? app.arguments()[1] : QStringLiteral(VEREDO_SAMPLES_DIR);
    QDir().mkpath(folder);
    QTextStream out(stdout);
    QDir(folder).mkpath(S(u"招标控制价"));
    for (qsizetype b = ControlPrice; b < Bidders.size(); ++b) {
        const QString path = b == ControlPrice
                                 ? QDir(folder).filePath(S(u"招标控制价/") + S(Tenderer.file))
                                 : QDir(folder).filePath(S(Bidders[b].file));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(BidFileBuilder::build(bidOf(int(b)))) < 0) {
            QTextStream(stderr) << "cannot write " << path << Qt::endl;
            return 1;
        }
        out << path << Qt::endl;
    }
    return 0;
}
