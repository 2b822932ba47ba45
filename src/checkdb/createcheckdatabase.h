#pragma once

#include "outcome.h"
#include "programfolder.h"

#include <QDate>
#include <QString>

// A new CheckDatabase: its path once made.
struct NewCheckDatabase {
    Outcome outcome;
    QString path;
};

// Makes the CheckDatabase of a new check run: a byte-for-byte copy of data/access01.dat under a
// new name in the folder 生成的数据库. Finished with the new file's path, or Failed with
// "建立数据库文件失败" (question icon, "错误提示：") when the copy cannot be made (folder or
// template missing, disk full). The folder is never created here.
NewCheckDatabase CreateCheckDatabase(const ProgramFolder& folder);

// The date part of the name: year, month and day in decimal without leading zeros and without
// separators (5 December 2026 -> "2026125").
QString CheckDatabaseDateText(const QDate& date);
