/*
 * Folds full-width ASCII forms and the ideographic space to single-byte characters, scanning first
 * with hasFullWidth so text without them costs only a copy.
 */
#include "halfwidth.h"

namespace HalfWidth {

namespace {

constexpr char16_t FirstFullWidth = 0xFF01;
constexpr char16_t LastFullWidth = 0xFF5E;
constexpr char16_t FullWidthOffset = 0xFEE0;
constexpr char16_t IdeographicSpace = 0x3000;

bool isFullWidth(char16_t c) {
    return (c >= FirstFullWidth && c <= LastFullWidth) || c == IdeographicSpace;
}

} // namespace

bool hasFullWidth(QStringView text) {
    for (QChar c : text)
        if (isFullWidth(c.unicode()))
            return true;
    return false;
}

QString fold(QStringView text) {
    QString folded = text.toString();
    if (!hasFullWidth(text))
        return folded;
    for (QChar& c : folded) {
        const char16_t u = c.unicode();
        if (u == IdeographicSpace)
            c = QChar(u' ');
        else if (u >= FirstFullWidth && u <= LastFullWidth)
            c = QChar(char16_t(u - FullWidthOffset));
    }
    return folded;
}

} // namespace HalfWidth
