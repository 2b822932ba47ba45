/*
 * Runs the report browser window: it builds its toolbar, tabs, progress panel and edit menu, shows
 * a ReportBook as one grid view per report tab plus a trailing charts tab, and runs open, save,
 * export and review-report commands as background jobs. runInBackground marks the window busy and
 * starts a job; on completion it clears busy, hands the result to the command's handler and calls
 * operationEnded, which either finishes a deferred close or runs a waiting run-results load. A
 * load fills a new book that replaces m_book only when it loaded. Save, export and report workers
 * share the shown book as a constant book. showBook deletes the old views before building views
 * for the current book.
 */
#include "reportbrowser.h"

#include "aboutwindow.h"
#include "chartstab.h"
#include "filedialogs.h"
#include "programversion.h"
#include "prompter.h"
#include "reportbook.h"
#include "reportgridmodel.h"
#include "reportgridview.h"
#include "reportlayout.h"
#include "reportprintpreview.h"
#include "reportviewsettings.h"
#include "reportwindowlayout.h"
#include "reviewreport.h"
#include "selectedrowchart.h"
#include "verdictcontrols.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

namespace {

// The dialog filter for check databases, used by both the open and the save dialog.
const QString DatabaseFilter = QStringLiteral("检查数据库文件(*.mdb)");
// How long the line naming a saved or exported file stays in the progress panel.
constexpr int FinishedLineMs = 10000;
// Title of the questions asked before unsaved reports would be lost.
const QString Ask = QStringLiteral("提示");

// Names a child widget, gives it its designed geometry and returns it typed, so creating, naming
// and placing fit into one expression.
template <typename W> W* placed(W* widget, const QString& name, int x, int y, int w, int h) {
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

} // namespace

// The book is empty until PrepareReportGrids gives it grids, and showBook needs those grids to
// build the tabs. The default place is set first and then handed to the stored view settings to
// restore over it.
ReportBrowser::ReportBrowser(AppState& state, Prompter& prompter, FileDialogs& dialogs,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_prompter(prompter), m_dialogs(dialogs),
      m_book(std::make_shared<ReportBook>()) {
    setObjectName(QStringLiteral("报表浏览器"));
    setWindowTitle(caption());
    QFont captions(QStringLiteral("Noto Sans CJK SC"));
    captions.setPixelSize(12);
    setFont(captions);
    buildControls();
    placeByDefault();
    ReportViewSettings::of(m_state.programFolder).restoreGeometry(*this);
    PrepareReportGrids(*m_book);
    showBook();
    // All four jobs feed the one progress panel; only one of them runs at a time, since every
    // command returns early while busy() holds.
    for (BackgroundJobBase* job :
         {static_cast<BackgroundJobBase*>(&m_loadJob), static_cast<BackgroundJobBase*>(&m_saveJob),
          static_cast<BackgroundJobBase*>(&m_exportJob),
          static_cast<BackgroundJobBase*>(&m_reportJob)})
        connect(job, &BackgroundJobBase::progressChanged, this, &ReportBrowser::showProgress);
    // The timer hides the panel once a finished line has been shown long enough; setBusy stops it,
    // so a new operation's panel is not hidden partway through.
    m_finishedLineTimer.setSingleShot(true);
    connect(&m_finishedLineTimer, &QTimer::timeout, m_progressPanel, &QWidget::hide);
}

// Example: a 1920x1080 screen at 0,0 and the main window at 50,50 sized 499x336 (right edge 548).
// Room is 1904x1040, size is 1440x810 (three quarters of the screen, above MinimumSize). Left is
// min(556, 1904-1440=464) = 464 and top is min(50, 230) = 50, so the window covers the main window
// from x 464. On a 1024x768 screen the size becomes 1008x650 and left becomes 0.
QRect ReportBrowser::defaultGeometry(const QRect& screen, const QRect& mainWindow) {
    // At least MinimumSize, more on a large screen, but never more than the screen holds (less
    // room for the frame and the title bar).
    const QSize room(screen.width() - 16, screen.height() - 40);
    const QSize size(
        std::min(std::max(MinimumSize.width(), screen.width() * 3 / 4), room.width()),
        std::min(std::max(MinimumSize.height(), screen.height() * 3 / 4), room.height()));
    // Beside the main window when there is room, else as far right as the screen allows, which
    // covers the main window's right part on a smaller screen; the main window's left part with
    // its buttons stays visible where the screen is wide enough.
    const int left = std::max(screen.left(), std::min(mainWindow.right() + 8,
                                                      screen.left() + room.width() - size.width()));
    const int top = std::max(
        screen.top(), std::min(mainWindow.top(), screen.top() + room.height() - size.height()));
    return {QPoint(left, top), size};
}

// Uses the frame of the visible top-level window named 主窗口, if there is one, and falls back to its
// designed rectangle otherwise. The screen is the one under that rectangle's centre, else this
// window's screen, else a 1024x768 area.
void ReportBrowser::placeByDefault() {
    // The main window where it stands (its designed place while it is not shown).
    QRect mainWindow(50, 50, 499, 336);
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->objectName() == QStringLiteral("主窗口") &&
            window->isVisible())
            mainWindow = window->frameGeometry();
    // screenAt gives null when the point lies on no screen.
    const QScreen* screen = QGuiApplication::screenAt(mainWindow.center());
    if (!screen)
        screen = this->screen();
    const QRect placed =
        defaultGeometry(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768), mainWindow);
    move(placed.topLeft());
    resize(placed.size());
}

