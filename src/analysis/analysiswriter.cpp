/*
 * Writes the analyses' findings into four result tables and the catalogue counts, all inside one
 * transaction run by WriteInOneTransaction. WriteAnalysisFindings builds a Writer inside the
 * transaction callback. Writer::write first deletes every row of the four tables, then fills them
 * in a fixed order (arithmetic, comparisons, pairs, screens) and ends with the catalogue update,
 * stopping at the first step that returns false. Each table gets one prepared RowInsert, bound in
 * column order and run once per finding. A failure leaves its message in lastError (from the
 * database) or in error (from the writer's own checks).
 */
#include "analysiswriter.h"

#include "pairrules.h"

#include "checknames.h"
#include "rowwriting.h"

#include <QStringList>

namespace {

// The screens of the tender's totals, shown below the pairs of 雷同分析.
const QString TenderScreensTable = QStringLiteral("总价筛查结果");

// Runs one statement; false with error set on a failure.
bool exec(Connection& db, const QString& sql, QString& error) {
    SqlStatement statement(db, sql);
    if (statement.run())
        return true;
    error = statement.lastError();
    return false;
}

// The writer keeps the connection, the BidData whose pools turn finding numbers back into text,
// and a RowPoll made from progress. The poll is asked after each row of the first three tables, so
// a stop ends the write between two rows.
class Writer {
public:
    Writer(Connection& db, const BidData& data, Progress& progress)
        : m_db(db), m_data(data), m_poll(progress) {}

    // False on a failure or a stop.
    bool write(const AnalysisFindings& findings) {
        // All four tables are emptied before any insert, so old rows never mix with new ones. The
        // deletes run in the same transaction as the inserts, so a later failure or stop takes
        // them back as well.
        for (const QString& table : {CheckNames::ArithmeticTable, CheckNames::ComparisonTable,
                                     CheckNames::IdenticalPricesTable, TenderScreensTable})
            if (!exec(m_db, QStringLiteral("DELETE FROM ") + table, lastError))
                return false;
        // `&&` short-circuits, so a failed or stopped step skips every later one. The counts are
        // written last, after the screens.
        return arithmetic(findings.arithmetic) && comparisons(findings.comparisons) &&
               pairs(findings.pairs) && screens(findings.screens) && counts(findings.counts);
    }

private:
    // Copies the statement's message into lastError and returns false, so each caller can end with
    // `return failed(insert)`.
    bool failed(const RowInsert& insert) {
        lastError = insert.error();
        return false;
    }

    // A negative code number gives an empty 项目编码 instead of a pool lookup.
    std::string code(int code) const { return code < 0 ? std::string() : m_data.codes.text(code); }

    // 相同错误 of a pair: its named shared mistakes as "unit project, code, label", joined by
    // "；", and how many there are in all when there are more.
    QString mistakesText(const PairFinding& f) const {
        QStringList named;
        for (const SharedMistake& m : f.namedMistakes)
            named << m.unit + u' ' + m.code + u' ' + m.label;
        QString text = named.join(QStringLiteral("；"));
        // The total count is appended only when it exceeds the number of named mistakes. For
        // example, with named texts A and B and an anomalies count of 7 above the limit, the
        // result is "A；B 等7处".
        if (f.anomalies > PairFinding::NamedMistakes)
            text += QStringLiteral(" 等%1处").arg(f.anomalies);
        return text;
    }

