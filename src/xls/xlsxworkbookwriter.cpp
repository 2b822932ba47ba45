/*
 * Writes the workbook as an .xlsx file through libxlsxwriter in constant-memory mode, one sheet
 * after another. Each sheet's name, column widths and setup are given first; then its rows are
 * pulled from the row source in ascending order and written cell by cell, with one format made per
 * distinct style and reused. Progress is reported every 4096 rows and once more before closing,
 * and a false reply ends the write as a stop. Closing zips the sheets' temporary files into the
 * workbook, and the end of the zip is then checked, because libxlsxwriter does not see every
 * failed write.
 */
#include "xlsxworkbookwriter.h"
#include "systemerror.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// At rows 0, 4096, 8192 and so on, progress is reported and the sheet's temporary file is checked
// for a write error.
constexpr int ProgressEveryRows = 4096;
// Sheets with more rows are refused before the file is made; cells and widths past the last column
// are dropped.
constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetColumns = 16384;
// Counted in code points, that is in UTF-8 lead bytes, not in bytes or UTF-16 units.
constexpr qsizetype MaxStringCharacters = 32767;

// Set on every format that is created, so every written cell uses this font at this size.
const char* const FontName = "宋体";
constexpr double FontSize = 11;

// True when the bytes are well-formed UTF-8 (no stray, overlong or surrogate sequences).
bool isUtf8(QByteArrayView text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // The lead byte fixes the sequence length and its payload bits; a stray continuation byte
        // or a lead byte for five or more bytes is refused.
        int length;
        std::uint32_t code;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        // A sequence that runs past the end of the text is malformed.
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Indexed by length: C0 80 decodes to 0, below 0x80, so it is overlong; ED A0 80 decodes
        // to 0xD800, a surrogate; both are refused.
        static constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

// The text as libxlsxwriter takes it: well-formed UTF-8 (a malformed byte becomes U+FFFD), at
// most 32 767 characters, ending in a NUL.
void cellText(QByteArrayView utf8, std::string& text) {
    // Well-formed input is copied unchanged; only malformed input takes the round trip through
    // QString.
    if (isUtf8(utf8)) {
        text.assign(utf8.data(), static_cast<size_t>(utf8.size()));
    } else {
        const QByteArray repaired = QString::fromUtf8(utf8).toUtf8();
        text.assign(repaired.constData(), static_cast<size_t>(repaired.size()));
    }
    // A text of at most 32 767 bytes cannot have more characters than that, so counting is
    // skipped.
    if (static_cast<qsizetype>(text.size()) <= MaxStringCharacters)
        return;
    qsizetype characters = 0;
    // When the 32 768th lead byte is met at i, the text is cut just before it, so no partial
    // sequence remains; 40 000 ASCII bytes become 32 767.
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 &&
            ++characters > MaxStringCharacters) {
            text.resize(i);
            return;
        }
    }
}