// The jobs stop and wait for their workers as they go; no result is delivered any more. The
// views read their grids (their column count too) until they are gone, so they go before the
// book; the verdict controls hear no more tab changes meanwhile.
ReportBrowser::~ReportBrowser() {
    // Disconnecting first keeps applyFilter from running while pages are taken out and deleted one
    // by one.
    disconnect(m_tabs, nullptr, m_verdicts, nullptr);
    // Each page is taken out of the tab widget before it is deleted, the last tab first.
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(m_tabs->count() - 1);
        m_tabs->removeTab(m_tabs->count() - 1);
        delete page;
    }
}

bool ReportBrowser::busy() const {
    return m_loadJob.active() || m_saveJob.active() || m_exportJob.active() || m_reportJob.active();
}

// The geometries here are the designed ones; LayoutReportWindow later resizes the tabs to the
// window and moves the progress panel.
void ReportBrowser::buildControls() {
    m_toolbar = placed(new QToolBar(this), QStringLiteral("工具条"), 8, 8, 298, 28);
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setStyleSheet(
        QStringLiteral("QToolBar { spacing: 0px; } QToolButton { padding: 1px; }"));
    // The order fixes each button's index: toolbarItemClicked maps 0 to open through 5 to report,
    // so reordering these entries changes what each button does.
    const std::pair<QStyle::StandardPixmap, QString> items[] = {
        {QStyle::SP_DialogOpenButton, QStringLiteral("打开")},
        {QStyle::SP_DialogSaveButton, QStringLiteral("保存")},
        {QStyle::SP_FileDialogDetailedView, QStringLiteral("导出")},
        {QStyle::SP_FileDialogContentsView, QStringLiteral("打印")},
        {QStyle::SP_DialogHelpButton, QStringLiteral("帮助")},
        {QStyle::SP_FileIcon, QStringLiteral("报告")},
    };
    // Six picture buttons with captions fit the toolbar's 298 pixels at 48 pixels each.
    m_toolbar->setContentsMargins(0, 0, 0, 0);
    for (const auto& [icon, text] : items) {
        QAction* action = m_toolbar->addAction(style()->standardIcon(icon), text);
        m_toolbar->widgetForAction(action)->setFixedWidth(48);
    }
    // The index comes from the action's position among the toolbar's actions.
    connect(m_toolbar, &QToolBar::actionTriggered, this,
            [this](QAction* action) { toolbarItemClicked(m_toolbar->actions().indexOf(action)); });

    m_tabs = placed(new QTabWidget(this), QStringLiteral("高级选择夹1"), 0, 37, 496, 247);
    // The charts are drawn only when their tab becomes current; -1 arrives when the tab widget has
    // just been emptied.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab >= 0 && m_tabs->widget(tab) == chartsTab())
            refreshCharts();
    });

    // Hidden until setBusy or showFinishedLine shows it; filling its background keeps the grid
    // under it from showing through.
    m_progressPanel = placed(new QGroupBox(QStringLiteral("正在打开文件"), this),
                             QStringLiteral("分组框1"), 200, 264, 296, 40);
    m_progressPanel->setAutoFillBackground(true);
    m_progressBar =
        placed(new QProgressBar(m_progressPanel), QStringLiteral("进度条1"), 8, 16, 280, 16);
    m_progressBar->setTextVisible(false);
    m_progressPanel->hide();

    m_editMenu = new QMenu(QStringLiteral("编辑"), this);
    m_editMenu->setObjectName(QStringLiteral("编辑"));
    QAction* copy = m_editMenu->addAction(QStringLiteral("复制"));
    QAction* paste = m_editMenu->addAction(QStringLiteral("粘贴"));
    // Copy and paste act on the current tab's grid view and do nothing on the charts tab.
    connect(copy, &QAction::triggered, this, [this] {
        if (ReportGridView* view = gridView(m_tabs->currentIndex()))
            view->copySelection();
    });
    connect(paste, &QAction::triggered, this, [this] {
        if (ReportGridView* view = gridView(m_tabs->currentIndex()))
            view->paste();
    });

    // VerdictControls gets callbacks instead of stored pointers, so it always reaches the current
    // book, view, tab caption, file and busy state. The last callback reloads every grid view.
    m_verdicts = new VerdictControls({[this]() -> ReportBook& { return *m_book; },
                                      [this] { return gridView(m_tabs->currentIndex()); },
                                      [this] { return m_tabs->tabText(m_tabs->currentIndex()); },
                                      [this] { return m_file; }, [this] { return busy(); },
                                      [this] {
                                          for (int t = 0; t < m_tabs->count(); ++t)
                                              if (ReportGridView* view = gridView(t))
                                                  view->reload();
                                      }},
                                     m_state, m_prompter, m_dialogs, *this);
    m_verdicts->addTo(*m_editMenu);
    // Connected after the charts lambda, so on a tab change the charts are refreshed before the
    // verdict filter is applied.
    connect(m_tabs, &QTabWidget::currentChanged, m_verdicts, &VerdictControls::applyFilter);
}

