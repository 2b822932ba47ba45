#pragma once

#include <QString>

// The texts shipped beside the program (data/说明.dat, data/更新记录.dat): GBK with CR LF
// line ends.
namespace ShippedText {

// The whole file as text with "\n" line ends; empty when the file is missing or unreadable.
QString read(const QString& path);

} // namespace ShippedText
