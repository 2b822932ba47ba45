#include "createcheckdatabase.h"

#include "checkdatabasefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

// A number that names no file "<number>.tmp" in the folder: milliseconds since the system
// started plus a counter of this process's requests, counted up past names already taken.
QString freeTemporaryNumber(const QDir& folder) {
    static std::atomic<quint32> requests{0};
    QElapsedTimer clock;
    clock.start();
    auto number = static_cast<quint32>(clock.msecsSinceReference()) + ++requests;
    while (folder.exists(QString::number(number, 16) + QStringLiteral(".tmp")))
        ++number;
    return QString::number(number, 16);
}

} // namespace

QString CheckDatabaseDateText(const QDate& date) {
    return QString::number(date.year()) + QString::number(date.month()) +
           QString::number(date.day());
}

NewCheckDatabase CreateCheckDatabase(const ProgramFolder& folder) {
    const QDir databases(folder.databaseFolder());
    const QString date = CheckDatabaseDateText(QDate::currentDate());
    QString path;
    do {
        path = databases.filePath(date + QStringLiteral("临时文件") +
                                  freeTemporaryNumber(databases) + QStringLiteral(".mdb"));
    } while (QFileInfo::exists(path));

    if (CopyDatabaseTemplate(folder.dataFile(QStringLiteral("access01.dat")), path))
        return {Outcome::finished(), path};
    return {Outcome::failed(PromptIcon::Question, QStringLiteral("错误提示："),
                            QStringLiteral("建立数据库文件失败")),
            {}};
}