// Null for the charts tab and for an index with no page, since the cast fails on either.
ReportGridView* ReportBrowser::gridView(int tab) const {
    return qobject_cast<ReportGridView*>(m_tabs->widget(tab));
}

// Relies on the charts tab being last, which showBook ensures; null when the book holds no reports
// or there are no tabs.
ChartsTab* ReportBrowser::chartsTab() const {
    return qobject_cast<ChartsTab*>(m_tabs->widget(m_tabs->count() - 1));
}

void ReportBrowser::showBook() {
    // Kept so that the rebuilt tabs can return to the tab shown before.
    const int current = m_tabs->currentIndex();
    // The views hold the grids of the book they were made for: they go before a new book is
    // shown.
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(m_tabs->count() - 1);
        m_tabs->removeTab(m_tabs->count() - 1);
        delete page;
    }
    for (int t = 0; t < m_book->tabCount(); ++t) {
        auto* view = new ReportGridView(m_book->grid(t), *m_editMenu);
        view->setObjectName(QStringLiteral("高级表格%1").arg(t + 1));
        // A run's results are shown while their load job is still active, so the new views come up
        // locked like the others.
        view->setLocked(busy());
        connect(view, &ReportGridView::edited, this, &ReportBrowser::edited);
        m_tabs->addTab(view, m_book->caption(t));
        // Column widths are remembered per tab caption.
        view->rememberWidths(ReportViewSettings::of(m_state.programFolder), m_book->caption(t));
        // Only tabs whose caption SelectedRowChart accepts track the current row; the view's row
        // is turned into a grid row before it is stored for refreshCharts.
        if (SelectedRowChart::fits(m_book->caption(t)))
            connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this, t](const QModelIndex& current) {
                        m_selectedTab = t;
                        m_selectedRow = ReportGridModel::gridRow(current.row());
                    });
    }
    // The charts follow the book shown: a new book forgets the row selected in the last one.
    m_selectedTab = m_selectedRow = -1;
    // Added after all report tabs, so it is always last, as chartsTab expects.
    if (m_book->holdsReports()) {
        auto* charts = new ChartsTab(m_dialogs, m_prompter);
        charts->setFolder(m_state.programFolder.workbookFolder());
        m_tabs->addTab(charts, ChartsTab::caption());
    }
    // Back to the tab shown before (the charts are drawn as their tab becomes current).
    if (current > 0 && current < m_tabs->count())
        m_tabs->setCurrentIndex(current);
    LayoutReportWindow();
    if (m_verdicts)
        m_verdicts->applyFilter();
}

