/*
 * Holds one report grid's data cells in blocks of 1024 rows and their texts as UTF-8 in pool
 * blocks of 1 MiB, addressed by one flat offset. Rows 0 and 1 and column 0 are never stored as
 * cells: text() makes the letters and row numbers and reads row 1 from m_fieldNames. Every cell
 * access goes through cell(), which maps grid coordinates to a stored cell or null, so a write
 * outside the data does nothing. Pool bytes are only appended, never freed, until clearRows() or
 * reset(). text() shows a number through exactNumber() and displayText() through formatNumber().
 */
#include "reportgrid.h"

#include "numbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A value-initialised Column (width 64, text, left-aligned, no decimals, not grouped) that reset()
// copies into every column.
constexpr ReportGrid::Column DesignedColumn{};

} // namespace

ReportGrid::ReportGrid() {
    reset();
}

void ReportGrid::reset() {
    m_columns.fill(DesignedColumn);
    m_columns[0].width = 30;
    m_columns[0].align = Align::Centre;
    m_fieldNames.fill(QString());
    clearRows();
    // clearRows() destroys the blocks but keeps the outer vectors' room; only reset() gives that
    // room back.
    m_rowBlocks.shrink_to_fit();
    m_poolBlocks.shrink_to_fit();
    m_merges.clear();
}

int ReportGrid::lastColumn() const {
    // Scans columns 20 and 19 only. The rightmost with a field name wins; with neither named the
    // result is 18.
    for (int c = ColumnCount - 1; c > LaidOutColumns; --c)
        if (!m_fieldNames[static_cast<size_t>(c)].isEmpty())
            return c;
    return LaidOutColumns;
}

void ReportGrid::clearRows() {
    m_rowBlocks.clear();
    m_rowCount = 0;
    m_poolBlocks.clear();
    // The remembered texts point into the freed pool, so keeping them would let storeText compare
    // against bytes that no longer exist.
    m_lastText.fill({});
}

void ReportGrid::truncateRows(std::size_t count) {
    if (count >= m_rowCount)
        return;
    m_rowCount = count;
    // The block count is count rounded up: 2500 rows keep 3 blocks and the last is cut to 2500 -
    // 2*1024 = 452 rows. A count of 0 keeps no block, so the last block is never empty.
    m_rowBlocks.resize((count + RowsPerBlock - 1) / RowsPerBlock);
    if (!m_rowBlocks.empty())
        m_rowBlocks.back().resize(count - (m_rowBlocks.size() - 1) * RowsPerBlock);
}

int ReportGrid::appendRows(int count) {
    // rowCount() - SpareRows equals FirstDataRow + dataRowCount(): with 5 data rows the first new
    // row is grid row 7.
    const int first = rowCount() - SpareRows;
    Cell empty;
    empty.number = 0;
    empty.colour = NoColour;
    empty.kind = CellKind::Empty;
    Row row;
    row.fill(empty);
    for (int k = 0; k < count; ++k) {
        // Each new block reserves a full 1024 rows, so pushing rows never moves the rows already
        // held.
        if (m_rowBlocks.empty() || m_rowBlocks.back().size() == RowsPerBlock)
            m_rowBlocks.emplace_back().reserve(RowsPerBlock);
        m_rowBlocks.back().push_back(row);
    }
    // A negative count adds no rows and leaves the count unchanged; first is returned all the
    // same.
    m_rowCount += static_cast<std::size_t>(std::max(count, 0));
    return first;
}

void ReportGrid::removeRow(int row) {
    const int index = row - FirstDataRow;
    if (index < 0 || index >= dataRowCount())
        return;
    // Every row below moves up by one copy each, so the cost grows with the rows under the one
    // removed.
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < m_rowCount; ++i)
        rowAt(i - 1) = rowAt(i);
    truncateRows(m_rowCount - 1);
}

void ReportGrid::keepRows(const std::vector<bool>& keep) {
    size_t out = 0;
    for (size_t i = 0; i < m_rowCount; ++i) {
        // Rows past the end of keep are dropped. Copying forward in place works because out never
        // passes i.
        if (i < keep.size() && keep[i]) {
            if (out != i)
                rowAt(out) = rowAt(i);
            ++out;
        }
    }
    truncateRows(out);
}

const ReportGrid::Cell* ReportGrid::cell(int row, int c) const {
    const int index = row - FirstDataRow;
    if (index < 0 || index >= dataRowCount() || c < 1 || c >= ColumnCount)
        return nullptr;
    const auto i = static_cast<std::size_t>(index);
    // A Row holds columns 1..20, so column c is at index c - 1.
    return &m_rowBlocks[i / RowsPerBlock][i % RowsPerBlock][static_cast<std::size_t>(c - 1)];
}

