#include "crossanalyses.h"

#include "analysiswriter.h"
#include "arithmeticanalysis.h"
#include "biddata.h"
#include "billkeys.h"
#include "connection.h"
#include "feerateanalysis.h"
#include "identicalprices.h"
#include "majorityanalysis.h"
#include "materialprices.h"
#include "progress.h"
#include "referenceanalysis.h"
#include "referencedata.h"
#include "referenceschema.h"
#include "referencewriter.h"
#include "spanprogress.h"
#include "sqlstatement.h"
#include "tenderscreens.h"
#include "unbalancedprices.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// The bar of the analyses: reading the bids' rows, then each of the five analyses a step of
// AnalysisStep, then writing the findings.
constexpr qint64 AnalysisCount = 5;
constexpr qint64 AnalysisStep = 100;
constexpr qint64 ReadSpan = 300;
constexpr qint64 WriteSpan = 200;
constexpr qint64 AnalysisMaximum = ReadSpan + AnalysisCount * AnalysisStep + WriteSpan;
// Rows between two looks of the reading and the writing at the progress (about).
constexpr qint64 ReadRowsPerLook = 4096;
constexpr qint64 WriteRowsPerLook = 2048;

// About how many rows the reading goes through: the bill items and the measures.
qint64 rowsToRead(Connection& connection) {
    qint64 rows = 0;
    for (const char* sql :
         {"SELECT max(rowid) FROM 清单计价表", "SELECT max(rowid) FROM 措施费表"}) {
        SqlStatement query(connection, QString::fromUtf8(sql));
        if (query.next())
            rows += query.columnInt64(0);
    }
    return rows;
}

// The analyses' work on each bill item, done as the items are read so that they need not be
// kept: the arithmetic and the grouping by key.
struct ItemsAsRead {
    ArithmeticCheck arithmetic;
    BillKeysBuilder keys;

    explicit ItemsAsRead(const BidData& data) : arithmetic(data), keys(data) {}
    void add(const BidRow& row) {
        arithmetic.addItem(row);
        keys.add(row);
    }
};

// Everything the five analyses find in the data, or nothing when a stop was asked for
// between two of them. With a reference, the bills are compared with it instead of with the
// majority (analysis 2 finds nothing then) and its findings go to `against`. With asRead, the
// items went to it as they were read; otherwise the rows of the bids (and their descriptions)
// are emptied once summed into the keys. Either way the analyses after the grouping take the
// keys only, and the memory goes to what they allocate.
std::optional<AnalysisFindings> analyse(BidData& data, ItemsAsRead* asRead,
                                        const AnalysisThresholds& thresholds,
                                        ReferenceData* reference,
                                        std::optional<ReferenceFindings>& against,
                                        const MaterialPrices& materials, Progress& progress) {
    const auto stop = [&progress] {
        progress.pump();
        return !progress.running();
    };
    // The bar steps once per analysis done.
    qint64 done = 0;
    const auto step = [&progress, &done] {
        progress.setPosition(ReadSpan + ++done * AnalysisStep);
    };
    AnalysisFindings findings;
    const std::vector<std::vector<char>> has = data.unitsOfBids();
    if (asRead) {
        for (const BidRow& row : data.measures)
            asRead->arithmetic.addMeasure(row);
        findings.arithmetic = asRead->arithmetic.finish();
    } else {
        findings.arithmetic = ArithmeticAnalysis(data);
    }
    if (stop())
        return std::nullopt;
    const std::vector<BillKey> keys = asRead ? asRead->keys.finish() : GroupBillItems(data);
    step();
    std::vector<ComparisonFinding> majority;
    if (reference) {
        against = ReferenceAnalysis(data, keys, has, *reference);
        std::vector<int>().swap(reference->bidDescriptions);
    }
    std::vector<BidRow>().swap(data.items);
    std::vector<BidRow>().swap(data.measures);
    if (!reference)
        majority = MajorityAnalysis(data, keys, has);
    step();
    if (stop())
        return std::nullopt;
    std::vector<ComparisonFinding> deviations =
        UnbalancedPrices(data, keys, thresholds.deviationPercent);
    step();
    std::vector<ComparisonFinding> feeRates = FeeRateAnalysis(data, has);
    step();
    if (stop())
        return std::nullopt;
    findings.pairs = IdenticalPrices(
        data, keys, findings.arithmetic, majority, thresholds.identicalPricePercent,
        thresholds.collusion, PairSources{against ? &against->findings : nullptr, &materials});
    step();

    findings.counts[0] = qint64(findings.arithmetic.size());
    findings.counts[1] = qint64(majority.size());
    findings.counts[2] = qint64(deviations.size());
    findings.counts[3] = std::count_if(findings.pairs.begin(), findings.pairs.end(),
                                       [](const PairFinding& p) { return p.finding; });
    findings.counts[4] = qint64(feeRates.size());

    findings.comparisons = std::move(majority);
    for (auto* more : {&deviations, &feeRates})
        findings.comparisons.insert(findings.comparisons.end(),
                                    std::make_move_iterator(more->begin()),
                                    std::make_move_iterator(more->end()));
    return findings;
}

} // namespace