// The chart of the selected row is drawn only while the remembered tab exists in the shown book;
// the overview chart is drawn every time.
void ReportBrowser::refreshCharts() {
    ChartsTab* charts = chartsTab();
    if (!charts)
        return;
    std::optional<Chart> selected;
    if (m_selectedTab >= 0 && m_selectedTab < m_book->tabCount())
        selected = SelectedRowChart::forRow(
            m_book->grid(m_selectedTab), m_book->caption(m_selectedTab), m_selectedRow, m_database);
    charts->showCharts(std::move(selected), SelectedRowChart::overview(*m_book, m_database));
}

// The panel's x comes from its current width, so a panel widened by showFinishedLine stays
// centred; its y comes from the layout.
void ReportBrowser::LayoutReportWindow() {
    const ReportWindowLayout layout = ReportWindowLayout::forWindow(frameGeometry().size());
    m_tabs->resize(layout.tabControl);
    // Centred like the designed panel, also while it is widened for a finished line.
    m_progressPanel->move((frameGeometry().width() - m_progressPanel->width()) / 2,
                          layout.progressPanel.y());
}

void ReportBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutReportWindow();
}

void ReportBrowser::edited() {
    m_unsaved = true;
}

// Ignored while busy; an index outside 0 to 5 does nothing.
void ReportBrowser::toolbarItemClicked(int index) {
    if (busy())
        return;
    switch (index) {
    case 0:
        openCommand();
        break;
    case 1:
        saveCommand();
        break;
    case 2:
        exportCommand();
        break;
    case 3:
        printCommand();
        break;
    case 4:
        helpCommand();
        break;
    case 5:
        reportCommand();
        break;
    default:
        break;
    }
}

void ReportBrowser::openCommand() {
    if (busy())
        return;
    // Cancelling the question leaves the shown reports, the file and the unsaved flag untouched.
    if (m_unsaved &&
        m_prompter.prompt(PromptIcon::Question, PromptButtons::OkCancel, Ask,
                          QStringLiteral("报表没有保存，确认要打开新文件吗？")) != PromptAnswer::Ok)
        return;
    const QString path =
        m_dialogs.openFile(this, QStringLiteral("打开文件"), DatabaseFilter, saveFolder());
    if (path.isEmpty())
        return;
    openFile(path);
}

