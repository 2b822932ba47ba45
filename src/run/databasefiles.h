#pragma once

#include <QString>
#include <QStringList>

// Files of a CheckDatabase on disk: the database itself and the journals SQLite keeps beside it.

// The database and its journals ("-journal", "-wal", "-shm"), in that order.
QStringList DatabaseFiles(const QString& database);

// Removes the database and its journals. Returns the first file that exists and could not be
// removed, or an empty text when none is left.
QString RemoveDatabaseFiles(const QString& database);

// True when both paths name one existing file (the same device and inode), also through
// symbolic or hard links or different spellings of the path.
bool SameFile(const QString& a, const QString& b);

// True when the path is a regular file holding a CheckDatabase of this program (a database
// with the catalogue query 目录表查询). The file is read only, its journals ignored, so the probe
// never changes it; a pipe or device is never opened.
bool IsOwnCheckDatabase(const QString& path);

// Copies the CheckDatabase template to the path (which must not exist) and makes the copy
// writable (the template may be read-only). False when the copy cannot be made.
bool CopyTemplate(const QString& templateFile, const QString& path);
