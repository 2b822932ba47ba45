/*
 * Sorts the paths given for a check run by what QFileInfo reports, never opening them, and words
 * the message for a BidFile that cannot be read as a regular file.
 */
#include "bidpath.h"

#include <QFileInfo>

bool IsBidFileName(const QString& path) {
    return path.endsWith(QLatin1StringView(".bsj"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1StringView(".bsl"), Qt::CaseInsensitive);
}

bool IsRegularFile(const QString& path) {
    // QFileInfo::isFile() is true for regular files only; pipes, sockets and devices exist
    // without being files.
    return QFileInfo(path).isFile();
}

BidPathKind ClassifyBidPath(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isRoot())
        return BidPathKind::Missing;
    // Folders are tested before names, so a folder named "x.bsj" is a Folder; a pipe named "x.bsl"
    // reaches the last test and is NotReadable.
    if (info.isDir())
        return BidPathKind::Folder;
    if (!IsBidFileName(path))
        return BidPathKind::NotBidFile;
    return info.isFile() ? BidPathKind::BidFile : BidPathKind::NotReadable;
}

QString NotRegularFileMessage(const QString& path) {
    return QStringLiteral("文件 %1 不是普通文件，无法读取。").arg(path);
}
