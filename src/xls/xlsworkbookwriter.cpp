#include "xlsworkbookwriter.h"

#include "biffoutput.h"
#include "biffrecords.h"
#include "compoundfile.h"
#include "sharedstrings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int ProgressEveryRows = 4096;

// XF records: fifteen style XFs, the default cell XF, then one cell XF per cell style used.
constexpr int StyleXfCount = 15;
constexpr int FirstCellXf = 16;

// The workbook font: SimSun 11 pt, GB2312 character set. The first four FONT records are this
// font; further fonts are numbered from 5, as index 4 does not exist.
const QString FontName = QStringLiteral("宋体");
constexpr std::uint16_t FontHeight = 220; // twips
constexpr std::uint8_t FontCharset = 0x86;
constexpr int FirstExtraFont = 5;
constexpr std::uint16_t RowHeight = 300; // twips

// A stream shorter than this would live in the compound file's mini stream; the workbook
// stream is padded to it so that every reader finds it among the ordinary sectors.
constexpr std::uint64_t MinimumStreamSize = 4096;

// The built-in colours of palette slots 8..63, as 0xRRGGBB.
constexpr std::array<std::uint32_t, Biff::PaletteSize> DefaultPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};
// Colours the built-in palette lacks take slots from 0x18 on (chart colours, which cells
// rarely use), skipping slots whose built-in colour a cell uses.
constexpr int FirstRedefinedSlot = 0x18;

// The distinct cell styles in the order first met; style s is written with XF 16 + s.
class StyleTable {
public:
    int add(const CellStyle& style) {
        const int found = find(style);
        if (found >= 0)
            return found;
        m_styles.push_back(style);
        m_last = static_cast<int>(m_styles.size()) - 1;
        return m_last;
    }
    int find(const CellStyle& style) const {
        if (m_last >= 0 && m_styles[static_cast<size_t>(m_last)] == style)
            return m_last;
        for (size_t i = 0; i < m_styles.size(); ++i)
            if (m_styles[i] == style) {
                m_last = static_cast<int>(i);
                return m_last;
            }
        return -1;
    }
    const std::vector<CellStyle>& styles() const { return m_styles; }

private:
    std::vector<CellStyle> m_styles;
    mutable int m_last = -1;
};

// Fonts, palette slots and number formats that the cell styles need.
struct Formatting {
    struct Font {
        std::uint32_t colour;
        bool bold;
        bool operator==(const Font&) const = default;
    };
    std::vector<Font> fonts{{CellStyle::AutomaticColour, false}}; // fonts[0] is the default
    std::array<std::uint32_t, Biff::PaletteSize> palette = DefaultPalette;
    bool paletteChanged = false;
    // Format FirstCustomFormat + i shows customFormats[i] (decimals, thousands separators).
    std::vector<std::pair<int, bool>> customFormats;

    explicit Formatting(const std::vector<CellStyle>& styles) {
        std::vector<std::uint32_t> colours;
        for (const CellStyle& style : styles) {
            if (style.colour != CellStyle::AutomaticColour &&
                std::find(colours.begin(), colours.end(), style.colour) == colours.end())
                colours.push_back(style.colour);
            const Font font{style.colour, style.bold};
            if (std::find(fonts.begin(), fonts.end(), font) == fonts.end())
                fonts.push_back(font);
            const std::pair<int, bool> format{style.decimals, style.grouped};
            if (style.decimals >= 0 && builtInFormat(style) < 0 &&
                std::find(customFormats.begin(), customFormats.end(), format) ==
                    customFormats.end())
                customFormats.push_back(format);
        }
        placeColours(colours);
    }

    std::uint16_t fontIndex(const CellStyle& style) const {
        const Font font{style.colour, style.bold};
        const auto i =
            static_cast<int>(std::find(fonts.begin(), fonts.end(), font) - fonts.begin());
        return static_cast<std::uint16_t>(i == 0 ? 0 : i - 1 + FirstExtraFont);
    }

    // The built-in format that shows the style's numbers, or -1 when it needs one of its own.
    static int builtInFormat(const CellStyle& style) {
        if (style.decimals < 0)
            return Biff::GeneralFormat;
        if (style.decimals == 0)
            return style.grouped ? Biff::GroupedIntegerFormat : Biff::IntegerFormat;
        if (style.decimals == 2)
            return style.grouped ? Biff::GroupedTwoDecimalsFormat : Biff::TwoDecimalsFormat;
        return -1;
    }

