#pragma once

#include "statement.h"
#include "statementlist.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QStringView>
#include <QVariant>

#include <span>
#include <string_view>

class Connection;
struct sqlite3;
struct sqlite3_stmt;

// One SQL statement prepared on an open Connection: compiled once, then bound, stepped and reset
// as often as needed; finalized when it goes out of scope (before its connection closes).
// Every module reads and writes a database through this class and Connection; no other code
// speaks to the engine.
//
// Parameters count from 1, columns from 0. Text values go to the engine as UTF-8 and are copied
// by it, except through bindUtf8InPlace (read in place until the statement is next stepped or
// reset), bindRow (read in place likewise) and bindAll (encoded into the statement's own buffer).
// The values of the current row's columns are valid until the next step, reset or finalize.
class SqlStatement {
public:
    enum class Type : quint8 { Integer, Float, Text, Blob, Null };

    SqlStatement() = default;
    // Prepares sql on the connection; isValid() says whether it compiled, lastError() why not.
    // The text is given to the engine as it is: no command text, no rewriting.
    SqlStatement(Connection& connection, const QString& sql);
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Prepares (again) on the connection. A statement kept for many runs (Connection's cache)
    // asks for a persistent one. One statement per text: a text with a second statement after
    // the first is refused.
    bool prepare(Connection& connection, const QString& sql, bool persistent = false);
    bool isValid() const { return m_statement != nullptr; }
    void finalize();

    // Parameters, counting from 1. False when the engine refused the value (lastError()).
    int parameterCount() const;
    bool bindText(int parameter, QStringView text);
    bool bindUtf8(int parameter, QByteArrayView utf8);
    bool bindUtf8(int parameter, std::string_view utf8) {
        return bindUtf8(parameter,
                        QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
    // Binds without a copy: the caller keeps the bytes alive until the statement has run.
    bool bindUtf8InPlace(int parameter, QByteArrayView utf8);
    bool bindDouble(int parameter, double value);
    bool bindInt64(int parameter, qint64 value);
    bool bindNull(int parameter);
    // A SqlValue: text as text, a bare decimal literal as a number, any other bare value NULL.
    bool bind(int parameter, const SqlValue& value);
    // Binds every parameter in order; the values must match the parameters.
    bool bindAll(const QList<SqlValue>& values);
    // Binds every parameter in order: the row's values, then the more texts; together they must
    // match the parameters. Texts are read in place: the list and the more texts stay unchanged
    // until the statement has run.
    bool bindRow(const StatementList& list, qsizetype row, std::span<const QByteArray> more = {});
    void clearBindings();

    // Runs the statement to its next row: true on a row; false when it has finished or failed
    // (failed() and lastError() tell which).
    bool next();
    bool failed() const { return m_failed; }
    // Runs the statement to its end (rows are read and dropped) and resets it. False on an
    // error.
    bool run();
    // Back to before the first row; the bound values stay.
    void reset();

    // Columns of the result, counting from 0.
    int columnCount() const;
    QString columnName(int column) const;
    Type columnType(int column) const;
    bool isNull(int column) const { return columnType(column) == Type::Null; }
    double columnDouble(int column) const;
    qint64 columnInt64(int column) const;
    QString columnText(int column) const;
    // The column's text in place, valid until the next step (empty for NULL).
    QByteArrayView columnUtf8(int column) const;
    std::string_view columnView(int column) const {
        const QByteArrayView utf8 = columnUtf8(column);
        return {utf8.data(), static_cast<std::size_t>(utf8.size())};
    }
    // The column as a variant: qint64, double, QString, QByteArray (a blob) or null.
    QVariant columnValue(int column) const;

    // The engine's reason for the last failure of this statement.
    const QString& lastError() const { return m_lastError; }

private:
    bool check(int rc);
    bool fail(const QString& message);
    // Whether the statement is prepared and has that many parameters (else lastError() says).
    bool checkCount(qsizetype given);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_failed = false;
    QString m_lastError;
    // The UTF-8 form of the QString values being bound; the engine reads them from here while
    // the statement runs, without copies of its own.
    QByteArray m_textBuffer;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};
