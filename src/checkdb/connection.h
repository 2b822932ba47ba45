#pragma once

#include "statement.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A connection to one CheckDatabase file. Every connection knows the functions IsNull(x) and
// Left(text, n) that the program's statements use. No operation shows a message; callers
// read the result and lastError().
//
// Each distinct SQL text is prepared once and reused until the next commit, rollback or
// close, so a transaction that runs the same INSERT a hundred thousand times compiles it once.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file (an open connection is closed first). The file must exist and be a
    // database. The password is accepted for the callers' sake; the files the program writes
    // carry none.
    bool open(const QString& path, const QString& password = {});
    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }

    // Runs one statement (a query's rows are read and dropped); false on any error (see
    // lastError()). A command text "exec NAME" runs the stored query NAME.
    bool execute(const QString& sql);
    bool execute(const Statement& statement);

    // Runs a command text (SQL, or "exec " + a stored query's name) and reads all its rows.
    bool query(const QString& commandText, QStringList& fields, QList<QList<QVariant>>& rows);

    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();
    bool inTransaction() const;

    void close();

    const QString& lastError() const { return m_lastError; }

    // The open database, for code that needs the engine directly.
    sqlite3* handle() const { return m_db; }

private:
    sqlite3_stmt* prepared(const QString& sql);
    bool run(sqlite3_stmt* statement);
    bool bind(sqlite3_stmt* statement, const QList<SqlValue>& values);
    bool plain(const char* sql);
    void finalizeCache();
    bool fail();
    bool fail(const QString& message);

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_lastError;
    QHash<QString, sqlite3_stmt*> m_cache;
    // The text and prepared form of the last statement: an import runs the same text many
    // times in a row, and a text sharing this copy's data is the same text without hashing
    // it. The copy keeps the data alive, so its address cannot be reused by another text.
    QString m_lastSql;
    sqlite3_stmt* m_lastStatement = nullptr;
    // The UTF-8 form of the text values being bound; the engine reads them from here while
    // the statement runs, without copies of its own.
    QByteArray m_textBuffer;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};
