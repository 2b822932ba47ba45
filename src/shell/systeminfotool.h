#pragma once

#include "outcome.h"

#include <QList>
#include <QString>

#include <memory>

// What starting the system's information tool needs from the operating system.
class SystemTools {
public:
    virtual ~SystemTools() = default;

    // A text value of a key under HKEY_LOCAL_MACHINE; empty when the key or value is missing.
    virtual QString machineRegistryText(const QString& key, const QString& name) const = 0;
    // True when path names a file (not a folder).
    virtual bool isFile(const QString& path) const = 0;
    // Starts the program as a new process without waiting for it; false when it cannot start.
    virtual bool startProgram(const QString& path) = 0;
};

// The operating system's own tools: the Windows registry (QSettings native format), the file
// system and QProcess. Null where no system information tool is registered (every platform
// but Windows). The caller owns the result.
std::unique_ptr<SystemTools> platformSystemTools();

enum class SystemInfoOutcome {
    Started,     // the tool's process was started
    NotStarted,  // the registered path could not be started; nothing is shown
    FileMissing, // "错误 - 文件找不到..." was shown
    NotRegistered // "错误 - 文件找不到..." and then "错误 - 注册表项找不到..." were shown
};

namespace SystemInfoTool {
inline const QString PathKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
inline const QString PathName = QStringLiteral("PATH");
inline const QString LocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
inline const QString LocationName = QStringLiteral("MSINFO");
inline const QString ProgramFile = QStringLiteral("\\MSINFO32.EXE");
inline const QString FileMissingText = QStringLiteral("错误 - 文件找不到...");
inline const QString NotRegisteredText = QStringLiteral("错误 - 注册表项找不到...");
inline const QString MessageTitle = QStringLiteral("错误");
} // namespace SystemInfoTool

// What starting the tool did, and the messages (error icon, title "错误") the front end shows,
// in order.
struct SystemInfoStart {
    SystemInfoOutcome outcome = SystemInfoOutcome::Started;
    QList<Notice> messages;
};

// Starts the system information tool: the registered PATH as it stands, else MSINFO32.EXE in
// the registered tools folder. A tool that cannot be found comes back as messages.
SystemInfoStart StartSystemInfoTool(SystemTools& tools);
