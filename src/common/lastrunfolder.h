#pragma once

#include <QString>

// The folder of the last check run, kept in the settings file under a key of the program's
// own, so the folder browser opens where the reviewer worked last.
namespace LastRunFolder {

inline const QString Key = QStringLiteral("上次检查文件夹");

// The remembered folder when it still exists, else the fallback.
QString read(const QString& iniPath, const QString& fallback);

// Remembers the folder of a picked path (the path itself for a folder, its folder for a
// file). False when the settings file cannot be written; nothing else depends on it.
bool remember(const QString& iniPath, const QString& pickedPath);

} // namespace LastRunFolder