    std::uint16_t formatIndex(const CellStyle& style) const {
        if (const int builtIn = builtInFormat(style); builtIn >= 0)
            return static_cast<std::uint16_t>(builtIn);
        const auto i = std::find(customFormats.begin(), customFormats.end(),
                                 std::pair<int, bool>{style.decimals, style.grouped}) -
                       customFormats.begin();
        return static_cast<std::uint16_t>(Biff::FirstCustomFormat + i);
    }

    std::uint16_t colourIndex(std::uint32_t colour) const {
        if (colour == CellStyle::AutomaticColour)
            return Biff::AutomaticColour;
        return static_cast<std::uint16_t>(m_slots[colour]);
    }

private:
    void placeColours(const std::vector<std::uint32_t>& colours) {
        std::array<bool, Biff::PaletteSize> taken{};
        std::vector<std::uint32_t> missing;
        for (const std::uint32_t colour : colours) {
            const auto slot = std::find(DefaultPalette.begin(), DefaultPalette.end(), colour);
            if (slot == DefaultPalette.end()) {
                missing.push_back(colour);
                continue;
            }
            const auto i = static_cast<size_t>(slot - DefaultPalette.begin());
            taken[i] = true;
            m_slots[colour] = Biff::FirstPaletteIndex + static_cast<int>(i);
        }
        size_t next = FirstRedefinedSlot - Biff::FirstPaletteIndex;
        for (const std::uint32_t colour : missing) {
            while (next < taken.size() && taken[next])
                ++next;
            if (next < taken.size()) {
                palette[next] = colour;
                taken[next] = true;
                paletteChanged = true;
                m_slots[colour] = Biff::FirstPaletteIndex + static_cast<int>(next);
            } else {
                m_slots[colour] = Biff::FirstPaletteIndex + nearestDefault(colour);
            }
        }
    }

    static int nearestDefault(std::uint32_t colour) {
        const auto channel = [](std::uint32_t rgb, int shift) {
            return static_cast<int>((rgb >> shift) & 0xFF);
        };
        int best = 0;
        long bestDistance = std::numeric_limits<long>::max();
        for (size_t i = 0; i < DefaultPalette.size(); ++i) {
            long distance = 0;
            for (const int shift : {0, 8, 16}) {
                const long d = channel(colour, shift) - channel(DefaultPalette[i], shift);
                distance += d * d;
            }
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(i);
            }
        }
        return best;
    }

    struct SlotMap {
        std::vector<std::pair<std::uint32_t, int>> entries;
        int& operator[](std::uint32_t colour) {
            for (auto& entry : entries)
                if (entry.first == colour)
                    return entry.second;
            entries.emplace_back(colour, 0);
            return entries.back().second;
        }
        int operator[](std::uint32_t colour) const {
            for (const auto& entry : entries)
                if (entry.first == colour)
                    return entry.second;
            return Biff::AutomaticColour;
        }
    };
    SlotMap m_slots;
};

// Where a sheet's cells lie, learnt in the first pass for its DIMENSIONS record.
struct SheetExtent {
    int firstRow = -1;
    int lastRow = -1;
    int firstColumn = -1;
    int lastColumn = -1;
    std::uint64_t size = 0; // bytes of the sheet's substream
};

class XlsWriter {
public:
    XlsWriter(const WorkbookContent& content, const WriteProgress& progress)
        : m_content(content), m_progress(progress), m_extents(content.sheets.size()) {}

    WorkbookWriteResult write(const QString& path);

private:
    enum class Pass { Collect, Write };

    bool report(int sheet, int row) { return !m_progress || m_progress(sheet, row); }
    bool checkLimits();
    void writeGlobals(BiffOutput& out, const Formatting& formatting,
                      const std::vector<std::uint64_t>& offsets);
    void writeNames(BiffOutput& out) const;
    // False when stopped or failed (m_error tells which).
    bool writeSheet(BiffOutput& out, int index, Pass pass);

    const WorkbookContent& m_content;
    const WriteProgress& m_progress;
    SharedStrings m_strings;
    StyleTable m_styles;
    std::vector<SheetExtent> m_extents;
    std::vector<SheetCell> m_cells;
    QString m_error;
};

void bof(BiffOutput& out, std::uint16_t substream) {
    RecordData data;
    data.u16(Biff::Biff8Version);
    data.u16(substream);
    data.u16(0x0DBB); // build
    data.u16(0x07CC); // year
    data.u32(0);      // file history
    data.u32(0x06);   // lowest version that reads it
    out.record(Biff::Bof, data);
}

