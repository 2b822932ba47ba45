#include "programfolder.h"

#include <QCoreApplication>

ProgramFolder::ProgramFolder(QString root) : m_root(std::move(root))
{
    while (m_root.size() > 1 && m_root.endsWith(u'/'))
        m_root.chop(1);
}

ProgramFolder ProgramFolder::ofExecutable()
{
    return ProgramFolder(QCoreApplication::applicationDirPath());
}

QString ProgramFolder::dataFile(const QString& name) const
{
    return m_root + QStringLiteral("/data/") + name;
}

QString ProgramFolder::databaseFolder() const { return m_root + QStringLiteral("/生成的数据库"); }

QString ProgramFolder::workbookFolder() const { return m_root + QStringLiteral("/生成的分析表"); }
