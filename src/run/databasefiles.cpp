#include "databasefiles.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QStringList DatabaseFiles(const QString& database) {
    return {database, database + QStringLiteral("-journal"), database + QStringLiteral("-wal"),
            database + QStringLiteral("-shm")};
}

QString RemoveDatabaseFiles(const QString& database) {
    for (const QString& file : DatabaseFiles(database)) {
        // A dangling link exists too; exists() would say it does not.
        const QFileInfo info(file);
        if ((info.exists() || info.isSymLink()) && !QFile::remove(file))
            return file;
    }
    return QString();
}

bool SameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
