// The benchmark's own program.
//
//   veredo-benchmark generate FOLDER [BIDDERS UNITS ITEMS] [--findings] [--shared-bill]
//       writes a tender of BIDDERS BidFiles (default 20 × 3 unit projects × 3 000 bill items,
//       with materials, measures, coefficient items, unpriced materials and labour lists);
//       with --shared-bill every bidder prices the one bill at prices of its own: each price
//       of the bill, the materials, the measures and the labour list is the shared price times
//       a factor that differs per bidder and per item (0.80 … 1.20; 0.50 … 1.50 with
//       --findings, so that the analyses across bids find prices far from the others' mean),
//       and one item in eight is priced at the shared price itself by every bidder;
//       with --findings every bid also gives the checks something to report: half of its bill
//       items are priced differently in each unit project (a third of those within 0.50, a
//       third with a description of their own per unit project), some bill items, unpriced
//       materials and measures are priced 0, and half of the unpriced materials differ in
//       price between unit projects
//   veredo-benchmark read FOLDER
//       reads every table Segment of every BidFile in the folder and reports records per
//       second of the table reader alone (best of three passes)
//   veredo-benchmark import FOLDER TEMPLATE DATABASE
//       copies the CheckDatabase template to DATABASE and imports every BidFile of the folder
//       with ImportBidFiles, as veredo-cli check does (labour list on); reports the seconds
//   veredo-benchmark checks DATABASE
//       counts the seven checks of a CheckDatabase one after the other on one connection
//       (RunChecks), on two threads with a connection each (CountChecks), and bid by bid on
//       one connection (CountGroupChecks, as a run does while it imports); reports the seconds
//       of each, best of two
//   veredo-benchmark analyses DATABASE [REFERENCE]
//       runs the five analyses across bids of a CheckDatabase (RunCrossAnalyses, as a run
//       does, default thresholds) and reports the seconds, best of two, and the counts; with
//       REFERENCE (the 文件名称 of one of its BidFiles) that file is first set apart as the
//       control price, as a run given it does, and the counts against it follow, with the
//       seconds of the analyses against it alone (read, compared, written; best of two)
//   veredo-benchmark collusion [TENDERS [SEED]]
//       simulates honest and planted tenders in memory (default 2 000 of each) and reports,
//       per rule of 雷同分析, the share of honest pairs it flags and of planted pairs it finds,
//       and the share of honest and planted tenders showing 等差报价 (collusionsim.h)

#include "appstate.h"
#include "batchimport.h"
#include "bidchecks.h"
#include "bidcontainerreader.h"
#include "bidfilebuilder.h"
#include "collusionsim.h"
#include "connection.h"
#include "countchecks.h"
#include "crossanalyses.h"
#include "dbftable.h"
#include "decryptor.h"
#include "importbidfile.h"
#include "progress.h"
#include "prompter.h"
#include "recordset.h"
#include "referenceanalysis.h"
#include "referencedata.h"
#include "referenceschema.h"
#include "referencewriter.h"
#include "runchecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

