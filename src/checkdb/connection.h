#pragma once

#include "sqlstatement.h"
#include "statement.h"
#include "statementlist.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <span>
#include <unordered_map>

struct sqlite3;

// A connection to one CheckDatabase file. Every connection knows the functions IsNull(x) and
// Left(text, n) that the program's statements use. No operation shows a message; callers
// read the result and lastError().
//
// Statements of its own are SqlStatements on the connection. Through execute() and query(),
// each distinct SQL text is prepared once and reused across transactions until the connection
// closes (the engine prepares a kept statement again by itself when the schema changed), so an
// import that runs the same INSERT a hundred thousand times, file after file, compiles it once.
// A connection that has run very many distinct texts forgets them all and starts again.
class Connection {
public:
    // How a file is opened. ReadOnly reads a database that may be in use elsewhere (its journal
    // is honoured, the file never written). Inspect reads a file received from elsewhere only to
    // look at it: read-only, no lock taken and journals beside it ignored, so that even a
    // journal left by a crash is not played back into the file.
    enum class Mode : quint8 { ReadWrite, ReadOnly, Inspect };

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file (an open connection is closed first). The file must exist and be a
    // database. Every connection is defensive: the schema of a file is not trusted (its views
    // and triggers call only functions marked harmless, ours are) and statements cannot corrupt
    // the file through its internals.
    bool open(const QString& path, Mode mode = Mode::ReadWrite);
    // Opens a database in memory (for building one from an SQL text).
    bool openInMemory();
    // Opens a private copy, in memory, of a database file's bytes (a template read once and
    // used many times); nothing is ever written to a disk.
    bool openImage(const QByteArray& image);
    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }

    // Runs one statement (a query's rows are read and dropped); false on any error (see
    // lastError()). A command text "exec NAME" runs the stored query NAME.
    bool execute(const QString& sql);
    bool execute(const Statement& statement);
    // A row of the list, its values followed by more texts, for the parameters of sql (the
    // row's own text or one that takes the more texts too).
    bool execute(const QString& sql, const StatementList& list, qsizetype row,
                 std::span<const QByteArray> more = {});
    // Runs a text of several statements, one after the other, as they are (no command text,
    // no rewriting, no cache).
    bool executeScript(const QString& sql);

    // Runs a command text (SQL, or "exec " + a stored query's name) and reads all its rows.
    bool query(const QString& commandText, QStringList& fields, QList<QList<QVariant>>& rows);

    bool beginTransaction();
    // A transaction that takes the write lock at once, so that it cannot fail half-way for a
    // reader holding the file.
    bool beginImmediateTransaction();
    bool commitTransaction();
    bool rollbackTransaction();
    bool inTransaction() const;

    // Rows changed by the last INSERT, UPDATE or DELETE.
    qint64 changes() const;

    // Calls keepRunning() every so many steps of the engine while a statement runs; a false
    // answer interrupts the statement (it fails with "interrupted"). An empty function stops
    // the watching.
    void watch(int steps, std::function<bool()> keepRunning);

    void close();

    const QString& lastError() const { return m_lastError; }

    // The version of the database engine the program runs on ("3.40.1").
    static QString engineVersion();

private:
    friend class SqlStatement;

    bool configure(int openResult);
    SqlStatement* prepared(const QString& sql);
    bool run(SqlStatement& statement);
    bool plain(const char* sql);
    void finalizeCache();
    bool fail();
    bool fail(const QString& message);

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_lastError;
    std::unordered_map<QString, std::unique_ptr<SqlStatement>> m_cache;
    // The text and prepared form of the last statement: an import runs the same text many
    // times in a row, and a text sharing this copy's data is the same text without hashing
    // it. The copy keeps the data alive, so its address cannot be reused by another text.
    QString m_lastSql;
    SqlStatement* m_lastStatement = nullptr;
    std::function<bool()> m_keepRunning;
};
