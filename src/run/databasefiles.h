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
