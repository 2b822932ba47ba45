#pragma once

#include <QString>

// The folder that holds the program, and the files and folders the program keeps beside it.
class ProgramFolder {
public:
    ProgramFolder() = default;
    explicit ProgramFolder(QString root);

    // The folder of the running executable.
    static ProgramFolder ofExecutable();

    const QString& root() const { return m_root; }
    QString dataFile(const QString& name) const;  // root/data/name
    QString databaseFolder() const;               // root/生成的数据库
    QString workbookFolder() const;               // root/生成的分析表
    QString settingsFile() const { return dataFile(QStringLiteral("设置.ini")); }

private:
    QString m_root;
};
