#include "reportcsv.h"

#include "reportbook.h"
#include "safefile.h"

#include <QDir>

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

QByteArray ReportCsv(const ReportGrid& grid) {
    QByteArray out;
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
    }
    return out;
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
        if (opened && file.device()->write(ReportCsv(book.grid(t))) < 0) {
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
