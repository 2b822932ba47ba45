#pragma once

#include <QLockFile>
#include <QString>

// Keeps other check runs away from a CheckDatabase while one run works on it: a lock file beside
// the database ("NAME.lock", naming this process). A second run aiming at the same file, in this
// process or another, finds the lock taken and is refused at once; a lock left behind by a
// process that has ended is taken over. The lock is released (and its file removed) by unlock()
// or when the object is destroyed.
class CheckDatabaseLock {
public:
    enum class Result {
        Locked, // this object holds the lock
        InUse,  // another run holds it
        Failed, // the lock file cannot be written (no such folder, no permission)
    };

    explicit CheckDatabaseLock(const QString& database);
    CheckDatabaseLock(const CheckDatabaseLock&) = delete;
    CheckDatabaseLock& operator=(const CheckDatabaseLock&) = delete;

    // Tries once, without waiting.
    Result tryLock();
    void unlock();
    bool isLocked() const { return m_file.isLocked(); }

    // The lock file of a database: beside the file the path finally names (links resolved), so
    // that two spellings of one path share one lock.
    static QString lockPathFor(const QString& database);

private:
    QLockFile m_file;
};
