// Fuzz target: the table reader on any bytes, the cells read by field name, and the memo texts
// their cells point at (the input doubles as the memo Segment).
//
// Checked for every input: the table has a cell for every field of every record it counts;
// no more records than the image can hold; cells looked up by field name agree with the
// positions; with a budget the reader ends the table within it; the memo texts together hold
// no more characters than the memo has bytes.

#include "dbftable.h"
#include "fuzzchecks.h"
#include "importbudget.h"
#include "itemmapping.h"
#include "memotexts.h"
#include "progress.h"
#include "tablecolumns.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView image(reinterpret_cast<const char*>(data), qsizetype(size));
    SilentProgress progress;
    DbfTable table;
    const qint64 records = ReadDbfTable(image, table, progress);
    const qint64 fields = table.fieldNames.size();
    FUZZ_CHECK(records >= 0 && records == table.recordCount);
    FUZZ_CHECK(table.cellCount() == records * fields);
    FUZZ_CHECK(fields <= 2046);
    // Never more records than bytes after the header, nor more than 9 cells per byte.
    FUZZ_CHECK(records <= qMax<qint64>(qint64(size), 0));
    FUZZ_CHECK(table.cellCount() <= 9 * qint64(size) + fields);

    // The cells by name, as the mappings read them: a name the table lacks reads the last field.
    const TableColumns columns(table);
    QStringList names = table.fieldNames.mid(0, 8);
    names << QStringLiteral("LRH") << QStringLiteral("SM") << QStringLiteral("NOSUCHNAME");
    MemoTexts memo(image);
    qint64 memoCharacters = 0;
    QSet<const QChar*> texts;
    for (const QString& name : std::as_const(names)) {
        const int position = columns.position(name);
        FUZZ_CHECK(position == FieldPosition(table.fieldNames, name));
        FUZZ_CHECK(position >= 0 && position <= fields);
        for (qint64 j = 1; j <= qMin<qint64>(records, 64); ++j) {
            const QString cell = columns.text(j, position);
            FUZZ_CHECK(cell == CellText(table, j, name));
            // A text read before comes back shared, and counts once.
            const QString text = memo.text(cell);
            if (!texts.contains(text.constData())) {
                texts.insert(text.constData());
                memoCharacters += text.size();
            }
            // Read together or alone, a text that is read is the same.
            if (!text.isEmpty() && j <= 4)
                FUZZ_CHECK(text == MemoText(image, cell));
        }
    }
    FUZZ_CHECK(memoCharacters <= qint64(size));

    // With a budget of four times the image's size the table ends within it, as the same
    // table's first records.
    ImportBudget budget(qint64(size) * 4);
    DbfTable paid;
    const qint64 paidRecords = ReadDbfTable(image, paid, progress, &budget);
    FUZZ_CHECK(paidRecords <= records && paid.cellCount() == paidRecords * fields);
    FUZZ_CHECK(budget.left() >= 0);
    FUZZ_CHECK(budget.ranOut() == (paidRecords < records));
    for (qsizetype k = 0; k < paid.cellCount(); ++k)
        FUZZ_CHECK(paid.cell(k) == table.cell(k));
    return 0;
}
