#include "reportcsv.h"

#include "reportbook.h"
#include "safefile.h"

#include <QDir>

#include <functional>
#include <vector>

namespace {

void appendField(QByteArray& out, QByteArrayView field) {
    const bool quote =
        field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r');
    if (!quote) {
        out.append(field);
        return;
    }
    out.append('"');
    for (char c : field) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

QByteArray colourText(std::uint32_t rgb) {
    if (rgb == ReportGrid::NoColour)
        return {};
    return '#' + QByteArray::number(rgb, 16).rightJustified(6, '0');
}

} // namespace

// The columns a tab's CSV holds: those with a field name, and any other that holds data (named
// by its letter), so that no column is left without a name and no cell is lost.
std::vector<int> csvColumns(const ReportGrid& grid) {
    std::vector<int> columns;
    const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
    for (int c = 1; c < ReportGrid::ColumnCount; ++c) {
        bool used = !grid.fieldName(c).isEmpty();
        for (int row = ReportGrid::FirstDataRow; !used && row < end; ++row)
            used = !grid.isEmpty(row, c);
        if (used)
            columns.push_back(c);
    }
    return columns;
}

// A tab's CSV text in pieces: flush is handed the text made so far whenever it passes
// FlushBytes, and once more at the end, and empties it (keeping its room); false from flush ends
// the writing (and is returned). A tab of a few hundred thousand rows is then never held as one
// text beside the grid it comes from.
constexpr qsizetype FlushBytes = qsizetype(1) << 20;

bool writeCsv(const ReportGrid& grid, const std::function<bool(QByteArray&)>& flush) {
    QByteArray out;
    out.reserve(FlushBytes + 4096);
    const std::vector<int> columns = csvColumns(grid);
    for (int c : columns) {
        const QString name = grid.fieldName(c);
        appendField(out, (name.isEmpty() ? grid.text(0, c) : name).toUtf8());
        out.append(',');
    }
    out.append("colour\r\n");
    const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
    for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
        std::uint32_t rowColour = ReportGrid::NoColour;
        for (int c : columns) {
            // Numbers with the column's decimals, without thousands separators.
            if (grid.isNumber(row, c))
                appendField(out,
                            ReportGrid::formatNumber(grid.number(row, c), grid.column(c).decimals)
                                .toLatin1());
            else
                appendField(out, grid.utf8(row, c));
            out.append(',');
        }
        for (int c = 1; c < ReportGrid::ColumnCount && rowColour == ReportGrid::NoColour; ++c)
            rowColour = grid.colour(row, c);
        out.append(colourText(rowColour));
        out.append("\r\n");
        if (out.size() >= FlushBytes && !flush(out))
            return false;
    }
    return flush(out);
}

QByteArray ReportCsv(const ReportGrid& grid) {
    QByteArray text;
    writeCsv(grid, [&text](QByteArray& piece) {
        text.append(piece);
        piece.resize(0);
        return true;
    });
    return text;
}

Outcome WriteReportCsv(const ReportBook& book, const QString& folder) {
    const auto failed = [](const QString& text) {
        return Outcome::failed(PromptIcon::Question, QStringLiteral("错误提示："), text);
    };
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("无法建立文件夹：") + folder);
    for (int t = 0; t < book.tabCount(); ++t) {
        const QString path =
            QDir(folder).filePath(QStringLiteral("%1-%2.csv").arg(t + 1).arg(book.caption(t)));
        SafeFile file(path);
        const bool opened = file.open();
        QIODevice* const device = file.device();
        if (opened && !writeCsv(book.grid(t), [device](QByteArray& piece) {
                const bool written = device->write(piece) == piece.size();
                piece.resize(0);
                return written;
            })) {
            const QString reason = file.device()->errorString();
            return failed(QStringLiteral("无法写入文件：") + path + QStringLiteral("（") + reason +
                          QStringLiteral("）"));
        }
        if (!opened || !file.commit())
            return failed(QStringLiteral("无法写入文件：") + path + QStringLiteral("（") +
                          file.systemReason() + QStringLiteral("）"));
    }
    return Outcome::finished();
}