void ReportBrowser::openFile(const QString& path) {
    // Files this program did not produce are refused before any job starts.
    if (!IsCheckDatabase(path)) {
        m_prompter.tell(PromptIcon::Question, QStringLiteral("错误提示"),
                        QStringLiteral("选择的文件不是本软件生成的检查表文件"));
        return;
    }
    load(path, LoadPurpose::Open, false);
}

void ReportBrowser::showRunResults(const QString& path, bool dropFile) {
    // The run's results are not saved anywhere yet.
    m_unsaved = true;
    // While an operation runs, the load waits in m_pending and operationEnded replays it. A second
    // call while busy replaces the first one, so only the latest run's results get shown.
    if (busy()) {
        m_pending = [this, path, dropFile] { showRunResults(path, dropFile); };
        return;
    }
    load(path, LoadPurpose::RunResults, dropFile);
}

void ReportBrowser::load(const QString& path, LoadPurpose purpose, bool dropFile) {
    // The tolerance is copied so that the worker never reads m_state.
    const float tolerance = m_state.settings.priceTolerance;
    m_progressPanel->setTitle(QStringLiteral("正在打开文件"));
    runInBackground<Loaded>(
        m_loadJob,
        [path, tolerance](Progress& progress) {
            // The worker fills a book of its own; the shown book is never touched from the worker
            // thread.
            Loaded loaded{{}, std::make_shared<ReportBook>()};
            BuildReportTabs(*loaded.book);
            loaded.result = LoadCheckDatabase(*loaded.book, path, tolerance, progress);
            return loaded;
        },
        [this, path, purpose, dropFile](Loaded loaded) {
            const LoadResult& result = loaded.result;
            if (result.loaded()) {
                // The old book is held in the local until the end of this block, so the views that
                // showBook deletes can still read it.
                const std::shared_ptr<ReportBook> shown =
                    std::exchange(m_book, std::move(loaded.book));
                // A dropped file is about to be deleted, so no database is kept for the charts and
                // the review report.
                m_database = dropFile ? QString() : path;
                showBook();
            } else if (result.outcome.isFailed()) {
                const Notice& reason = result.outcome.reason();
                m_prompter.tell(reason.icon, reason.title, reason.text);
            }
            // An open changes the caption, the file and the flag only when it loaded; a failed or
            // stopped open leaves them as they were.
            if (purpose == LoadPurpose::Open) {
                // Only reports that were read replace the shown ones, their file and their flag.
                if (result.loaded()) {
                    setWindowTitle(captionFor(path));
                    m_unsaved = false;
                    m_file = path;
                }
            } else {
                // Run results keep the unsaved flag unless the load was stopped; the file is
                // forgotten when it is dropped, since it is about to be deleted.
                if (result.loaded() && !dropFile)
                    setWindowTitle(captionFor(path));
                if (result.loaded())
                    m_file = dropFile ? QString() : path;
                // The run's results are not saved anywhere yet (a load stopped by closing the
                // window shows none).
                if (!result.outcome.isStopped())
                    m_unsaved = true;
                // The file is deleted even when loading failed.
                if (dropFile)
                    RemoveDatabaseFiles(path, &m_droppedFiles);
            }
        });
    // A run's results replace what is shown at once: the tabs are rebuilt (while the worker
    // reads already) and the reports arrive when the worker has read them. An open keeps the
    // shown reports until the new ones are read.
    if (purpose == LoadPurpose::RunResults) {
        // The empty book with its tabs is shown at once, while the worker is still reading the
        // run's file.
        auto empty = std::make_shared<ReportBook>();
        BuildReportTabs(*empty);
        // The old book stays until its views are gone: they read it while they go.
        const std::shared_ptr<ReportBook> shown = std::exchange(m_book, std::move(empty));
        showBook();
    }
}

// Save and the review report both refuse a book without check reports.
bool ReportBrowser::refusedWithoutReports() {
    if (m_book->holdsReports())
        return false;
    m_prompter.tell(PromptIcon::Question, QStringLiteral("错误提示："),
                    QStringLiteral("非一致性检查报表"));
    return true;
}

