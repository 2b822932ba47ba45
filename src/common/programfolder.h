#pragma once

#include <QString>

// The folder that holds the program, and the files and folders the program keeps.
//
// The shipped files (templates, texts, the decryption library, the shipped settings) are always
// read from data/ beside the executables. What the program writes (the settings, 生成的数据库,
// 生成的分析表) is kept beside them too when the folder is the reviewer's own (a build folder, a
// copied folder). A program folder the user cannot write, or one marked as installed for every
// user, keeps it in the user's folders instead: the settings in $XDG_CONFIG_HOME/veredo (copied
// from the shipped ones on first start), the two generated folders in $XDG_DATA_HOME/veredo.
class ProgramFolder {
public:
    ProgramFolder() = default;
    // A program folder that keeps its settings and generated folders beside the program.
    explicit ProgramFolder(QString root);
    // A program folder whose settings file lives in configFolder and whose generated folders
    // live in dataFolder.
    ProgramFolder(QString root, QString configFolder, QString dataFolder);

    enum class Preparation { MakeUserFolders, LookOnly };

    // The folder of the running executable, as locate() finds it.
    static ProgramFolder ofExecutable(Preparation preparation = Preparation::MakeUserFolders);

    // The program folder at root. When it is writable and not marked as installed, the state
    // stays beside the program; otherwise it goes to the user's XDG folders, which are made (and
    // the shipped settings copied there when the user has none yet) unless only looked at.
    static ProgramFolder locate(const QString& root,
                                Preparation preparation = Preparation::MakeUserFolders);

    // The file in data/ whose presence marks a program folder installed for every user.
    static QString installedMarker() { return QStringLiteral("per-user-state"); }

    const QString& root() const { return m_root; }
    // True when the settings and generated folders are kept in the user's folders.
    bool keepsStateForUser() const { return !m_configFolder.isEmpty(); }
    QString dataFile(const QString& name) const; // root/data/name
    QString databaseFolder() const;              // <state>/生成的数据库
    QString workbookFolder() const;              // <state>/生成的分析表
    QString settingsFile() const;                // root/data/设置.ini or <config>/设置.ini
    // The settings shipped with the program (root/data/设置.ini).
    QString shippedSettingsFile() const { return dataFile(QStringLiteral("设置.ini")); }
    // Where the folder browser of a check run opens the first time: the program folder, or the
    // user's home folder when the program folder is not the user's.
    QString firstBrowseFolder() const;

    // Makes the user's folders and copies the shipped settings when the user has none yet.
    // Nothing to do for a folder that keeps its state beside the program. False when a folder
    // cannot be made or the settings cannot be copied; the program then works on with the
    // shipped defaults and reports the paths where it writes.
    bool prepareUserFolders() const;

private:
    QString stateFolder() const { return keepsStateForUser() ? m_dataFolder : m_root; }

    QString m_root;
    QString m_configFolder;
    QString m_dataFolder;
};
