#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Numbers as the program writes and reads them in texts, independent of the user's locale.
namespace NumberText {

// Shortest form with at most 13 significant digits, as printf's "%.13g" (12.50 -> "12.5").
QString g13(double value);

// Shortest form with at most 6 significant digits, as printf's "%.6g".
QString g6(double value);

// A 32-bit float shown with up to six significant digits (0.3f -> "0.3", not 0.300000012).
QString floatText(float value);

// Reads the longest decimal number at the start of the text after leading blanks, as C's
// strtod does in the C locale: "12.5abc" -> 12.5, "abc" -> 0, " -3" -> -3.
double parsePrefix(QStringView text);
// The same on a UTF-8 text.
double parsePrefix(QByteArrayView utf8);

// True when the whole text is a plain decimal number literal: optional sign, digits with at
// most one decimal point (at least one digit), optional exponent. No blanks, no "inf"/"nan".
bool isDecimalLiteral(QStringView text);

// When the whole text is such a literal, sets value to the number it reads as (as
// parsePrefix) and returns true; otherwise returns false and leaves value alone. Neither
// check nor conversion allocates memory for literals of ordinary length.
bool parseDecimalLiteral(QStringView text, double& value);
// The same on a UTF-8 text.
bool parseDecimalLiteral(QByteArrayView utf8, double& value);

} // namespace NumberText