void ReportBrowser::saveCommand() {
    if (busy())
        return;
    if (refusedWithoutReports())
        return;
    const QString path = m_dialogs.saveFile(this, QStringLiteral("保存文件"), DatabaseFilter,
                                            saveFolder(), QStringLiteral("mdb"));
    if (path.isEmpty())
        return;
    // Saving starts from the template file in the program's data folder.
    const QString templatePath = m_state.programFolder.dataFile(QStringLiteral("access02.dat"));
    m_progressPanel->setTitle(QStringLiteral("正在保存文件"));
    // The worker gets the shown book as a constant book and a copy of the current file path, taken
    // when the save starts.
    runInBackground<SaveResult>(
        m_saveJob,
        [book = std::shared_ptr<const ReportBook>(m_book), path, templatePath,
         source = m_file](Progress& progress) {
            return SaveReports(*book, path, templatePath, progress, source);
        },
        [this, path](SaveResult result) {
            // A stopped save shows nothing; only a failure is told.
            if (!result.saved()) {
                if (const Notice& reason = result.outcome.reason(); result.outcome.isFailed())
                    m_prompter.tell(reason.icon, reason.title, reason.text);
                return;
            }
            m_unsaved = false;
            // The saved file holds the verdicts now; further ones go there, as its caption says.
            m_file = path;
            setWindowTitle(captionFor(path));
            rememberSaveFolder(path);
            showFinishedLine(QStringLiteral("已保存到 ") + QDir::toNativeSeparators(path));
            // Rows that could not be saved are reported after the success line.
            if (const QString rejected = RejectedRowsMessage(result); !rejected.isEmpty())
                m_prompter.tell(PromptIcon::Question, QStringLiteral("错误提示："), rejected);
        });
}

void ReportBrowser::exportCommand() {
    if (busy())
        return;
    const QString path =
        m_dialogs.saveFile(this, QStringLiteral("保存文件"),
                           QStringLiteral("EXCEL文件(*.xls);;EXCEL 2007文件(*.xlsx)"),
                           m_state.programFolder.workbookFolder(), QStringLiteral("xls"));
    if (path.isEmpty())
        return;
    const QString templatePath = m_state.programFolder.dataFile(QStringLiteral("excel01.dat"));
    m_progressPanel->setTitle(QStringLiteral("正在保存文件"));
    runInBackground<ExportResult>(
        m_exportJob,
        [book = std::shared_ptr<const ReportBook>(m_book), path, templatePath](Progress& progress) {
            return ExportReports(*book, path, templatePath, progress);
        },
        [this, path](ExportResult result) {
            const Outcome& outcome = result.outcome;
            if (outcome.isFailed()) {
                const Notice& reason = outcome.reason();
                m_prompter.tell(reason.icon, reason.title, reason.text);
                return;
            }
            // The finished line appears only for a finished export; notices are shown after any
            // export that did not fail.
            if (outcome.isFinished())
                showFinishedLine(QStringLiteral("已导出到 ") + QDir::toNativeSeparators(path));
            for (const Notice& notice : outcome.notices())
                m_prompter.tell(notice.icon, notice.title, notice.text);
        });
}

void ReportBrowser::printCommand() {
    if (busy())
        return;
    const int tab = m_tabs->currentIndex();
    if (ReportGridView* view = gridView(tab))
        ShowReportPrintPreview(*view, m_book->caption(tab), this);
}

void ReportBrowser::helpCommand() {
    // The program's caption, as the main window shows it.
    AboutWindow::open(ProgramVersion::Name + u' ' + ProgramVersion::Number, m_state, m_prompter,
                      this);
}

