#pragma once

#include "taskthread.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <vector>

// Files of a CheckDatabase on disk: the database itself and the journals SQLite keeps beside it.

// The database and its journals ("-journal", "-wal", "-shm"), in that order.
QStringList DatabaseFiles(const QString& database);

// Files whose names are removed but whose space the system gives back only at their last
// close, which for a large file takes a while (its blocks and cached pages are freed then):
// they are closed on a thread of their own, at the latest when this is destroyed.
class ClosingFiles {
public:
    ClosingFiles();
    ~ClosingFiles();
    ClosingFiles(const ClosingFiles&) = delete;
    ClosingFiles& operator=(const ClosingFiles&) = delete;

    // Holds the regular file at path open for reading; nothing when it is no regular file (a
    // link, a pipe, a device) or cannot be read.
    void hold(const QString& path);
    // Closes what is held, on the thread (here when no thread can be had).
    void closeHeld();

private:
    std::vector<int> m_held;
    std::optional<TaskThread> m_thread;
};

// Writes a database file's pages to the disk on a thread of its own while the run goes on, so
// that the sync of a later commit finds little left to write: a run's rows reach the file
// unsynced, and the sync of its last commit would otherwise write them all while the caller
// waits. The file is written range by range, then synced; destroying this stops after the
// range being written (or the sync) and closes the file. It must be destroyed after every
// connection of this process to the file is closed, since closing a file drops the locks the
// process holds on it. Without a thread, or on a system that cannot write a file's ranges back,
// nothing is written early.
class DatabaseFlush {
public:
    explicit DatabaseFlush(const QString& database);
    ~DatabaseFlush();
    DatabaseFlush(const DatabaseFlush&) = delete;
    DatabaseFlush& operator=(const DatabaseFlush&) = delete;

private:
    int m_file = -1;
    std::atomic_bool m_stop{false};
    std::optional<TaskThread> m_thread;
};

// Removes the database and its journals. Returns the first file that exists and could not be
// removed, or an empty text when none is left. With `closing`, the database's space is given
// back on closing's thread, so that the caller does not wait for it.
QString RemoveDatabaseFiles(const QString& database, ClosingFiles* closing = nullptr);

// True when both paths name one existing file (the same device and inode), also through
// symbolic or hard links or different spellings of the path.
bool SameFile(const QString& a, const QString& b);
