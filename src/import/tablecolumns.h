#pragma once

#include "dbftable.h"

#include <QString>

// Reads the cells of one table by field positions looked up once, instead of resolving the
// field name for every cell. position() and cell() give exactly what CellText gives for the
// same name: a missing name reads the record's last field, a missing cell reads empty.
class TableColumns {
public:
    explicit TableColumns(const DbfTable& table)
        : m_table(table), m_fieldCount(table.fieldNames.size()) {}

    int position(const QString& fieldName) const {
        return FieldPosition(m_table.fieldNames, fieldName);
    }

    QString cell(qint64 record, int position) const {
        if (position <= 0 || record <= 0)
            return {};
        const qint64 index = (record - 1) * m_fieldCount + position - 1;
        if (index >= m_table.cells.size())
            return {};
        return m_table.cells.at(index);
    }

private:
    const DbfTable& m_table;
    qint64 m_fieldCount;
};