void u16Record(BiffOutput& out, std::uint16_t id, std::uint16_t value) {
    std::uint8_t data[2];
    Put16(data, value);
    out.record(id, data, 2);
}

void fontRecord(BiffOutput& out, const Formatting& formatting, const Formatting::Font& font) {
    RecordData data;
    data.u16(FontHeight);
    data.u16(font.bold ? 0x0001 : 0x0000);
    data.u16(formatting.colourIndex(font.colour));
    data.u16(font.bold ? 700 : 400);
    data.u16(0); // no super- or subscript
    data.u8(0);  // no underline
    data.u8(0);  // family
    data.u8(FontCharset);
    data.u8(0);
    data.string(FontName, 1);
    out.record(Biff::Font, data);
}

void xfRecord(BiffOutput& out, std::uint16_t font, std::uint16_t format, bool style,
              std::uint8_t usedAttributes) {
    std::uint8_t data[20] = {};
    Put16(data, font);
    Put16(data + 2, format);
    // Locked; a style XF has the style bit and no parent, a cell XF the Normal style as parent.
    Put16(data + 4, style ? 0xFFF5 : 0x0001);
    data[6] = 0x20; // general alignment, bottom
    data[9] = usedAttributes;
    // No borders; pattern colours "automatic" (0x40, 0x41).
    Put16(data + 18, 0x20C0);
    out.record(Biff::Xf, data, sizeof data);
}

// A built-in name of sheet `index` for rows firstRow..lastRow and columns firstColumn..lastColumn
// of that sheet (EXTERNSHEET entry `index`).
void nameRecord(BiffOutput& out, std::uint8_t name, bool hidden, int index, int firstRow,
                int lastRow, int firstColumn, int lastColumn) {
    RecordData data;
    data.u16(Biff::BuiltInNameFlag | (hidden ? Biff::HiddenNameFlag : 0));
    data.u8(0);   // no keyboard shortcut
    data.u8(1);   // a built-in name is one character
    data.u16(11); // the formula: one tArea3d token
    data.u16(0);
    data.u16(static_cast<std::uint16_t>(index + 1)); // the sheet the name belongs to, from 1
    data.u32(0);                                     // no menu, description, help or status texts
    data.u8(0);                                      // the name's character as one byte
    data.u8(name);
    data.u8(Biff::Area3dToken);
    data.u16(static_cast<std::uint16_t>(index));
    data.u16(static_cast<std::uint16_t>(firstRow));
    data.u16(static_cast<std::uint16_t>(lastRow));
    data.u16(static_cast<std::uint16_t>(firstColumn)); // absolute references
    data.u16(static_cast<std::uint16_t>(lastColumn));
    out.record(Biff::Name, data);
}

// The print titles and autofilter ranges: built-in names that refer to their sheet through
// this workbook's own SUPBOOK and one EXTERNSHEET entry per sheet.
void XlsWriter::writeNames(BiffOutput& out) const {
    const auto& sheets = m_content.sheets;
    const bool any = std::any_of(sheets.begin(), sheets.end(), [](const WorkbookSheet& sheet) {
        return sheet.setup.titleRows > 0 || sheet.setup.filterLastColumn >= 0;
    });
    if (!any)
        return;
    {
        std::uint8_t data[4];
        Put16(data, static_cast<std::uint16_t>(sheets.size()));
        Put16(data + 2, 0x0401); // references within this workbook
        out.record(Biff::SupBook, data, sizeof data);
    }
    RecordData externSheet;
    externSheet.u16(static_cast<std::uint16_t>(sheets.size()));
    for (size_t i = 0; i < sheets.size(); ++i) {
        externSheet.u16(0); // the SUPBOOK above
        externSheet.u16(static_cast<std::uint16_t>(i));
        externSheet.u16(static_cast<std::uint16_t>(i));
    }
    out.record(Biff::ExternSheet, externSheet);
    for (size_t i = 0; i < sheets.size(); ++i) {
        const SheetSetup& setup = sheets[i].setup;
        const int index = static_cast<int>(i);
        if (setup.filterLastColumn >= 0) {
            const int rows = sheets[i].rows ? sheets[i].rows->rowCount() : 0;
            nameRecord(out, Biff::FilterDatabaseName, true, index, 0, std::max(rows, 1) - 1, 0,
                       std::min(setup.filterLastColumn, Biff::MaxSheetColumns - 1));
        }
        if (setup.titleRows > 0)
            nameRecord(out, Biff::PrintTitlesName, false, index, 0, setup.titleRows - 1, 0,
                       Biff::MaxSheetColumns - 1);
    }
}

