// Writes screenshots of the program's windows for the README. Run under a display (Xvfb).
// Usage: gui_screenshots PROGRAM_FOLDER OUTPUT_FOLDER [BID_FOLDER]
// Without a bid folder: the main window idle and with the settings panel. With one: a check
// run over that folder, the file chooser as it opens, the main window with the summary, the
// reports, and the main window after a second run was stopped.

#include "appstate.h"
#include "bidpathdialog.h"
#include "checkrunthread.h"
#include "filechooser.h"
#include "mainwindow.h"
#include "messageboxprompter.h"
#include "reportbook.h"
#include "reportbrowser.h"
#include "reportgrid.h"
#include "reportgridview.h"
#include "scriptedpathchooser.h"
#include "translations.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallChineseTranslation(app);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 && args.size() != 4) {
        qWarning("usage: gui_screenshots PROGRAM_FOLDER OUTPUT_FOLDER [BID_FOLDER]");
        return 2;
    }
    AppState state;
    state.programFolder = ProgramFolder(args.at(1));
    MessageBoxPrompter prompter;
    ScriptedPathChooser paths;
    paths.answerNext(args.value(3));
    MainWindow window(state, prompter, paths);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    const QDir out(args.at(2));
    bool saved = true;
    auto save = [&](QWidget& widget, const QString& name) {
        QTest::qWait(200);
        saved = widget.grab().save(out.filePath(name)) && saved;
    };

    if (args.size() == 3) {
        save(window, QStringLiteral("main-window.png"));
        window.toolbarItemClicked(5);
        save(window, QStringLiteral("settings-panel.png"));
        BidPathDialog browser(&window, QStringLiteral("选择Veredo文件(*.bsj;*.bsl)所在的文件夹"));
        browser.setDirectory(
            QDir(QDir(args.at(1)).filePath(QStringLiteral("../../samples"))).absolutePath());
        browser.show();
        save(browser, QStringLiteral("folder-browser.png"));
        return saved ? 0 : 1;
    }

    // The chooser is modal: photograph it and confirm it from a timer. Any message box that
    // shows up is photographed and closed, so the tool never waits for a person.
    QTimer watcher;
    bool chooserTaken = false;
    int messages = 0;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        watcher.stop();
        if (auto* chooser = qobject_cast<FileChooser*>(modal)) {
            // The first run's chooser is photographed; later ones are only confirmed.
            if (!chooserTaken)
                save(*chooser, QStringLiteral("file-chooser.png"));
            chooserTaken = true;
            chooser->findChild<QPushButton*>(QStringLiteral("按钮_确定"))->click();
        } else {
            save(*modal, QStringLiteral("message-%1.png").arg(++messages));
            modal->close();
        }
        watcher.start();
    });
    watcher.start(100);
    window.checkCommand();
    // The run works in the background; the window shows its summary when it has ended.
    if (!QTest::qWaitFor([&window] { return !window.runInProgress(); }, 600000))
        return 1;
    watcher.stop();
    save(window, QStringLiteral("run-summary.png"));

    // The run hands its results to the report browser, which loads them on a worker thread.
    ReportBrowser* browser = window.reportBrowser();
    if (!browser)
        return 1;
    if (!QTest::qWaitFor([browser] { return !browser->busy(); }, 60000))
        return 1;
    browser->tabs().setCurrentIndex(1);
    save(*browser, QStringLiteral("report-unit-prices.png"));
    browser->tabs().setCurrentIndex(0);
    save(*browser, QStringLiteral("report-catalogue.png"));
    // The price mirror, the totals and the tabs of the analyses across bids, at the size the
    // browser opens with.
    const std::pair<const char16_t*, const char*> namedTabs[] = {
        {u"主材设备表", "report-materials.png"},      {u"总价表", "report-totals.png"},
        {u"计算检查", "report-arithmetic.png"},       {u"横向对比", "report-comparison.png"},
        {u"雷同分析", "report-identical-prices.png"}, {u"控制价对比", "report-reference.png"}};
    for (const auto& [caption, file] : namedTabs)
        for (int t = 0; t < browser->tabs().count(); ++t)
            if (browser->tabs().tabText(t) == QStringView(caption)) {
                browser->tabs().setCurrentIndex(t);
                save(*browser, QString::fromLatin1(file));
            }

    // The tab 图表 with the charts of the reports, then with the chart of the first row of
    // 横向对比 that names a bill item on top.
    const int chartsTab = browser->tabs().count() - 1;
    if (browser->tabs().tabText(chartsTab) == QStringLiteral("图表")) {
        browser->tabs().setCurrentIndex(chartsTab);
        save(*browser, QStringLiteral("report-charts.png"));
        for (int t = 0; t < browser->book().tabCount(); ++t) {
            if (browser->book().caption(t) != QStringLiteral("横向对比"))
                continue;
            ReportGridView* view = browser->gridView(t);
            const ReportGrid& grid = view->grid();
            for (int r = ReportGrid::FirstDataRow;
                 r < ReportGrid::FirstDataRow + grid.dataRowCount(); ++r)
                if (!grid.text(r, 2).isEmpty() &&
                    grid.text(r, 11).contains(QStringLiteral("单价"))) {
                    browser->tabs().setCurrentIndex(t);
                    view->setCurrentIndex(view->model()->index(r - ReportGrid::FirstDataRow, 1));
                    browser->tabs().setCurrentIndex(chartsTab);
                    save(*browser, QStringLiteral("report-selected-row-chart.png"));
                    break;
                }
        }
    }

    // The print preview is modal too: the watcher photographs and closes it.
    browser->tabs().setCurrentIndex(1);
    messages = 0;
    watcher.start(500);
    browser->printCommand();
    watcher.stop();
    if (messages > 0)
        QFile::rename(out.filePath(QStringLiteral("message-1.png")),
                      out.filePath(QStringLiteral("print-preview.png")));
    browser->setUnsaved(false);

    // A second run, stopped as its second file begins: the window is idle again at once, and
    // once the stopped run has ended the check button is enabled and the bar empty.
    std::atomic_bool stopClicked = false;
    window.checkRun().setPumpTap([&](qint64, qsizetype file) {
        if (file < 1 || stopClicked)
            return;
        stopClicked = true;
        QMetaObject::invokeMethod(
            &window, [&window] { window.checkCommand(); }, Qt::QueuedConnection);
        while (!window.checkRun().stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    paths.answerNext(args.value(3));
    watcher.start(100);
    window.checkCommand();
    if (!QTest::qWaitFor([&window] { return !window.runInProgress(); }, 600000))
        return 1;
    watcher.stop();
    window.checkRun().setPumpTap({});
    window.raise();
    save(window, QStringLiteral("main-window-stopped.png"));
    return saved && chooserTaken && stopClicked ? 0 : 1;
}