ReportGrid::Cell* ReportGrid::cell(int row, int c) {
    // The non-const overload reuses the const bounds checks.
    return const_cast<Cell*>(std::as_const(*this).cell(row, c));
}

QByteArrayView ReportGrid::utf8(int row, int c) const {
    const Cell* found = cell(row, c);
    if (!found || found->kind != CellKind::Text)
        return {};
    // A text never spans two blocks, because storeText starts a new block whenever a text would
    // not fit, so the split of the offset finds all its bytes in one block.
    return QByteArrayView(m_poolBlocks[found->text.offset / PoolBlockBytes].data() +
                              found->text.offset % PoolBlockBytes,
                          found->text.length);
}

bool ReportGrid::isEmpty(int row, int c) const {
    // Rows 0 and 1 and column 0 are empty when their made-up text is: row 1 when the field is
    // unnamed, row 0 only at column 0.
    if (row < FirstDataRow || c == 0)
        return text(row, c).isEmpty();
    const Cell* found = cell(row, c);
    return !found || found->kind == CellKind::Empty;
}

bool ReportGrid::isNumber(int row, int c) const {
    const Cell* found = cell(row, c);
    return found && found->kind == CellKind::Number;
}

double ReportGrid::number(int row, int c) const {
    const Cell* found = cell(row, c);
    // Outside the data cells the value is read from text(), such as a row number or a field name.
    if (!found)
        return NumberText::parsePrefix(text(row, c));
    switch (found->kind) {
    case CellKind::Number:
        return found->number;
    case CellKind::Text:
        return NumberText::parsePrefix(QString::fromUtf8(utf8(row, c)));
    case CellKind::Empty:
        break;
    }
    return 0;
}

QString ReportGrid::text(int row, int c) const {
    // Spare rows pass this check but have no cell, so they come out empty further down.
    if (row < 0 || c < 0 || c >= ColumnCount || row >= rowCount())
        return {};
    if (row == 0)
        return c == 0 ? QString() : QString(QChar(char16_t(u'A' + c - 1)));
    if (c == 0)
        return QString::number(row);
    if (row == 1)
        return m_fieldNames[c];
    const Cell* found = cell(row, c);
    if (!found)
        return {};
    switch (found->kind) {
    case CellKind::Number:
        return exactNumber(found->number);
    case CellKind::Text:
        return QString::fromUtf8(utf8(row, c));
    case CellKind::Empty:
        break;
    }
    return {};
}

QString ReportGrid::displayText(int row, int c) const {
    // isNumber() has already checked that the cell exists, so the dereference is covered.
    if (isNumber(row, c))
        return formatNumber(cell(row, c)->number, m_columns[c].decimals, m_columns[c].grouped);
    return text(row, c);
}

void ReportGrid::storeText(Cell& target, int c, QByteArrayView utf8) {
    if (utf8.isEmpty()) {
        // Only the kind changes; the old bytes stay in the pool without a reference.
        target.kind = CellKind::Empty;
        return;
    }
    // Rows come grouped, so a column often repeats the text above it (the file, the unit, the
    // check's result): the cell then shares those bytes, which are never written again.
    TextPlace& last = m_lastText[static_cast<std::size_t>(c)];
    // A stored length of 0 never reaches this comparison, because empty texts returned above.
    if (last.length == static_cast<std::uint32_t>(utf8.size()) &&
        std::memcmp(m_poolBlocks[last.offset / PoolBlockBytes].data() +
                        last.offset % PoolBlockBytes,
                    utf8.data(), last.length) == 0) {
        target.kind = CellKind::Text;
        target.text.offset = last.offset;
        target.text.length = last.length;
        return;
    }
    const auto length = static_cast<std::size_t>(utf8.size());
    // Reserving max(length, PoolBlockBytes) gives a text longer than 1 MiB a block of its own. The
    // next text then starts a fresh block, since that block is already past PoolBlockBytes.
    if (m_poolBlocks.empty() || m_poolBlocks.back().size() + length > PoolBlockBytes)
        m_poolBlocks.emplace_back().reserve(std::max(length, PoolBlockBytes));
    std::vector<char>& block = m_poolBlocks.back();
    target.kind = CellKind::Text;
    target.text.offset =
        static_cast<std::uint32_t>((m_poolBlocks.size() - 1) * PoolBlockBytes + block.size());
    target.text.length = static_cast<std::uint32_t>(length);
    block.insert(block.end(), utf8.data(), utf8.data() + utf8.size());
    last = {target.text.offset, target.text.length};
}

