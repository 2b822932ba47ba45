// The dBASE table reader: cell rules, field addressing, damaged images, progress and stop.

#include "dbftable.h"
#include "gbk.h"
#include "importbudget.h"
#include "scriptedprogress.h"

#include <QTest>

namespace {

// One field descriptor as tableImage writes it: the name bytes at the start of its 32 bytes, the
// type at offset 11 and the length at offset 16, where only the low byte of length is kept.
struct RawField {
    QByteArray name;
    char type;
    int length;
};

// A table image made byte by byte, independent of the writer under tools/: descriptors, the
// terminator, an optional backlink area, then each record's flag and raw field bytes (cut or
// padded with blanks to the field lengths).
QByteArray tableImage(const QList<RawField>& fields, const QList<QList<QByteArray>>& records,
                      int backlinkLength = 0, qint64 declaredCount = -1,
                      const QByteArray& flags = {}) {
    // 32 header bytes, 32 per descriptor, one terminator byte, then the backlink area; for
    // example, two fields with a 263-byte area give 32 + 64 + 1 + 263 = 360.
    const int header = 32 + 32 * int(fields.size()) + 1 + backlinkLength;
    QByteArray out(header, '\0');
    out[0] = '\x30';
    // A negative declaredCount means the real number of records; any other value is written as
    // given, so counts past the data or with the top bit set can be tested.
    const quint32 count = quint32(declaredCount < 0 ? records.size() : declaredCount);
    // The record count goes at bytes 4 to 7, least significant byte first.
    for (int b = 0; b < 4; ++b)
        out[4 + b] = char((count >> (8 * b)) & 0xFF);
    // The header length goes at bytes 8 and 9, low byte first: 360 is written as 0x68, 0x01.
    out[8] = char(header & 0xFF);
    out[9] = char(header >> 8);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // The descriptor is already zero-filled, so a shorter name ends at a zero byte; an 11-byte
        // name fills bytes 0 to 10 and has no zero after it.
        out.replace(32 + 32 * i, fields[i].name.size(), fields[i].name);
        out[32 + 32 * i + 11] = fields[i].type;
        out[32 + 32 * i + 16] = char(fields[i].length);
    }
    // The terminator comes straight after the last descriptor, so any backlink area follows it as
    // zero bytes unless a test overwrites them.
    out[32 + 32 * fields.size()] = '\x0D';
    for (qsizetype j = 0; j < records.size(); ++j) {
        // Each record begins with its flag byte, taken from flags when given and a blank
        // otherwise.
        out.append(j < flags.size() ? flags[j] : ' ');
        for (qsizetype i = 0; i < fields.size(); ++i)
            out.append(records[j].value(i).leftJustified(fields[i].length, ' ', true));
    }
    // The end mark follows the last record; damagedImages chops it off together with the tail of a
    // record.
    out.append('\x1A');
    return out;
}

// Encodes a UTF-16 literal to GBK bytes, so descriptors and cells can carry Chinese the way the
// reader decodes them.
QByteArray gbk(const char16_t* text) {
    return Gbk::encode(QString::fromUtf16(text));
}

} // namespace

class TestDbfTable : public QObject {
    Q_OBJECT

private slots:
    void cellRules_data();
    void cellRules();
    void backlinkAreaGivesEmptyFields();
    void tableBoundToADatabase_data();
    void tableBoundToADatabase();
    void deletedRecordsAreRead();
    void fieldNamesAreGbk();
    void fieldPosition_data();
    void fieldPosition();
    void cellTextWithoutCell();
    void littleEndianValue_data();
    void littleEndianValue();
    void damagedImages_data();
    void damagedImages();
    void damagedHeaderLengthIsBounded();
    void budgetEndsTheTable_data();
    void budgetEndsTheTable();
    void reportsProgress();
    void stopsWhenRequested_data();
    void stopsWhenRequested();
};

