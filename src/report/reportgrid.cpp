#include "reportgrid.h"

#include "numbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace {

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
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_pool.clear();
    m_pool.shrink_to_fit();
    m_merges.clear();
}

void ReportGrid::clearRows() {
    m_rows.clear();
    m_pool.clear();
}

int ReportGrid::appendRows(int count) {
    const int first = rowCount() - SpareRows;
    Cell empty;
    empty.number = 0;
    empty.colour = NoColour;
    empty.kind = CellKind::Empty;
    Row row;
    row.fill(empty);
    m_rows.insert(m_rows.end(), static_cast<size_t>(count), row);
    return first;
}

void ReportGrid::removeRow(int row) {
    const int index = row - FirstDataRow;
    if (index < 0 || index >= dataRowCount())
        return;
    m_rows.erase(m_rows.begin() + index);
}

void ReportGrid::keepRows(const std::vector<bool>& keep) {
    size_t out = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (i < keep.size() && keep[i]) {
            if (out != i)
                m_rows[out] = m_rows[i];
            ++out;
        }
    }
    m_rows.resize(out);
}

const ReportGrid::Cell* ReportGrid::cell(int row, int c) const {
    const int index = row - FirstDataRow;
    if (index < 0 || index >= dataRowCount() || c < 1 || c >= ColumnCount)
        return nullptr;
    return &m_rows[static_cast<size_t>(index)][static_cast<size_t>(c - 1)];
}

ReportGrid::Cell* ReportGrid::cell(int row, int c) {
    return const_cast<Cell*>(std::as_const(*this).cell(row, c));
}

QByteArrayView ReportGrid::utf8(int row, int c) const {
    const Cell* found = cell(row, c);
    if (!found || found->kind != CellKind::Text)
        return {};
    return QByteArrayView(m_pool.data() + found->text.offset, found->text.length);
}

bool ReportGrid::isEmpty(int row, int c) const {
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
    if (isNumber(row, c))
        return formatNumber(cell(row, c)->number, m_columns[c].decimals, m_columns[c].grouped);
    return text(row, c);
}

void ReportGrid::storeText(Cell& target, QByteArrayView utf8) {
    if (utf8.isEmpty()) {
        target.kind = CellKind::Empty;
        return;
    }
    target.kind = CellKind::Text;
    target.text.offset = static_cast<std::uint32_t>(m_pool.size());
    target.text.length = static_cast<std::uint32_t>(utf8.size());
    m_pool.insert(m_pool.end(), utf8.data(), utf8.data() + utf8.size());
}

bool ReportGrid::setText(int row, int c, QStringView value) {
    Cell* target = cell(row, c);
    if (!target)
        return false;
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
    storeText(*target, value.toUtf8());
    return true;
}

bool ReportGrid::setUtf8(int row, int c, QByteArrayView value) {
    Cell* target = cell(row, c);
    if (!target)
        return false;
    if (m_columns[c].kind == Kind::Number)
        return setText(row, c, QString::fromUtf8(value));
    storeText(*target, value);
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
        storeText(*target, exactNumber(value).toUtf8());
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
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    const std::string_view shortest(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t point = std::min(shortest.find('.'), shortest.size());
    std::string digits(shortest.substr(0, point)); // integer digits, then the kept decimals
    const std::string_view fraction =
        point < shortest.size() ? shortest.substr(point + 1) : std::string_view();
    digits.append(fraction.substr(0, std::min(fraction.size(), size_t(decimals))));
    digits.append(size_t(decimals) - std::min(fraction.size(), size_t(decimals)), '0');
    if (fraction.size() > size_t(decimals) && fraction[size_t(decimals)] >= '5') {
        size_t i = digits.size();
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
        for (size_t i = integers; i > 3; i -= 3)
            digits.insert(i - 3, 1, ',');
    }
    if (value < 0 && !zero)
        digits.insert(digits.begin(), '-');
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}
