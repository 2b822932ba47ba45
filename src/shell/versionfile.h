#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The version file on the maker's web server: GBK or UTF-8 text (with or without a byte order
// mark), lines ending in CR LF. The first line
// that names the program carries the newest version as its second blank-separated word, for
// example "Veredo标书检查 2.02"; every other line is ignored.
namespace VersionFile {

// The program's name as the version file writes it (matched exactly, case-sensitive).
inline const QString ProgramName = QStringLiteral("Veredo标书检查");

// The version a file offers: the word as written and its value as a 32-bit float (0 when the
// word is not a plain decimal number, such as "", "v2" or "2.02a").
struct Offer {
    QString text;
    float version = 0.0f;
};

// Replaces every two blanks by one in a single left-to-right pass: two blanks become one,
// three become two, four become two.
QString reduceDoubleBlanks(QStringView line);

// The reply as text: UTF-8 after a byte order mark, or when it is valid UTF-8 naming the
// program; GBK otherwise.
QString decodeReply(QByteArrayView reply);

// The offer of the first program line of a reply. Nothing when the reply is empty, no line
// names the program, or that line has no second word. Never fails otherwise.
std::optional<Offer> offeredVersion(QByteArrayView reply);

} // namespace VersionFile
