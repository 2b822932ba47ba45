/*
 * Replaces the stored findings against the reference with a new set inside one transaction. The
 * anonymous write empties the comparison and float-rate tables, inserts each finding and then each
 * rate with a running 次序, and stores the per-analysis counts in the catalogue.
 * WriteReferenceFindings wraps it, so a failure or a stop rolls all of it back.
 */
#include "referencewriter.h"

#include "checknames.h"
#include "referencenames.h"
#include "rowwriting.h"

namespace {

bool write(Connection& db, const BidData& data, const ReferenceFindings& findings,
           Progress& progress, QString& error) {
    using namespace ReferenceNames;
    // Both tables are emptied first, so a rerun replaces the earlier findings instead of adding to
    // them. A failed delete returns before any insert.
    for (const QString& table : {ComparisonTable, FloatRateTable})
        if (!db.execute(QStringLiteral("DELETE FROM ") + table)) {
            error = db.lastError();
            return false;
        }
    // Both insert loops share this poll, so the stop check comes every 2048 rows counted over
    // findings and rates together.
    RowPoll poll(progress);

    RowInsert finding(
        db, QStringLiteral("INSERT INTO %1 (单位工程, 项目编码, 项目名称, 计量单位, 投标文件, "
                           "工程量, 招标工程量, 单价, 控制价单价, 超出比例, 检查结果, 说明, "
                           "次序) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(ComparisonTable));
    if (!finding.valid()) {
        error = finding.error();
        return false;
    }
    qint64 order = 0;
    for (const ReferenceFinding& f : findings.findings) {
        // Values bind from column 1 in call order, so this chain must follow the column list
        // above. run() clears the bindings for the next row.
        finding.text(f.unit)
            .text(f.code)
            .text(f.name)
            .text(f.measureUnit)
            .text(data.bids.qtext(f.bid))
            .number(CleanAmount(f.quantity))
            .number(CleanAmount(f.tenderQuantity))
            .number(CleanAmount(f.price))
            .number(CleanAmount(f.referencePrice))
            .number(CleanAmount(f.excess))
            .text(AnalysisNames[std::size_t(f.kind)])
            .text(f.note)
            .integer(++order);
        if (!finding.run()) {
            error = finding.error();
            return false;
        }
        if (!poll())
            return false;
    }

    RowInsert rate(
        db, QStringLiteral("INSERT INTO %1 (投标文件, 单位工程, 投标报价, 控制价, 报价浮动率, "
                           "次序) VALUES (?, ?, ?, ?, ?, ?)")
                .arg(FloatRateTable));
    if (!rate.valid()) {
        error = rate.error();
        return false;
    }
    // 次序 restarts at 1 for the rates table.
    order = 0;
    for (const FloatRate& r : findings.rates) {
        if (!rate.text(data.bids.qtext(r.bid))
                 .text(r.unit)
                 .number(CleanAmount(r.bidTotal))
                 .number(CleanAmount(r.referenceTotal))
                 .number(CleanAmount(r.rate))
                 .integer(++order)
                 .run()) {
            error = rate.error();
            return false;
        }
        if (!poll())
            return false;
    }

    RowInsert count(db, QStringLiteral("UPDATE ") + CheckNames::CatalogueTable +
                            QStringLiteral(" SET 错误数量 = ? WHERE ID = ?"));
    // Each analysis gets one UPDATE: analysis k's count goes to the catalogue row FirstAnalysisId
    // + k. No progress poll is taken here.
    for (int k = 0; k < AnalysisCount; ++k)
        if (!count.integer(findings.counts[std::size_t(k)]).integer(FirstAnalysisId + k).run()) {
            error = count.error();
            return false;
        }
    return true;
}

} // namespace

bool WriteReferenceFindings(Connection& db, const BidData& data, const ReferenceFindings& findings,
                            Progress& progress, QString& error) {
    // failure carries write's error out. The wrapper leaves it empty when the false came from a
    // stop.
    return WriteInOneTransaction(db, progress, error, [&](QString& failure) {
        return write(db, data, findings, progress, failure);
    });
}