// Each row places the field under test between two text fields, so a wrong width or cell count
// would shift "one" or "zz".
void TestDbfTable::cellRules_data() {
    QTest::addColumn<char>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cell");

    // A blank numeric field reads as "0", not as an empty cell.
    QTest::newRow("blank numeric") << 'N' << 10 << QByteArray("          ") << QStringLiteral("0");
    QTest::newRow("numeric kept as written")
        << 'N' << 10 << QByteArray("     12.50") << QStringLiteral("12.50");
    QTest::newRow("numeric inner blanks removed")
        << 'N' << 12 << QByteArray(" -1 234.500 ") << QStringLiteral("-1234.500");
    QTest::newRow("numeric full-width blanks removed")
        << 'N' << 10 << QByteArray("\xA1\xA1  12\xA1\xA1") << QStringLiteral("12");
    // Bytes after the first zero byte are dropped, so "345" never joins the number.
    QTest::newRow("numeric ends at zero byte") << 'N' << 8
                                               << QByteArray("  12\0"
                                                             "345",
                                                             8)
                                               << QStringLiteral("12");
    // Letters stay in a numeric field; blanks go and the apostrophe becomes ’, as in text.
    QTest::newRow("numeric letters kept")
        << 'N' << 6 << QByteArray(" ab'c ") << QStringLiteral("ab’c");
    QTest::newRow("numeric zero bytes only")
        << 'N' << 4 << QByteArray(4, '\0') << QStringLiteral("0");
    QTest::newRow("text trimmed, apostrophe replaced")
        << 'C' << 20 << QByteArray("   it's   ") << QStringLiteral("it’s");
    QTest::newRow("text double quote replaced")
        << 'C' << 10 << QByteArray("\"C30\"") << QStringLiteral("’C30’");
    QTest::newRow("text inner blanks kept")
        << 'C' << 10 << QByteArray(" a  b ") << QStringLiteral("a  b");
    QTest::newRow("text full-width blanks trimmed")
        << 'C' << 16 << (QByteArray("\xA1\xA1 ") + gbk(u"钢筋　制作") + "\xA1\xA1")
        << QStringLiteral("钢筋　制作");
    QTest::newRow("text Chinese with quote")
        << 'C' << 16 << (gbk(u"直径'12'") + "  ") << QStringLiteral("直径’12’");
    QTest::newRow("text ends at zero byte")
        << 'C' << 10 << QByteArray("ab\0cd", 5) << QStringLiteral("ab");
    QTest::newRow("text blank") << 'C' << 6 << QByteArray("      ") << QString();
    QTest::newRow("date as text") << 'D' << 8 << QByteArray("20240510")
                                  << QStringLiteral("20240510");
    // A type byte of zero reads like type C: trimmed, with inner blanks kept.
    QTest::newRow("type zero byte reads as text")
        << '\0' << 5 << QByteArray(" x y ") << QStringLiteral("x y");
    // Memo bytes are read as a little-endian integer and shown in decimal: 0x11 gives 17, and
    // bytes 0x01 0x02 give 1 + 2 × 256 = 513.
    QTest::newRow("memo block 17")
        << 'M' << 4 << QByteArray("\x11\0\0\0", 4) << QStringLiteral("17");
    QTest::newRow("memo none") << 'M' << 4 << QByteArray(4, '\0') << QStringLiteral("0");
    QTest::newRow("memo two bytes") << 'M' << 2 << QByteArray("\x01\x02") << QStringLiteral("513");
    // Four 0xFF bytes read as a signed 32-bit value, so the cell is "-1".
    QTest::newRow("memo negative")
        << 'M' << 4 << QByteArray("\xFF\xFF\xFF\xFF") << QStringLiteral("-1");
}

void TestDbfTable::cellRules() {
    QFETCH(char, type);
    QFETCH(int, length);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cell);
    const QByteArray image =
        tableImage({{"A", 'C', 3}, {"B", type, length}, {"C", 'C', 2}}, {{"one", bytes, "zz"}});
    DbfTable table;
    SilentProgress progress;
    // ReadDbfTable returns the number of records read.
    QCOMPARE(ReadDbfTable(image, table, progress), 1);
    QCOMPARE(table.cellTexts(), QStringList({QStringLiteral("one"), cell, QStringLiteral("zz")}));
}

