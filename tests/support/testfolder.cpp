/*
 * Creates the temporary program folder in the constructor and writes files into it. QTemporaryDir
 * removes it with the object.
 */
#include "testfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TestFolder::builtProgramFolder()
{
    // VEREDO_BUILD_DIR is fixed at compile time, so the tests read data from the build tree they
    // were built in.
    return QStringLiteral(VEREDO_BUILD_DIR "/bin");
}

TestFolder::TestFolder(bool withBuiltData)
{
    QDir root(m_dir.path());
    // The three folders are made even without built data, so a program folder pointed here finds
    // them.
    root.mkpath(QStringLiteral("data"));
    root.mkpath(QStringLiteral("生成的数据库"));
    root.mkpath(QStringLiteral("生成的分析表"));
    if (!withBuiltData)
        return;
    const QDir data(builtProgramFolder() + QStringLiteral("/data"));
    // Only plain files are copied; subfolders of data/ are not.
    for (const QFileInfo& entry : data.entryInfoList(QDir::Files))
        QFile::copy(entry.filePath(), root.filePath(QStringLiteral("data/") + entry.fileName()));
}

QString TestFolder::write(const QString& relativePath, const QByteArray& bytes) const
{
    const QString full = QDir(m_dir.path()).filePath(relativePath);
    // Creates any missing parent folders first, so "data/设置.ini" works in a fresh folder.
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    // The path is returned whether or not the write succeeded.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return full;
}
