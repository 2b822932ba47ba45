#pragma once

#include <QString>

class QFile;

// The one way the program replaces a file: the content is written to a uniquely named
// temporary file in the target's folder (".<name>.XXXXXX.tmp", never a fixed name, so a file of
// the reviewer's is never touched and two writers of one target never share a temporary), then
// flushed, synced to disk and renamed over the target. Until commit() succeeds the target is
// untouched; a SafeFile destroyed without a successful commit removes its temporary file.
// A replaced file keeps its permissions; a new one gets those of any new file. A target name
// too long to take the decoration is cut in the temporary's name (the target keeps its own).
//
// Writers that stream through Qt use device(); writers that take a path (SQLite, libgsf,
// libxlsxwriter) write to temporaryPath() and close their own handle before commit().
// Not copyable; one object is used on one thread, while any number of SafeFiles (on any
// threads) may write the same target: the last commit wins, each one complete.
class SafeFile {
public:
    explicit SafeFile(QString target);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the empty temporary file. False when the folder is missing or not writable;
    // errorText() says why.
    bool open();

    const QString& target() const { return m_target; }
    // The temporary file's path; empty before open().
    const QString& temporaryPath() const { return m_temporary; }
    // The temporary file, open for writing (owned by this object); null before open().
    QFile* device() const;

    // Flushes and closes the device (when used), syncs the temporary file to disk, renames it
    // over the target and syncs the folder. False on any failure (the temporary is then removed
    // and the target left as it was); errorText() says why.
    bool commit();

    // Removes the temporary file now; the target stays as it was.
    void discard();

    // The reason of the last failure, from the operating system (in the system's words; the
    // caller puts it into a message of its own).
    const QString& errorText() const { return m_error; }
    // The same reason without the file name: the system's words alone.
    const QString& systemReason() const { return m_reason; }

private:
    bool fail(const QString& what);

    QString m_target;
    QString m_temporary;
    QFile* m_device = nullptr;
    QString m_error;
    QString m_reason;
};