// Descriptors are read over the whole declared header: (360 − 32) / 32 gives 10 names from two
// real fields, the terminator and the 263-byte zero area.
void TestDbfTable::backlinkAreaGivesEmptyFields() {
    const QByteArray image = tableImage({{"LRH", 'C', 8}, {"DJ", 'N', 8}},
                                        {{"00010001", "   12.50"}, {"00010002", "        "}}, 263);
    DbfTable table;
    SilentProgress progress;
    QCOMPARE(ReadDbfTable(image, table, progress), 2);
    QCOMPARE(table.fieldNames.size(), 10);
    QCOMPARE(table.fieldNames.mid(0, 2),
             QStringList({QStringLiteral("LRH"), QStringLiteral("DJ")}));
    // The first extra descriptor begins with the terminator 0x0D, the others are all zeros.
    QCOMPARE(table.fieldNames[2], QStringLiteral("\r"));
    QCOMPARE(table.fieldNames.mid(3), QStringList(7, QString()));
    // 2 records × 10 fields; the extra fields add empty cells but take no record bytes, so both
    // records stay in place.
    QCOMPARE(table.cellCount(), 20);
    QCOMPARE(table.cellTexts(0, 2),
             QStringList({QStringLiteral("00010001"), QStringLiteral("12.50")}));
    // Starting at cell 2, eight cells: the empty cells that close record 1.
    QCOMPARE(table.cellTexts(2, 8), QStringList(8, QString()));
    // Record numbers start at 1, and the blank DJ follows the numeric rule and reads "0".
    QCOMPARE(CellText(table, 2, QStringLiteral("LRH")), QStringLiteral("00010002"));
    QCOMPARE(CellText(table, 2, QStringLiteral("DJ")), QStringLiteral("0"));
    // A name the table lacks resolves to the last (empty) field.
    QCOMPARE(CellText(table, 1, QStringLiteral("HJ")), QString());
}

// A Visual FoxPro table that belongs to a database names the database in its backlink area;
// the descriptors read from that area (after the terminator) still have no type and no bytes,
// so every record keeps its place.
void TestDbfTable::tableBoundToADatabase_data() {
    QTest::addColumn<QByteArray>("backlink");
    QTest::newRow("no database") << QByteArray();
    // Its 11th and 16th bytes would make the terminator's descriptor a field "b" of 100 bytes.
    const QByteArray database("..\\tender\\bidd.dbc");
    QCOMPARE(database[15], 'd');
    QTest::newRow("a database path") << database;
    QTest::newRow("a full area") << QByteArray(263, 'x');
}

void TestDbfTable::tableBoundToADatabase() {
    QFETCH(QByteArray, backlink);
    QList<QList<QByteArray>> rows;
    QStringList expected;
    // Sixteen records with sources 00010001 to 00010016 and prices j × 1.25 right-aligned in eight
    // bytes; record 16 gives "20.00".
    for (int j = 1; j <= 16; ++j) {
        const QByteArray source = "0001" + QByteArray::number(j).rightJustified(4, '0');
        const QByteArray price = QByteArray::number(j * 1.25, 'f', 2).rightJustified(8);
        rows << QList<QByteArray>{source, price};
        expected << QString::fromLatin1(source) << QString::fromLatin1(price.trimmed())
                 << QStringList(8, QString());
    }
    QByteArray image = tableImage({{"LRH", 'C', 8}, {"DJ", 'N', 8}}, rows, 263);
    // The area begins at offset 97, just after the terminator at 32 + 32 × 2; whatever it holds,
    // the fields read from it still give empty cells.
    image.replace(32 + 32 * 2 + 1, backlink.size(), backlink);
    DbfTable table;
    SilentProgress progress;
    QCOMPARE(ReadDbfTable(image, table, progress), 16);
    QCOMPARE(table.fieldNames.size(), 10);
    QCOMPARE(table.fieldNames.mid(0, 2),
             QStringList({QStringLiteral("LRH"), QStringLiteral("DJ")}));
    QVERIFY(table.fieldNames[2].startsWith(u'\r'));
    QCOMPARE(table.cellTexts(), expected);
    QCOMPARE(CellText(table, 16, QStringLiteral("DJ")), QStringLiteral("20.00"));
    QCOMPARE(CellText(table, 16, QStringLiteral("HJ")), QString()); // the last descriptor's
}

// A '*' flag does not skip a record: record 2 is read like the others.
void TestDbfTable::deletedRecordsAreRead() {
    const QByteArray image =
        tableImage({{"MC", 'C', 4}}, {{"live"}, {"gone"}, {"back"}}, 263, -1, QByteArray(" * "));
    DbfTable table;
    SilentProgress progress;
    QCOMPARE(ReadDbfTable(image, table, progress), 3);
    QCOMPARE(CellText(table, 2, QStringLiteral("MC")), QStringLiteral("gone"));
    QCOMPARE(CellText(table, 3, QStringLiteral("MC")), QStringLiteral("back"));
}

