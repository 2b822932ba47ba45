#pragma once

#include <QString>
#include <QStringList>

class Connection;

// What a check run adds to its CheckDatabase when it is given a reference (the tenderer's control
// price, imported like a bid): after the import, the reference's rows are moved from the import
// tables into their 控制价_ copies, the role of every file is recorded in 文件角色, the table and
// view of the findings against the reference are made, the catalogue gains their rows (IDs 19
// on, counts 0) and 总价表 gains the control price as a row and 报价浮动率 as a column. All in one
// transaction; false with error set when the database refused (nothing is changed then).
// referenceName and bidNames are the 文件名称 the import gave the files (their names without the
// folder).
bool SetAsideReference(Connection& db, const QString& referenceName, const QStringList& bidNames,
                       QString& error);

// The reference's 文件名称 recorded in the database, or an empty text when the database has no
// reference (a run without one, or a database made before references).
QString ReferenceOf(Connection& db);