QString lxwReason(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

// True when the file ends in a zip directory that follows the entries directly: all of it was
// written. libxlsxwriter does not learn of every failed write.
bool zipComplete(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    constexpr qint64 EndRecord = 22;
    // The end record is 22 bytes plus a comment of at most 65 535 bytes, so the record must lie in
    // this tail.
    const qint64 tail = std::min<qint64>(size, EndRecord + 0xFFFF);
    if (tail < EndRecord || !file.seek(size - tail))
        return false;
    const QByteArray bytes = file.read(tail);
    const auto u16 = [&](qsizetype at) {
        return static_cast<quint32>(static_cast<quint8>(bytes[at]) |
                                    (static_cast<quint8>(bytes[at + 1]) << 8));
    };
    const auto u32 = [&](qsizetype at) { return u16(at) | (u16(at + 2) << 16); };
    // Searches backwards so the last signature wins.
    for (qsizetype at = bytes.size() - EndRecord; at >= 0; --at) {
        if (bytes.at(at) != 'P' || !bytes.mid(at, 4).startsWith("PK\x05\x06"))
            continue;
        // Example: a directory at 1000 of 200 bytes puts the end record at 1200, so with no
        // comment the file must be 1222 bytes long.
        const qint64 position = size - tail + at;
        return position + EndRecord + u16(at + 20) == size &&
               qint64(u32(at + 16)) + qint64(u32(at + 12)) == position;
    }
    return false;
}

// The sheet's page setup, panes and autofilter; an empty text when libxlsxwriter took them.
QString setUp(lxw_worksheet* worksheet, const SheetSetup& setup, int rows) {
    // Paper code 9 is set only together with landscape.
    constexpr std::uint8_t A4 = 9;
    if (setup.landscape) {
        worksheet_set_landscape(worksheet);
        worksheet_set_paper(worksheet, A4);
    }
    if (setup.fitToWidth)
        worksheet_fit_to_pages(worksheet, 1, 0); // one page wide, any number tall
    // Gridlines always show on screen; they are printed only when the setup asks for it.
    worksheet_gridlines(worksheet,
                        setup.printGridlines ? LXW_SHOW_ALL_GRIDLINES : LXW_SHOW_SCREEN_GRIDLINES);
    if (setup.frozenRows > 0 || setup.frozenColumns > 0)
        worksheet_freeze_panes(worksheet, static_cast<lxw_row_t>(setup.frozenRows),
                               static_cast<lxw_col_t>(setup.frozenColumns));
    // Rows 0 to titleRows − 1 repeat on each page; two title rows give rows 0 and 1.
    if (setup.titleRows > 0)
        if (const lxw_error error =
                worksheet_repeat_rows(worksheet, 0, static_cast<lxw_row_t>(setup.titleRows - 1));
            error != LXW_NO_ERROR)
            return lxwReason(error);
    // The filter spans row 0 to the last row; std::max keeps an empty sheet at row 0, and the last
    // column is clamped to 16 383.
    if (setup.filterLastColumn >= 0)
        if (const lxw_error error = worksheet_autofilter(
                worksheet, 0, 0, static_cast<lxw_row_t>(std::max(rows, 1) - 1),
                static_cast<lxw_col_t>(std::min(setup.filterLastColumn, MaxSheetColumns - 1)));
            error != LXW_NO_ERROR)
            return lxwReason(error);
    return {};
}

// Owns the workbook until workbook_close; the destructor frees it only when write returned before
// closing. m_cells and m_text are buffers reused across rows and cells.
class XlsxWriter {
public:
    XlsxWriter(const WorkbookContent& content, const WriteProgress& progress)
        : m_content(content), m_progress(progress) {}
    ~XlsxWriter() {
        if (m_workbook)
            lxw_workbook_free(m_workbook);
    }

    WorkbookWriteResult write(const QString& path);

private:
    // Without a callback the write never stops.
    bool report(int sheet, int row) { return !m_progress || m_progress(sheet, row); }
    lxw_format* format(const CellStyle& style);
    // An empty text when the sheet was written; false in `stopped` when progress asked to stop.
    QString writeSheet(int index, bool& stopped);

    const WorkbookContent& m_content;
    const WriteProgress& m_progress;
    lxw_workbook* m_workbook = nullptr;
    // Styles searched linearly; m_lastFormat holds the last match, because neighbouring cells
    // often share a style.
    std::vector<std::pair<CellStyle, lxw_format*>> m_formats;
    size_t m_lastFormat = 0;
    std::vector<SheetCell> m_cells;
    std::string m_text;
};

lxw_format* XlsxWriter::format(const CellStyle& style) {
    if (m_lastFormat < m_formats.size() && m_formats[m_lastFormat].first == style)
        return m_formats[m_lastFormat].second;
    for (size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i].first == style) {
            m_lastFormat = i;
            return m_formats[i].second;
        }
    lxw_format* added = workbook_add_format(m_workbook);
    format_set_font_name(added, FontName);
    format_set_font_size(added, FontSize);
    // A negative decimals count leaves the number format at its default.
    if (style.decimals >= 0)
        format_set_num_format(added, NumberFormatCode(style).toLatin1().constData());
    if (style.colour != CellStyle::AutomaticColour)
        format_set_font_color(added, static_cast<lxw_color_t>(style.colour));
    if (style.bold)
        format_set_bold(added);
    m_formats.emplace_back(style, added);
    m_lastFormat = m_formats.size() - 1;
    return added;
}

