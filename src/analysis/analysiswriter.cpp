#include "analysiswriter.h"

#include "checknames.h"
#include "progress.h"

#include <QStringList>

#include <sqlite3.h>

#include <cmath>
#include <optional>

namespace {

// Rows between two looks at the progress.
constexpr int PollRows = 2048;

// A prepared statement that binds its values from 1 and runs once per row.
class Insert {
public:
    Insert(sqlite3* db, const QString& sql) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_statement,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~Insert() { sqlite3_finalize(m_statement); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    bool valid() const { return m_statement != nullptr; }

    Insert& text(const std::string& value) {
        sqlite3_bind_text(m_statement, ++m_column, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Insert& text(const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(m_statement, ++m_column, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Insert& number(double value) {
        sqlite3_bind_double(m_statement, ++m_column, value);
        return *this;
    }
    Insert& number(const std::optional<double>& value) {
        if (value)
            return number(*value);
        sqlite3_bind_null(m_statement, ++m_column);
        return *this;
    }
    Insert& integer(qint64 value) {
        sqlite3_bind_int64(m_statement, ++m_column, value);
        return *this;
    }
    // Runs the statement with the values bound; false on an error.
    bool run() {
        const int rc = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        m_column = 0;
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_column = 0;
};

// A computed amount without the noise of binary arithmetic in its last digits.
double clean(double value) {
    return std::round(value * 1e6) / 1e6;
}

bool exec(sqlite3* db, const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

class Writer {
public:
    Writer(sqlite3* db, const BidData& data, Progress& progress)
        : m_db(db), m_data(data), m_progress(progress) {}

    // False on a failure or a stop.
    bool write(const AnalysisFindings& findings) {
        for (const QString& table : {CheckNames::ArithmeticTable, CheckNames::ComparisonTable,
                                     CheckNames::IdenticalPricesTable})
            if (!exec(m_db, QStringLiteral("DELETE FROM ") + table))
                return false;
        return arithmetic(findings.arithmetic) && comparisons(findings.comparisons) &&
               pairs(findings.pairs) && counts(findings.counts);
    }

private:
    // Looks at the progress every PollRows rows; false on a stop.
    bool poll() {
        if (++m_rows % PollRows)
            return true;
        m_progress.pump();
        return m_progress.running();
    }

    std::string code(int code) const { return code < 0 ? std::string() : m_data.codes.text(code); }

    // 相同错误 of a pair: its named shared mistakes as "unit project, code, label", joined by
    // "；", and how many there are in all when there are more.
    QString mistakesText(const PairFinding& f) const {
        QStringList named;
        for (const SharedMistake& m : f.namedMistakes)
            named << m_data.units.qtext(m.unit) + u' ' + m_data.codes.qtext(m.code) + u' ' +
                         FindingLabel(m.kind);
        QString text = named.join(QStringLiteral("；"));
        if (f.mistakes > PairFinding::NamedMistakes)
            text += QStringLiteral(" 等%1处").arg(f.mistakes);
        return text;
    }

    bool arithmetic(const std::vector<ArithmeticFinding>& findings) {
        Insert insert(m_db,
                      QStringLiteral("INSERT INTO ") + CheckNames::ArithmeticTable +
                          QStringLiteral(" (投标文件, 单位工程, 文件名称, 项目编码, 项目名称, "
                                         "计量单位, 工程量, 单价, 合价, 检查结果, 计算合价, "
                                         "差额, 允许误差, 次序) VALUES "
                                         "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        if (!insert.valid())
            return false;
        qint64 order = 0;
        for (const ArithmeticFinding& f : findings) {
            const std::string& bid = m_data.bids.text(f.bid);
            const std::string& unit = m_data.units.text(f.unit);
            const std::string file = unit.empty() ? bid : bid + '\\' + unit;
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
                .number(clean(f.computed))
                .number(clean(f.difference))
                .number(clean(f.allowance))
                .integer(++order);
            if (!insert.run() || !poll())
                return false;
        }
        return true;
    }

    bool comparisons(const std::vector<ComparisonFinding>& findings) {
        Insert insert(m_db,
                      QStringLiteral("INSERT INTO ") + CheckNames::ComparisonTable +
                          QStringLiteral(" (单位工程, 项目编码, 项目名称, 计量单位, 投标文件, "
                                         "工程量, 多数工程量, 单价, 平均单价, 偏差百分比, "
                                         "检查结果, 说明, 分析, 次序) VALUES "
                                         "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        if (!insert.valid())
            return false;
        qint64 order = 0;
        for (const ComparisonFinding& f : findings) {
            const auto cleaned = [](const std::optional<double>& v) -> std::optional<double> {
                return v ? std::optional<double>(clean(*v)) : std::nullopt;
            };
            insert.text(m_data.units.text(f.unit))
                .text(code(f.code))
                .text(f.name)
                .text(f.measureUnit)
                .text(m_data.bids.text(f.bid))
                .number(f.quantity)
                .number(f.majorityQuantity)
                .number(f.price)
                .number(cleaned(f.meanPrice))
                .number(f.deviation)
                .text(FindingLabel(f.kind))
                .text(f.note)
                .integer(AnalysisOf(f.kind))
                .integer(++order);
            if (!insert.run() || !poll())
                return false;
        }
        return true;
    }

    bool pairs(const std::vector<PairFinding>& findings) {
        Insert insert(m_db,
                      QStringLiteral("INSERT INTO ") + CheckNames::IdenticalPricesTable +
                          QStringLiteral(" (投标文件一, 投标文件二, 共同项数, 相同单价项数, "
                                         "相同单价比例, 相同错误数, 检查结果, 相同错误, 次序) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        if (!insert.valid())
            return false;
        qint64 order = 0;
        for (const PairFinding& f : findings) {
            insert.text(m_data.bids.text(f.first))
                .text(m_data.bids.text(f.second))
                .integer(f.common)
                .integer(f.identical)
                .number(f.share)
                .integer(f.mistakes)
                .text(f.finding ? CheckNames::LabelIdenticalPrices : QString())
                .text(mistakesText(f))
                .integer(++order);
            if (!insert.run() || !poll())
                return false;
        }
        return true;
    }

    bool counts(const std::array<qint64, 5>& counts) {
        Insert update(m_db, QStringLiteral("UPDATE ") + CheckNames::CatalogueTable +
                                QStringLiteral(" SET 错误数量 = ? WHERE ID = ?"));
        if (!update.valid())
            return false;
        for (int k = 0; k < 5; ++k) {
            if (!update.integer(counts[k]).integer(CheckNames::FirstAnalysisId + k).run())
                return false;
            if (sqlite3_changes(m_db) != 1) {
                error = QStringLiteral("目录表没有第%1行").arg(CheckNames::FirstAnalysisId + k);
                return false;
            }
        }
        return true;
    }

public:
    // A failure the database does not describe itself.
    QString error;

private:
    sqlite3* m_db;
    const BidData& m_data;
    Progress& m_progress;
    qint64 m_rows = 0;
};

} // namespace

bool WriteAnalysisFindings(sqlite3* db, const BidData& data, const AnalysisFindings& findings,
                           Progress& progress, QString& error) {
    error.clear();
    if (!exec(db, QStringLiteral("BEGIN IMMEDIATE"))) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    Writer writer(db, data, progress);
    bool written = writer.write(findings);
    if (!written && progress.running())
        error = writer.error.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : writer.error;
    if (written) {
        progress.pump();
        written = progress.running();
    }
    if (written && !exec(db, QStringLiteral("COMMIT"))) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        written = false;
    }
    if (!written)
        exec(db, QStringLiteral("ROLLBACK"));
    return written;
}
