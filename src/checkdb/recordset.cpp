/*
 * Reads a query's whole result into memory through the attached Connection and serves the current
 * row's values by position, as variants, texts or integers. open() drops earlier rows first;
 * moveFirst, moveNext and atEnd walk m_row over the stored rows, and reading past the last row
 * gives an empty variant.
 */
#include "recordset.h"

#include "connection.h"
#include "numbertext.h"

#include <cmath>
#include <limits>

namespace {

qint64 truncated(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9.2e18;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

} // namespace

bool RecordSet::open(const QString& commandText) {
    // Closing first means a failed open, or one with no connection attached, leaves no rows of the
    // previous query behind.
    close();
    if (!m_connection)
        return false;
    m_open = m_connection->query(commandText, m_fields, m_rows);
    return m_open;
}

void RecordSet::close() {
    m_open = false;
    m_fields.clear();
    m_rows.clear();
    m_row = 0;
}

QString RecordSet::fieldName(int position) const {
    return m_fields.value(position);
}

QVariant RecordSet::value(int position) const {
    if (atEnd() || m_row < 0)
        return {};
    return m_rows[m_row].value(position);
}

QString RecordSet::valueText(int position) const {
    const QVariant v = value(position);
    switch (v.typeId()) {
    case QMetaType::Double:
        return NumberText::g13(v.toDouble());
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QByteArray:
        // Blobs are read as UTF-8; any other type, NULL included, gives an empty text.
        return QString::fromUtf8(v.toByteArray());
    default:
        return {};
    }
}

qint64 RecordSet::valueInteger(int position) const {
    const QVariant v = value(position);
    switch (v.typeId()) {
    case QMetaType::Double:
        return truncated(v.toDouble());
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::QString: {
        // A text counts only when NumberText::isDecimalLiteral accepts it after trimming; its
        // parsed value is then truncated like a stored double, and any other text gives 0.
        const QString text = v.toString().trimmed();
        return NumberText::isDecimalLiteral(text) ? truncated(NumberText::parsePrefix(text)) : 0;
    }
    default:
        return 0;
    }
}
