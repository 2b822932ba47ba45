/*
 * Stores and recalls the last-used folder in the settings file, falling back when it is unset or
 * no longer a directory.
 */
#include "lastrunfolder.h"

#include "inifile.h"
#include "settingsfile.h"

#include <QFileInfo>

namespace LastRunFolder {

QString read(const QString& iniPath, const QString& fallback) {
    const QString folder = IniFile(iniPath).value(SettingsFile::Section, Key);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : fallback;
}

bool remember(const QString& iniPath, const QString& pickedPath) {
    const QFileInfo picked(pickedPath);
    if (pickedPath.isEmpty() || !picked.exists())
        return false;
    // A directory is stored as its own absolute path, a file as its folder's.
    const QString folder = picked.isDir() ? picked.absoluteFilePath() : picked.absolutePath();
    return IniFile(iniPath).setValue(SettingsFile::Section, Key, folder);
}

} // namespace LastRunFolder
