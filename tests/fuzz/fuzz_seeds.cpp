// Writes the seed corpora of the fuzz targets from the test fixtures and the samples:
//
//   fuzz_seeds CORPUS_FOLDER
//
// CORPUS_FOLDER/container and CORPUS_FOLDER/import get whole BidFiles (plain, enciphered,
// with separators, with tables bound to a database, cut short in the ways the import reports,
// runs of tiny entries, and one sample bid); CORPUS_FOLDER/table gets the table and memo
// Segments of the fixture bid. The committed corpus (tests/fuzz/corpus) is this program's
// output; run it again after a change of the BidFile writer.

#include "bidcontainerwriter.h"
#include "bidfilebuilder.h"
#include "bidfixtures.h"
#include "vfptable.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cstdio>

namespace {

// One unit project with a line of every kind, the material list and the labour list.
BidProject fixtureBid() {
    BidProject bid =
        BidFixtures::smallBid(QStringLiteral("甲建设有限公司"), QStringLiteral("3.50"));
    bid.client = QStringLiteral("市城建局");
    bid.area = QStringLiteral("1200.50");
    BidUnitProject& unit = bid.unitProjects[0];
    unit.coefficientItems = {{QStringLiteral("安全文明施工费"), QStringLiteral("1500.00"),
                              QStringLiteral("人工费"), QStringLiteral("1.5000")}};
    unit.measures = {{QStringLiteral("011701001001"),
                      QStringLiteral("综合脚手架"),
                      QStringLiteral("800.00"),
                      {}}};
    unit.otherMeasures = {BidFixtures::billItem(QStringLiteral("011702001001"),
                                                QStringLiteral("基础模板"), QStringLiteral("m2"),
                                                QStringLiteral("40"), QStringLiteral("55.00"))};
    unit.unpricedMaterials = {{.name = QStringLiteral("地砖"),
                               .spec = QStringLiteral("600×600"),
                               .unit = QStringLiteral("m2"),
                               .category = QStringLiteral("主材"),
                               .price = QStringLiteral("10.00"),
                               .quantity = QStringLiteral("4")}};
    bid.materials = {BidFixtures::cement()};
    bid.labour = {BidFixtures::dayLabour()};
    return bid;
}

bool write(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    const BidProject bid = fixtureBid();
    const QList<QByteArray> segments = BidFileBuilder::segments(bid);
    const QByteArray plain = BidFileBuilder::assemble(segments);

    QList<QByteArray> bound;
    for (qsizetype i = 0; i < segments.size(); ++i)
        bound << (i + 1 == BidFileBuilder::groupSegment(0, 2)
                      ? segments[i]
                      : VfpTable::boundToDatabase(segments[i], "..\\tender\\bidd.dbc"));

    const QList<QPair<QString, QByteArray>> bids = {
        {QStringLiteral("plain.bsj"), plain},
        {QStringLiteral("enciphered.bsj"),
         BidFileBuilder::assemble(segments, {.encipherAll = true})},
        {QStringLiteral("separators.bsj"),
         BidFileBuilder::assemble(segments, {.separatorBefore = {1, 3, 17, 18}})},
        {QStringLiteral("database-bound.bsj"), BidFileBuilder::assemble(bound)},
        {QStringLiteral("cut-at-1000.bsj"), plain.left(1000)},
        {QStringLiteral("one-byte-short.bsj"), plain.chopped(1)},
        {QStringLiteral("ends-in-length-field.bsj"), plain + "     1"},
        {QStringLiteral("one-byte-entries.bsj"),
         BidContainerWriter::header() + QByteArray("1\0", 2).repeated(64)},
        {QStringLiteral("zero-entries.bsj"),
         BidContainerWriter::header() + QByteArray(93 * 3, '\0')},
    };
    bool written = true;
    for (const auto& [name, bytes] : bids) {
        written = write(corpus + QStringLiteral("/container"), name, bytes) && written;
        written = write(corpus + QStringLiteral("/import"), name, bytes) && written;
    }

    // The smallest sample bid, as the bidder's software would send it.
    QFile sample(QStringLiteral(VEREDO_SOURCE_DIR) +
                 QStringLiteral("/samples/投标1-江北建设集团有限公司.bsj"));
    if (sample.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = sample.readAll();
        written =
            write(corpus + QStringLiteral("/container"), QStringLiteral("sample.bsj"), bytes) &&
            write(corpus + QStringLiteral("/import"), QStringLiteral("sample.bsj"), bytes) &&
            written;
    }

    // The Segments the import reads (and Segment 2, one it does not): its tables, the memo,
    // and the bill items bound to a database.
    const QSet<int> read = {1, 2, 3, 10, 13, 17, 18, 19, 21, 23, 25};
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments[i].isEmpty() || !read.contains(int(i) + 1))
            continue;
        written = write(corpus + QStringLiteral("/table"),
                        QStringLiteral("segment-%1.dbf").arg(i + 1, 2, 10, QLatin1Char('0')),
                        segments[i]) &&
                  written;
    }
    const int bills = BidFileBuilder::groupSegment(0, 1) - 1;
    written = write(corpus + QStringLiteral("/table"), QStringLiteral("database-bound.dbf"),
                    bound[bills]) &&
              write(corpus + QStringLiteral("/table"), QStringLiteral("cut.dbf"),
                    segments[bills].left(segments[bills].size() / 2)) &&
              written;
    return written ? 0 : 1;
}
