#include "reportcsv.h"

#include "reportbook.h"
#include "safefile.h"

#include <QDir>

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

QByteArray ReportCsv(const ReportGrid& grid) {
    QByteArray out;
    const int last = ReportGrid::ColumnCount - 1;
    for (int c = 1; c <= last; ++c) {
        appendField(out, grid.fieldName(c).toUtf8());
        out.append(',');
    }
    out.append("colour\r\n");
    const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
    for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
        std::uint32_t rowColour = ReportGrid::NoColour;
        for (int c = 1; c <= last; ++c) {
            if (grid.isNumber(row, c))
                appendField(out, grid.displayText(row, c).toLatin1());
            else
                appendField(out, grid.utf8(row, c));
            out.append(',');
            if (rowColour == ReportGrid::NoColour)
                rowColour = grid.colour(row, c);
        }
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
