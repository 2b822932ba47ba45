#include "checkdatabasefile.h"

#include "checknames.h"
#include "connection.h"
#include "sqlstatement.h"

#include <QFile>
#include <QFileInfo>

namespace {

void tell(QString* reason, const QString& text) {
    if (reason)
        *reason = text;
}

} // namespace

bool IsCheckDatabase(const QString& path) {
    // QFileInfo::isFile() is true for regular files only; pipes, sockets and devices exist
    // without being files.
    if (!QFileInfo(path).isFile())
        return false;
    Connection connection;
    if (!connection.open(path, Connection::Mode::Inspect))
        return false;
    SqlStatement catalogue(connection,
                           QStringLiteral("select * from ") + CheckNames::CatalogueQuery);
    return catalogue.isValid() && catalogue.run();
}

bool CopyDatabaseTemplate(const QString& templateFile, QFileDevice& into, QString* reason) {
    QFile source(templateFile);
    if (!source.open(QIODevice::ReadOnly)) {
        tell(reason, templateFile + QStringLiteral("：") + source.errorString());
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        tell(reason, templateFile + QStringLiteral("：") + source.errorString());
        return false;
    }
    if (into.write(bytes) != bytes.size() || !into.flush()) {
        tell(reason, into.fileName() + QStringLiteral("：") + into.errorString());
        return false;
    }
    // The copy is the caller's database; the template may be read-only.
    into.setPermissions(into.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool CopyDatabaseTemplate(const QString& templateFile, const QString& path, QString* reason) {
    QFile copy(path);
    // NewOnly: created here or not at all, so no file of anyone else's is written through.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        tell(reason, path + QStringLiteral("：") + copy.errorString());
        return false;
    }
    if (!CopyDatabaseTemplate(templateFile, copy, reason)) {
        copy.close();
        QFile::remove(path);
        return false;
    }
    copy.close();
    return true;
}
