// Measures how responsive the main window stays during a check run: runs a check over a folder
// (every file ticked) and reports the run's seconds, how often window events were let through
// and the longest time the window went without handling them.
// Usage: run_responsiveness PROGRAM_FOLDER BID_FOLDER (offscreen or under a display)

#include "appstate.h"
#include "filechooser.h"
#include "mainwindow.h"
#include "prompter.h"
#include "scriptedpathchooser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

namespace {

class CountingPrompter : public Prompter {
public:
    PromptAnswer prompt(PromptIcon, PromptButtons, const QString&, const QString& text) override {
        QTextStream(stderr) << text << Qt::endl;
        return PromptAnswer::Ok;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        qWarning("usage: run_responsiveness PROGRAM_FOLDER BID_FOLDER");
        return 2;
    }
    AppState state;
    state.programFolder = ProgramFolder(args.at(1));
    CountingPrompter prompter;
    ScriptedPathChooser paths;
    paths.answerNext(args.at(2));
    MainWindow window(state, prompter, paths);
    window.show();

    // A timer that should fire every millisecond: the gaps between its ticks are the times the
    // window could not handle events.
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longest = 0;
    qint64 ticks = 0;
    bool importing = false;
    QObject::connect(&window, &MainWindow::progressTextChanged,
                     [&](const QString& text) { importing = text.contains(QStringLiteral("—>")); });
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (auto* chooser = qobject_cast<FileChooser*>(QApplication::activeModalWidget())) {
            chooser->findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
            return;
        }
        const qint64 now = clock.elapsed();
        if (importing && last >= 0)
            longest = std::max(longest, now - last);
        last = importing ? now : -1;
        ++ticks;
    });
    ticker.start();
    clock.start();
    window.checkCommand();
    const qint64 total = clock.elapsed();
    QTextStream(stdout) << "files " << state.selectedFiles.size() << ", run " << total / 1000.0
                        << " s, event passes " << ticks << ", longest gap while importing "
                        << longest << " ms" << Qt::endl;
    return 0;
}
