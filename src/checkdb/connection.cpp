#include "connection.h"

#include "jetfunctions.h"
#include "numbertext.h"
#include "sqltext.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

// Settings for a database that receives a whole BidFile in one transaction and then runs
// the checks: a 16 MB page cache, temporary tables (an import's staging tables) and sorts in
// memory. The page cache also bounds the memory that the check queries' sorts take before
// they spill; a larger one makes neither the import nor the checks measurably faster, but
// multiplies the peak memory of a run.
constexpr const char* SessionPragmas = "PRAGMA cache_size = -16384;"
                                       "PRAGMA temp_store = MEMORY;"
                                       "PRAGMA synchronous = NORMAL;";

bool onlyBlanks(const char* text) {
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n' && *text != ';')
            return false;
    return true;
}

QVariant columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(statement, column)));
    }
    default:
        return {};
    }
}

} // namespace

Connection::Connection() = default;

Connection::~Connection() {
    close();
}

bool Connection::open(const QString& path, const QString& password) {
    Q_UNUSED(password)
    close();
    m_lastError.clear();
    const QFileInfo file(path);
    if (!file.isFile())
        return fail(QStringLiteral("数据库文件不存在：") + path);

    sqlite3* db = nullptr;
    // A connection is used by one thread at a time, so SQLite's own locking is not needed.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    m_db = db;
    m_path = path;
    if (rc != SQLITE_OK) {
        fail();
        close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    // Reading the schema tells a database from any other file.
    const bool ready = (registerJetFunctions(m_db) || fail()) && plain(SessionPragmas) &&
                       plain("SELECT count(*) FROM sqlite_schema");
    if (!ready) {
        const QString error = m_lastError;
        close();
        m_lastError = error;
        return false;
    }
    return true;
}

void Connection::close() {
    finalizeCache();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
}

bool Connection::execute(const QString& sql) {
    sqlite3_stmt* statement = prepared(SqlText::commandSql(sql));
    if (!statement)
        return false;
    // A text without values runs with every place empty, whatever an earlier run bound.
    sqlite3_clear_bindings(statement);
    return run(statement);
}

bool Connection::execute(const Statement& statement) {
    sqlite3_stmt* compiled = prepared(statement.sql);
    return compiled && bind(compiled, statement.values) && run(compiled);
}

bool Connection::query(const QString& commandText, QStringList& fields,
                       QList<QList<QVariant>>& rows) {
    fields.clear();
    rows.clear();
    sqlite3_stmt* statement = prepared(SqlText::commandSql(commandText));
    if (!statement)
        return false;
    sqlite3_clear_bindings(statement);
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c)
        fields << QString::fromUtf8(sqlite3_column_name(statement, c));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << columnValue(statement, c);
        rows << std::move(row);
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) {
        fail();
        fields.clear();
        rows.clear();
    }
    sqlite3_reset(statement);
    return ok;
}

bool Connection::beginTransaction() {
    return plain("BEGIN");
}

bool Connection::commitTransaction() {
    finalizeCache();
    return plain("COMMIT");
}

bool Connection::rollbackTransaction() {
    finalizeCache();
    return plain("ROLLBACK");
}

bool Connection::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

sqlite3_stmt* Connection::prepared(const QString& sql) {
    if (!m_db) {
        fail(QStringLiteral("数据库没有打开"));
        return nullptr;
    }
    if (m_lastStatement && sql.constData() == m_lastSql.constData() &&
        sql.size() == m_lastSql.size())
        return m_lastStatement;
    sqlite3_stmt* statement = m_cache.value(sql);
    if (!statement) {
        const QByteArray text = SqlText::rewriteFunctions(sql).toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v3(m_db, text.constData(), static_cast<int>(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &statement, &tail) != SQLITE_OK) {
            fail();
            return nullptr;
        }
        if (!statement) {
            fail(QStringLiteral("语句为空"));
            return nullptr;
        }
        if (!onlyBlanks(tail)) {
            sqlite3_finalize(statement);
            fail(QStringLiteral("一次只能执行一条语句：") + sql);
            return nullptr;
        }
        m_cache.insert(sql, statement);
    }
    m_lastSql = sql;
    m_lastStatement = statement;
    return statement;
}

bool Connection::bind(sqlite3_stmt* statement, const QList<SqlValue>& values) {
    const int parameters = sqlite3_bind_parameter_count(statement);
    if (parameters != values.size())
        return fail(
            QStringLiteral("语句有%1个参数，却给了%2个值").arg(parameters).arg(values.size()));
    // Every parameter is bound below, so nothing of an earlier run remains. The texts go into
    // one buffer, sized first so that it does not move while the statement points into it.
    qsizetype space = 1;
    for (const SqlValue& value : values)
        if (value.kind == SqlValue::Kind::Text)
            space += m_utf8.requiredSpace(value.text.size());
    if (m_textBuffer.size() < space)
        m_textBuffer.resize(space);
    char* out = m_textBuffer.data();
    for (int i = 0; i < parameters; ++i) {
        const SqlValue& value = values[i];
        int rc;
        if (value.kind == SqlValue::Kind::Text) {
            char* const end = m_utf8.appendToBuffer(out, value.text);
            rc = sqlite3_bind_text(statement, i + 1, out, static_cast<int>(end - out),
                                   SQLITE_STATIC);
            out = end;
        } else if (value.isNumber) {
            rc = sqlite3_bind_double(statement, i + 1, value.number);
        } else {
            rc = sqlite3_bind_null(statement, i + 1);
        }
        if (rc != SQLITE_OK)
            return fail();
    }
    return true;
}

bool Connection::run(sqlite3_stmt* statement) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        fail();
    sqlite3_reset(statement);
    return ok;
}

bool Connection::plain(const char* sql) {
    if (!m_db)
        return fail(QStringLiteral("数据库没有打开"));
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail();
}

void Connection::finalizeCache() {
    for (sqlite3_stmt* statement : std::as_const(m_cache))
        sqlite3_finalize(statement);
    m_cache.clear();
    m_lastSql.clear();
    m_lastStatement = nullptr;
}

bool Connection::fail() {
    m_lastError = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("数据库没有打开");
    return false;
}

bool Connection::fail(const QString& message) {
    m_lastError = message;
    return false;
}
