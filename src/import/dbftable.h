#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class ImportBudget;
class Progress;

// One Segment read as a dBASE table: field names, every cell's text record after record,
// and the record count from the table's header.
struct DbfTable {
    QStringList fieldNames;
    QStringList cells; // cell (j, p), both from 1, is cells[(j - 1) * F + p - 1]
    qint64 recordCount = 0;
};

// Reads the table image; returns the record count, or 0 when a stop was requested (the table
// then holds what was read so far). Shows "读DBF数据" and the record progress. Never reads
// outside the image: records it does not hold are not read, and descriptors after the 0x0D
// that ends them have no type and length 0.
//
// With a budget, the cells are paid from it (and stay paid for while the table lives; the
// caller gives them back): when it runs out, the table ends with the last record paid for,
// the count returned is the records read, and budget->ranOut() tells.
qint64 ReadDbfTable(QByteArrayView segment, DbfTable& table, Progress& progress,
                    ImportBudget* budget = nullptr);

// Bytes 1 to 4 as a little-endian 32-bit signed integer; missing bytes count as 0.
qint32 LittleEndianValue(QByteArrayView bytes);

// The 1-based position of the first field with that name; the last field when none has it;
// 0 for a table without fields.
int FieldPosition(const QStringList& fieldNames, const QString& name);

// The cell of record j (from 1) in the named field; empty when there is no such cell.
QString CellText(const DbfTable& table, qint64 record, const QString& fieldName);
