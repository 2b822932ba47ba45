#pragma once

#include <QString>

// The program's name and version, shared by the window's caption and credit line and by the
// command line's --version. The version is compared with the server's as a number (see
// versionnotice.h), so it stays a plain decimal.
namespace ProgramVersion {

inline const QString Name = QStringLiteral("Veredo标书检查");
inline const QString Number = QStringLiteral("2.01");

// "版本：2.01  Veredo标书检查", as the main window shows it.
inline QString creditLine() {
    return QStringLiteral("版本：") + Number + QStringLiteral("  ") + Name;
}

} // namespace ProgramVersion
