#pragma once

#include <QString>
#include <QStringView>

// Full-width forms folded to their single-byte equivalents: the full-width ASCII block
// (U+FF01..U+FF5E, "ＨＲＢ４００" -> "HRB400") and the ideographic space (U+3000 -> ' ').
// Every other character is kept. Material names typed by different estimators differ only in
// this way, so the checks and the reports compare names in this form.
namespace HalfWidth {

QString fold(QStringView text);

// True when fold(text) would change the text.
bool hasFullWidth(QStringView text);

} // namespace HalfWidth
