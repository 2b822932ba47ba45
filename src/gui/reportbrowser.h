#pragma once

#include "appstate.h"
#include "backgroundjob.h"
#include "databasefiles.h"
#include "exportreports.h"
#include "loadcheckdatabase.h"
#include "savereports.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class ChartsTab;
class FileDialogs;
class Prompter;
class QGroupBox;
class QMenu;
class QProgressBar;
class QTabWidget;
class QToolBar;
class ReportBook;
class ReportGridView;
class VerdictControls;
namespace ReviewReport {
struct WriteResult;
}

// The report browser: one tab and one grid per report of a CheckDatabase, after them the tab
// 图表 (a view of the reports, not a report page), the toolbar 打开/保存/导出/打印/帮助/报告
// and the progress panel. Loading, saving and exporting are background
// jobs (BackgroundJob) while the window keeps its own event loop; meanwhile the toolbar is
// disabled and the grids take no edits, and a run's results wait until the operation has
// finished. A load reads into a book of its own, shown only once it has loaded: an open that
// fails or is stopped leaves the shown reports, the caption and the unsaved flag as they were.
// A save or an export shares the shown book with its worker as a constant book; the book is not
// changed (no edits, no other book shown) until the job has ended.
class ReportBrowser : public QWidget {
    Q_OBJECT
public:
    ReportBrowser(AppState& state, Prompter& prompter, FileDialogs& dialogs,
                  QWidget* parent = nullptr);
    ~ReportBrowser() override;

    static QString caption() { return QStringLiteral("标书报表浏览器"); }
    static QString captionFor(const QString& path) {
        return caption() + QStringLiteral("   --> ") + path;
    }

    // The size the window opens with at least, on a screen large enough.
    static constexpr QSize MinimumSize{1100, 650};
    // Where the window opens when no place is remembered, on a screen with the given available
    // area and with the main window's frame there: at least MinimumSize (or as much of the
    // screen as there is), beside the main window or over its right part.
    static QRect defaultGeometry(const QRect& screen, const QRect& mainWindow);

    ReportBook& book() const { return *m_book; }

    // True while the shown reports have changes that are not saved (a run's results, edits);
    // closing the window or opening another file asks first.
    bool unsaved() const { return m_unsaved; }
    void setUnsaved(bool unsaved) { m_unsaved = unsaved; }
    // The view of the tab at position tab; none for the tab 图表.
    ReportGridView* gridView(int tab) const;
    // The tab 图表 after the report tabs while the book holds reports, else none.
    ChartsTab* chartsTab() const;
    QTabWidget& tabs() const { return *m_tabs; }

    // The verdict commands of the finding tabs.
    VerdictControls& verdicts() const { return *m_verdicts; }
    // The database the shown reports were read from (verdicts are written there); empty when
    // the reports have none (a run's temporary database, deleted after loading).
    const QString& file() const { return m_file; }

    // True while a load, a save, an export or the review report runs.
    bool busy() const;

    // Shows a finished run's CheckDatabase: rebuilds the tabs and loads it, then deletes the
    // file when dropFile is set; the results are unsaved from now on. Waits for an operation that
    // is still running.
    void showRunResults(const QString& path, bool dropFile);

    // Loads a file as the open command does after its dialog.
    void openFile(const QString& path);

public slots:
    // A click on the toolbar button at index (0 打开 … 4 帮助, 5 报告).
    void toolbarItemClicked(int index);
    void openCommand();
    void saveCommand();
    void exportCommand();
    void printCommand();
    void helpCommand();
    // Writes the review report (清标报告) of the shown reports as PDF, and as ODT beside it
    // when the name chosen ends in .odt, on a worker thread; opens nothing.
    void reportCommand();

signals:
    // A load, save, export or review report finished (whatever its outcome) and the window is idle
    // again.
    void operationFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Tells that only check reports can be saved or reported on when the book holds none;
    // true then.
    bool refusedWithoutReports();
    enum class LoadPurpose { Open, RunResults };

    // A load's result: the reports read, in a book of their own.
    struct Loaded {
        LoadResult result;
        std::shared_ptr<ReportBook> book;
    };

    void buildControls();
    void placeByDefault();
    void LayoutReportWindow();
    void showBook();
    void load(const QString& path, LoadPurpose purpose, bool dropFile);
    template <typename Result>
    void runInBackground(BackgroundJob<Result>& job, std::function<Result(Progress&)> work,
                         std::function<void(Result)> done);
    void operationEnded();
    void setBusy(bool busy);
    void showProgress(const QString& status, qint64 maximum, qint64 position);
    // After a save or an export: the panel names the file for a few seconds.
    void showFinishedLine(const QString& line);
    // Where the open and save dialogs start: the folder of the last save (this session's, else
    // the one kept in the settings file), else 生成的数据库.
    QString saveFolder() const;
    void rememberSaveFolder(const QString& savedFile);
    void edited();
    // The tab 图表 drawn again from the book as shown and the row last selected.
    void refreshCharts();

    AppState& m_state;
    Prompter& m_prompter;
    FileDialogs& m_dialogs;
    // Shared with a save or an export while it runs.
    std::shared_ptr<ReportBook> m_book;
    bool m_unsaved = false;
    QString m_file;
    VerdictControls* m_verdicts = nullptr;
    // The check database the shown reports were read from (empty once a run's file is dropped):
    // the facts of the review report and of the selected row's chart.
    QString m_database;
    // The row last selected in a tab of prices: tab position and grid row (-1: none).
    int m_selectedTab = -1;
    int m_selectedRow = -1;

    QToolBar* m_toolbar = nullptr;
    QTabWidget* m_tabs = nullptr;
    QGroupBox* m_progressPanel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QMenu* m_editMenu = nullptr;
    QTimer m_finishedLineTimer;

    // A run's file read and dropped: its space is given back on a thread of its own, since
    // freeing a large file's blocks holds up the window for a while.
    ClosingFiles m_droppedFiles;
    std::function<void()> m_pending; // a run's results that wait for the running operation
    bool m_closeWhenIdle = false;

    // At most one of them is active. Last: destroyed (their workers stopped and joined) first.
    BackgroundJob<Loaded> m_loadJob;
    BackgroundJob<SaveResult> m_saveJob;
    BackgroundJob<ExportResult> m_exportJob;
    BackgroundJob<ReviewReport::WriteResult> m_reportJob;
};
