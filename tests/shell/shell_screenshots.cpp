// Writes screenshots of the about window, the system information window and the main window
// with a version notice. Run under a display (Xvfb).
// Usage: shell_screenshots PROGRAM_FOLDER OUTPUT_FOLDER
// The program folder's data files are copied into a temporary folder whose settings name a
// version server this tool runs on 127.0.0.1 and example links.

#include "aboutwindow.h"
#include "cannedhttpserver.h"
#include "gbk.h"
#include "inifile.h"
#include "mainwindow.h"
#include "messageboxprompter.h"
#include "scriptedpathchooser.h"
#include "systeminfowindow.h"
#include "versioncheck.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        qWarning("usage: shell_screenshots PROGRAM_FOLDER OUTPUT_FOLDER");
        return 2;
    }
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("data"));
    const QDir data(QDir(args.at(1)).filePath(QStringLiteral("data")));
    for (const QString& name : data.entryList(QDir::Files))
        QFile::copy(data.filePath(name), root.filePath(QStringLiteral("data/") + name));

    CannedHttpServer server;
    server.answer("200 OK", Gbk::encode(QStringLiteral("Veredo标书检查 2.02\r\n")));
    IniFile ini(root.filePath(QStringLiteral("data/设置.ini")));
    ini.setValue(QStringLiteral("网站"), QStringLiteral("服务器"), server.server());
    ini.setValue(QStringLiteral("网站"), QStringLiteral("软件主页"),
                 QStringLiteral("http://www.example.com/software/"));
    ini.setValue(QStringLiteral("网站"), QStringLiteral("电子邮箱"),
                 QStringLiteral("service@example.com"));

    AppState state;
    state.programFolder = ProgramFolder(root.path());
    MessageBoxPrompter prompter;
    ScriptedPathChooser paths;
    MainWindow window(state, prompter, paths);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    const QDir out(args.at(2));
    bool saved = true;
    auto save = [&](QWidget& widget, const QString& name) {
        QTest::qWait(300);
        saved = widget.grab().save(out.filePath(name)) && saved;
    };

    // The notice shows once the server has answered; the blink starts red.
    auto* check = window.findChild<VersionCheck*>();
    if (!QTest::qWaitFor([check] { return check && check->outcome().has_value(); }, 10000))
        return 1;
    save(window, QStringLiteral("version-notice.png"));

    window.toolbarItemClicked(7);
    auto* about = window.findChild<AboutWindow*>();
    if (!about)
        return 1;
    about->setSystemTools(nullptr);
    save(*about, QStringLiteral("about-window.png"));
    about->findChild<QPushButton*>(QStringLiteral("系统信息按钮"))->click();
    auto* info = about->findChild<SystemInfoWindow*>();
    if (!info)
        return 1;
    save(*info, QStringLiteral("system-information.png"));
    return saved ? 0 : 1;
}
