#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files as the tests look at them: whole contents, and what a folder holds.
namespace TestFiles {

// A file's bytes; empty when it cannot be read.
QByteArray contents(const QString& path);

// Creates or replaces a file with the bytes; false when it cannot be written.
bool writeFile(const QString& path, const QByteArray& bytes);

// The names of the files and folders in a folder, hidden ones included, sorted by name.
QStringList entries(const QString& folder);

} // namespace TestFiles
