// Measures how responsive the report browser stays while it loads a CheckDatabase: reports
// the load's seconds, the longest time the window went without handling events, the largest
// tab's rows and how long scrolling that tab to its last row and repainting took.
// Usage: browser_responsiveness PROGRAM_FOLDER CHECK_DATABASE (offscreen or under a display)

#include "appstate.h"
#include "filedialogs.h"
#include "prompter.h"
#include "reportbook.h"
#include "reportbrowser.h"
#include "reportgridview.h"
#include "responsiveness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>

namespace {

class NoDialogs : public FileDialogs {
public:
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&,
                     const QString&) override {
        return {};
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        qWarning("usage: browser_responsiveness PROGRAM_FOLDER CHECK_DATABASE");
        return 2;
    }
    AppState state;
    state.programFolder = ProgramFolder(args.at(1));
    state.settings.priceTolerance = 0.5f;
    PrintingPrompter prompter;
    NoDialogs dialogs;
    ReportBrowser browser(state, prompter, dialogs);
    browser.resize(1000, 700);
    browser.show();
    if (!QTest::qWaitForWindowExposed(&browser))
        return 1;

    EventGapMeter meter;
    meter.start();
    QEventLoop loading;
    QObject::connect(&browser, &ReportBrowser::operationFinished, &loading, &QEventLoop::quit);
    browser.openFile(args.at(2));
    if (browser.busy())
        loading.exec();
    const qint64 loadMs = meter.elapsed();
    meter.stop();

    int largest = 0;
    for (int t = 0; t < browser.book().tabCount(); ++t)
        if (browser.book().grid(t).dataRowCount() > browser.book().grid(largest).dataRowCount())
            largest = t;
    browser.tabs().setCurrentIndex(largest);
    QApplication::processEvents();
    ReportGridView* view = browser.gridView(largest);
    QElapsedTimer scroll;
    scroll.start();
    view->scrollToBottom();
    view->repaint();
    QApplication::processEvents();
    const qint64 scrollMs = scroll.elapsed();

    QTextStream(stdout) << "load_seconds " << loadMs / 1000.0 << "\nlongest_gap_ms "
                        << meter.longestGapMs() << "\nevent_passes " << meter.passes()
                        << "\nlargest_tab " << browser.book().caption(largest) << " rows "
                        << browser.book().grid(largest).dataRowCount() << "\nscroll_to_last_ms "
                        << scrollMs << Qt::endl;
    browser.setUnsaved(false);
    return 0;
}
