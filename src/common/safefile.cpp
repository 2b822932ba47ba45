#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Syncs an open descriptor's data to disk; false with errno set on failure.
bool syncPath(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

} // namespace

SafeFile::SafeFile(QString target) : m_target(std::move(target)) {}

SafeFile::~SafeFile() {
    discard();
}

bool SafeFile::open() {
    discard();
    const QFileInfo info(m_target);
    const QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                                 info.fileName() + QStringLiteral(".XXXXXX.tmp"));
    QByteArray name = pattern;
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0)
        return fail(info.absolutePath());
    // Readable by others as an ordinary new file would be (mkstemp makes it private).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    m_temporary = QFile::decodeName(name);
    m_device = new QFile;
    if (!m_device->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(m_temporary);
    }
    return true;
}

QFile* SafeFile::device() const {
    return m_device;
}

bool SafeFile::commit() {
    if (m_temporary.isEmpty()) {
        m_error = QStringLiteral("no temporary file");
        return false;
    }
    if (m_device) {
        const bool flushed = m_device->flush();
        const QString deviceError = m_device->errorString();
        m_device->close();
        delete m_device;
        m_device = nullptr;
        if (!flushed) {
            m_error = deviceError;
            discard();
            return false;
        }
    }
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const QByteArray target = QFile::encodeName(QFileInfo(m_target).absoluteFilePath());
    if (!syncPath(temporary, O_RDONLY))
        return fail(m_temporary);
    if (std::rename(temporary.constData(), target.constData()) != 0)
        return fail(m_target);
    m_temporary.clear();
    // The rename itself is durable once the folder is synced; a folder that cannot be synced
    // (some file systems refuse it) leaves the file written all the same.
    syncPath(QFile::encodeName(QFileInfo(m_target).absolutePath()), O_RDONLY | O_DIRECTORY);
    return true;
}

void SafeFile::discard() {
    if (m_device) {
        m_device->close();
        delete m_device;
        m_device = nullptr;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
}

bool SafeFile::fail(const QString& what) {
    const int error = errno;
    m_error = QDir::toNativeSeparators(what) + QStringLiteral("：") + systemError(error);
    discard();
    return false;
}
