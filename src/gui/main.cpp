// veredo: the desktop program. Builds the shared state and shows the main window.

#include "appstate.h"
#include "dialogpathchooser.h"
#include "mainwindow.h"
#include "messageboxprompter.h"
#include "programfolder.h"
#include "translations.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallChineseTranslation(app);
    AppState state;
    state.programFolder = ProgramFolder::ofExecutable();
    MessageBoxPrompter prompter;
    DialogPathChooser pathChooser(state.programFolder.settingsFile(), state.programFolder.root());
    MainWindow window(state, prompter, pathChooser);
    window.show();
    return app.exec();
}