CrossAnalysisResult RunCrossAnalyses(const QString& checkDatabase,
                                     const AnalysisThresholds& thresholds, Progress& progress) {
    CrossAnalysisResult result;
    auto stopped = [&result] {
        result.outcome.stop();
        return result;
    };
    auto failed = [&result](const QString& error) {
        result.outcome.fail(Notice{PromptIcon::Question, QStringLiteral("错误提示："), error});
        return result;
    };
    // Reading and writing end early on a stop or a failure; a stop requested meanwhile makes
    // either a stop (both leave the database as it was).
    auto ended = [&](const QString& error) {
        return progress.running() ? failed(error) : stopped();
    };

    progress.setMaximum(AnalysisMaximum);
    progress.setPosition(0);
    progress.pump();
    if (!progress.running())
        return stopped();
    Connection connection;
    if (!connection.open(checkDatabase))
        return failed(connection.lastError());
    // The reading goes through each table once: a small page cache does, and leaves the memory
    // to what is read. The connection's own size is back for the writing.
    qint64 cacheSize = 0;
    {
        SqlStatement query(connection, QStringLiteral("PRAGMA cache_size"));
        if (query.next())
            cacheSize = query.columnInt64(0);
    }
    connection.execute(QStringLiteral("PRAGMA cache_size = -1024"));

    // A database with a reference compares the bids with it too, and the bids' items are read
    // with their descriptions.
    std::optional<ReferenceData> reference;
    std::optional<ItemDescriptions> descriptions;
    if (!ReferenceOf(connection).isEmpty())
        descriptions.emplace(reference.emplace().bidDescriptionsSink());

    // Without a reference the items are taken as they are read; the comparison with a
    // reference takes them afterwards, with their descriptions.
    BidData data;
    std::optional<ItemsAsRead> asRead;
    std::function<void(const BidRow&)> itemSink;
    if (!descriptions) {
        asRead.emplace(data);
        itemSink = [&asRead](const BidRow& row) { asRead->add(row); };
    }
    QString error;
    LookingProgress reading(progress, 0, ReadSpan, rowsToRead(connection) / ReadRowsPerLook + 1);
    if (!LoadBidData(connection, data, reading, error, descriptions ? &*descriptions : nullptr,
                     itemSink))
        return ended(error);
    std::vector<BidTotal> totals;
    if (!LoadBidTotals(connection, totals, error))
        return failed(error);
    MaterialPrices materials;
    if (!LoadMaterialPrices(connection, data, materials, reading, error))
        return ended(error);
    progress.setPosition(ReadSpan);
    if (reference && !LoadReferenceData(connection, data, *reference, progress, error))
        return ended(error);

    progress.pump();
    if (!progress.running())
        return stopped();
    std::optional<ReferenceFindings> against;
    // What the reading leaves in the connection's page cache is handed back before the
    // analyses allocate (the writing reads few pages).
    connection.execute(QStringLiteral("PRAGMA shrink_memory"));
    if (cacheSize != 0)
        connection.execute(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize));
    std::optional<AnalysisFindings> findings =
        analyse(data, asRead ? &*asRead : nullptr, thresholds, reference ? &*reference : nullptr,
                against, materials, progress);
    if (!findings)
        return stopped();
    findings->screens = TenderScreens(totals, thresholds.collusion);
    progress.pump();
    if (!progress.running())
        return stopped();

    const qint64 rowsToWrite =
        qint64(findings->arithmetic.size() + findings->comparisons.size() + findings->pairs.size());
    LookingProgress writing(progress, ReadSpan + AnalysisCount * AnalysisStep, WriteSpan,
                            rowsToWrite / WriteRowsPerLook + 1);
    if (!WriteAnalysisFindings(connection, data, *findings, writing, error))
        return ended(error);
    if (against) {
        if (!WriteReferenceFindings(connection, data, *against, progress, error))
            return ended(error);
        result.referenceCounts = against->counts;
    }
    progress.setPosition(AnalysisMaximum);
    connection.close();
    result.counts = findings->counts;
    result.screens = std::move(findings->screens);
    return result;
}
