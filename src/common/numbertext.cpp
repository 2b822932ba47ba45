#include "numbertext.h"

#include <charconv>
#include <cmath>

namespace NumberText {

namespace {

QString general(double value, int digits)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Length of the number literal at the start of text (0 when there is none).
qsizetype literalLength(QStringView text)
{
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

double parseLiteral(QStringView literal)
{
    const QByteArray bytes = literal.toLatin1();
    const char* begin = bytes.constData();
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, bytes.constData() + bytes.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small underflows to zero, too large overflows to infinity, as strtod does.
        if (bytes.contains("e-") || bytes.contains("E-"))
            return 0.0;
        return *begin == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

} // namespace

QString g13(double value) { return general(value, 13); }

QString g6(double value) { return general(value, 6); }

QString floatText(float value) { return general(static_cast<double>(value), 6); }

double parsePrefix(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t' ||
                                   text[start] == u'\r' || text[start] == u'\n'))
        ++start;
    const QStringView rest = text.mid(start);
    const qsizetype n = literalLength(rest);
    return n == 0 ? 0.0 : parseLiteral(rest.left(n));
}

bool isDecimalLiteral(QStringView text)
{
    return !text.isEmpty() && literalLength(text) == text.size();
}

} // namespace NumberText
