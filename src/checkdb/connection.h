#pragma once

#include "statement.h"

#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// A connection to one CheckDatabase file. Every connection knows the functions IsNull(x) and
// Left(text, n) that the program's statements use. No operation shows a message; callers
// read the result and lastError().
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file (an open connection is closed first). The file must exist. The password
    // is accepted for the callers' sake; the files the program writes carry none.
    bool open(const QString& path, const QString& password = {});
    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }

    // Runs one statement; false on any error (see lastError()).
    bool execute(const QString& sql);
    bool execute(const Statement& statement);

    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();
    bool inTransaction() const;

    void close();

    const QString& lastError() const { return m_lastError; }

    // For RecordSet only.
    sqlite3* handle() const { return m_db; }

private:
    sqlite3_stmt* prepared(const QString& sql);
    void finalizeCache();
    bool fail();

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_lastError;
    QHash<QString, sqlite3_stmt*> m_cache;
};
