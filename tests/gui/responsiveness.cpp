// Measures the main window's check run over a folder of bids (every file ticked): how long the
// run takes from the click to its end (summary shown, results handed to the report browser) and
// to the findings shown (the report browser has loaded every tab), how
// often the window handled events meanwhile and the longest time it went without; with --stop,
// how soon a stop click is answered at several points of the import (from the click to the end
// of the stopped run: its file rolled back, its database removed, the button enabled again).
// Usage: run_responsiveness PROGRAM_FOLDER BID_FOLDER [--stop]   (offscreen or under a display)
// The program folder's settings apply (the benchmark turns the labour lists on).

#include "responsiveness.h"
#include "appstate.h"
#include "checkrunthread.h"
#include "filechooser.h"
#include "mainwindow.h"
#include "prompter.h"
#include "reportbrowser.h"
#include "scriptedpathchooser.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

// One run of the window over the folder, confirmed in the chooser. A stop is clicked `delay`
// milliseconds after the window shows the file with index stopFile (no stop when negative).
struct RunFigures {
    qint64 files = 0;
    qint64 runMs = 0;
    qint64 findingsMs = 0;
    qint64 passes = 0;
    qint64 longestGapMs = 0;
    qint64 stopLatencyMs = -1;
    QString stoppedAt;
};

RunFigures runOnce(const QString& programFolder, const QString& bids, int stopFile, int delay) {
    AppState state;
    state.programFolder = ProgramFolder(programFolder);
    PrintingPrompter prompter;
    ScriptedPathChooser paths;
    paths.answerNext(bids);
    MainWindow window(state, prompter, paths);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    auto* check = window.findChild<QPushButton*>(QStringLiteral("按钮_一致性检查"));

    RunFigures figures;
    // The gaps are measured while the run is in progress; the modal chooser is confirmed from
    // the ticks too.
    EventGapMeter meter([&window] {
        if (auto* chooser = qobject_cast<FileChooser*>(QApplication::activeModalWidget())) {
            chooser->findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
            return false;
        }
        return window.runInProgress();
    });
    bool ended = false;
    qint64 endedAt = 0;
    qint64 clickedAt = -1;
    QObject::connect(&window.checkRun(), &CheckRunThread::ended, &window,
                     [&](const CheckRunResult&) {
                         ended = true;
                         endedAt = meter.elapsed();
                     });
    QObject::connect(
        &window.checkRun(), &CheckRunThread::importing, &window,
        [&](qsizetype index, qsizetype count, const QString&) {
            figures.files = count;
            if (index != stopFile)
                return;
            QTimer::singleShot(delay, &window, [&, index, count] {
                if (ended)
                    return;
                clickedAt = meter.elapsed();
                figures.stoppedAt =
                    QStringLiteral("file %1/%2 + %3 ms").arg(index + 1).arg(count).arg(delay);
                check->click();
            });
        });

    meter.start();
    QEventLoop loop;
    QObject::connect(&window.checkRun(), &CheckRunThread::ended, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    window.checkCommand();
    if (window.runInProgress())
        loop.exec();
    meter.stop();
    figures.runMs = endedAt;
    figures.passes = meter.passes();
    figures.longestGapMs = meter.longestGapMs();
    if (clickedAt >= 0)
        figures.stopLatencyMs = endedAt - clickedAt;
    // The report browser loads a finished run's results on its own thread; let it finish.
    if (ReportBrowser* browser = window.reportBrowser())
        (void)QTest::qWaitFor([browser] { return !browser->busy(); }, 600000);
    figures.findingsMs = meter.elapsed();
    if (ReportBrowser* browser = window.reportBrowser())
        browser->setUnsaved(false);
    return figures;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const bool stops = args.removeAll(QStringLiteral("--stop")) > 0;
    if (args.size() != 3) {
        qWarning("usage: run_responsiveness PROGRAM_FOLDER BID_FOLDER [--stop]");
        return 2;
    }
    QTextStream out(stdout);
    if (!stops) {
        const RunFigures run = runOnce(args.at(1), args.at(2), -1, 0);
        out << "files " << run.files << ", run " << run.runMs / 1000.0 << " s, event passes "
            << run.passes << ", longest gap " << run.longestGapMs << " ms, findings "
            << run.findingsMs / 1000.0 << " s" << Qt::endl;
        return 0;
    }
    // Stops early, midway and late in the import, at different moments within a file.
    const std::pair<int, int> points[] = {{0, 5}, {1, 40}, {4, 13}, {9, 71}, {14, 29}, {19, 3}};
    qint64 worst = 0;
    for (const auto& [file, delay] : points) {
        const RunFigures run = runOnce(args.at(1), args.at(2), file, delay);
        if (run.stopLatencyMs < 0)
            continue;
        worst = std::max(worst, run.stopLatencyMs);
        out << "stop at " << run.stoppedAt << ": answered in " << run.stopLatencyMs
            << " ms, longest gap " << run.longestGapMs << " ms" << Qt::endl;
    }
    out << "longest stop latency " << worst << " ms" << Qt::endl;
    return 0;
}
