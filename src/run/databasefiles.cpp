#include "databasefiles.h"

#include "bidpath.h"
#include "checknames.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>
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

bool IsOwnCheckDatabase(const QString& path) {
    if (!IsRegularFile(path))
        return false;
    // Read-only and immutable: no lock is taken and no journal is played back into the file.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())
                               .toString(QUrl::FullyEncoded)
                               .toUtf8() +
                           "?mode=ro&immutable=1";
    sqlite3* db = nullptr;
    bool own = false;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const QByteArray name = CheckNames::CatalogueQuery.toUtf8();
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE name = ?", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_bind_text(statement, 1, name.constData(), static_cast<int>(name.size()),
                              SQLITE_TRANSIENT) == SQLITE_OK)
            own = sqlite3_step(statement) == SQLITE_ROW;
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return own;
}

bool CopyTemplate(const QString& templateFile, const QString& path) {
    if (!QFile::copy(templateFile, path))
        return false;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    return true;
}
