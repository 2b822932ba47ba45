#pragma once

#include "programfolder.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary program folder for a test: data/, 生成的数据库/ and 生成的分析表/, with the
// built data files (templates, texts, settings) copied in when asked.
class TestFolder {
public:
    explicit TestFolder(bool withBuiltData = true);

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    ProgramFolder programFolder() const { return ProgramFolder(m_dir.path()); }

    // Writes bytes to a file under the folder (creating sub-folders); returns its full path.
    QString write(const QString& relativePath, const QByteArray& bytes) const;

    // The built program folder (build/bin) that the tests copy data from.
    static QString builtProgramFolder();

private:
    QTemporaryDir m_dir;
};