bool ReportGrid::setText(int row, int c, QStringView value) {
    Cell* target = cell(row, c);
    if (!target)
        return false;
    // A numeric column keeps only parseable numbers. A failed parse returns false and leaves the
    // cell untouched, which paste relies on when counting changes.
    if (m_columns[c].kind == Kind::Number) {
        const QStringView trimmed = value.trimmed();
        if (trimmed.isEmpty()) {
            target->kind = CellKind::Empty;
            return true;
        }
        double number = 0;
        if (!NumberText::parseDecimalLiteral(trimmed, number))
            return false;
        target->kind = CellKind::Number;
        target->number = number;
        return true;
    }
    storeText(*target, c, value.toUtf8());
    return true;
}

bool ReportGrid::setUtf8(int row, int c, QByteArrayView value) {
    Cell* target = cell(row, c);
    if (!target)
        return false;
    // Decoding to QString routes numeric columns through setText's trimming and parsing.
    if (m_columns[c].kind == Kind::Number)
        return setText(row, c, QString::fromUtf8(value));
    storeText(*target, c, value);
    return true;
}

void ReportGrid::setNumber(int row, int c, double value) {
    Cell* target = cell(row, c);
    if (!target)
        return;
    if (m_columns[c].kind == Kind::Number) {
        target->kind = CellKind::Number;
        target->number = value;
    } else {
        // A text column stores the shortest exact text, so 0.1 is held as "0.1".
        storeText(*target, c, exactNumber(value).toUtf8());
    }
}

void ReportGrid::clear(int row, int c) {
    if (Cell* target = cell(row, c))
        target->kind = CellKind::Empty;
}

std::uint32_t ReportGrid::colour(int row, int c) const {
    const Cell* found = cell(row, c);
    return found ? found->colour : NoColour;
}

void ReportGrid::setColour(int row, int first, int last, std::uint32_t rgb) {
    // Columns outside 1..20 and rows outside the data are skipped by cell().
    for (int c = first; c <= last; ++c)
        if (Cell* target = cell(row, c))
            target->colour = rgb;
}

void ReportGrid::merge(int row, int first, int last) {
    m_merges.push_back({row, first, last});
}

QString ReportGrid::exactNumber(double value) {
    if (!std::isfinite(value))
        return NumberText::g13(value);
    // Returning "0" here keeps -0.0 from showing as "-0".
    if (value == 0)
        return QStringLiteral("0");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString ReportGrid::formatNumber(double value, int decimals, bool grouped) {
    if (!std::isfinite(value))
        return NumberText::g13(value);
    decimals = std::clamp(decimals, 0, 9);
    // Rounds the shortest text that reads back as the value, as the cell's text() shows it: to
    // the nearest text with these decimals, a text exactly halfway going away from zero, as a
    // spreadsheet shows it (12.375 -> 12.38, 1.005 -> 1.01, 0.125 -> 0.13). Rounding the binary
    // value instead would send 1.005 (stored a little below the half) down but 1.115 (also
    // below) up, depending on how the scaled product happens to round.
    char buffer[400];
    // Fixed notation without a precision gives the shortest digits that read back as the value.
    // 400 characters hold the largest double's 309 integer digits.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    const std::string_view shortest(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t point = std::min(shortest.find('.'), shortest.size());
    std::string digits(shortest.substr(0, point)); // integer digits, then the kept decimals
    const std::string_view fraction =
        point < shortest.size() ? shortest.substr(point + 1) : std::string_view();
    digits.append(fraction.substr(0, std::min(fraction.size(), size_t(decimals))));
    // Missing decimals are padded: "12.5" with 2 decimals becomes "125", then "1250".
    digits.append(size_t(decimals) - std::min(fraction.size(), size_t(decimals)), '0');
    if (fraction.size() > size_t(decimals) && fraction[size_t(decimals)] >= '5') {
        size_t i = digits.size();
        // A carry turns trailing 9s into 0s: 9.996 to 2 decimals gives "999", then "000", and a
        // leading "1" gives "1000", which is 10.00.
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    // "-0.00" reads as zero.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (decimals > 0)
        digits.insert(digits.end() - decimals, '.');
    if (grouped) {
        const size_t integers = digits.size() - (decimals > 0 ? size_t(decimals) + 1 : 0);
        // For "1234567.89" there are 7 integer digits, so commas go in at 4 and then at 1, giving
        // "1,234,567.89".
        for (size_t i = integers; i > 3; i -= 3)
            digits.insert(i - 3, 1, ',');
    }
    // The sign goes on last, so grouping never puts a comma before it; -0.004 with 2 decimals
    // shows as "0.00".
    if (value < 0 && !zero)
        digits.insert(digits.begin(), '-');
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}
