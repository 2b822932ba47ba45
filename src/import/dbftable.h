#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class Progress;

// One Segment read as a dBASE table: field names, every cell's text record after record,
// and the record count from the table's header.
struct DbfTable {
    QStringList fieldNames;
    QStringList cells; // cell (j, p), both from 1, is cells[(j - 1) * F + p - 1]
    qint64 recordCount = 0;
};

// Reads the table image; returns the record count, or 0 when a stop was requested (the table
// then holds what was read so far). Shows "读DBF数据" and the record progress.
qint64 ReadDbfTable(QByteArrayView segment, DbfTable& table, Progress& progress);

// Bytes 1 to 4 as a little-endian 32-bit signed integer; missing bytes count as 0.
qint32 LittleEndianValue(QByteArrayView bytes);

// The 1-based position of the first field with that name; the last field when none has it;
// 0 for a table without fields.
int FieldPosition(const QStringList& fieldNames, const QString& name);

// The cell of record j (from 1) in the named field; empty when there is no such cell.
QString CellText(const DbfTable& table, qint64 record, const QString& fieldName);
