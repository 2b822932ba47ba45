/*
 * Loads a shared library lazily with dlopen, looks up one export and calls it to change a byte
 * buffer in place. available() makes the only load attempt and caches its result; decipher() and
 * unavailableNoticeOnce() both go through it, so whichever runs first triggers the load. A failed
 * load or lookup leaves a user-facing message in m_problem for problem() and unavailableNotice().
 */
#include "decryptor.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <climits>
#include <cstdint>

namespace {

using ShiftFunction = void (*)(unsigned char*, std::int32_t, std::int32_t);

const char* const ExportName = "Encrypt_String_Shift";

// The shown path is always "data/" plus the file name, whatever directory the library actually
// came from.
QString shownPath(const QString& libraryPath) {
    return QStringLiteral("data/") + QFileInfo(libraryPath).fileName();
}

} // namespace

Decryptor::Decryptor(QString libraryPath) : m_libraryPath(std::move(libraryPath)) {}

Decryptor::~Decryptor() {
    if (m_library)
        dlclose(m_library);
}

bool Decryptor::available() {
    if (m_loadTried)
        return m_function != nullptr;
    // Set before the attempt, so a failed dlopen or dlsym is never retried.
    m_loadTried = true;
    m_library = dlopen(QFile::encodeName(m_libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        m_problem = QStringLiteral("缺少解密库 %1，标书文件中加密的部分无法解密，将被跳过，"
                                   "这些部分的数据不会导入。")
                        .arg(shownPath(m_libraryPath));
        return false;
    }
    m_function = dlsym(m_library, ExportName);
    if (!m_function) {
        m_problem = QStringLiteral("解密库 %1 中没有解密函数 %2，标书文件中加密的部分无法解密，"
                                   "将被跳过，这些部分的数据不会导入。")
                        .arg(shownPath(m_libraryPath), QLatin1StringView(ExportName));
        return false;
    }
    return true;
}

QString Decryptor::problem() const {
    return m_problem;
}

bool Decryptor::decipher(QByteArray& bytes) {
    if (!available())
        return false;
    // An empty buffer succeeds without entering the library.
    if (bytes.isEmpty())
        return true;
    // The library gets the bytes actually held, never more than one call can address.
    const auto length = static_cast<std::int32_t>(qMin<qsizetype>(bytes.size(), INT32_MAX));
    const auto shift = reinterpret_cast<ShiftFunction>(m_function);
    const std::lock_guard calling(m_calling);
    shift(reinterpret_cast<unsigned char*>(bytes.data()), length, 1);
    return true;
}

std::optional<Notice> Decryptor::unavailableNoticeOnce() {
    // While the library is available, m_reported stays false, so a later failure could still be
    // reported.
    if (m_reported || available())
        return std::nullopt;
    m_reported = true;
    return unavailableNotice();
}

Notice Decryptor::unavailableNotice() const {
    return Notice{PromptIcon::Information, QStringLiteral("提示"), m_problem};
}