void ReportBrowser::reportCommand() {
    if (busy())
        return;
    if (refusedWithoutReports())
        return;
    const QString chosen = m_dialogs.saveFile(
        this, QStringLiteral("保存清标报告"), QStringLiteral("PDF文件(*.pdf);;PDF和ODT文件(*.odt)"),
        m_state.programFolder.workbookFolder(), QStringLiteral("pdf"));
    if (chosen.isEmpty())
        return;
    // A name ending in .odt asks for both: the ODT there and the PDF beside it.
    QString pdf = chosen;
    QString odt;
    // Example: choosing bid.odt writes bid.odt and bid.pdf beside it; choosing bid.pdf writes only
    // the PDF.
    if (chosen.endsWith(QStringLiteral(".odt"), Qt::CaseInsensitive)) {
        odt = chosen;
        pdf = chosen.chopped(4) + QStringLiteral(".pdf");
    }
    ReviewReport::Options options;
    options.date = QDate::currentDate();
    options.programVersion = ProgramVersion::Number;
    m_progressPanel->setTitle(QStringLiteral("正在生成清标报告"));
    // The book and the database path are captured when the job starts, so showing another book
    // later does not affect the report being written.
    runInBackground<ReviewReport::WriteResult>(
        m_reportJob,
        [book = std::shared_ptr<const ReportBook>(m_book), database = m_database, options, pdf,
         odt](Progress& progress) {
            progress.setStatus(QStringLiteral("正在生成清标报告"));
            return ReviewReport::writeReport(*book, database, options, pdf, odt);
        },
        [this, pdf, odt](ReviewReport::WriteResult result) {
            const Outcome& outcome = result.outcome;
            if (outcome.isFailed()) {
                const Notice& reason = outcome.reason();
                m_prompter.tell(reason.icon, reason.title, reason.text);
                return;
            }
            if (outcome.isFinished())
                showFinishedLine(
                    QStringLiteral("清标报告已保存到 ") + QDir::toNativeSeparators(pdf) +
                    (odt.isEmpty() ? QString()
                                   : QStringLiteral("、") + QDir::toNativeSeparators(odt)));
            for (const Notice& notice : outcome.notices())
                m_prompter.tell(notice.icon, notice.title, notice.text);
        });
}

template <typename Result>
void ReportBrowser::runInBackground(BackgroundJob<Result>& job,
                                    std::function<Result(Progress&)> work,
                                    std::function<void(Result)> done) {
    // Locking happens before the job starts. On completion, busy is cleared before the result is
    // handled, so the handler's finished line is not hidden again. operationEnded runs last, so a
    // waiting load or a deferred close comes only after the result is handled.
    setBusy(true);
    job.start(
        [work = std::move(work)](BackgroundJobBase::Context& context) { return work(context); },
        [this, done = std::move(done)](Result result) {
            setBusy(false);
            done(std::move(result));
            operationEnded();
        });
}

void ReportBrowser::operationEnded() {
    emit operationFinished();
    // A deferred close wins, and the waiting run results are dropped. m_pending is emptied before
    // the pending call runs, so that call can queue a new one.
    if (m_closeWhenIdle) {
        m_closeWhenIdle = false;
        m_pending = nullptr;
        close();
    } else if (auto pending = std::exchange(m_pending, nullptr)) {
        pending();
    }
}

void ReportBrowser::setBusy(bool busy) {
    m_toolbar->setEnabled(!busy);
    for (int t = 0; t < m_tabs->count(); ++t)
        if (ReportGridView* view = gridView(t))
            view->setLocked(busy);
    if (busy) {
        // The panel as designed again, after a finished line.
        m_finishedLineTimer.stop();
        m_progressPanel->resize(ReportWindowLayout::ProgressPanelSize);
        m_progressBar->resize(ReportWindowLayout::ProgressPanelSize.width() - 16,
                              m_progressBar->height());
        LayoutReportWindow();
        // A 0 to 0 range makes the bar indeterminate until showProgress gives it a real range.
        m_progressBar->setRange(0, 0);
        m_progressPanel->raise();
        m_progressPanel->show();
    } else {
        m_progressPanel->hide();
        m_progressBar->setRange(0, 1);
        m_progressBar->setValue(0);
    }
}

