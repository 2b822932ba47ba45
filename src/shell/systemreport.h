#pragma once

#include "programfolder.h"

#include <QList>
#include <QString>

// One line of the system information a reviewer copies into a support request.
struct SystemFact {
    QString name;
    QString value;
};

// The system information window's content, found without any window.
namespace SystemReport {

// Program (caption and folder), Qt and SQLite versions, operating system, locale and the GBK
// text decoder, the decryption library, the settings file and whether it can be written, and
// the free space where check databases are written. Never fails: what cannot be found is
// said in the value.
QList<SystemFact> gather(const ProgramFolder& folder, const QString& programCaption);

// Whether the settings file can be written: "可以写入", "只读，设置无法保存" (the file or its
// folder), "不是文件，设置无法保存", "不存在，保存设置时新建" or
// "不存在，所在文件夹不可写，设置无法保存".
QString settingsFileState(const QString& path);

// The space left on the volume of folder ("12.3 GB 可用"); a folder that does not exist yet
// is measured at its nearest existing parent and said so.
QString freeSpace(const QString& folder);

// One "name：value" line per fact, joined by "\n".
QString text(const QList<SystemFact>& facts);

} // namespace SystemReport
