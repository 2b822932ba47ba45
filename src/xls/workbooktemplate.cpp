/*
 * Reads a BIFF8 .xls file as a template: it opens the compound file's workbook stream, walks the
 * globals substream up to its EOF to collect each worksheet's name and BOF offset together with
 * the shared string table, and then reads each worksheet at its offset for its first-row titles
 * and COLINFO widths. Any failure clears the sheets and returns the reason prefixed with the file
 * path.
 */
#include "workbooktemplate.h"

#include "biffrecordreader.h"
#include "biffrecords.h"
#include "compoundfile.h"

#include <algorithm>
#include <map>

namespace {

// A template is a handful of sheets; anything larger than this is not one.
constexpr qint64 MaxTemplateBytes = 256ll << 20;

// A worksheet as its BOUNDSHEET record gives it: the absolute stream offset of its BOF record, and
// its name.
struct SheetEntry {
    std::uint32_t offset;
    QString name;
};

// Fifteen significant digits in 'g' form, so 3.0 becomes "3" and 1234567 becomes "1234567".
QString numberTitle(double value) {
    return QString::number(value, 'g', 15);
}

// Reads the titles (row 0) and column widths of the worksheet whose BOF lies at `offset`.
bool readSheet(QByteArrayView stream, std::uint32_t offset, const std::vector<QString>& strings,
               TemplateSheet& sheet) {
    BiffRecordReader records(stream);
    // An offset outside the stream, or one that does not land on a BOF record, makes the caller
    // report the sheet as damaged.
    if (!records.seek(offset) || !records.next() || records.id() != Biff::Bof)
        return false;
    // A map keyed by column, so a later record for the same column replaces an earlier one and the
    // titles come out in column order.
    std::map<int, QString> titles;
    // Charts embedded in a sheet are substreams of their own, from BOF to EOF.
    int depth = 1;
    while (depth > 0 && records.next()) {
        const QByteArrayView data = records.data();
        switch (records.id()) {
        case Biff::Bof:
            ++depth;
            continue;
        case Biff::Eof:
            --depth;
            continue;
        default:
            break;
        }
        // Only records of the worksheet itself count; everything inside an embedded chart's
        // substream is skipped.
        if (depth != 1)
            continue;
        // In cell records the row sits at offset 0 and the column at offset 2; COLINFO ignores
        // both values.
        const bool firstRow = Read16(data, 0) == 0 && data.size() >= 6;
        const int column = Read16(data, 2);
        switch (records.id()) {
        case Biff::ColInfo:
            // COLINFO holds first column, last column and width in 1/256 character, the same
            // layout as ColumnWidth.
            if (data.size() >= 10)
                sheet.widths.push_back({Read16(data, 0), Read16(data, 2), Read16(data, 4)});
            break;
        case Biff::LabelSst:
            // An SST index past the table's end is ignored.
            if (firstRow && Read32(data, 6) < strings.size())
                titles[column] = strings[Read32(data, 6)];
            break;
        case Biff::Label:
            if (firstRow) {
                qsizetype at = 6;
                QString text;
                // The string starts at offset 6 with a 2-byte length.
                if (ReadRecordString(data, at, 2, text))
                    titles[column] = text;
            }
            break;
        case Biff::Number:
            if (firstRow && data.size() >= 14)
                titles[column] = numberTitle(ReadDouble(data, 6));
            break;
        case Biff::Rk:
            if (firstRow && data.size() >= 10)
                titles[column] = numberTitle(RkValue(Read32(data, 6)));
            break;
        // Each pair is 6 bytes with the RK at +2, and the loop stops before the trailing
        // last-column field. For example, 24 bytes of data give three cells at at = 4, 10 and 16.
        case Biff::MulRk:
            // Row, first column, then (XF, RK) pairs, then the last column.
            if (firstRow)
                for (qsizetype at = 4, c = column; at + 6 <= data.size() - 2; at += 6, ++c)
                    titles[static_cast<int>(c)] = numberTitle(RkValue(Read32(data, at + 2)));
            break;
        default:
            break;
        }
    }
    // Empty texts are dropped, so a blank title leaves no entry.
    for (auto& [column, text] : titles)
        if (!text.isEmpty())
            sheet.titles.push_back({column, std::move(text)});
    return true;
}

} // namespace

WorkbookTemplate ReadWorkbookTemplate(const QString& path) {
    WorkbookTemplate result;
    const CompoundStream stream = ReadCompoundStream(path, {"Workbook", "Book"}, MaxTemplateBytes);
    if (!stream.error.isEmpty()) {
        result.error = stream.error;
        return result;
    }
    const auto fail = [&](const QString& reason) {
        result.sheets.clear();
        result.error = path + QStringLiteral("：") + reason;
        return result;
    };
    const QByteArrayView bytes(stream.bytes);
    BiffRecordReader records(bytes);
    if (stream.name != QStringLiteral("Workbook") || !records.next() || records.id() != Biff::Bof ||
        Read16(records.data(), 0) != Biff::Biff8Version ||
        Read16(records.data(), 2) != Biff::GlobalsSubstream)
        return fail(QStringLiteral("不是Excel 97-2003工作簿（.xls）"));

    std::vector<SheetEntry> entries;
    std::vector<QString> strings;
    bool ended = false;
    while (!ended && records.next()) {
        const QByteArrayView data = records.data();
        switch (records.id()) {
        // FILEPASS means the workbook is encrypted.
        case Biff::FilePass:
            return fail(QStringLiteral("工作簿设有密码"));
        case Biff::BoundSheet: {
            qsizetype at = 6;
            QString name;
            if (data.size() < 8 || !ReadRecordString(data, at, 1, name))
                return fail(QStringLiteral("工作表目录已损坏"));
            // Byte 5 is the sheet type, so chart and macro sheets are passed over.
            if (static_cast<std::uint8_t>(data[5]) == Biff::WorksheetKind)
                entries.push_back({Read32(data, 0), name});
            break;
        }
        case Biff::Sst: {
            // The SST can run on into CONTINUE records; peek looks ahead and next consumes each
            // one.
            std::vector<QByteArrayView> parts{data};
            for (QByteArrayView more; !(more = records.peek(Biff::Continue)).isNull();) {
                records.next();
                parts.push_back(more);
            }
            strings = ReadSharedStrings(parts);
            break;
        }
        case Biff::Eof:
            ended = true;
            break;
        default:
            break;
        }
    }
    // A globals substream without an EOF means the stream was cut short.
    if (!ended)
        return fail(QStringLiteral("工作簿已损坏"));
    if (entries.empty())
        return fail(QStringLiteral("工作簿没有工作表"));

    for (const SheetEntry& entry : entries) {
        TemplateSheet sheet;
        sheet.name = entry.name;
        // One damaged worksheet fails the whole template.
        if (!readSheet(bytes, entry.offset, strings, sheet))
            return fail(QStringLiteral("工作表‘%1’已损坏").arg(entry.name));
        result.sheets.push_back(std::move(sheet));
    }
    return result;
}
