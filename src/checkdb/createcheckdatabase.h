#pragma once

#include "programfolder.h"

#include <QDate>
#include <QString>

class Prompter;

// Makes the CheckDatabase of a new check run: a byte-for-byte copy of data/access01.dat under a
// new name in the folder 生成的数据库. Returns the new file's path, or "失败" after telling the
// user "建立数据库文件失败" when the copy cannot be made (folder or template missing, disk
// full). The folder is never created here.
QString CreateCheckDatabase(const ProgramFolder& folder, Prompter& prompter);

// The date part of the name: year, month and day in decimal without leading zeros and without
// separators (5 December 2026 -> "2026125").
QString CheckDatabaseDateText(const QDate& date);
