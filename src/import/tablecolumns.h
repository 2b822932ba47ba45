#pragma once

#include "dbftable.h"

#include <QByteArrayView>
#include <QString>

// Reads the cells of one table by field positions looked up once, instead of resolving the
// field name for every cell. position() and text() give exactly what CellText gives for the
// same name: a missing name reads the record's last field, a missing cell reads empty. cell()
// gives the same text in UTF-8, in place.
class TableColumns {
public:
    explicit TableColumns(const DbfTable& table)
        : m_table(table), m_fieldCount(table.fieldNames.size()) {}

    int position(const QString& fieldName) const {
        return FieldPosition(m_table.fieldNames, fieldName);
    }

    QByteArrayView cell(qint64 record, int position) const {
        if (position <= 0 || record <= 0)
            return {};
        const qint64 index = (record - 1) * m_fieldCount + position - 1;
        if (index >= m_table.cellCount())
            return {};
        return m_table.cell(index);
    }

    QString text(qint64 record, int position) const {
        return QString::fromUtf8(cell(record, position));
    }

private:
    const DbfTable& m_table;
    qint64 m_fieldCount;
};
