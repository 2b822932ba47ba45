#include "workbookcontent.h"

#include <algorithm>
#include <cmath>

namespace {

// The width of a digit of the workbook font and the padding a column adds to its characters,
// both in screen pixels at 96 dots per inch.
constexpr double DigitPixels = 7;
constexpr double PaddingPixels = 5;

} // namespace

QString NumberFormatCode(const CellStyle& style) {
    if (style.decimals < 0)
        return QStringLiteral("General");
    QString code = style.grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (style.decimals > 0)
        code += QLatin1Char('.') + QString(style.decimals, QLatin1Char('0'));
    return code;
}

int ColumnWidthFromPixels(int pixels) {
    return static_cast<int>(std::lround(std::max(pixels, 0) * 256.0 / DigitPixels));
}

int SheetWidthOfGridColumn(int pixels) {
    constexpr double ScreenTextPixels = 12.0;
    constexpr double SheetTextPixels = 11.0 * 96.0 / 72.0;
    return ColumnWidthFromPixels(
        static_cast<int>(std::lround(pixels * SheetTextPixels / ScreenTextPixels)));
}

double ColumnCharactersWithoutPadding(int width) {
    const double characters = width / 256.0;
    const double pixels = characters * DigitPixels;
    // A column narrower than one character plus its padding has its padding shrunk in the
    // same proportion.
    if (pixels < DigitPixels + PaddingPixels)
        return pixels / (DigitPixels + PaddingPixels);
    return (pixels - PaddingPixels) / DigitPixels;
}
