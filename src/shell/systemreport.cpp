/*
 * Collects the facts of the system information window as name and value pairs, then joins them
 * into one text. Each fact comes from a small helper that turns any failure into a readable value
 * instead of an error. settingsFileState and freeSpace are also declared in the header for direct
 * use.
 */
#include "systemreport.h"

#include "connection.h"
#include "decryptor.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QSysInfo>

namespace SystemReport {

namespace {

// The library the main window deciphers Segments with.
const QString DecryptionLibrary = QStringLiteral("libdevoduv.so");

QString operatingSystem() {
    // Product name, then kernel type, kernel version and CPU architecture inside full-width
    // parentheses.
    return QSysInfo::prettyProductName() + QStringLiteral("（") + QSysInfo::kernelType() + u' ' +
           QSysInfo::kernelVersion() + QStringLiteral("，") + QSysInfo::currentCpuArchitecture() +
           QStringLiteral("）");
}

QString locale() {
    const QLocale system = QLocale::system();
    const QString language = system.nativeLanguageName();
    // An empty native name leaves the bare locale code, so no empty parentheses appear.
    return language.isEmpty()
               ? system.name()
               : system.name() + QStringLiteral("（") + language + QStringLiteral("）");
}

QString gbkDecoder() {
    // Only tests whether Qt can build a GB18030 decoder; no text is decoded here.
    QStringDecoder decoder("GB18030");
    return decoder.isValid() ? QStringLiteral("GB18030，可用")
                             : QStringLiteral("GB18030 不可用，中文文本无法读取");
}

QString decryptionLibrary(const ProgramFolder& folder) {
    // Loads the library from the data folder only to test it; when that fails, the decryptor's own
    // problem text becomes the value.
    Decryptor decryptor(folder.dataFile(DecryptionLibrary));
    return decryptor.available()
               ? QStringLiteral("data/") + DecryptionLibrary + QStringLiteral("，可以使用")
               : decryptor.problem();
}

} // namespace

QString settingsFileState(const QString& path) {
    const QFileInfo file(path);
    // The settings are saved through a temporary file beside the settings file, so the folder
    // must be writable as well as the file.
    const bool folderWritable = QFileInfo(file.absolutePath()).isWritable();
    // Something that exists but is not a file is reported before any write test.
    if (file.exists() && !file.isFile())
        return QStringLiteral("不是文件，设置无法保存");
    if (file.exists())
        return file.isWritable() && folderWritable ? QStringLiteral("可以写入")
                                                   : QStringLiteral("只读，设置无法保存");
    // A missing file needs only a writable folder, since saving creates the file there.
    return folderWritable ? QStringLiteral("不存在，保存设置时新建")
                          : QStringLiteral("不存在，所在文件夹不可写，设置无法保存");
}

QString freeSpace(const QString& folder) {
    QString existing = QDir(folder).absolutePath();
    bool missing = false;
    // Walks up to the nearest existing folder. For "/a/b/c" with only "/a" present, existing ends
    // at "/a" and missing is true.
    while (!QFileInfo(existing).isDir()) {
        missing = true;
        const QString parent = QFileInfo(existing).absolutePath();
        // At the root, absolutePath returns the same path, so the loop stops there even when the
        // root is not a folder.
        if (parent == existing)
            break;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    // A negative available count is reported the same way as an invalid volume.
    if (!storage.isValid() || storage.bytesAvailable() < 0)
        return QStringLiteral("无法读取");
    // The C locale with the traditional format gives one decimal and powers of 1024, as in "12.3
    // GB".
    QString text = QLocale::c().formattedDataSize(storage.bytesAvailable(), 1,
                                                  QLocale::DataSizeTraditionalFormat) +
                   QStringLiteral(" 可用");
    if (missing)
        text += QStringLiteral("（文件夹尚未建立，按 ") + QDir::toNativeSeparators(existing) +
                QStringLiteral(" 计）");
    return text;
}

QList<SystemFact> gather(const ProgramFolder& folder, const QString& programCaption) {
    const QString settings = folder.settingsFile();
    const QString databases = folder.databaseFolder();
    // The order of this list is the order of the window's lines and of the copied text.
    return {
        {QStringLiteral("程序"), programCaption},
        {QStringLiteral("程序文件夹"), QDir::toNativeSeparators(folder.root())},
        {QStringLiteral("Qt 版本"), QString::fromLatin1(qVersion())},
        {QStringLiteral("SQLite 版本"), Connection::engineVersion()},
        {QStringLiteral("操作系统"), operatingSystem()},
        {QStringLiteral("区域设置"), locale()},
        {QStringLiteral("GBK 文本解码"), gbkDecoder()},
        {QStringLiteral("解密库"), decryptionLibrary(folder)},
        {QStringLiteral("设置文件"), QDir::toNativeSeparators(settings)},
        {QStringLiteral("设置文件状态"), settingsFileState(settings)},
        {QStringLiteral("检查数据库文件夹"), QDir::toNativeSeparators(databases)},
        {QStringLiteral("剩余空间"), freeSpace(databases)},
    };
}

QString text(const QList<SystemFact>& facts) {
    QStringList lines;
    for (const SystemFact& fact : facts)
        lines << fact.name + QStringLiteral("：") + fact.value;
    return lines.join(u'\n');
}

} // namespace SystemReport
