#include "safefile.h"

#include "systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries this many random names before giving up (each one taken by another file).
constexpr int NameAttempts = 100;
constexpr int RandomCharacters = 6;

// Syncs a file or folder to disk; false with errno set on failure.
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

// The target's file name as it appears inside the temporary name, cut (at a character
// boundary) so that ".<name>.XXXXXX.tmp" still fits the file system's limit on one name.
QByteArray nameStem(const QString& fileName) {
    constexpr qsizetype Extra = 1 + 1 + RandomCharacters + 4; // '.' name '.' XXXXXX ".tmp"
    constexpr qsizetype Limit = NAME_MAX - Extra;
    QByteArray stem = QFile::encodeName(fileName);
    if (stem.size() <= Limit)
        return stem;
    qsizetype end = Limit;
    while (end > 0 && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80)
        --end; // not inside a UTF-8 sequence
    stem.truncate(end);
    return stem;
}

QByteArray randomCharacters() {
    static constexpr char Alphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray text(RandomCharacters, Qt::Uninitialized);
    for (char& c : text)
        c = Alphabet[QRandomGenerator::global()->bounded(int(sizeof Alphabet - 1))];
    return text;
}

} // namespace

SafeFile::SafeFile(QString target) : m_target(std::move(target)) {}

SafeFile::~SafeFile() {
    discard();
}

bool SafeFile::open() {
    discard();
    const QFileInfo info(m_target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray stem = nameStem(info.fileName());
    // O_EXCL makes the name ours alone; the mode is that of any new file (the process's umask
    // applies), so the workbook is as readable as one written in place.
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QByteArray name = folder + "/." + stem + '.' + randomCharacters() + ".tmp";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(info.absolutePath());
        }
        m_temporary = QFile::decodeName(name);
        m_device = new QFile;
        if (!m_device->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            errno = EIO;
            return fail(m_temporary);
        }
        return true;
    }
    return fail(info.absolutePath());
}

QFile* SafeFile::device() const {
    return m_device;
}

bool SafeFile::commit() {
    if (m_temporary.isEmpty()) {
        m_reason = QStringLiteral("没有临时文件");
        m_error = m_reason;
        return false;
    }
    if (m_device) {
        errno = 0;
        const bool flushed = m_device->flush();
        const QString deviceError = SystemErrorText(errno ? errno : EIO);
        m_device->close();
        delete m_device;
        m_device = nullptr;
        if (!flushed) {
            m_reason = deviceError;
            m_error = QDir::toNativeSeparators(m_temporary) + QStringLiteral("：") + deviceError;
            discard();
            return false;
        }
    }
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const QByteArray target = QFile::encodeName(QFileInfo(m_target).absoluteFilePath());
    // A file that is replaced keeps its permissions (the temporary could not take them earlier:
    // a read-only target would have kept the writers from opening the temporary by name).
    struct stat existing;
    if (::stat(target.constData(), &existing) == 0)
        ::chmod(temporary.constData(), existing.st_mode & 07777);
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
    m_reason = SystemErrorText(errno);
    m_error = QDir::toNativeSeparators(what) + QStringLiteral("：") + m_reason;
    discard();
    return false;
}
