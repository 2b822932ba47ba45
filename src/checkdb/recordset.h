#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;

// The rows of one query, read into memory when opened. The command text is an SQL text or
// "exec " followed by the name of a stored query.
class RecordSet {
public:
    void attach(Connection* connection) { m_connection = connection; }

    bool open(const QString& commandText);
    bool isOpen() const { return m_open; }
    void close();

    qint64 recordCount() const { return m_rows.size(); }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    QString fieldName(int position) const;

    // Value of the current row's field (from 0): as text (NULL reads as an empty text) or as an
    // integer (NULL and texts that are not numbers read as 0).
    QString valueText(int position) const;
    qint64 valueInteger(int position) const;
    QVariant value(int position) const;

    void moveFirst() { m_row = 0; }
    void moveNext() { ++m_row; }
    bool atEnd() const { return m_row >= m_rows.size(); }

private:
    Connection* m_connection = nullptr;
    bool m_open = false;
    QStringList m_fields;
    QList<QList<QVariant>> m_rows;
    qsizetype m_row = 0;
};