void TestDbfTable::fieldNamesAreGbk() {
    // The 11-byte name fills its whole name area with no zero byte, and the first name is decoded
    // from GBK.
    const QByteArray image =
        tableImage({{gbk(u"单价"), 'N', 6}, {"ABCDEFGHIJK", 'C', 2}}, {{" 1.5", "xy"}});
    DbfTable table;
    SilentProgress progress;
    QCOMPARE(ReadDbfTable(image, table, progress), 1);
    QCOMPARE(table.fieldNames,
             QStringList({QStringLiteral("单价"), QStringLiteral("ABCDEFGHIJK")}));
    QCOMPARE(CellText(table, 1, QStringLiteral("单价")), QStringLiteral("1.5"));
}

// FieldPosition gives the 1-based place of the first exact, case-sensitive match, the field count
// when nothing matches, and 0 when there are no fields.
void TestDbfTable::fieldPosition_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    const QStringList names = {QStringLiteral("LRH"), QStringLiteral("DJ"),
                               QStringLiteral("DJ_JJ")};
    QTest::newRow("first") << names << QStringLiteral("LRH") << 1;
    QTest::newRow("middle") << names << QStringLiteral("DJ") << 2;
    QTest::newRow("missing gives last") << names << QStringLiteral("HJL") << 3;
    QTest::newRow("case-sensitive") << names << QStringLiteral("dj") << 3;
    QTest::newRow("prefix is no match") << names << QStringLiteral("D") << 3;
    QTest::newRow("first of duplicates")
        << QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")})
        << QStringLiteral("A") << 1;
    QTest::newRow("no fields") << QStringList() << QStringLiteral("DJ") << 0;
}

void TestDbfTable::fieldPosition() {
    QFETCH(QStringList, names);
    QFETCH(QString, name);
    QFETCH(int, position);
    QCOMPARE(FieldPosition(names, name), position);
}

// CellText gives an empty string where no cell exists: on an empty table, for record 0, past the
// last record, or past the cells of a record cut short.
void TestDbfTable::cellTextWithoutCell() {
    DbfTable empty;
    QCOMPARE(CellText(empty, 1, QStringLiteral("DJ")), QString());
    DbfTable table;
    table.fieldNames = {QStringLiteral("A"), QStringLiteral("B")};
    for (const char16_t* cell : {u"a1", u"b1", u"a2"})
        table.appendCell(cell);
    QCOMPARE(CellText(table, 1, QStringLiteral("B")), QStringLiteral("b1"));
    QCOMPARE(CellText(table, 2, QStringLiteral("A")), QStringLiteral("a2"));
    QCOMPARE(CellText(table, 2, QStringLiteral("B")), QString()); // a stopped read
    QCOMPARE(CellText(table, 9, QStringLiteral("A")), QString());
    QCOMPARE(CellText(table, 0, QStringLiteral("A")), QString());
}

// LittleEndianValue takes at most the first four bytes, least significant first, into a signed
// 32-bit value; no bytes give 0.
void TestDbfTable::littleEndianValue_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint32>("value");
    QTest::newRow("two bytes") << QByteArray("\x01\x02") << 513;
    QTest::newRow("fifth byte ignored") << QByteArray("\0\0\0\0\xFF", 5) << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("one byte") << QByteArray("\x11") << 17;
    QTest::newRow("four bytes") << QByteArray("\x78\x56\x34\x12") << 0x12345678;
    QTest::newRow("all ones") << QByteArray("\xFF\xFF\xFF\xFF") << -1;
    // A top byte of 0x80 sets the sign bit, giving INT32_MIN.
    QTest::newRow("sign bit") << QByteArray("\0\0\0\x80", 4) << qint32(INT32_MIN);
    QTest::newRow("high byte below sign") << QByteArray("\xFF\xFF\xFF\x7F") << INT32_MAX;
}

void TestDbfTable::littleEndianValue() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint32, value);
    QCOMPARE(LittleEndianValue(bytes), value);
}

