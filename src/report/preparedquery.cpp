/*
 * Wraps sqlite3_prepare_v2 and sqlite3_finalize so each statement lives exactly as long as its
 * PreparedQuery.
 */
#include "preparedquery.h"

#include <sqlite3.h>

PreparedQuery::PreparedQuery(sqlite3* db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_statement,
                           nullptr) != SQLITE_OK) {
        // Finalizing a null statement is a no-op; the reset pointer makes valid() false.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

PreparedQuery::~PreparedQuery() {
    sqlite3_finalize(m_statement);
}

bool PreparedQuery::runs(sqlite3* db, const QString& sql) {
    const PreparedQuery query(db, sql);
    if (!query.valid())
        return false;
    int rc;
    // Every row is stepped and discarded; any result other than SQLITE_DONE means failure.
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}
