#include "numbertext.h"

#include <QByteArray>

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

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Length of the number literal at the start of text (0 when there is none).
qsizetype literalLength(QStringView text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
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
bool parseShortDecimal(QStringView text, double& value) {
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr quint64 ExactLimit = quint64(1) << 53;
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    const bool negative = text[0] == u'-';
    if (negative || text[0] == u'+')
        ++i;
    quint64 mantissa = 0;
    int decimals = -1; // none until the decimal point
    bool digits = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        digits = true;
        mantissa = mantissa * 10 + (c - u'0');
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
double parseLiteral(QStringView literal) {
    double quick = 0;
    if (parseShortDecimal(literal, quick))
        return quick;
    char stack[64];
    QByteArray heap;
    char* bytes = stack;
    if (literal.size() > qsizetype(sizeof stack)) {
        heap.resize(literal.size());
        bytes = heap.data();
    }
    // A literal holds only ASCII characters, so each one is one byte.
    for (qsizetype i = 0; i < literal.size(); ++i)
        bytes[i] = static_cast<char>(literal[i].unicode());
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

double parsePrefix(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t' ||
                                   text[start] == u'\r' || text[start] == u'\n'))
        ++start;
    const QStringView rest = text.mid(start);
    const qsizetype n = literalLength(rest);
    return n == 0 ? 0.0 : parseLiteral(rest.left(n));
}

bool isDecimalLiteral(QStringView text) {
    return !text.isEmpty() && literalLength(text) == text.size();
}

bool parseDecimalLiteral(QStringView text, double& value) {
    if (parseShortDecimal(text, value))
        return true;
    if (text.isEmpty() || literalLength(text) != text.size())
        return false;
    value = parseLiteral(text);
    return true;
}

} // namespace NumberText
