#pragma once

#include <QList>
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

// Copies access01.dat to folder/name, writable and empty; returns the path or an empty text.
QString createEmpty(const QString& folder, const QString& name);

// A main material as the import leaves it: labelled with its file, a quantity of 1, and the
// half-width forms of name and unit in 名称键 and 单位键, unless `keyed` is false (a row
// written by another tool, without the keys).
struct Material {
    QString file; // 文件名称, "bid\unit project"
    QString name;
    QString unit;
    double price = 0;
    bool keyed = true;
};

// Adds the materials to the CheckDatabase at path, in order; false when one is not written.
bool addMaterials(const QString& path, const QList<Material>& materials);

} // namespace SampleDatabase
