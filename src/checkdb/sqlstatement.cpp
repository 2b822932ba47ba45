/*
 * Wraps one SQLite prepared statement. prepare compiles a single statement on the connection's
 * handle, the bind methods fill its parameters, next and run step it, and the column methods read
 * the current row. m_db is copied from the connection so that check can read the engine's message
 * after a failure. check and fail both leave the reason in m_lastError. The object owns its
 * sqlite3_stmt and finalizes it on destruction, re-preparation and move-assignment. A moved-from
 * object holds null handles, so finalizing it does nothing.
 */
#include "sqlstatement.h"

#include "connection.h"

#include <sqlite3.h>

#include <utility>

namespace {

// Semicolons count as blanks, so a statement with a trailing ";" is accepted. Any other character
// after the first statement, including a comment, makes prepare refuse the text.
bool onlyBlanks(const char* text) {
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n' && *text != ';')
            return false;
    return true;
}

const QString NotOpen = QStringLiteral("数据库没有打开");

} // namespace

SqlStatement::SqlStatement(Connection& connection, const QString& sql) {
    prepare(connection, sql);
}

SqlStatement::~SqlStatement() {
    finalize();
}

// std::exchange leaves the source with null handles, so its destructor finalizes nothing.
SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_statement(std::exchange(other.m_statement, nullptr)), m_failed(other.m_failed),
      m_lastError(std::move(other.m_lastError)), m_textBuffer(std::move(other.m_textBuffer)) {}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept {
    // Without this check a self-move would finalize the very statement it is about to keep.
    if (this != &other) {
        finalize();
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_failed = other.m_failed;
        m_lastError = std::move(other.m_lastError);
        m_textBuffer = std::move(other.m_textBuffer);
    }
    return *this;
}

bool SqlStatement::prepare(Connection& connection, const QString& sql, bool persistent) {
    // The earlier statement is released even when this preparation fails.
    finalize();
    m_failed = false;
    m_lastError.clear();
    m_db = connection.m_db;
    if (!m_db)
        return fail(NotOpen);
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    // The byte count is passed explicitly. The persistent flag tells the engine this statement
    // will be reused many times.
    if (sqlite3_prepare_v3(m_db, text.constData(), static_cast<int>(text.size()),
                           persistent ? SQLITE_PREPARE_PERSISTENT : 0, &m_statement,
                           &tail) != SQLITE_OK) {
        // SQLITE_ERROR is not OK, so check records sqlite3_errmsg as the reason before the
        // half-made statement is dropped.
        check(SQLITE_ERROR);
        finalize();
        return false;
    }
    // A text of only blanks or comments compiles with SQLITE_OK to a null statement.
    if (!m_statement)
        return fail(QStringLiteral("语句为空"));
    // tail points just past the first statement the engine compiled.
    if (tail && !onlyBlanks(tail)) {
        finalize();
        return fail(QStringLiteral("一次只能执行一条语句：") + sql);
    }
    return true;
}

