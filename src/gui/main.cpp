// veredo: the desktop program. Builds the shared state and shows the main window. Started with
// a path (a BidFile opened from the file manager), the window begins a check run at once with
// that file's folder in the file chooser and the file ticked.

#include "appstate.h"
#include "dialogpathchooser.h"
#include "lastrunfolder.h"
#include "mainwindow.h"
#include "messageboxprompter.h"
#include "openedpathchooser.h"
#include "programfolder.h"
#include "translations.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallChineseTranslation(app);
    AppState state;
    state.programFolder = ProgramFolder::ofExecutable();
    MessageBoxPrompter prompter;
    const QString settings = state.programFolder.settingsFile();
    DialogPathChooser dialog(settings, state.programFolder.firstBrowseFolder());
    OpenedPathChooser pathChooser(
        OpenedPathChooser::fromArguments(app.arguments()), dialog,
        [settings](const QString& path) { LastRunFolder::remember(settings, path); });
    MainWindow window(state, prompter, pathChooser);
    window.show();
    if (pathChooser.pending())
        QTimer::singleShot(0, &window, &MainWindow::checkCommand);
    return app.exec();
}
