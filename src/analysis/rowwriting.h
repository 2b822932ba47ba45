#pragma once

#include "connection.h"
#include "progress.h"
#include "sqlstatement.h"

#include <QString>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

// What the writers of the analyses' findings share: a prepared statement bound value by value,
// a look at the progress every few thousand rows, the rounding of computed amounts, and the
// one transaction around a whole write.

// A prepared statement that binds its values from 1 and runs once per row.
class RowInsert {
public:
    RowInsert(Connection& db, const QString& sql) : m_statement(db, sql) {}

    bool valid() const { return m_statement.isValid(); }
    const QString& error() const { return m_statement.lastError(); }

    RowInsert& text(const std::string& value) {
        m_statement.bindUtf8(++m_column, std::string_view(value));
        return *this;
    }
    RowInsert& text(const QString& value) {
        m_statement.bindText(++m_column, value);
        return *this;
    }
    RowInsert& number(double value) {
        m_statement.bindDouble(++m_column, value);
        return *this;
    }
    // An absent value is bound as NULL.
    RowInsert& number(const std::optional<double>& value) {
        if (value)
            return number(*value);
        m_statement.bindNull(++m_column);
        return *this;
    }
    RowInsert& integer(qint64 value) {
        m_statement.bindInt64(++m_column, value);
        return *this;
    }
    // Runs the statement with the values bound and clears them; false on an error.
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

// Counts the rows written and looks at the progress every PollRows of them.
class RowPoll {
public:
    explicit RowPoll(Progress& progress) : m_progress(progress) {}
    // False once a stop was asked for.
    bool operator()() {
        if (++m_rows % PollRows)
            return true;
        m_progress.pump();
        return m_progress.running();
    }

private:
    static constexpr int PollRows = 2048;
    Progress& m_progress;
    qint64 m_rows = 0;
};

// A computed amount without the noise of binary arithmetic in its last digits.
inline double CleanAmount(double value) {
    return std::round(value * 1e6) / 1e6;
}
inline std::optional<double> CleanAmount(const std::optional<double>& value) {
    return value ? std::optional<double>(CleanAmount(*value)) : std::nullopt;
}

// Runs write(error) in one immediate transaction and commits it. write returns false on a
// failure (error set) or a stop. Rolls back and returns false on a failure (error set) or when
// progress says stop (error empty).
template <typename Write>
bool WriteInOneTransaction(Connection& db, Progress& progress, QString& error, Write&& write) {
    error.clear();
    if (!db.beginImmediateTransaction()) {
        error = db.lastError();
        return false;
    }
    bool written = write(error);
    if (!written && !progress.running())
        error.clear();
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
