/*
 * Decides where the program keeps what it writes. If the executable's folder is writable and has
 * no installed marker in data/, the state stays beside the program; otherwise it goes under the
 * user's generic config and data locations. locate() first builds a root-only ProgramFolder to
 * look for the marker, then builds a three-path one. A non-empty config folder moves the settings,
 * both generated folders and the first browse folder to the user's side. prepareUserFolders()
 * creates those folders and seeds the user's settings from the shipped copy, and locate() calls it
 * unless LookOnly is asked.
 */
#include "programfolder.h"

#include "safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The folder name under the user's XDG folders; the same for the window and the command line,
// whose executables are named differently.
const QString UserFolderName = QStringLiteral("veredo");

// Strips trailing slashes so appending "/data/" or "/设置.ini" gives one separator. The loop stops
// at size 1, so a lone "/" is kept. For example, "/opt/app//" becomes "/opt/app".
QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Copies the shipped settings to the user's settings file through a SafeFile, so a copy cut
// short never leaves a half file behind.
bool copySettings(const QString& shipped, const QString& target) {
    QFile source(shipped);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    SafeFile file(target);
    // Short-circuit order matters: commit() runs only after the whole buffer was written. On a
    // short write the SafeFile's destructor discards its temporary, so the target never appears
    // half written.
    return file.open() && file.device()->write(bytes) == bytes.size() && file.commit();
}

} // namespace

ProgramFolder::ProgramFolder(QString root) : m_root(withoutTrailingSlash(std::move(root))) {}

ProgramFolder::ProgramFolder(QString root, QString configFolder, QString dataFolder)
    : m_root(withoutTrailingSlash(std::move(root))),
      m_configFolder(withoutTrailingSlash(std::move(configFolder))),
      m_dataFolder(withoutTrailingSlash(std::move(dataFolder))) {}

ProgramFolder ProgramFolder::ofExecutable(Preparation preparation) {
    return locate(QCoreApplication::applicationDirPath(), preparation);
}

ProgramFolder ProgramFolder::locate(const QString& root, Preparation preparation) {
    const ProgramFolder beside(root);
    // The marker is looked up through the root-only folder because dataFile() always resolves
    // under the root, whichever mode is chosen afterwards.
    const bool installed = QFileInfo::exists(beside.dataFile(installedMarker()));
    // A marked folder goes to the user's folders even when it is writable; an unmarked folder the
    // user cannot write does too.
    if (!installed && QFileInfo(beside.root()).isWritable())
        return beside;
    const ProgramFolder user(
        root,
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
            UserFolderName,
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' +
            UserFolderName);
    // LookOnly returns the same paths without creating anything on disk.
    if (preparation == Preparation::MakeUserFolders)
        user.prepareUserFolders();
    return user;
}

QString ProgramFolder::dataFile(const QString& name) const {
    return m_root + QStringLiteral("/data/") + name;
}

QString ProgramFolder::databaseFolder() const {
    return stateFolder() + QStringLiteral("/生成的数据库");
}

QString ProgramFolder::workbookFolder() const {
    return stateFolder() + QStringLiteral("/生成的分析表");
}

QString ProgramFolder::settingsFile() const {
    return keepsStateForUser() ? m_configFolder + QStringLiteral("/设置.ini")
                               : shippedSettingsFile();
}

QString ProgramFolder::firstBrowseFolder() const {
    return keepsStateForUser() ? QDir::homePath() : m_root;
}

bool ProgramFolder::prepareUserFolders() const {
    if (!keepsStateForUser())
        return true;
    // Each later mkpath sits left of "&& ok", so it runs even after an earlier failure; as much as
    // possible is made, and one false still reports the failure.
    bool ok = QDir().mkpath(m_configFolder);
    ok = QDir().mkpath(databaseFolder()) && ok;
    ok = QDir().mkpath(workbookFolder()) && ok;
    // An existing user settings file is never overwritten, so the user's edits survive restarts.
    if (!QFileInfo::exists(settingsFile()))
        ok = copySettings(shippedSettingsFile(), settingsFile()) && ok;
    return ok;
}
