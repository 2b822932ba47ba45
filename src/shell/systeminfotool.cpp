/*
 * Finds and starts the system information tool through the SystemTools port, so the registry, file
 * tests and process start can be replaced. The registered PATH comes first, then MSINFO32.EXE in
 * the registered tools folder. Each failure appends an error notice, in the order the front end
 * shows them.
 */
#include "systeminfotool.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace {

#ifdef Q_OS_WIN
class WindowsSystemTools : public SystemTools {
public:
    QString machineRegistryText(const QString& key, const QString& name) const override {
        const QString path = QStringLiteral("HKEY_LOCAL_MACHINE\\") + key;
        const QSettings registry(path, QSettings::NativeFormat);
        return registry.value(name).toString();
    }
    bool isFile(const QString& path) const override { return QFileInfo(path).isFile(); }
    bool startProgram(const QString& path) override { return QProcess::startDetached(path, {}); }
};
#endif

Notice errorNotice(const QString& text) {
    return Notice{PromptIcon::Error, SystemInfoTool::MessageTitle, text};
}

} // namespace

std::unique_ptr<SystemTools> platformSystemTools() {
#ifdef Q_OS_WIN
    return std::make_unique<WindowsSystemTools>();
#else
    return nullptr;
#endif
}

SystemInfoStart StartSystemInfoTool(SystemTools& tools) {
    using namespace SystemInfoTool;
    SystemInfoStart start;
    QString path = tools.machineRegistryText(PathKey, PathName);
    if (path.isEmpty()) {
        const QString folder = tools.machineRegistryText(LocationKey, LocationName);
        // Without a registered folder there is nothing to look in: the root folder of the
        // current drive is not a place the tool is ever installed.
        const QString candidate = folder + ProgramFile;
        // Example: folder "C:\Tools" gives "C:\Tools\MSINFO32.EXE", which is used only when it
        // names a file.
        if (!folder.isEmpty() && tools.isFile(candidate)) {
            path = candidate;
        } else {
            start.messages.append(errorNotice(FileMissingText));
            // A registered folder without the file ends here as FileMissing. With no folder, the
            // search goes on and the not-registered notice is added after the first.
            if (!folder.isEmpty()) {
                start.outcome = SystemInfoOutcome::FileMissing;
                return start;
            }
        }
    }
    if (path.isEmpty()) {
        start.messages.append(errorNotice(NotRegisteredText));
        start.outcome = SystemInfoOutcome::NotRegistered;
        return start;
    }
    // A path that fails to start adds no notice; only the outcome tells.
    start.outcome =
        tools.startProgram(path) ? SystemInfoOutcome::Started : SystemInfoOutcome::NotStarted;
    return start;
}