    bool arithmetic(const std::vector<ArithmeticFinding>& findings) {
        RowInsert insert(m_db,
                         QStringLiteral("INSERT INTO ") + CheckNames::ArithmeticTable +
                             QStringLiteral(" (投标文件, 单位工程, 文件名称, 项目编码, 项目名称, "
                                            "计量单位, 工程量, 单价, 合价, 检查结果, 计算合价, "
                                            "差额, 允许误差, 次序) VALUES "
                                            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        if (!insert.valid())
            return failed(insert);
        // 次序 starts again at 1 for each table. It is incremented before binding, so the first row
        // gets 1.
        qint64 order = 0;
        for (const ArithmeticFinding& f : findings) {
            const std::string& bid = m_data.bids.text(f.bid);
            const std::string& unit = m_data.units.text(f.unit);
            // Rebuilds 文件名称 as the bid and unit joined by a backslash, the split that the loader
            // undoes. For example, bid "A" and unit "B" give "A\B", and an empty unit gives just
            // "A".
            const std::string file = unit.empty() ? bid : bid + '\\' + unit;
            // Only the derived amounts (computed, difference, allowance) pass through CleanAmount.
            // Quantity, price and total are bound as they were read.
            insert.text(bid)
                .text(unit)
                .text(file)
                .text(code(f.code))
                .text(f.name)
                .text(f.measureUnit)
                .number(f.quantity)
                .number(f.price)
                .number(f.total)
                .text(FindingLabel(f.kind))
                .number(CleanAmount(f.computed))
                .number(CleanAmount(f.difference))
                .number(CleanAmount(f.allowance))
                .integer(++order);
            if (!insert.run())
                return failed(insert);
            // A stop returns false without setting error or lastError, so the caller reports an
            // empty failure.
            if (!m_poll())
                return false;
        }
        return true;
    }

    bool comparisons(const std::vector<ComparisonFinding>& findings) {
        RowInsert insert(m_db,
                         QStringLiteral("INSERT INTO ") + CheckNames::ComparisonTable +
                             QStringLiteral(" (单位工程, 项目编码, 项目名称, 计量单位, 投标文件, "
                                            "工程量, 多数工程量, 单价, 平均单价, 偏差百分比, "
                                            "检查结果, 说明, 分析, 次序) VALUES "
                                            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        if (!insert.valid())
            return failed(insert);
        qint64 order = 0;
        for (const ComparisonFinding& f : findings) {
            // The 分析 column takes the integer from AnalysisOf(kind), which tells apart the
            // analyses that share this table.
            insert.text(m_data.units.text(f.unit))
                .text(code(f.code))
                .text(f.name)
                .text(f.measureUnit)
                .text(m_data.bids.text(f.bid))
                .number(f.quantity)
                .number(f.majorityQuantity)
                .number(f.price)
                .number(CleanAmount(f.meanPrice))
                .number(f.deviation)
                .text(FindingLabel(f.kind))
                .text(f.note)
                .integer(AnalysisOf(f.kind))
                .integer(++order);
            if (!insert.run())
                return failed(insert);
            if (!m_poll())
                return false;
        }
        return true;
    }

    bool pairs(const std::vector<PairFinding>& findings) {
        RowInsert insert(m_db,
                         QStringLiteral("INSERT INTO ") + CheckNames::IdenticalPricesTable +
                             QStringLiteral(" (投标文件一, 投标文件二, 共同项数, 相同单价项数, "
                                            "相同单价比例, 相同错误数, 检查结果, 相同错误, 次序, "
                                            "罕见相同项数, 罕见相同比例, 比例报价, 比例离散, "
                                            "偏差同步, 偏差同步项数, 相同异常数, 说明) VALUES "
                                            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        if (!insert.valid())
            return failed(insert);
        qint64 order = 0;
        for (const PairFinding& f : findings) {
            // Every pair gets a row. 检查结果 holds the label only when f.finding is set and is empty
            // otherwise.
            insert.text(m_data.bids.text(f.first))
                .text(m_data.bids.text(f.second))
                .integer(f.common)
                .integer(f.identical)
                .number(f.share)
                .integer(f.mistakes)
                .text(f.finding ? CheckNames::LabelIdenticalPrices : QString())
                .text(mistakesText(f))
                .integer(++order)
                .integer(f.rare)
                .number(f.rareShare)
                .number(f.ratio)
                .number(f.ratioSpread)
                .number(f.correlation)
                .integer(f.correlationKeys)
                .integer(f.anomalies)
                .text(PairNote(f));
            if (!insert.run())
                return failed(insert);
            if (!m_poll())
                return false;
        }
        return true;
    }

    bool screens(const std::vector<TenderScreen>& screens) {
        RowInsert insert(m_db,
                         QStringLiteral("INSERT INTO ") + TenderScreensTable +
                             QStringLiteral(" (筛查项目, 数值, 检查结果, 相关投标, 说明, 次序) "
                                            "VALUES (?, ?, ?, ?, ?, ?)"));
        if (!insert.valid())
            return failed(insert);
        qint64 order = 0;
        // Unlike the three tables above, no progress poll follows each row here.
        for (const TenderScreen& s : screens) {
            insert.text(s.name)
                .number(s.value)
                .text(s.flagged ? CheckNames::LabelEvenTotals : QString())
                .text(s.bids)
                .text(s.note)
                .integer(++order);
            if (!insert.run())
                return failed(insert);
        }
        return true;
    }

    // Writes the five counts into the catalogue rows FirstAnalysisId to FirstAnalysisId + 4,
    // reusing one prepared UPDATE with fresh bindings each time.
    bool counts(const std::array<qint64, 5>& counts) {
        RowInsert update(m_db, QStringLiteral("UPDATE ") + CheckNames::CatalogueTable +
                                   QStringLiteral(" SET 错误数量 = ? WHERE ID = ?"));
        if (!update.valid())
            return failed(update);
        for (int k = 0; k < 5; ++k) {
            if (!update.integer(counts[k]).integer(CheckNames::FirstAnalysisId + k).run())
                return failed(update);
            // An UPDATE that matches no row still succeeds, so changes() is checked to catch a
            // missing catalogue row. That case sets error, because the database reports nothing.
            if (m_db.changes() != 1) {
                error = QStringLiteral("目录表没有第%1行").arg(CheckNames::FirstAnalysisId + k);
                return false;
            }
        }
        return true;
    }

public:
    // A failure the database does not describe itself.
    QString error;
    // The database's description of the last failure.
    QString lastError;

private:
    Connection& m_db;
    const BidData& m_data;
    RowPoll m_poll;
};

} // namespace

bool WriteAnalysisFindings(Connection& db, const BidData& data, const AnalysisFindings& findings,
                           Progress& progress, QString& error) {
    return WriteInOneTransaction(db, progress, error, [&](QString& failure) {
        Writer writer(db, data, progress);
        if (writer.write(findings))
            return true;
        // error is preferred because only the writer's own checks set it. When both are empty (a
        // stop), the failure stays empty.
        failure = writer.error.isEmpty() ? writer.lastError : writer.error;
        return false;
    });
}