namespace {

QString S(const char16_t* text) {
    return QString::fromUtf16(text);
}

QString money(double v) {
    return QString::number(v, 'f', 2);
}

const char16_t* const Names[] = {u"挖一般土方", u"回填方",   u"砖基础",       u"矩形柱",
                                 u"有梁板",     u"块料墙面", u"吊顶天棚",     u"配管",
                                 u"配线",       u"普通灯具", u"屋面卷材防水", u"墙面一般抹灰"};
const char16_t* const Units[] = {u"m3", u"m3", u"m3", u"m3", u"m3", u"m2",
                                 u"m2", u"m",  u"m",  u"套", u"m2", u"m2"};

// The factor by which a bidder of a shared-bill tender prices one item: 1 ± spread, from a
// hash of the bidder and the item; 1 for one item in eight (the shared price itself).
double sharedBillFactor(int bidder, quint32 item, double spread) {
    quint32 h = quint32(bidder + 1) * 2654435761u ^ (item + 0x9e3779b9u) * 2246822519u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    if (item % 8 == 3)
        return 1;
    return 1 - spread + 2 * spread * double(h % 10007) / 10006;
}

struct Pricing {
    int bidder;
    bool sharedBill;
    bool findings;
    double factor;
    // The price of the item (of a list told apart by `list`) whose shared price is base.
    double operator()(double base, int list, int item) const {
        if (!sharedBill)
            return base * factor;
        return base * sharedBillFactor(bidder, quint32(list) * 1000003u + quint32(item),
                                       findings ? 0.5 : 0.2);
    }
};

BidProject tender(int bidder, int unitCount, int itemCount, bool findings, bool sharedBill) {
    BidProject bid;
    bid.name = S(u"滨江新城产业园区一期工程");
    bid.client = S(u"滨江新城开发建设有限公司");
    bid.bidder = S(u"投标单位") + QString::number(bidder + 1);
    bid.area = QStringLiteral("86500.00");
    const double factor = 0.9 + 0.01 * (bidder % 20);
    const Pricing priced{bidder, sharedBill, findings, factor};
    for (int u = 0; u < unitCount; ++u) {
        BidUnitProject& unit = bid.unitProjects.emplaceBack();
        unit.code = QString::number(u + 1).rightJustified(4, u'0');
        unit.name = S(u"单位工程") + QString::number(u + 1);
        unit.profession = u % 2 ? S(u"安装") : S(u"建筑");
        unit.billItems.reserve(itemCount);
        for (int i = 0; i < itemCount; ++i) {
            const int kind = i % 12;
            double price = priced(10 + (i * 37) % 900, 1, i);
            QString description = S(u"1.部位：") + QString::number(i % 40 + 1) +
                                  S(u"层\r\n2.材料：C30商品混凝土，按设计要求施工");
            if (findings) {
                switch (i % 6) {
                case 0: // within a tolerance of 0.50
                    price += 0.25 * u;
                    break;
                case 1:
                    price += 4.0 * u;
                    break;
                case 2: // the same name and unit, another description and price
                    price += 3.0 * u;
                    description += S(u"（") + unit.name + S(u"）");
                    break;
                default:
                    break;
                }
                if (i % 97 == 0 && u == 0)
                    price = 0;
            }
            BidBillItem item{.code = QStringLiteral("0101%1").arg(i + 1, 8, 10, QLatin1Char('0')),
                             .name = S(Names[kind]) + QString::number(i / 12 + 1),
                             .unit = S(Units[kind]),
                             .description = description,
                             .quantity = QString::number(1 + (i * 13) % 500, 'f', 3),
                             .unitPrice = money(price)};
            for (int p = 0; p < 8; ++p)
                item.unitParts[p] = money(price * (p == 1 ? 0.5 : 0.06));
            unit.billItems << item;
        }
        for (int c = 0; c < 5; ++c)
            unit.coefficientItems << BidCoefficientItem{
                .name = S(u"系数计取项目") + QString::number(c + 1),
                .total = money(priced(1000 * (c + 1), 10 + u, c)),
                .basis = S(u"人工费"),
                .rate = QStringLiteral("1.5000")};
        for (int m = 0; m < 50; ++m) {
            double price = priced(20 + m, 20, m);
            if (findings && m % 2 == 0)
                price += u;
            if (findings && m == 1 && u == 0)
                price = 0;
            unit.unpricedMaterials
                << BidUnpricedMaterial{.name = S(u"主要材料") + QString::number(m + 1),
                                       .spec = QStringLiteral("规格%1").arg(m % 7),
                                       .unit = S(u"m"),
                                       .category = S(u"主材"),
                                       .price = money(price),
                                       .storageCharge = money(0.4),
                                       .quantity = QString::number(10 + m, 'f', 2)};
        }
        for (int m = 0; m < 10; ++m)
            unit.measures << BidMeasure{
                .code = QStringLiteral("0117070010%1").arg(m, 2, 10, QLatin1Char('0')),
                .name = S(u"总价措施项目") + QString::number(m + 1),
                .total = money(findings && m == 0 && u == 0 ? 0
                               : sharedBill                 ? priced(5000 * (m + 1), 30 + u, m)
                                                            : 5000 * factor * (m + 1))};
        for (int m = 0; m < 30; ++m)
            unit.otherMeasures << BidBillItem{
                .code = QStringLiteral("0117010010%1").arg(m, 2, 10, QLatin1Char('0')),
                .name = S(u"单价措施项目") + QString::number(m + 1),
                .unit = S(u"m2"),
                .quantity = QStringLiteral("1200.00"),
                .unitPrice = money(priced(15 + m, 40, m))};
    }
    for (int m = 0; m < 300; ++m)
        bid.materials << BidMaterial{
            .name = S(u"材料") + QString::number(m + 1),
            .unit = S(u"t"),
            .price = money(priced(100 + m, 50, m)),
            .quantity = QString::number(5 + m, 'f', 3),
            .category = S(u"材料"),
            .source = QString::number(m % unitCount + 1).rightJustified(4, u'0')};
    for (int l = 0; l < 500; ++l)
        bid.labour << BidLabourItem{.name = S(u"工料机") + QString::number(l + 1),
                                    .unit = S(u"工日"),
                                    .basePrice = money(90 + l % 50),
                                    .price = money(priced(120 + l % 50, 51, l)),
                                    .quantity = QString::number(10 + l, 'f', 2),
                                    .category = l % 3 ? S(u"材料") : S(u"人工"),
                                    .source =
                                        QString::number(l % unitCount + 1).rightJustified(4, u'0')};
    return bid;
}

int generate(const QString& folder, int bidders, int units, int items, bool findings,
             bool sharedBill) {
    QDir().mkpath(folder);
    for (int b = 0; b < bidders; ++b) {
        QFile file(QDir(folder).filePath(
            QStringLiteral("投标%1.bsj").arg(b + 1, 2, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(BidFileBuilder::build(tender(b, units, items, findings, sharedBill))) < 0)
            return 1;
    }
    return 0;
}

int read(const QString& folder) {
    // Load the table Segments first, so the timing covers the reader alone.
    QList<QByteArray> tables;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.bsj"), QStringLiteral("*.bsl")},
                                             QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        BidContainerReader reader(file);
        ContainerEntry entry;
        while (reader.next(entry))
            if (BidContainerReader::isSelected(entry.number, true) &&
                !BidContainerReader::isMemoSegment(entry.number))
                tables << entry.bytes;
    }
    double best = 1e300;
    qint64 records = 0;
    qint64 cells = 0;
    for (int pass = 0; pass < 3; ++pass) {
        SilentProgress progress;
        DbfTable table;
        records = 0;
        cells = 0;
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray& t : tables) {
            records += ReadDbfTable(t, table, progress);
            cells += table.cellCount();
        }
        best = qMin(best, timer.nsecsElapsed() / 1e9);
    }
    QTextStream(stdout) << "reader_records " << records << "\nreader_cells " << cells
                        << "\nreader_seconds " << best << "\nreader_records_per_second "
                        << qint64(records / best) << Qt::endl;
    return 0;
}

class StderrPrompter : public Prompter {
public:
    PromptAnswer prompt(PromptIcon, PromptButtons, const QString&, const QString& text) override {
        QTextStream(stderr) << text << Qt::endl;
        return PromptAnswer::Ok;
    }
};

QStringList bidFiles(const QString& folder) {
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.bsj")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

int import(const QString& folder, const QString& templateFile, const QString& database) {
    QFile::remove(database);
    if (!QFile::copy(templateFile, database))
        return 1;
    Settings settings;
    settings.analyseLabourMaterialMachine = true;
    SilentProgress progress;
    StderrPrompter prompter;
    Decryptor decryptor(QStringLiteral("/nonexistent/libdevoduv.so"));
    Connection connection;
    ImportEnvironment env{connection, settings, progress, decryptor};
    QElapsedTimer timer;
    timer.start();
    const QStringList files = bidFiles(folder);
    const BatchImportEvents events{
        {}, [&](const Notice& notice) { prompter.tell(notice.icon, notice.title, notice.text); }};
    if (ImportBidFiles(files, database, env, events).imported != files.size())
        return 1;
    QTextStream(stdout) << "import_seconds " << timer.nsecsElapsed() / 1e9 << Qt::endl;
    return 0;
}

int checks(const QString& database) {
    // The BidFile parts to count bid by bid, as a run counts them while it imports.
    QStringList parts;
    {
        Connection connection;
        QStringList fields;
        QList<QList<QVariant>> rows;
        if (!connection.open(database) ||
            !connection.query(QStringLiteral("SELECT 文件名称 FROM 工程项目简介表 ORDER BY rowid"),
                              fields, rows))
            return 1;
        for (const QList<QVariant>& row : rows)
            parts << CheckGroupOf(row.value(0).toString());
    }
    double serial = 1e9;
    double parallel = 1e9;
    double perBid = 1e9;
    for (int pass = 0; pass < 2; ++pass) {
        QElapsedTimer timer;
        timer.start();
        Connection connection;
        RecordSet records;
        std::array<qint64, 7> counts{};
        if (RunChecks(database, connection, records, counts).isEmpty())
            return 1;
        serial = std::min(serial, timer.nsecsElapsed() / 1e9);
        timer.restart();
        SilentProgress progress;
        if (CountChecks(database, progress).outcome != CheckCountResult::Outcome::Counted)
            return 1;
        parallel = std::min(parallel, timer.nsecsElapsed() / 1e9);
        timer.restart();
        QString error;
        if (!connection.open(database))
            return 1;
        for (const QString& part : parts)
            if (!CountGroupChecks(connection, part, error))
                return 1;
        perBid = std::min(perBid, timer.nsecsElapsed() / 1e9);
    }
    QTextStream(stdout) << "checks_one_by_one_seconds " << serial << Qt::endl
                        << "checks_two_threads_seconds " << parallel << Qt::endl
                        << "checks_per_bid_seconds " << perBid << Qt::endl;
    return 0;
}

int analyses(const QString& database, const QString& reference) {
    if (!reference.isEmpty()) {
        Connection db;
        QString error;
        QStringList bids;
        QStringList fields;
        QList<QList<QVariant>> rows;
        if (!db.open(database) ||
            !db.query(QStringLiteral("SELECT DISTINCT 文件名称 FROM 工程项目简介表 WHERE 文件名称 "
                                     "IS NOT NULL ORDER BY rowid"),
                      fields, rows)) {
            QTextStream(stderr) << db.lastError() << Qt::endl;
            return 1;
        }
        for (const QList<QVariant>& row : rows)
            if (row.value(0).toString() != reference)
                bids << row.value(0).toString();
        if (ReferenceOf(db).isEmpty() && !SetAsideReference(db, reference, bids, error)) {
            QTextStream(stderr) << error << Qt::endl;
            return 1;
        }
    }
    double best = 1e9;
    CrossAnalysisResult result;
    for (int pass = 0; pass < 2; ++pass) {
        QElapsedTimer timer;
        timer.start();
        SilentProgress progress;
        result = RunCrossAnalyses(database, AnalysisThresholds{}, progress);
        if (!result.outcome.isFinished()) {
            QTextStream(stderr) << result.outcome.reason().text << Qt::endl;
            return 1;
        }
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    QTextStream out(stdout);
    out << "analyses_seconds " << best << Qt::endl << "analyses_counts";
    for (const qint64 count : result.counts)
        out << ' ' << count;
    out << Qt::endl;
    if (result.referenceCounts) {
        out << "reference_counts";
        for (const qint64 count : *result.referenceCounts)
            out << ' ' << count;
        out << Qt::endl;
        // The analyses against the reference alone: its rows read, compared, written.
        Connection db;
        BidData data;
        QString error;
        SilentProgress progress;
        ReferenceData read;
        const ItemDescriptions descriptions = read.bidDescriptionsSink();
        if (!db.open(database) || !LoadBidData(db, data, progress, error, &descriptions)) {
            QTextStream(stderr) << error << db.lastError() << Qt::endl;
            return 1;
        }
        const std::vector<BillKey> keys = GroupBillItems(data);
        const auto has = data.unitsOfBids();
        double alone = 1e9;
        for (int pass = 0; pass < 2; ++pass) {
            QElapsedTimer timer;
            timer.start();
            ReferenceData reference;
            reference.descriptions = read.descriptions;
            reference.bidDescriptions = read.bidDescriptions;
            if (!LoadReferenceData(db, data, reference, progress, error)) {
                QTextStream(stderr) << error << Qt::endl;
                return 1;
            }
            const ReferenceFindings findings = ReferenceAnalysis(data, keys, has, reference);
            if (!WriteReferenceFindings(db, data, findings, progress, error)) {
                QTextStream(stderr) << error << Qt::endl;
                return 1;
            }
            alone = std::min(alone, timer.nsecsElapsed() / 1e9);
        }
        out << "reference_seconds " << alone << Qt::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool findings = args.removeAll(QStringLiteral("--findings")) > 0;
    const bool sharedBill = args.removeAll(QStringLiteral("--shared-bill")) > 0;
    if (args.size() >= 2 && args[0] == u"generate")
        return generate(args[1], args.value(2, QStringLiteral("20")).toInt(),
                        args.value(3, QStringLiteral("3")).toInt(),
                        args.value(4, QStringLiteral("3000")).toInt(), findings, sharedBill);
    if (args.size() == 2 && args[0] == u"read")
        return read(args[1]);
    if (args.size() == 4 && args[0] == u"import")
        return import(args[1], args[2], args[3]);
    if (args.size() == 2 && args[0] == u"checks")
        return checks(args[1]);
    if ((args.size() == 2 || args.size() == 3) && args[0] == u"analyses")
        return analyses(args[1], args.value(2));
    if (!args.isEmpty() && args.size() <= 3 && args[0] == u"collusion") {
        QTextStream out(stdout);
        return CollusionSimulation(args.value(1, QStringLiteral("2000")).toInt(),
                                   args.value(2, QStringLiteral("1")).toUInt(), out);
    }
    QTextStream(stderr) << "usage: veredo-benchmark generate FOLDER [BIDDERS UNITS ITEMS] "
                           "[--findings] [--shared-bill]\n"
                           "       veredo-benchmark read FOLDER\n"
                           "       veredo-benchmark import FOLDER TEMPLATE DATABASE\n"
                           "       veredo-benchmark checks DATABASE\n"
                           "       veredo-benchmark analyses DATABASE [REFERENCE]\n"
                           "       veredo-benchmark collusion [TENDERS [SEED]]\n";
    return 2;
}