void TestDbfTable::damagedImages_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<QStringList>("cells");

    const QList<RawField> two = {{"A", 'C', 3}, {"B", 'N', 4}};
    const QList<QList<QByteArray>> rows = {{"abc", "  12"}, {"def", "   7"}};

    // Reading stops at the end of the data, so a count of 0x7FFFFFFF still yields the two records
    // present.
    QTest::newRow("count far beyond the data")
        << tableImage(two, rows, 0, 0x7FFFFFFF) << qint64(2)
        << QStringList({QStringLiteral("abc"), QStringLiteral("12"), QStringLiteral("def"),
                        QStringLiteral("7")});
    // 0x80000001 is negative as a signed 32-bit count, so nothing is read.
    QTest::newRow("negative count")
        << tableImage(two, rows, 0, 0x80000001LL) << qint64(0) << QStringList();
    QByteArray cut = tableImage(two, rows);
    cut.chop(4); // the end mark and the last three bytes of record 2
    // The cut record still counts; its B field keeps one blank byte and reads as "0".
    QTest::newRow("last record cut short")
        << cut << qint64(2)
        << QStringList({QStringLiteral("abc"), QStringLiteral("12"), QStringLiteral("def"),
                        QStringLiteral("0")});
    QTest::newRow("empty segment") << QByteArray() << qint64(0) << QStringList();
    // Five bytes are shorter than the 32-byte header, so no fields and no records.
    QTest::newRow("only five bytes")
        << QByteArray("\x30\x01\x02\x03\0", 5) << qint64(0) << QStringList();
    QByteArray shortHeader = tableImage(two, rows);
    // With a header length under 33 no descriptor fits, yet the two declared records are still
    // counted, holding no cells.
    shortHeader[8] = char(20); // header length below 33: no fields
    shortHeader[9] = 0;
    QTest::newRow("header shorter than a descriptor") << shortHeader << qint64(2) << QStringList();
    QByteArray beyond = tableImage(two, rows);
    // A header length of 0x7FFF runs past the image, so neither fields nor records are read.
    beyond[8] = char(0xFF); // descriptors and records beyond the end
    beyond[9] = char(0x7F);
    QTest::newRow("header length beyond the end") << beyond << qint64(0) << QStringList();
}

void TestDbfTable::damagedImages() {
    QFETCH(QByteArray, image);
    QFETCH(qint64, records);
    QFETCH(QStringList, cells);
    DbfTable table;
    SilentProgress progress;
    QCOMPARE(ReadDbfTable(image, table, progress), records);
    // The table's recordCount matches the returned count.
    QCOMPARE(table.recordCount, records);
    QCOMPARE(table.cellTexts(), cells);
}

void TestDbfTable::damagedHeaderLengthIsBounded() {
    // A header length of 65 535 declares 2 046 fields, nearly all empty, over a 1 MB image of
    // one-byte records: the cells stay in proportion to the image.
    QByteArray image(1 << 20, ' ');
    image[0] = '\x30';
    // Bytes FF FF FF 7F declare a count of 0x7FFFFFFF, and FF FF at bytes 8 and 9 a header length
    // of 65 535, giving (65 535 − 32) / 32 = 2046 names.
    image[4] = image[5] = image[6] = '\xFF';
    image[7] = '\x7F';
    image[8] = image[9] = '\xFF';
    // Zeroes the first descriptor so that it holds only A, type C and length 1.
    image.replace(32, 32, QByteArray(32, '\0'));
    image[32] = 'A';
    image[32 + 11] = 'C';
    image[32 + 16] = 1;
    DbfTable table;
    SilentProgress progress;
    const qint64 records = ReadDbfTable(image, table, progress);
    QCOMPARE(table.fieldNames.size(), 2046);
    QVERIFY(records > 0);
    QCOMPARE(table.cellCount(), records * 2046);
    // The cell count is bounded by the image size, not by the declared count.
    QVERIFY(table.cellCount() <= 9 * image.size() + 2046);
}

