// Writes screenshots of the main window for the README: idle, and with the settings panel.
// Usage: gui_screenshots PROGRAM_FOLDER OUTPUT_FOLDER (run under a display, e.g. Xvfb).

#include "appstate.h"
#include "dialogpathchooser.h"
#include "mainwindow.h"
#include "messageboxprompter.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        qWarning("usage: gui_screenshots PROGRAM_FOLDER OUTPUT_FOLDER");
        return 2;
    }
    AppState state;
    state.programFolder = ProgramFolder(args.at(1));
    MessageBoxPrompter prompter;
    DialogPathChooser paths;
    MainWindow window(state, prompter, paths);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    const QDir out(args.at(2));
    QTest::qWait(200);
    bool saved = window.grab().save(out.filePath(QStringLiteral("main-window.png")));
    window.toolbarItemClicked(5);
    QTest::qWait(200);
    saved = window.grab().save(out.filePath(QStringLiteral("settings-panel.png"))) && saved;
    return saved ? 0 : 1;
}