void XlsWriter::writeGlobals(BiffOutput& out, const Formatting& formatting,
                             const std::vector<std::uint64_t>& offsets) {
    bof(out, Biff::GlobalsSubstream);
    u16Record(out, Biff::Codepage, Biff::UnicodeCodepage);
    u16Record(out, Biff::WindowProtect, 0);
    u16Record(out, Biff::Protect, 0);
    u16Record(out, Biff::Password, 0);
    u16Record(out, Biff::Backup, 0);
    u16Record(out, Biff::HideObj, 0);
    {
        RecordData window;
        window.u16(0x01E0); // position and size of the window, in twips
        window.u16(0x005A);
        window.u16(0x3FCF);
        window.u16(0x2A4E);
        window.u16(0x0038); // scroll bars and sheet tabs shown
        window.u16(0);      // active sheet
        window.u16(0);      // first tab shown
        window.u16(1);      // one sheet selected
        window.u16(0x0258); // tab bar width
        out.record(Biff::Window1, window);
    }
    u16Record(out, Biff::DateMode, 0);
    u16Record(out, Biff::Precision, 1);
    u16Record(out, Biff::BookBool, 0);

    for (int i = 0; i < 4; ++i)
        fontRecord(out, formatting, formatting.fonts.front());
    for (size_t i = 1; i < formatting.fonts.size(); ++i)
        fontRecord(out, formatting, formatting.fonts[i]);

    for (size_t i = 0; i < formatting.customFormats.size(); ++i) {
        RecordData format;
        format.u16(static_cast<std::uint16_t>(Biff::FirstCustomFormat + i));
        CellStyle style;
        style.decimals = formatting.customFormats[i].first;
        style.grouped = formatting.customFormats[i].second;
        format.string(NumberFormatCode(style), 2);
        out.record(Biff::Format, format);
    }

    xfRecord(out, 0, Biff::GeneralFormat, true, 0x00);
    for (int i = 1; i < StyleXfCount; ++i)
        xfRecord(out, 0, Biff::GeneralFormat, true, 0xF4);
    xfRecord(out, 0, Biff::GeneralFormat, false, 0x00);
    for (const CellStyle& style : m_styles.styles())
        xfRecord(out, formatting.fontIndex(style), formatting.formatIndex(style), false, 0xFC);

    const std::uint8_t normalStyle[4] = {0x00, 0x80, 0x00, 0xFF};
    out.record(Biff::Style, normalStyle, sizeof normalStyle);

    if (formatting.paletteChanged) {
        RecordData palette;
        palette.u16(Biff::PaletteSize);
        for (const std::uint32_t rgb : formatting.palette) {
            palette.u8(static_cast<std::uint8_t>(rgb >> 16));
            palette.u8(static_cast<std::uint8_t>(rgb >> 8));
            palette.u8(static_cast<std::uint8_t>(rgb));
            palette.u8(0);
        }
        out.record(Biff::Palette, palette);
    }

    for (size_t i = 0; i < m_content.sheets.size(); ++i) {
        RecordData sheet;
        sheet.u32(static_cast<std::uint32_t>(offsets[i]));
        sheet.u8(0); // visible
        sheet.u8(Biff::WorksheetKind);
        sheet.string(m_content.sheets[i].name, 1);
        out.record(Biff::BoundSheet, sheet);
    }
    writeNames(out);

    m_strings.write(out);
    out.record(Biff::Eof, nullptr, 0);
}

