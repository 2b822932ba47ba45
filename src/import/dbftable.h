#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

class ImportBudget;
class Progress;

// One Segment read as a dBASE table: field names, every cell's text record after record,
// and the record count from the table's header.
//
// The cells' texts are UTF-8, one after the other in one buffer, with where each one ends: a
// table of a hundred thousand cells is two allocations, not one per cell. Cell (j, p), both
// from 1, is cell((j - 1) * F + p - 1).
struct DbfTable {
    QStringList fieldNames;
    qint64 recordCount = 0;

    qsizetype cellCount() const { return m_ends.size(); }
    // The cell's UTF-8 text, valid while the table is neither changed nor destroyed.
    QByteArrayView cell(qsizetype index) const {
        const qsizetype begin = index > 0 ? m_ends[index - 1] : 0;
        return QByteArrayView(m_text.constData() + begin, m_ends[index] - begin);
    }
    QString cellText(qsizetype index) const { return QString::fromUtf8(cell(index)); }
    // The texts of count cells from first on (all cells by default); for a dump or a test.
    QStringList cellTexts(qsizetype first = 0, qsizetype count = -1) const;
    // Appends a cell (a table built in code).
    void appendCell(QStringView text);
    // The bytes the cells hold: their texts' buffer and the ends, as allocated.
    qint64 heldBytes() const {
        return m_text.capacity() + m_ends.capacity() * qint64(sizeof(qsizetype));
    }

private:
    friend qint64 ReadDbfTable(QByteArrayView, DbfTable&, Progress&, ImportBudget*);

    QByteArray m_text;
    QList<qsizetype> m_ends;
};

// Reads the table image; returns the record count, or 0 when a stop was requested (the table
// then holds what was read so far). Shows "读DBF数据" and the record progress. Never reads
// outside the image: records it does not hold are not read, and descriptors after the 0x0D
// that ends them have no type and length 0.
//
// With a budget, the cells are paid from it (and stay paid for while the table lives; the
// caller gives them back): the places of all records' cells first, then the texts' buffer as
// it grows, before it grows. When it runs out, the table ends with the last record paid for,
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
