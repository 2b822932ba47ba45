/*
 * Stores many statements compactly. m_sqls holds the distinct SQL texts, m_rows holds one entry
 * per statement with the index of its SQL and the number of values before it, and m_values holds
 * each value's number, kind, and the offset and length of its UTF-8 bytes in the shared array
 * m_text. add starts a row, and each following addText or addBare appends a value to that last
 * row; statement rebuilds a Statement from a row. Values refer to m_text by offset, so growth
 * keeps them valid, but raw pointers into m_text move when it grows.
 */
#include "statementlist.h"

#include "numbertext.h"
#include "utf8text.h"

#include <cstring>

void StatementList::add(const QString& sql) {
    // The comparison is of data pointers and sizes, not content. A shared QString passed again
    // reuses the last entry, while an equal text in a separate buffer adds a new one.
    if (m_sqls.isEmpty() || m_sqls.last().constData() != sql.constData() ||
        m_sqls.last().size() != sql.size())
        m_sqls.append(sql);
    m_rows.append({m_sqls.size() - 1, m_values.size()});
}

void StatementList::appendValue(Kind kind, qsizetype offset, double number) {
    // The length is measured from offset to the current end, so this must be called after the
    // value's bytes are written.
    m_values.append({number, offset, qint32(m_text.size() - offset), kind});
}

char* StatementList::grow(qsizetype bytes) {
    const qsizetype size = m_text.size();
    // Capacity at least doubles, so many small appends cost only a few reallocations.
    if (size + bytes > m_text.capacity())
        m_text.reserve(qMax(2 * m_text.capacity(), size + bytes));
    m_text.resize(size + bytes);
    return m_text.data() + size;
}

void StatementList::addText(std::initializer_list<QByteArrayView> parts) {
    const qsizetype offset = m_text.size();
    qsizetype bytes = 0;
    // The total is summed first so that grow reserves once for all parts.
    for (QByteArrayView part : parts)
        bytes += part.size();
    char* out = grow(bytes);
    for (QByteArrayView part : parts) {
        // An empty part may have no data pointer, so its copy is skipped.
        if (!part.isEmpty())
            std::memcpy(out, part.data(), size_t(part.size()));
        out += part.size();
    }
    appendValue(Kind::Text, offset);
}

void StatementList::addText(QStringView text) {
    const qsizetype offset = m_text.size();
    AppendUtf8(m_text, text);
    appendValue(Kind::Text, offset);
}

void StatementList::addBare(QByteArrayView utf8) {
    const qsizetype offset = m_text.size();
    if (!utf8.isEmpty())
        std::memcpy(grow(utf8.size()), utf8.data(), size_t(utf8.size()));
    double number = 0;
    // The bytes are kept even for a non-literal. "12.5" becomes Number 12.5, while "abc" becomes
    // Null.
    const bool isNumber = NumberText::parseDecimalLiteral(utf8, number);
    appendValue(isNumber ? Kind::Number : Kind::Null, offset, number);
}

void StatementList::addBare(QStringView text) {
    const qsizetype offset = m_text.size();
    AppendUtf8(m_text, text);
    double number = 0;
    const bool isNumber = NumberText::parseDecimalLiteral(text, number);
    appendValue(isNumber ? Kind::Number : Kind::Null, offset, number);
}

void StatementList::append(const Statement& statement) {
    add(statement.sql);
    for (const SqlValue& value : statement.values) {
        if (value.kind == SqlValue::Kind::Text)
            addText(QStringView(value.text));
        else
            addBare(QStringView(value.text));
    }
}

Statement StatementList::statement(qsizetype row) const {
    Statement made{sql(row), {}};
    const qsizetype count = valueCount(row);
    made.values.reserve(count);
    for (qsizetype v = 0; v < count; ++v) {
        const QString text = QString::fromUtf8(this->text(row, v));
        // Bare values are parsed again by SqlValue::bare, so a Null kind comes back as a
        // non-number.
        made.values << (kind(row, v) == Kind::Text ? SqlValue::quoted(text) : SqlValue::bare(text));
    }
    return made;
}

qint64 StatementList::heldBytes() const {
    // Capacities are counted rather than sizes. For m_sqls only the QString objects are counted,
    // not their text.
    return m_rows.capacity() * qint64(sizeof(Row)) + m_values.capacity() * qint64(sizeof(Value)) +
           m_text.capacity() + m_sqls.capacity() * qint64(sizeof(QString));
}

void StatementList::clear() {
    // Assigning empty containers gives up their storage, so heldBytes falls to zero.
    m_sqls = {};
    m_rows = {};
    m_values = {};
    m_text = {};
}