bool XlsWriter::writeSheet(BiffOutput& out, int index, Pass pass) {
    const WorkbookSheet& sheet = m_content.sheets[static_cast<size_t>(index)];
    SheetExtent& extent = m_extents[static_cast<size_t>(index)];
    const bool collecting = pass == Pass::Collect;
    const std::uint64_t start = out.position();

    bof(out, Biff::WorksheetSubstream);
    const SheetSetup& setup = sheet.setup;
    u16Record(out, Biff::PrintHeaders, 0); // no row numbers and column letters on paper
    u16Record(out, Biff::PrintGridlines, setup.printGridlines ? 1 : 0);
    u16Record(out, Biff::GridSet, 1);
    {
        // Rows tall enough for CJK text in the workbook font, also where a reader substitutes a
        // taller font; rows have no height of their own.
        std::uint8_t data[4] = {};
        Put16(data + 2, RowHeight);
        out.record(Biff::DefaultRowHeight, data, sizeof data);
    }
    u16Record(out, Biff::WsBool,
              Biff::DefaultWsBool | (setup.fitToWidth ? Biff::FitToPageOption : 0));
    if (setup.landscape || setup.fitToWidth) {
        RecordData page;
        page.u16(setup.landscape ? Biff::A4Paper : 0);
        page.u16(100);                      // scale, when not fitted
        page.u16(1);                        // first page number
        page.u16(setup.fitToWidth ? 1 : 0); // pages wide
        page.u16(0);                        // pages tall: as many as it takes
        page.u16(setup.landscape ? 0 : Biff::PortraitSetup);
        page.u16(600); // resolution
        page.u16(600);
        page.f64(0.3); // header and footer margins, inches
        page.f64(0.3);
        page.u16(1); // copies
        out.record(Biff::Setup, page);
    }
    std::vector<ColumnWidth> widths = sheet.widths;
    std::stable_sort(widths.begin(), widths.end(),
                     [](const ColumnWidth& a, const ColumnWidth& b) { return a.first < b.first; });
    int nextColumn = 0;
    for (const ColumnWidth& width : widths) {
        // Ranges must not overlap: a range that starts inside the one before is cut.
        const int first = std::max(width.first, nextColumn);
        const int last = std::min(width.last, Biff::MaxSheetColumns - 1);
        if (first > last)
            continue;
        std::uint8_t data[12] = {};
        Put16(data, static_cast<std::uint16_t>(first));
        Put16(data + 2, static_cast<std::uint16_t>(last));
        Put16(data + 4, static_cast<std::uint16_t>(std::clamp(width.width, 0, 0xFFFF)));
        Put16(data + 6, StyleXfCount); // the default cell XF
        out.record(Biff::ColInfo, data, sizeof data);
        nextColumn = last + 1;
    }
    if (setup.filterLastColumn >= 0)
        u16Record(out, Biff::AutoFilterInfo,
                  static_cast<std::uint16_t>(
                      std::min(setup.filterLastColumn, Biff::MaxSheetColumns - 1) + 1));
    {
        std::uint8_t data[14] = {};
        if (extent.lastRow >= 0) {
            Put32(data, static_cast<std::uint32_t>(extent.firstRow));
            Put32(data + 4, static_cast<std::uint32_t>(extent.lastRow + 1));
            Put16(data + 8, static_cast<std::uint16_t>(extent.firstColumn));
            Put16(data + 10, static_cast<std::uint16_t>(extent.lastColumn + 1));
        }
        out.record(Biff::Dimensions, data, sizeof data);
    }

    const int rows = sheet.rows ? sheet.rows->rowCount() : 0;
    std::uint8_t data[14];
    for (int row = 0; row < rows; ++row) {
        if (row % ProgressEveryRows == 0) {
            if (!report(collecting ? -1 : index, row))
                return false;
            if (out.failed())
                return false;
        }
        sheet.rows->cells(row, m_cells);
        for (const SheetCell& cell : m_cells) {
            if (cell.column < 0 || cell.column >= Biff::MaxSheetColumns)
                continue;
            const int style = collecting ? m_styles.add(cell.style) : m_styles.find(cell.style);
            Put16(data, static_cast<std::uint16_t>(row));
            Put16(data + 2, static_cast<std::uint16_t>(cell.column));
            Put16(data + 4, static_cast<std::uint16_t>(FirstCellXf + style));
            if (cell.kind == SheetCell::Kind::Text && !cell.utf8.isEmpty()) {
                Put32(data + 6, collecting ? m_strings.add(cell.utf8) : m_strings.find(cell.utf8));
                out.record(Biff::LabelSst, data, 10);
            } else if (cell.kind == SheetCell::Kind::Number && std::isfinite(cell.number)) {
                std::memcpy(data + 6, &cell.number, 8);
                out.record(Biff::Number, data, 14);
            } else {
                out.record(Biff::Blank, data, 6);
            }
            if (collecting) {
                if (extent.firstRow < 0)
                    extent.firstRow = row;
                extent.lastRow = row;
                extent.firstColumn = extent.firstColumn < 0
                                         ? cell.column
                                         : std::min(extent.firstColumn, cell.column);
                extent.lastColumn = std::max(extent.lastColumn, cell.column);
            }
        }
    }

    {
        std::uint8_t window[18] = {};
        // Gridlines, headers, zeros, automatic gridline colour, outline symbols; the first sheet
        // is the selected one shown in the window. Only one sheet is selected, or the sheets
        // would open as a group.
        // Frozen panes add the frozen bits.
        const bool frozen = setup.frozenRows > 0 || setup.frozenColumns > 0;
        Put16(window,
              static_cast<std::uint16_t>((index == 0 ? 0x06B6 : 0x00B6) | (frozen ? 0x0108 : 0)));
        Put16(window + 6, 0x40); // gridline colour: automatic
        out.record(Biff::Window2, window, sizeof window);
        if (frozen) {
            std::uint8_t pane[10] = {};
            Put16(pane, static_cast<std::uint16_t>(setup.frozenColumns));
            Put16(pane + 2, static_cast<std::uint16_t>(setup.frozenRows));
            Put16(pane + 4, static_cast<std::uint16_t>(setup.frozenRows));    // first row below
            Put16(pane + 6, static_cast<std::uint16_t>(setup.frozenColumns)); // first column right
            // The active pane: bottom right (0), or the one pane that scrolls.
            pane[8] = setup.frozenRows > 0 ? (setup.frozenColumns > 0 ? 0 : 2) : 1;
            out.record(Biff::Pane, pane, sizeof pane);
        }
    }
    out.record(Biff::Eof, nullptr, 0);
    if (collecting)
        extent.size = out.position() - start;
    return true;
}

