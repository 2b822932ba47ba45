#pragma once

#include <QString>

class QFileDevice;

// Questions about a CheckDatabase file as a whole, asked before it is opened for work.

// True when the path is a regular file holding a CheckDatabase of this program: a database in
// which "select * from 目录表查询" runs to its last row. The file is opened read-only without a
// lock and its journals are ignored, so the probe never changes it, even when a journal left by
// a crash lies beside it; a pipe or device is never opened.
bool IsCheckDatabase(const QString& path);

// Copies a database template (data/access01.dat, data/access02.dat) to the path, which must not
// exist (an existing file or link there is never followed or overwritten), and makes the copy
// writable by its owner (the template may be read-only). False when the copy cannot be made;
// reason, when given, then says why in the system's words, naming the file concerned.
bool CopyDatabaseTemplate(const QString& templateFile, const QString& path,
                          QString* reason = nullptr);

// The same copy into a file the caller has just created and opened for writing (a SafeFile's
// temporary file): the template's bytes are written and flushed, the file made writable by its
// owner and left open.
bool CopyDatabaseTemplate(const QString& templateFile, QFileDevice& into,
                          QString* reason = nullptr);