void ReportBrowser::showProgress(const QString& status, qint64 maximum, qint64 position) {
    if (!status.isEmpty() && status != m_progressPanel->title())
        m_progressPanel->setTitle(status);
    // The bar counts in int; long reports are shown in proportion.
    const int scale = maximum > 1'000'000'000 ? 1000 : 1;
    // Example: a maximum of 3,000,000,000 exceeds what an int holds, so it is shown as 3,000,000
    // with the position divided the same way. The position is capped at the maximum, so the bar
    // never runs past full.
    m_progressBar->setRange(0, static_cast<int>(maximum / scale));
    m_progressBar->setValue(static_cast<int>(std::min(position, maximum) / scale));
}

void ReportBrowser::closeEvent(QCloseEvent* event) {
    // Each job is asked to stop and the close is ignored; operationEnded calls close() again once
    // the job has ended, and that call goes through the unsaved question below.
    if (busy()) {
        // The operation stops at its next row; the window closes (asking first if need be)
        // once it has.
        m_closeWhenIdle = true;
        m_loadJob.requestStop();
        m_saveJob.requestStop();
        m_exportJob.requestStop();
        m_reportJob.requestStop();
        event->ignore();
        return;
    }
    if (m_unsaved &&
        m_prompter.prompt(PromptIcon::Question, PromptButtons::OkCancel, Ask,
                          QStringLiteral("报表没有保存，确认要离开吗？")) != PromptAnswer::Ok) {
        event->ignore();
        return;
    }
    // The geometry is stored only when the close goes ahead.
    ReportViewSettings::of(m_state.programFolder).saveGeometry(*this);
    event->accept();
}

void ReportBrowser::showFinishedLine(const QString& line) {
    // Wide enough for the whole line (within the window), with a full bar below it.
    const int wanted = m_progressPanel->fontMetrics().horizontalAdvance(line) + 40;
    // Example: a 500-pixel line wants 540 pixels, clamped between the designed width and the
    // window width less 16. Taking the max keeps the upper bound at least the lower one, as
    // std::clamp requires, even in a narrow window.
    const int width =
        std::clamp(wanted, ReportWindowLayout::ProgressPanelSize.width(),
                   std::max(ReportWindowLayout::ProgressPanelSize.width(), this->width() - 16));
    m_progressPanel->setTitle(line);
    m_progressPanel->setToolTip(line);
    m_progressPanel->resize(width, ReportWindowLayout::ProgressPanelSize.height());
    m_progressBar->resize(width - 16, m_progressBar->height());
    m_progressBar->setRange(0, 1);
    m_progressBar->setValue(1);
    LayoutReportWindow();
    m_progressPanel->raise();
    m_progressPanel->show();
    // Restarting the timer gives a repeated finished line its full time again.
    m_finishedLineTimer.start(FinishedLineMs);
}

QString ReportBrowser::saveFolder() const {
    // This session's folder is used only while it still exists as a directory; otherwise the
    // settings file is read, with the database folder as its fallback.
    if (!m_dialogs.lastSaveFolder().isEmpty() && QFileInfo(m_dialogs.lastSaveFolder()).isDir())
        return m_dialogs.lastSaveFolder();
    return LastSaveFolder::read(m_state.programFolder.settingsFile(),
                                m_state.programFolder.databaseFolder());
}

void ReportBrowser::rememberSaveFolder(const QString& savedFile) {
    const QString folder = QFileInfo(savedFile).absolutePath();
    m_dialogs.setLastSaveFolder(folder);
    // Both this session's dialogs and the settings file learn the folder, so later sessions start
    // there too.
    LastSaveFolder::remember(m_state.programFolder.settingsFile(), folder);
}
