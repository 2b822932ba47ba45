#include "referencewriter.h"

#include "checknames.h"
#include "connection.h"
#include "progress.h"
#include "referencenames.h"
#include "sqlstatement.h"

#include <cmath>

namespace {

constexpr int PollRows = 2048;

// A prepared statement bound from 1, run once per row.
class Insert {
public:
    Insert(Connection& db, const QString& sql) : m_statement(db, sql) {}
    bool valid() const { return m_statement.isValid(); }
    const QString& error() const { return m_statement.lastError(); }
    Insert& text(const QString& value) {
        m_statement.bindText(++m_column, value);
        return *this;
    }
    Insert& number(const std::optional<double>& value) {
        if (value)
            m_statement.bindDouble(++m_column, std::round(*value * 1e6) / 1e6);
        else
            m_statement.bindNull(++m_column);
        return *this;
    }
    Insert& integer(qint64 value) {
        m_statement.bindInt64(++m_column, value);
        return *this;
    }
    bool run() {
        const bool ran = m_statement.run();
        m_statement.clearBindings();
        m_column = 0;
        return ran;
    }

private:
    SqlStatement m_statement;
    int m_column = 0;
};

bool write(Connection& db, const BidData& data, const ReferenceFindings& findings,
           Progress& progress, QString& error) {
    using namespace ReferenceNames;
    for (const QString& table : {ComparisonTable, FloatRateTable})
        if (!db.execute(QStringLiteral("DELETE FROM ") + table)) {
            error = db.lastError();
            return false;
        }
    qint64 rows = 0;
    const auto poll = [&] {
        if (++rows % PollRows != 0)
            return true;
        progress.pump();
        return progress.running();
    };

    Insert finding(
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
        finding.text(f.unit)
            .text(f.code)
            .text(f.name)
            .text(f.measureUnit)
            .text(data.bids.qtext(f.bid))
            .number(f.quantity)
            .number(f.tenderQuantity)
            .number(f.price)
            .number(f.referencePrice)
            .number(f.excess)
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

    Insert rate(db,
                QStringLiteral("INSERT INTO %1 (投标文件, 单位工程, 投标报价, 控制价, 报价浮动率, "
                               "次序) VALUES (?, ?, ?, ?, ?, ?)")
                    .arg(FloatRateTable));
    if (!rate.valid()) {
        error = rate.error();
        return false;
    }
    order = 0;
    for (const FloatRate& r : findings.rates) {
        if (!rate.text(data.bids.qtext(r.bid))
                 .text(r.unit)
                 .number(r.bidTotal)
                 .number(r.referenceTotal)
                 .number(r.rate)
                 .integer(++order)
                 .run()) {
            error = rate.error();
            return false;
        }
        if (!poll())
            return false;
    }

    Insert count(db, QStringLiteral("UPDATE ") + CheckNames::CatalogueTable +
                         QStringLiteral(" SET 错误数量 = ? WHERE ID = ?"));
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
    error.clear();
    if (!db.beginImmediateTransaction()) {
        error = db.lastError();
        return false;
    }
    bool written = write(db, data, findings, progress, error);
    if (written) {
        progress.pump();
        written = progress.running();
    }
    if (written && !db.commitTransaction()) {
        error = db.lastError();
        written = false;
    }
    if (!written)
        db.rollbackTransaction();
    return written;
}
