#include "numbertext.h"

#include <QByteArray>
#include <QByteArrayView>

#include <charconv>
#include <cmath>
#include <string_view>

namespace NumberText {

namespace {

QString general(double value, int digits) {
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// The texts are read as UTF-16 code units or as UTF-8 bytes alike: a literal and the blanks
// before it are ASCII, and no other character has a code unit or byte that looks like one.
std::u16string_view units(QStringView text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

std::string_view units(QByteArrayView utf8) {
    return {utf8.data(), std::size_t(utf8.size())};
}

template <typename Char> bool isDigit(Char c) {
    return c >= '0' && c <= '9';
}

// Length of the number literal at the start of text (0 when there is none).
template <typename Char> qsizetype literalLength(std::basic_string_view<Char> text) {
    qsizetype i = 0;
    const qsizetype size = qsizetype(text.size());
    if (i < size && (text[i] == '+' || text[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (i < size && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < size && text[i] == '.') {
        ++i;
        while (i < size && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < size && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < size && isDigit(text[j])) {
            while (j < size && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// Reads a text that is a literal without exponent (optional sign, digits with at most one
// decimal point, at least one digit) whose digits, read as one integer, stay within 2^53 and
// that has at most 22 decimals: both that integer and the power of ten are exact doubles, so
// their quotient is the correctly rounded value, the same double from_chars gives. Returns
// false, leaving value alone, for any other text.
template <typename Char> bool parseShortDecimal(std::basic_string_view<Char> text, double& value) {
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr quint64 ExactLimit = quint64(1) << 53;
    if (text.empty())
        return false;
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+')
        ++i;
    quint64 mantissa = 0;
    int decimals = -1; // none until the decimal point
    bool digits = false;
    for (; i < text.size(); ++i) {
        const Char c = text[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        digits = true;
        mantissa = mantissa * 10 + quint64(c - '0');
        if (mantissa > ExactLimit)
            return false;
        if (decimals >= 0 && ++decimals > 22)
            return false;
    }
    if (!digits)
        return false;
    const double quotient = double(mantissa) / PowersOfTen[qMax(decimals, 0)];
    value = negative ? -quotient : quotient;
    return true;
}

// The value of a literal as literalLength() measures it. Literals of ordinary length are
// converted from a buffer on the stack; only an absurdly long one costs a heap allocation.
template <typename Char> double parseGeneralLiteral(std::basic_string_view<Char> literal) {
    char stack[64];
    QByteArray heap;
    char* bytes = stack;
    if (literal.size() > sizeof stack) {
        heap.resize(qsizetype(literal.size()));
        bytes = heap.data();
    }
    // A literal holds only ASCII characters, so each one is one byte.
    for (std::size_t i = 0; i < literal.size(); ++i)
        bytes[i] = static_cast<char>(literal[i]);
    const char* const end = bytes + literal.size();
    const char* begin = bytes;
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small underflows to zero, too large overflows to infinity, as strtod does.
        const std::string_view digits(begin, static_cast<std::size_t>(end - begin));
        if (digits.find("e-") != digits.npos || digits.find("E-") != digits.npos)
            return 0.0;
        return *begin == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

// The same, trying the exact short-decimal reading first.
template <typename Char> double parseLiteral(std::basic_string_view<Char> literal) {
    double quick = 0;
    return parseShortDecimal(literal, quick) ? quick : parseGeneralLiteral(literal);
}

} // namespace

QString g13(double value) {
    return general(value, 13);
}

QString g6(double value) {
    return general(value, 6);
}

QString floatText(float value) {
    return general(static_cast<double>(value), 6);
}

namespace {

template <typename Char> double parsePrefixOf(std::basic_string_view<Char> text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t' ||
                                   text[start] == '\r' || text[start] == '\n'))
        ++start;
    const std::basic_string_view<Char> rest = text.substr(start);
    const qsizetype n = literalLength(rest);
    return n == 0 ? 0.0 : parseLiteral(rest.substr(0, std::size_t(n)));
}

template <typename Char>
bool parseDecimalLiteralOf(std::basic_string_view<Char> text, double& value) {
    if (parseShortDecimal(text, value))
        return true;
    if (text.empty() || literalLength(text) != qsizetype(text.size()))
        return false;
    value = parseGeneralLiteral(text);
    return true;
}

} // namespace

double parsePrefix(QStringView text) {
    return parsePrefixOf(units(text));
}

double parsePrefix(QByteArrayView utf8) {
    return parsePrefixOf(units(utf8));
}

bool isDecimalLiteral(QStringView text) {
    return !text.isEmpty() && literalLength(units(text)) == text.size();
}

bool parseDecimalLiteral(QStringView text, double& value) {
    return parseDecimalLiteralOf(units(text), value);
}

bool parseDecimalLiteral(QByteArrayView utf8, double& value) {
    return parseDecimalLiteralOf(units(utf8), value);
}

} // namespace NumberText
