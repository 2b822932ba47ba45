#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// A statement prepared on an open database and finalized when it goes out of scope. The report
// module steps its queries straight into the grids, without a record set's copy of the rows.
class PreparedQuery {
public:
    PreparedQuery(sqlite3* db, const QString& sql);
    ~PreparedQuery();
    PreparedQuery(const PreparedQuery&) = delete;
    PreparedQuery& operator=(const PreparedQuery&) = delete;

    // False when the text does not compile (for a SELECT: the table or view is missing).
    bool valid() const { return m_statement != nullptr; }
    sqlite3_stmt* get() const { return m_statement; }

    // True when the statement compiles: the tables and views it reads exist.
    static bool compiles(sqlite3* db, const QString& sql) { return PreparedQuery(db, sql).valid(); }
    // True when it compiles and every row of it can be read.
    static bool runs(sqlite3* db, const QString& sql);

private:
    sqlite3_stmt* m_statement = nullptr;
};
