#pragma once

#include <QString>

// A small hand-made CheckDatabase for the checks: a copy of the built template access01.dat
// filled with the rows of two bids as the import leaves them (类别 and 文件名称 set).
//
// Bid A.bsj has the unit projects 土建 and 安装, bid B.bsj only 土建. What the checks should
// find is described beside each row in sampledatabase.cpp.
namespace SampleDatabase {

// The built template, read only.
QString templatePath(const QString& name);

// Copies access01.dat to folder/name and fills it; returns the path or an empty text.
QString create(const QString& folder, const QString& name = QStringLiteral("sample.mdb"));

} // namespace SampleDatabase
