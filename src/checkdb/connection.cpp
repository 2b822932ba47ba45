#include "connection.h"

#include "jetfunctions.h"
#include "numbertext.h"
#include "sqltext.h"

#include <QFileInfo>
#include <QUrl>

#include <cstring>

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

// Distinct texts a connection keeps prepared; the import uses about twenty, the checks and the
// analyses a few dozen.
constexpr std::size_t MostCachedStatements = 256;

// Asked by the engine every so many steps of a statement: a nonzero answer interrupts it.
int askKeepRunning(void* connection) {
    const auto& keepRunning = *static_cast<const std::function<bool()>*>(connection);
    return keepRunning() ? 0 : 1;
}

// The engine keeps no count of the memory it holds: counting makes every allocation and free
// of every connection take one lock shared by all threads, which the run's threads (the writer,
// the checks' counter, the analyses' pair workers) otherwise wait on. Set once, before the
// engine starts (opening the first connection starts it); if something started it earlier, the
// setting is refused and the count stays, which changes nothing but the speed.
void configureEngine() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

} // namespace

Connection::Connection() = default;

Connection::~Connection() {
    close();
}

bool Connection::open(const QString& path, Mode mode) {
    close();
    m_lastError.clear();
    const QFileInfo file(path);
    if (!file.isFile())
        return fail(QStringLiteral("数据库文件不存在：") + path);

    // A connection is used by one thread at a time, so SQLite's own locking is not needed.
    int flags = SQLITE_OPEN_NOMUTEX;
    QByteArray name = path.toUtf8();
    switch (mode) {
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::Inspect:
        // Read-only and immutable: no lock is taken and no journal is played back.
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded).toUtf8() +
               "?mode=ro&immutable=1";
        break;
    }
    configureEngine();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    m_db = db;
    m_path = path;
    return configure(rc);
}

bool Connection::openInMemory() {
    close();
    m_lastError.clear();
    configureEngine();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                       SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_MEMORY,
                                   nullptr);
    m_db = db;
    return configure(rc);
}

bool Connection::openImage(const QByteArray& image) {
    if (!openInMemory())
        return false;
    // The engine gets a copy of its own, which it may grow and frees when it closes.
    const auto size = static_cast<sqlite3_int64>(image.size());
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(qMax<sqlite3_uint64>(size, 1)));
    if (!bytes)
        return fail(QStringLiteral("内存不足"));
    std::memcpy(bytes, image.constData(), static_cast<size_t>(size));
    if (sqlite3_deserialize(m_db, "main", bytes, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) !=
            SQLITE_OK ||
        !plain("SELECT count(*) FROM sqlite_schema")) {
        fail();
        const QString error = m_lastError;
        close();
        m_lastError = error;
        return false;
    }
    return true;
}

bool Connection::configure(int openResult) {
    if (openResult != SQLITE_OK) {
        fail();
        const QString error = m_lastError;
        close();
        m_lastError = error;
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    // A file may come from anyone: its views and triggers may call only the functions marked
    // harmless (IsNull and Left are), and no statement may write the file's internals.
    const bool ready =
        (sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK || fail()) &&
        (sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK ||
         fail()) &&
        (registerJetFunctions(m_db) || fail()) && plain(SessionPragmas) &&
        // Reading the schema tells a database from any other file.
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
    m_keepRunning = nullptr;
    m_path.clear();
}

bool Connection::execute(const QString& sql) {
    SqlStatement* statement = prepared(SqlText::commandSql(sql));
    if (!statement)
        return false;
    // A text without values runs with every place empty, whatever an earlier run bound.
    statement->clearBindings();
    return run(*statement);
}

bool Connection::execute(const Statement& statement) {
    SqlStatement* compiled = prepared(statement.sql);
    if (!compiled)
        return false;
    if (!compiled->bindAll(statement.values))
        return fail(compiled->lastError());
    return run(*compiled);
}

bool Connection::execute(const QString& sql, const StatementList& list, qsizetype row,
                         std::span<const QByteArray> more) {
    SqlStatement* compiled = prepared(sql);
    if (!compiled)
        return false;
    if (!compiled->bindRow(list, row, more))
        return fail(compiled->lastError());
    return run(*compiled);
}

bool Connection::executeScript(const QString& sql) {
    if (!m_db)
        return fail(QStringLiteral("数据库没有打开"));
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    fail(message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_free(message);
    return false;
}

bool Connection::query(const QString& commandText, QStringList& fields,
                       QList<QList<QVariant>>& rows) {
    fields.clear();
    rows.clear();
    SqlStatement* statement = prepared(SqlText::commandSql(commandText));
    if (!statement)
        return false;
    statement->clearBindings();
    const int columns = statement->columnCount();
    for (int c = 0; c < columns; ++c)
        fields << statement->columnName(c);
    while (statement->next()) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << statement->columnValue(c);
        rows << std::move(row);
    }
    const bool ok = !statement->failed();
    if (!ok) {
        fail(statement->lastError());
        fields.clear();
        rows.clear();
    }
    statement->reset();
    return ok;
}

bool Connection::beginTransaction() {
    return plain("BEGIN");
}

bool Connection::beginImmediateTransaction() {
    return plain("BEGIN IMMEDIATE");
}

bool Connection::commitTransaction() {
    return plain("COMMIT");
}

bool Connection::rollbackTransaction() {
    return plain("ROLLBACK");
}

bool Connection::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

QString Connection::engineVersion() {
    return QString::fromLatin1(sqlite3_libversion());
}

qint64 Connection::changes() const {
    return m_db ? sqlite3_changes64(m_db) : 0;
}

void Connection::watch(int steps, std::function<bool()> keepRunning) {
    m_keepRunning = std::move(keepRunning);
    if (!m_db)
        return;
    if (m_keepRunning)
        sqlite3_progress_handler(m_db, steps, askKeepRunning, &m_keepRunning);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

SqlStatement* Connection::prepared(const QString& sql) {
    if (!m_db) {
        fail(QStringLiteral("数据库没有打开"));
        return nullptr;
    }
    if (m_lastStatement && sql.constData() == m_lastSql.constData() &&
        sql.size() == m_lastSql.size())
        return m_lastStatement;
    auto found = m_cache.find(sql);
    if (found == m_cache.end()) {
        // Every cached statement is reset between calls, so none is running here.
        if (m_cache.size() >= MostCachedStatements)
            finalizeCache();
        auto statement = std::make_unique<SqlStatement>();
        if (!statement->prepare(*this, SqlText::rewriteFunctions(sql), true)) {
            fail(statement->lastError());
            return nullptr;
        }
        found = m_cache.emplace(sql, std::move(statement)).first;
    }
    m_lastSql = sql;
    m_lastStatement = found->second.get();
    return m_lastStatement;
}

bool Connection::run(SqlStatement& statement) {
    return statement.run() || fail(statement.lastError());
}

bool Connection::plain(const char* sql) {
    if (!m_db)
        return fail(QStringLiteral("数据库没有打开"));
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail();
}

void Connection::finalizeCache() {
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