bool XlsWriter::checkLimits() {
    for (const WorkbookSheet& sheet : m_content.sheets) {
        if (sheet.rows && sheet.rows->rowCount() > Biff::MaxSheetRows) {
            m_error = QStringLiteral("工作表‘%1’超过%2行").arg(sheet.name).arg(Biff::MaxSheetRows);
            return false;
        }
        if (sheet.name.isEmpty() || sheet.name.size() > Biff::MaxSheetNameLength) {
            m_error = QStringLiteral("工作表名称‘%1’无效").arg(sheet.name);
            return false;
        }
    }
    if (m_content.sheets.empty()) {
        m_error = QStringLiteral("工作簿没有工作表");
        return false;
    }
    return true;
}

WorkbookWriteResult XlsWriter::write(const QString& path) {
    if (!checkLimits())
        return {false, m_error};

    // First pass: the distinct texts and cell styles, and the size of every sheet.
    BiffOutput counter;
    for (size_t i = 0; i < m_content.sheets.size(); ++i)
        if (!writeSheet(counter, static_cast<int>(i), Pass::Collect))
            return {true, {}};
    const Formatting formatting(m_styles.styles());
    std::vector<std::uint64_t> offsets(m_content.sheets.size(), 0);
    BiffOutput globalsCounter;
    writeGlobals(globalsCounter, formatting, offsets);
    std::uint64_t offset = globalsCounter.position();
    for (size_t i = 0; i < offsets.size(); ++i) {
        offsets[i] = offset;
        offset += m_extents[i].size;
    }
    if (offset > std::numeric_limits<std::uint32_t>::max())
        return {false, QStringLiteral("工作簿超过4 GB")};

    // Second pass: the same records, into the file.
    CompoundFileWriter file;
    if (!file.open(path, "Workbook"))
        return {false, file.error()};
    BiffOutput out(file.stream());
    writeGlobals(out, formatting, offsets);
    for (size_t i = 0; i < m_content.sheets.size(); ++i) {
        if (!writeSheet(out, static_cast<int>(i), Pass::Write)) {
            if (out.failed())
                return {false, file.streamError()};
            return {true, {}};
        }
        // A sheet that gave other rows the second time would spoil every offset after it.
        const std::uint64_t expected = i + 1 < offsets.size() ? offsets[i + 1] : offset;
        if (out.position() != expected)
            return {false,
                    QStringLiteral("工作表‘%1’的内容在写入时改变了").arg(m_content.sheets[i].name)};
    }
    if (out.position() < MinimumStreamSize) {
        const std::vector<std::uint8_t> padding(MinimumStreamSize - out.position(), 0);
        out.write(padding.data(), padding.size());
    }
    if (!report(static_cast<int>(m_content.sheets.size()), 0))
        return {true, {}};
    if (!out.flush())
        return {false, file.streamError()};
    if (!file.close())
        return {false, file.error()};
    return {};
}

} // namespace

WorkbookWriteResult WriteXlsWorkbook(const WorkbookContent& content, const QString& path,
                                     const WriteProgress& progress) {
    return XlsWriter(content, progress).write(path);
}
