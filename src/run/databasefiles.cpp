/*
 * Handles a CheckDatabase's files on disk: it names the journals, removes them all, and tells
 * whether two paths reach one file. Two helpers move slow disk work onto a TaskThread.
 * RemoveDatabaseFiles can let a ClosingFiles hold the database open, so that the last close, which
 * frees its space, happens on that thread. DatabaseFlush writes a file's pages back in ranges
 * while the run goes on.
 */
#include "databasefiles.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <utility>

QStringList DatabaseFiles(const QString& database) {
    return {database, database + QStringLiteral("-journal"), database + QStringLiteral("-wal"),
            database + QStringLiteral("-shm")};
}

ClosingFiles::ClosingFiles() = default;

ClosingFiles::~ClosingFiles() {
    // Held files are handed to the thread before it is reset.
    closeHeld();
    m_thread.reset();
}

void ClosingFiles::hold(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat named {};
    // lstat does not follow links, so a symbolic link is skipped. The fstat below checks the
    // opened file again, because the name may have been replaced between the two calls.
    if (::lstat(name.constData(), &named) != 0 || !S_ISREG(named.st_mode))
        return;
    // Not following a link and not waiting for a writer, should the file be replaced meanwhile.
    const int held = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (held < 0)
        return;
    struct stat opened {};
    if (::fstat(held, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(held);
        return;
    }
    m_held.push_back(held);
}

void ClosingFiles::closeHeld() {
    if (m_held.empty())
        return;
    // m_held is emptied before the descriptors leave it, so a later closeHeld or the destructor
    // cannot close them a second time.
    std::vector<int> held = std::exchange(m_held, {});
    try {
        if (!m_thread)
            m_thread.emplace();
        m_thread->start<void>([held = std::move(held)] {
            for (const int file : held)
                ::close(file);
        });
    } catch (const std::system_error&) {
        // No thread could be had, so the files are closed here and the caller waits for them.
        for (const int file : held)
            ::close(file);
    }
}

namespace {

// What one step of the early write-back writes and waits for.
constexpr off_t FlushRange = off_t(8) << 20;

} // namespace

DatabaseFlush::DatabaseFlush(const QString& database) {
#ifdef __linux__
    m_file = ::open(QFile::encodeName(database).constData(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    // When open succeeded but the file is no regular file, m_file stays set and the destructor
    // closes it. No thread is started.
    if (m_file < 0 || ::fstat(m_file, &opened) != 0 || !S_ISREG(opened.st_mode))
        return;
    try {
        m_thread.emplace();
        m_thread->start<void>([this, size = opened.st_size] {
            // The steps are 8 MiB each. A 20 MiB file takes calls at 0, 8 and 16 MiB. m_stop is
            // checked before each step, and a failed call ends the loop without the final
            // fdatasync.
            for (off_t at = 0; at < size && !m_stop.load(); at += FlushRange) {
                if (::sync_file_range(m_file, at, FlushRange,
                                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                          SYNC_FILE_RANGE_WAIT_AFTER) != 0)
                    return;
            }
            // The disk's own cache too, which the last commit's sync would empty otherwise.
            if (!m_stop.load())
                ::fdatasync(m_file);
        });
    } catch (const std::system_error&) {
        m_thread.reset();
    }
#else
    (void)database;
#endif
}

DatabaseFlush::~DatabaseFlush() {
    // The flag is raised before the thread is reset, so its loop ends after the current range. The
    // file is closed only afterwards, because the loop reads m_file.
    m_stop.store(true);
    m_thread.reset();
    if (m_file >= 0)
        ::close(m_file);
}

QString RemoveDatabaseFiles(const QString& database, ClosingFiles* closing) {
    // The held descriptor makes the removal below drop only the name. The space is freed when
    // closeHeld closes the descriptor on its thread.
    if (closing)
        closing->hold(database);
    for (const QString& file : DatabaseFiles(database)) {
        // A dangling link exists too; exists() would say it does not.
        const QFileInfo info(file);
        // The first file that cannot be removed ends the loop, and the later journals are left as
        // they are.
        if ((info.exists() || info.isSymLink()) && !QFile::remove(file)) {
            if (closing)
                closing->closeHeld();
            return file;
        }
    }
    if (closing)
        closing->closeHeld();
    return QString();
}

bool SameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    // stat follows links, so links are compared by their targets. If either path does not exist,
    // the result is false.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
