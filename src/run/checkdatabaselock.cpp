#include "checkdatabaselock.h"

#include <QDir>
#include <QFileInfo>

QString CheckDatabaseLock::lockPathFor(const QString& database) {
    const QFileInfo info(database);
    QString path = info.canonicalFilePath();
    if (path.isEmpty()) {
        // Not there yet: the folder's real path and the name.
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        path = folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
    }
    return path + QStringLiteral(".lock");
}

CheckDatabaseLock::CheckDatabaseLock(const QString& database) : m_file(lockPathFor(database)) {
    // A run may take many minutes; the lock is never taken for stale because of its age, only
    // when the process that holds it has ended.
    m_file.setStaleLockTime(0);
}

CheckDatabaseLock::Result CheckDatabaseLock::tryLock() {
    if (m_file.tryLock(0))
        return Result::Locked;
    return m_file.error() == QLockFile::LockFailedError ? Result::InUse : Result::Failed;
}

void CheckDatabaseLock::unlock() {
    if (m_file.isLocked())
        m_file.unlock();
}
