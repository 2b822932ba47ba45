#pragma once

#include "appstate.h"
#include "threadprogress.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class FileDialogs;
class Prompter;
class QGroupBox;
class QMenu;
class QProgressBar;
class QTabWidget;
class QThread;
class QToolBar;
class ReportBook;
class ReportGridView;

// The report browser: one tab and one grid per report of a CheckDatabase, the toolbar
// 打开/保存/导出/打印/帮助 and the progress panel. Loading and saving run on a worker thread
// while the window keeps its own event loop; meanwhile the toolbar is disabled and the grids
// take no edits, and a run's results wait until the operation has finished.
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

    ReportBook& book() const { return *m_book; }
    // The view of the tab at position tab.
    ReportGridView* gridView(int tab) const;
    QTabWidget& tabs() const { return *m_tabs; }

    // True while a load or a save runs.
    bool busy() const { return m_worker != nullptr; }

    // Shows a finished run's CheckDatabase: rebuilds the tabs and loads it, then deletes the
    // file when dropFile is set. Waits for an operation that is still running.
    void showRunResults(const QString& path, bool dropFile);

    // Loads a file as the open command does after its dialog.
    void openFile(const QString& path);

public slots:
    // A click on the toolbar button at index (0 打开 … 4 帮助).
    void toolbarItemClicked(int index);
    void openCommand();
    void saveCommand();
    void exportCommand();
    void printCommand();
    void helpCommand();

signals:
    // A load or save finished (whatever its outcome) and the window is idle again.
    void operationFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class LoadPurpose { Open, RunResults };

    void buildControls();
    void LayoutReportWindow();
    void showBook();
    void load(const QString& path, LoadPurpose purpose, bool dropFile);
    void runInBackground(std::function<void(Progress&)> work, std::function<void()> done);
    void setBusy(bool busy);
    void showProgress();
    void edited();

    AppState& m_state;
    Prompter& m_prompter;
    FileDialogs& m_dialogs;
    std::unique_ptr<ReportBook> m_book;

    QToolBar* m_toolbar = nullptr;
    QTabWidget* m_tabs = nullptr;
    QGroupBox* m_progressPanel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QMenu* m_editMenu = nullptr;

    ThreadProgress m_progress;
    QTimer m_progressTimer;
    QThread* m_worker = nullptr;
    std::function<void()> m_afterWork;
    std::function<void()> m_pending; // a run's results that wait for the running operation
    bool m_closeWhenIdle = false;
};