QString XlsxWriter::writeSheet(int index, bool& stopped) {
    const WorkbookSheet& sheet = m_content.sheets[static_cast<size_t>(index)];
    const QByteArray name = sheet.name.toUtf8();
    // Checked before adding the sheet, so a bad name gets its own message.
    if (const lxw_error invalid = workbook_validate_sheet_name(m_workbook, name.constData());
        invalid != LXW_NO_ERROR)
        return QStringLiteral("工作表名称‘%1’无效：%2").arg(sheet.name, lxwReason(invalid));
    // Each sheet's rows go to a temporary file of its own, made here.
    errno = 0;
    // errno was cleared so that a failed temporary file reports its own cause, with EIO when none
    // was set.
    lxw_worksheet* worksheet = workbook_add_worksheet(m_workbook, name.constData());
    if (!worksheet || !worksheet->optimize_tmpfile)
        return QStringLiteral("无法建立临时文件：") + SystemErrorText(errno ? errno : EIO);
    for (const ColumnWidth& width : sheet.widths) {
        // Reversed ranges and ranges starting past the last column are skipped; a range running
        // past it is clamped.
        if (width.first > width.last || width.first >= MaxSheetColumns)
            continue;
        worksheet_set_column(worksheet, static_cast<lxw_col_t>(width.first),
                             static_cast<lxw_col_t>(std::min(width.last, MaxSheetColumns - 1)),
                             ColumnCharactersWithoutPadding(width.width), nullptr);
    }

    const int rows = sheet.rows ? sheet.rows->rowCount() : 0;
    // The setup goes in before any row is written.
    if (const QString error = setUp(worksheet, sheet.setup, rows); !error.isEmpty())
        return QStringLiteral("工作表‘%1’：%2").arg(sheet.name, error);
    for (int row = 0; row < rows; ++row) {
        if (row % ProgressEveryRows == 0) {
            if (!report(index, row)) {
                stopped = true;
                return {};
            }
            // The stream's sticky error flag catches a failed write from any earlier row.
            if (std::ferror(worksheet->optimize_tmpfile))
                return QStringLiteral("写入临时文件失败：") + SystemErrorText(errno ? errno : EIO);
        }
        sheet.rows->cells(row, m_cells);
        for (const SheetCell& cell : m_cells) {
            // Cells outside the column range are dropped silently.
            if (cell.column < 0 || cell.column >= MaxSheetColumns)
                continue;
            const auto r = static_cast<lxw_row_t>(row);
            const auto c = static_cast<lxw_col_t>(cell.column);
            lxw_format* cellFormat = format(cell.style);
            lxw_error error;
            // Empty texts and infinite or NaN numbers become blanks that keep their format.
            if (cell.kind == SheetCell::Kind::Text && !cell.utf8.isEmpty()) {
                cellText(cell.utf8, m_text);
                error = worksheet_write_string(worksheet, r, c, m_text.c_str(), cellFormat);
            } else if (cell.kind == SheetCell::Kind::Number && std::isfinite(cell.number)) {
                error = worksheet_write_number(worksheet, r, c, cell.number, cellFormat);
            } else {
                error = worksheet_write_blank(worksheet, r, c, cellFormat);
            }
            if (error != LXW_NO_ERROR)
                return QStringLiteral("工作表‘%1’第%2行：%3")
                    .arg(sheet.name)
                    .arg(row + 1)
                    .arg(lxwReason(error));
        }
    }
    // libxlsxwriter does not look at its writes into the temporary file; a full disk would give
    // a sheet cut short. The last row is written out now, and the file checked.
    lxw_worksheet_write_single_row(worksheet);
    // Cleared so that the cause of a failed flush is the one reported.
    errno = 0;
    if (std::fflush(worksheet->optimize_tmpfile) != 0 || std::ferror(worksheet->optimize_tmpfile))
        return QStringLiteral("写入临时文件失败：") + SystemErrorText(errno ? errno : EIO);
    return {};
}

WorkbookWriteResult XlsxWriter::write(const QString& path) {
    // The row limit is checked for all sheets before the file is created, so a refused workbook
    // leaves no file behind.
    for (const WorkbookSheet& sheet : m_content.sheets)
        if (sheet.rows && sheet.rows->rowCount() > MaxSheetRows)
            return {false, QStringLiteral("工作表‘%1’超过%2行").arg(sheet.name).arg(MaxSheetRows)};
    if (m_content.sheets.empty())
        return {false, QStringLiteral("工作簿没有工作表")};

    const QByteArray file = QFile::encodeName(path);
    // The temporary files lie beside the workbook, on the disk chosen for it, rather than in a
    // system folder that may be small or held in memory.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // tmpdir points into folder, which stays alive until write returns, past workbook_close.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    m_workbook = workbook_new_opt(file.constData(), &options);
    if (!m_workbook)
        return {false, path + QStringLiteral("：无法建立工作簿")};
    for (size_t i = 0; i < m_content.sheets.size(); ++i) {
        bool stopped = false;
        const QString error = writeSheet(static_cast<int>(i), stopped);
        // A stop is tested before the error, since a stopped sheet returns an empty text.
        if (stopped)
            return {true, {}};
        if (!error.isEmpty())
            return {false, error};
    }
    // A sheet index equal to the sheet count marks the closing stage and gives a last chance to
    // stop.
    if (!report(static_cast<int>(m_content.sheets.size()), 0))
        return {true, {}};

    // The file itself is written here: the sheets are zipped into it from their temporary files.
    errno = 0;
    // errno is read at once, before later calls can change it.
    const lxw_error error = workbook_close(m_workbook);
    const int systemError = errno;
    // workbook_close frees the workbook whatever its result, so the destructor must not free it
    // again.
    m_workbook = nullptr;
    if (error == LXW_NO_ERROR) {
        // A close without error can still leave a short file; only a complete zip counts as
        // success.
        if (zipComplete(path))
            return {};
        return {false, path + QStringLiteral("：写入不完整")};
    }
    QString reason = path + QStringLiteral("：") + lxwReason(error);
    if (systemError != 0)
        reason += QStringLiteral("（") + SystemErrorText(systemError) + QStringLiteral("）");
    return {false, reason};
}

} // namespace

WorkbookWriteResult WriteXlsxWorkbook(const WorkbookContent& content, const QString& path,
                                      const WriteProgress& progress) {
    return XlsxWriter(content, progress).write(path);
}
