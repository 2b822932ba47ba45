#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One field of a Visual FoxPro table.
struct VfpField {
    QString name; // at most 10 bytes
    char type;    // 'C' text, 'N' number, 'D' date, 'L' logical, 'M' memo
    int length;   // bytes in the record (memo: 4)
    int decimals = 0;
};

// Writes the image of a Visual FoxPro table (version 0x30, GBK code page mark, the 263-byte
// backlink area after the field descriptors) record by record.
//
// Cells are given as texts: C fields hold the text (GBK, cut to the field length, padded with
// blanks), N fields the decimal text right-aligned, D fields "YYYYMMDD", L fields "T"/"F",
// M fields the memo block number in decimal ("0" or empty: no memo). Missing cells are blank.
class VfpTable {
public:
    explicit VfpTable(QList<VfpField> fields);

    static VfpField text(const QString& name, int length) { return {name, 'C', length, 0}; }
    static VfpField number(const QString& name, int length, int decimals = 0) {
        return {name, 'N', length, decimals};
    }
    static VfpField date(const QString& name) { return {name, 'D', 8, 0}; }
    static VfpField logical(const QString& name) { return {name, 'L', 1, 0}; }
    static VfpField memo(const QString& name) { return {name, 'M', 4, 0}; }

    const QList<VfpField>& fields() const { return m_fields; }
    qsizetype recordCount() const { return m_count; }
    int recordLength() const { return m_recordLength; }
    int headerLength() const;

    // Appends a record, cells in field order.
    void addRecord(const QStringList& cells, bool deleted = false);
    // Appends a record, cells by field name; fields not named are blank.
    void addRecord(const QHash<QString, QString>& cells, bool deleted = false);

    // The table image, ending with the end-of-file mark 0x1A.
    QByteArray bytes() const;

    // The image of a table that belongs to a database: the backlink area after the descriptors'
    // terminator holds the database's path (at most 263 bytes), as Visual FoxPro writes it. An
    // image without a terminator comes back unchanged.
    static QByteArray boundToDatabase(QByteArray image, const QByteArray& databasePath);

private:
    void appendCell(const VfpField& field, const QString& text);

    QList<VfpField> m_fields;
    QByteArray m_records;
    qsizetype m_count = 0;
    int m_recordLength = 1;
    bool m_hasMemo = false;
};