void TestDbfTable::budgetEndsTheTable_data() {
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<bool>("ranOut");
    // The places of all cells are paid first (where each cell ends), then the texts' buffer:
    // room for the records' bytes at once when the budget has it, else room for one record at
    // most (two cells of four bytes: 2 × (3 × 4 + 1)) at a time.
    const qint64 places = 10 * 2 * qint64(sizeof(qsizetype));
    const qint64 oneRecord = 2 * (3 * 4 + 1);
    // An extra 1000 bytes covers all ten records, so the budget never runs out.
    QTest::newRow("enough for all") << places + 1000 << qint64(10) << false;
    // Once the places are paid, 26 bytes buy exactly one record.
    QTest::newRow("room for one record") << places + oneRecord << qint64(1) << true;
    QTest::newRow("places only") << places << qint64(0) << true;
    QTest::newRow("nothing") << qint64(0) << qint64(0) << true;
}

// With a budget the reader pays for the cells it makes; when the budget runs out, the table
// ends with the last record paid for, and what it does not hold is left.
void TestDbfTable::budgetEndsTheTable() {
    QFETCH(qint64, budget);
    QFETCH(qint64, records);
    QFETCH(bool, ranOut);
    QList<QList<QByteArray>> rows;
    for (int j = 1; j <= 10; ++j) {
        // Cells run "r01a", "r01b" up to "r10b", four bytes each, filling the four-byte fields.
        const QByteArray r = "r" + QByteArray::number(j).rightJustified(2, '0');
        rows << QList<QByteArray>{r + "a", r + "b"};
    }
    const QByteArray image = tableImage({{"A", 'C', 4}, {"B", 'C', 4}}, rows);
    ImportBudget allowance(budget);
    DbfTable table;
    SilentProgress progress;
    QCOMPARE(ReadDbfTable(image, table, progress, &allowance), records);
    QCOMPARE(table.recordCount, records);
    QCOMPARE(table.cellCount(), 2 * records);
    if (records > 0)
        QCOMPARE(table.cellText(table.cellCount() - 1),
                 QStringLiteral("r%1b").arg(records, 2, 10, QLatin1Char('0')));
    QCOMPARE(allowance.ranOut(), ranOut);
    // The budget is charged exactly what the table holds.
    QCOMPARE(allowance.left(), budget - table.heldBytes());
}

// The cell already in the table is gone after the read: 3 records × 9 fields, since (328 − 32) /
// 32 = 9.
void TestDbfTable::reportsProgress() {
    const QByteArray image = tableImage({{"A", 'C', 1}}, {{"x"}, {"y"}, {"z"}}, 263);
    DbfTable table;
    table.appendCell(u"left over");
    ScriptedProgress progress;
    QCOMPARE(ReadDbfTable(image, table, progress), 3);
    // A status is set while reading and then cleared with an empty string.
    QCOMPARE(progress.statuses(), QStringList({QStringLiteral("读DBF数据"), QString()}));
    QCOMPARE(progress.maximum(), 3);
    // The position ends at 0 while the maximum stays at the record count.
    QCOMPARE(progress.position(), 0);
    QCOMPARE(progress.pumps(), 4); // one per record and one at the end
    QCOMPARE(table.cellCount(), 3 * 9);
}

// Each row gives the pump at which a stop is requested, and the field names and cells left after
// the read.
void TestDbfTable::stopsWhenRequested_data() {
    QTest::addColumn<int>("stopAtPump");
    QTest::addColumn<int>("fieldsRead");
    QTest::addColumn<int>("cellsRead");
    QTest::newRow("stopped before") << 0 << 1 << 0;
    QTest::newRow("after record 1") << 1 << 2 << 2;
    QTest::newRow("after record 2") << 2 << 2 << 4;
}

void TestDbfTable::stopsWhenRequested() {
    QFETCH(int, stopAtPump);
    QFETCH(int, fieldsRead);
    QFETCH(int, cellsRead);
    const QByteArray image =
        tableImage({{"A", 'C', 1}, {"B", 'C', 1}}, {{"a", "b"}, {"c", "d"}, {"e", "f"}});
    ScriptedProgress progress;
    if (stopAtPump == 0)
        progress.requestStop();
    progress.stopAtPump(stopAtPump);
    DbfTable table;
    // A stopped read returns 0 even though cells from records read before the stop stay in the
    // table.
    QCOMPARE(ReadDbfTable(image, table, progress), 0);
    QCOMPARE(table.fieldNames.size(), fieldsRead);
    QCOMPARE(table.cellCount(), cellsRead);
}

QTEST_GUILESS_MAIN(TestDbfTable)
#include "tst_dbftable.moc"
