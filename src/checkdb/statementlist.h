#pragma once

#include "statement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>

// Many statements kept flat: what a prepared BidFile holds until it is written. Each statement
// is the index of its SQL text (statements of one kind share it) and where its values start;
// each value is its kind, its number and where its UTF-8 text lies in one buffer shared by all.
// A hundred thousand statements are a handful of allocations, and binding one passes the
// engine pointers into the buffer (see SqlStatement::bindRow).
//
// Values are made as SqlValue makes them: a text value is bound as text; a bare value is bound
// as a number when it is a decimal literal and as NULL otherwise, and keeps its text as written.
class StatementList {
public:
    enum class Kind : quint8 { Text, Number, Null };

    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    const QString& sql(qsizetype row) const { return m_sqls[m_rows[row].sql]; }
    qsizetype valueCount(qsizetype row) const { return valueEnd(row) - m_rows[row].firstValue; }
    Kind kind(qsizetype row, qsizetype value) const { return at(row, value).kind; }
    double number(qsizetype row, qsizetype value) const { return at(row, value).number; }
    // The value's UTF-8 text (a bare value's as written), valid while the list is not changed.
    QByteArrayView text(qsizetype row, qsizetype value) const {
        const Value& v = at(row, value);
        return QByteArrayView(m_text.constData() + v.offset, v.length);
    }
    // The statement as a Statement of its own (a test, a caller that keeps one).
    Statement statement(qsizetype row) const;

    // Begins the next statement. Statements given the very same text object share one copy.
    void add(const QString& sql);
    // Values of the statement begun last, in order: a text, a text joined from parts, a bare
    // value.
    void addText(QByteArrayView utf8) { addText({utf8}); }
    void addText(std::initializer_list<QByteArrayView> parts);
    void addText(QStringView text);
    void addBare(QByteArrayView utf8);
    void addBare(QStringView text);
    // A whole statement.
    void append(const Statement& statement);

    // The bytes the list holds, as allocated.
    qint64 heldBytes() const;
    // The bytes that so many statements with so many values and text bytes in all take.
    static qint64 bytesFor(qint64 statements, qint64 values, qint64 textBytes) {
        return statements * qint64(sizeof(Row)) + values * qint64(sizeof(Value)) + textBytes;
    }
    void clear();

private:
    struct Row {
        qsizetype sql;
        qsizetype firstValue;
    };
    struct Value {
        double number;
        qsizetype offset;
        qint32 length;
        Kind kind;
    };

    const Value& at(qsizetype row, qsizetype value) const {
        return m_values[m_rows[row].firstValue + value];
    }
    qsizetype valueEnd(qsizetype row) const {
        return row + 1 < m_rows.size() ? m_rows[row + 1].firstValue : m_values.size();
    }
    void appendValue(Kind kind, qsizetype offset, double number = 0);
    // Room for so many more bytes at the end of the texts.
    char* grow(qsizetype bytes);

    QList<QString> m_sqls;
    QList<Row> m_rows;
    QList<Value> m_values;
    QByteArray m_text;
};