void SqlStatement::finalize() {
    if (m_statement)
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

int SqlStatement::parameterCount() const {
    return m_statement ? sqlite3_bind_parameter_count(m_statement) : 0;
}

bool SqlStatement::bindText(int parameter, QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    return bindUtf8(parameter, QByteArrayView(utf8));
}

bool SqlStatement::bindUtf8(int parameter, QByteArrayView utf8) {
    // An empty view may have no data; the engine takes a null pointer for NULL.
    return check(sqlite3_bind_text(m_statement, parameter, utf8.data() ? utf8.data() : "",
                                   static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
}

bool SqlStatement::bindUtf8InPlace(int parameter, QByteArrayView utf8) {
    // With SQLITE_STATIC the engine keeps the caller's pointer instead of copying the bytes.
    return check(sqlite3_bind_text(m_statement, parameter, utf8.data() ? utf8.data() : "",
                                   static_cast<int>(utf8.size()), SQLITE_STATIC));
}

bool SqlStatement::bindDouble(int parameter, double value) {
    return check(sqlite3_bind_double(m_statement, parameter, value));
}

bool SqlStatement::bindInt64(int parameter, qint64 value) {
    return check(sqlite3_bind_int64(m_statement, parameter, value));
}

bool SqlStatement::bindNull(int parameter) {
    return check(sqlite3_bind_null(m_statement, parameter));
}

bool SqlStatement::bind(int parameter, const SqlValue& value) {
    if (value.kind == SqlValue::Kind::Text)
        return bindText(parameter, value.text);
    // The number was parsed when the SqlValue was made. A bare value that was not a decimal
    // literal is bound as NULL.
    if (value.isNumber)
        return bindDouble(parameter, value.number);
    return bindNull(parameter);
}

bool SqlStatement::checkCount(qsizetype given) {
    if (!m_statement)
        return fail(NotOpen);
    const int parameters = sqlite3_bind_parameter_count(m_statement);
    if (parameters != given)
        return fail(QStringLiteral("语句有%1个参数，却给了%2个值").arg(parameters).arg(given));
    return true;
}

bool SqlStatement::bindAll(const QList<SqlValue>& values) {
    if (!checkCount(values.size()))
        return false;
    // Every parameter is bound below, so nothing of an earlier run remains. The texts go into
    // one buffer, sized first so that it does not move while the statement points into it.
    qsizetype space = 1;
    for (const SqlValue& value : values)
        if (value.kind == SqlValue::Kind::Text)
            space += m_utf8.requiredSpace(value.text.size());
    // The buffer only grows, so a statement bound again and again reuses it. For example, texts
    // "ab" and "中" take space 1 + requiredSpace(2) + requiredSpace(1) and lie next to each other.
    if (m_textBuffer.size() < space)
        m_textBuffer.resize(space);
    char* out = m_textBuffer.data();
    for (int i = 0; i < values.size(); ++i) {
        const SqlValue& value = values[i];
        int rc;
        if (value.kind == SqlValue::Kind::Text) {
            // appendToBuffer returns the end of the encoded bytes, so end - out is the UTF-8
            // length of this value alone.
            char* const end = m_utf8.appendToBuffer(out, value.text);
            rc = sqlite3_bind_text(m_statement, i + 1, out, static_cast<int>(end - out),
                                   SQLITE_STATIC);
            out = end;
        } else if (value.isNumber) {
            rc = sqlite3_bind_double(m_statement, i + 1, value.number);
        } else {
            rc = sqlite3_bind_null(m_statement, i + 1);
        }
        if (!check(rc))
            return false;
    }
    return true;
}

bool SqlStatement::bindRow(const StatementList& list, qsizetype row,
                           std::span<const QByteArray> more) {
    const qsizetype values = list.valueCount(row);
    // The extra texts follow the row's values. A row of 3 values with 2 more texts needs 5
    // parameters, and the extra texts go to parameters 4 and 5.
    if (!checkCount(values + qsizetype(more.size())))
        return false;
    // Every parameter is bound below, so nothing of an earlier run remains.
    for (qsizetype v = 0; v < values; ++v) {
        const int parameter = int(v) + 1;
        bool bound;
        switch (list.kind(row, v)) {
        case StatementList::Kind::Text:
            bound = bindUtf8InPlace(parameter, list.text(row, v));
            break;
        case StatementList::Kind::Number:
            bound = bindDouble(parameter, list.number(row, v));
            break;
        default:
            bound = bindNull(parameter);
        }
        if (!bound)
            return false;
    }
    for (std::size_t m = 0; m < more.size(); ++m)
        if (!bindUtf8InPlace(int(values + qsizetype(m)) + 1, more[m]))
            return false;
    return true;
}

void SqlStatement::clearBindings() {
    if (m_statement)
        sqlite3_clear_bindings(m_statement);
}

bool SqlStatement::next() {
    // An error from a failed prepare is kept instead of being overwritten by NotOpen.
    if (!m_statement) {
        m_failed = true;
        if (m_lastError.isEmpty())
            m_lastError = NotOpen;
        return false;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE is a normal end; only other codes count as failure.
    m_failed = rc != SQLITE_DONE;
    if (m_failed)
        check(rc);
    return false;
}

bool SqlStatement::run() {
    // Rows are read and dropped. The reset lets the statement run again with the same bindings.
    while (next()) {
    }
    const bool ok = !m_failed;
    reset();
    return ok;
}

void SqlStatement::reset() {
    if (m_statement)
        sqlite3_reset(m_statement);
}

int SqlStatement::columnCount() const {
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

QString SqlStatement::columnName(int column) const {
    // The column methods call the engine without checking m_statement, so they need a prepared
    // statement and, for values, a current row.
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

SqlStatement::Type SqlStatement::columnType(int column) const {
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Float;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

double SqlStatement::columnDouble(int column) const {
    return sqlite3_column_double(m_statement, column);
}

qint64 SqlStatement::columnInt64(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

QByteArrayView SqlStatement::columnUtf8(int column) const {
    // Asking for the text before the byte count makes the count that of the UTF-8 form. A NULL
    // gives a null pointer and so an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!text)
        return {};
    return {text, sqlite3_column_bytes(m_statement, column)};
}

QString SqlStatement::columnText(int column) const {
    const QByteArrayView utf8 = columnUtf8(column);
    return QString::fromUtf8(utf8.data(), utf8.size());
}

QVariant SqlStatement::columnValue(int column) const {
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_TEXT:
        return QVariant(columnText(column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_statement, column)));
    }
    default:
        return {};
    }
}

bool SqlStatement::check(int rc) {
    if (rc == SQLITE_OK)
        return true;
    // m_db is null when prepare was refused for a closed connection.
    m_lastError = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : NotOpen;
    return false;
}

bool SqlStatement::fail(const QString& message) {
    m_lastError = message;
    return false;
}
