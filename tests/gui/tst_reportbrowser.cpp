// The report browser window: its controls, the open, save and print commands, the hand-over
// of a run's results, editing and the clipboard, and closing.

#include "appstate.h"
#include "chartstab.h"
#include "connection.h"
#include "inifile.h"
#include "loadcheckdatabase.h"
#include "mainwindow.h"
#include "reportbook.h"
#include "reportbrowser.h"
#include "reportgrid.h"
#include "reportgridmodel.h"
#include "reportgridview.h"
#include "reportlayout.h"
#include "reportprintpreview.h"
#include "reportviewsettings.h"
#include "sampledatabase.h"
#include "scriptedfiledialogs.h"
#include "scriptedpathchooser.h"
#include "scriptedprompter.h"
#include "testfolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QPdfWriter>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

const QString NotAReport = QStringLiteral("非一致性检查报表");
const QString NotOurFile = QStringLiteral("选择的文件不是本软件生成的检查表文件");
const QString LeaveUnsaved = QStringLiteral("报表没有保存，确认要离开吗？");
const QString OpenUnsaved = QStringLiteral("报表没有保存，确认要打开新文件吗？");
const QString DatabaseFilter = QStringLiteral("检查数据库文件(*.mdb)");

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A browser over a temporary program folder with scripted prompts and dialogs.
struct Fixture {
    Fixture() {
        state.programFolder = folder.programFolder();
        state.settings.priceTolerance = 0.5f;
        browser = std::make_unique<ReportBrowser>(state, prompter, dialogs);
        browser->show();
    }

    // A CheckDatabase of two bids in the program's database folder.
    QString sample(const QString& name = QStringLiteral("sample.mdb")) const {
        return SampleDatabase::create(state.programFolder.databaseFolder(), name);
    }

    // 1 while the browser shows unsaved reports, else 0.
    int reportDirty() const { return browser->unsaved() ? 1 : 0; }

    bool waitIdle() const {
        return QTest::qWaitFor([this] { return !browser->busy(); }, 30000);
    }

    bool openLoaded(const QString& path) {
        dialogs.answerNext(path);
        browser->toolbarItemClicked(0);
        return waitIdle();
    }

    // What the browser shows: tab captions, the texts of every grid's first rows, the window's
    // caption and the unsaved flag. The tab 图表 after the grids is a view of them.
    struct Shown {
        QStringList tabs;
        QStringList cells;
        QString title;
        bool unsaved = false;
    };
    Shown shown() const {
        Shown now{captions(), {}, browser->windowTitle(), browser->unsaved()};
        for (int t = 0; t < browser->book().tabCount(); ++t) {
            const QAbstractItemModel* model = browser->gridView(t)->model();
            for (int r = 0; r < std::min(model->rowCount(), 20); ++r) {
                QStringList row;
                for (int c = 0; c < model->columnCount(); ++c)
                    row << model->data(model->index(r, c), Qt::DisplayRole).toString();
                now.cells << row.join(u'|');
            }
        }
        return now;
    }

    // The progress panel, and the line it shows after a save or an export (empty while hidden).
    QGroupBox* panel() const { return browser->findChild<QGroupBox*>(QStringLiteral("分组框1")); }
    QString panelLine() const { return panel()->isVisible() ? panel()->title() : QString(); }

    QStringList captions() const {
        QStringList list;
        for (int t = 0; t < browser->tabs().count(); ++t)
            list << browser->tabs().tabText(t);
        return list;
    }

    TestFolder folder;
    AppState state;
    ScriptedPrompter prompter;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<ReportBrowser> browser;
};

} // namespace

class TestReportBrowser : public QObject {
    Q_OBJECT
private slots:
    void createdEmpty();
    void opensLargeBesideTheMainWindow_data();
    void opensLargeBesideTheMainWindow();
    void reportButtonShowsTheNewestDatabase();
    void toolbarAndLayout();
    void openShowsReports();
    void openDatabaseMadeBeforeTheAnalyses();
    void openRefusesOtherFiles_data();
    void openRefusesOtherFiles();
    void openAsksBeforeDroppingUnsavedReports();
    void failedOrStoppedOpenChangesNothing_data();
    void failedOrStoppedOpenChangesNothing();
    void stopDuringOperationDeliversOneResult_data();
    void stopDuringOperationDeliversOneResult();
    void editingMarksUnsavedAndNumbersStayNumbers();
    void copyAndPaste();
    void saveWritesFileAndCaption();
    void failedSaveKeepsFileAndDirtyFlag();
    void dialogsStartWhereTheLastSaveWent();
    void exportWritesWorkbook_data();
    void exportWritesWorkbook();
    void closePrompt_data();
    void closePrompt();
    void runResults_data();
    void runResults();
    void runResultsWithBrowserOpenNoticeFirst();
    void printPagesRepeatHeadersAndContinueColumns();
    void printedPagesOfWideTabs_data();
    void printedPagesOfWideTabs();
    void columnsShowTheirTextsAndFieldNames();
    void longTextIsCutWithTooltip();
    void draggedWidthsAndPlaceAreRemembered();
};

void TestReportBrowser::createdEmpty() {
    Fixture f;
    QCOMPARE(f.browser->windowTitle(), QStringLiteral("标书报表浏览器"));
    QCOMPARE(f.browser->tabs().count(), 1);
    QVERIFY(f.browser->tabs().tabText(0) != ReportLayout::catalogueCaption());
    ReportGridView* view = f.browser->gridView(0);
    QVERIFY(view);
    QCOMPARE(view->objectName(), QStringLiteral("高级表格1"));
    // 98 spare rows below no data; letters over the columns, row numbers from 2.
    QCOMPARE(view->model()->rowCount(), 98);
    QCOMPARE(view->model()->columnCount(), 18);
    QVERIFY(view->model()->headerData(0, Qt::Horizontal).toString().startsWith(u'A'));
    QVERIFY(view->model()->headerData(17, Qt::Horizontal).toString().startsWith(u'R'));
    QCOMPARE(view->model()->headerData(0, Qt::Vertical).toInt(), 2);
    QCOMPARE(f.reportDirty(), 0);
    QVERIFY(!f.browser->findChild<QGroupBox*>(QStringLiteral("分组框1"))->isVisible());

    f.browser->toolbarItemClicked(1);
    QCOMPARE(f.prompter.texts(), QStringList{NotAReport});
    QCOMPARE(f.prompter.messages().first().title, QStringLiteral("错误提示："));
    QVERIFY(f.dialogs.requests().isEmpty());
}

void TestReportBrowser::opensLargeBesideTheMainWindow_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("expected");
    const QRect mainWindow(50, 50, 499, 336);
    // Beside the main window where the screen is wide enough, else as far right as it goes
    // (over the main window's right part); never taller or wider than the screen holds.
    QTest::newRow("wide screen") << QRect(0, 0, 2560, 1440) << QRect(556, 50, 1920, 1080);
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << QRect(464, 50, 1440, 810);
    QTest::newRow("1600x1000") << QRect(0, 0, 1600, 1000) << QRect(384, 50, 1200, 750);
    QTest::newRow("1366x768") << QRect(0, 0, 1366, 768) << QRect(250, 50, 1100, 650);
    QTest::newRow("1024x768, panel on top") << QRect(0, 30, 1024, 738) << QRect(0, 50, 1008, 650);
    QTest::newRow("800x600") << QRect(0, 0, 800, 600) << QRect(0, 0, 784, 560);
}

void TestReportBrowser::opensLargeBesideTheMainWindow() {
    QFETCH(QRect, screen);
    QFETCH(QRect, expected);
    const QRect mainWindow(50, 50, 499, 336);
    const QRect placed = ReportBrowser::defaultGeometry(screen, mainWindow);
    QCOMPARE(placed, expected);
    QVERIFY(placed.width() >= std::min(1100, screen.width() - 16));
    QVERIFY(placed.height() >= std::min(650, screen.height() - 40));
    QVERIFY(screen.contains(placed));
    // The main window's left half (its check button's left edge) stays visible when the screen
    // is wide enough for both.
    if (screen.width() >= 1366)
        QVERIFY(placed.left() >= mainWindow.left() + 200);

    // A browser opens so, on the screen it is shown on.
    Fixture f;
    const QRect available = f.browser->screen()->availableGeometry();
    QCOMPARE(f.browser->size(), ReportBrowser::defaultGeometry(available, mainWindow).size());
    QVERIFY(f.browser->width() >= std::min(1100, available.width() - 16));
    QVERIFY(f.browser->height() >= std::min(650, available.height() - 40));
}

// 报表浏览器 with nothing loaded shows the newest check database of 生成的数据库; with reports
// shown it only raises the window.
void TestReportBrowser::reportButtonShowsTheNewestDatabase() {
    Fixture f;
    f.browser.reset();
    const QString older = f.sample(QStringLiteral("older.mdb"));
    const QString newer = f.sample(QStringLiteral("newer.mdb"));
    const QString stray = f.state.programFolder.databaseFolder() + QStringLiteral("/stray.mdb");
    {
        QFile file(stray);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database");
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto& [path, age] : {std::pair{older, 300}, {newer, 200}, {stray, 100}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
    }
    ScriptedPathChooser paths;
    MainWindow window(f.state, f.prompter, paths);
    window.setFileDialogs(f.dialogs);
    window.openReportBrowser();
    ReportBrowser* browser = window.reportBrowser();
    QVERIFY(browser);
    QVERIFY(QTest::qWaitFor([browser] { return !browser->busy(); }, 30000));
    QCOMPARE(browser->windowTitle(), ReportBrowser::captionFor(newer));
    QVERIFY(browser->book().holdsReports());
    QCOMPARE(browser->unsaved(), false);
    QVERIFY(f.prompter.texts().isEmpty());
    QVERIFY(f.dialogs.requests().isEmpty());

    // Shown reports stay as they are.
    QVERIFY(QFile::remove(newer));
    window.openReportBrowser();
    QVERIFY(!browser->busy());
    QCOMPARE(browser->windowTitle(), ReportBrowser::captionFor(newer));
}

void TestReportBrowser::toolbarAndLayout() {
    Fixture f;
    auto* toolbar = f.browser->findChild<QToolBar*>(QStringLiteral("工具条"));
    QVERIFY(toolbar);
    QStringList texts;
    for (QAction* action : toolbar->actions())
        texts << action->text();
    QCOMPARE(texts,
             (QStringList{QStringLiteral("打开"), QStringLiteral("保存"), QStringLiteral("导出"),
                          QStringLiteral("打印"), QStringLiteral("帮助"), QStringLiteral("报告")}));
    QCOMPARE(toolbar->geometry(), QRect(8, 8, 298, 28));
    QCOMPARE(f.browser->tabs().objectName(), QStringLiteral("高级选择夹1"));
    QCOMPARE(f.browser->tabs().pos(), QPoint(0, 37));
    auto* bar = f.browser->findChild<QProgressBar*>(QStringLiteral("进度条1"));
    QVERIFY(bar);
    QCOMPARE(bar->geometry(), QRect(8, 16, 280, 16));

    f.browser->resize(600, 400);
    const QSize outer = f.browser->frameGeometry().size();
    QCOMPARE(f.browser->tabs().size(), QSize(outer.width() - 4, outer.height() - 89));
    auto* panel = f.browser->findChild<QGroupBox*>(QStringLiteral("分组框1"));
    QCOMPARE(panel->pos(), QPoint((outer.width() - 296) / 2, (outer.height() - 40) / 2 - 40));
}

void TestReportBrowser::openShowsReports() {
    Fixture f;
    const QString path = f.sample();
    QVERIFY(!path.isEmpty());
    QVERIFY(f.openLoaded(path));
    const ScriptedFileDialogs::Request& request = f.dialogs.requests().first();
    QCOMPARE(request.title, QStringLiteral("打开文件"));
    QCOMPARE(request.filter, DatabaseFilter);
    QCOMPARE(request.folder, f.state.programFolder.databaseFolder());

    QVERIFY(f.prompter.texts().isEmpty());
    QCOMPARE(f.browser->windowTitle(), QStringLiteral("标书报表浏览器   --> ") + path);
    QStringList expected;
    for (int t = 1; t <= ReportLayout::TabCount; ++t)
        if (t != 5 || f.captions().size() == ReportLayout::TabCount + 1)
            expected << ReportLayout::caption(t);
    // After the reports, the charts: a view that is no report page of the book.
    expected << ChartsTab::caption();
    QCOMPARE(f.captions(), expected);
    QCOMPARE(f.browser->book().tabCount(), f.browser->tabs().count() - 1);
    QVERIFY(!f.browser->gridView(f.browser->tabs().count() - 1));
    QCOMPARE(f.browser->chartsTab(), f.browser->tabs().widget(f.browser->tabs().count() - 1));
    QCOMPARE(f.reportDirty(), 0);
    // Every report tab shows its own grid, with the book's rows.
    for (int t = 0; t < f.browser->book().tabCount(); ++t) {
        ReportGridView* view = f.browser->gridView(t);
        QCOMPARE(&view->grid(), &f.browser->book().grid(t));
        QCOMPARE(view->model()->rowCount(), view->grid().rowCount() - 2);
    }
    // The catalogue's counts are red and its notes span columns 2 to 5.
    ReportGridView* catalogue = f.browser->gridView(0);
    QCOMPARE(catalogue->model()
                 ->data(catalogue->model()->index(0, 3), Qt::ForegroundRole)
                 .value<QColor>(),
             QColor(255, 0, 0));
    // The notes (IDs 11..13) come after the analyses (IDs 14..18): grid rows 17..19.
    QCOMPARE(catalogue->columnSpan(15, 1), 4);
    QCOMPARE(catalogue->columnSpan(10, 1), 1);
    // Column widths come from the layout.
    QCOMPARE(f.browser->gridView(1)->horizontalHeader()->sectionSize(0), 212);
}

// A CheckDatabase made before the analyses across bids opens with the tabs it always had; the
// next database with the analyses shows them again.
void TestReportBrowser::openDatabaseMadeBeforeTheAnalyses() {
    Fixture f;
    const QString path = f.sample(QStringLiteral("old.mdb"));
    QVERIFY(!path.isEmpty());
    {
        Connection connection;
        QVERIFY(connection.open(path));
        for (const char* sql :
             {"DROP VIEW 计算检查查询", "DROP VIEW 横向对比查询", "DROP VIEW 雷同分析查询",
              "DROP TABLE 计算检查结果", "DROP TABLE 横向对比结果", "DROP TABLE 雷同分析结果",
              "DELETE FROM 目录表 WHERE ID >= 14"})
            QVERIFY2(connection.execute(QString::fromUtf8(sql)), sql);
    }
    QVERIFY(f.openLoaded(path));
    QVERIFY(f.prompter.texts().isEmpty());
    QStringList expected;
    for (int t = 1; t < ReportLayout::FirstAnalysisTab; ++t)
        if (t != 5 || f.captions().size() == ReportLayout::FirstAnalysisTab)
            expected << ReportLayout::caption(t);
    expected << ChartsTab::caption();
    QCOMPARE(f.captions(), expected);
    QCOMPARE(f.browser->book().tabCount(), f.browser->tabs().count() - 1);
    QVERIFY(f.browser->findChild<ReportGridView*>(
        QStringLiteral("高级表格%1").arg(f.browser->book().tabCount())));
    QVERIFY(!f.browser->findChild<ReportGridView*>(
        QStringLiteral("高级表格%1").arg(f.browser->book().tabCount() + 1)));
    // Its catalogue of thirteen rows has the notes in grid rows 12..14.
    QCOMPARE(f.browser->gridView(0)->columnSpan(10, 1), 4);

    QVERIFY(f.openLoaded(f.sample()));
    QCOMPARE(f.captions().mid(f.captions().size() - 4),
             (QStringList{ReportLayout::caption(9), ReportLayout::caption(10),
                          ReportLayout::caption(11), ChartsTab::caption()}));
}

void TestReportBrowser::openRefusesOtherFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text file named .mdb")
        << QStringLiteral("x.mdb") << QByteArray("not a database");
    QTest::newRow("empty file") << QStringLiteral("empty.mdb") << QByteArray();
}

void TestReportBrowser::openRefusesOtherFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    const QStringList before = f.captions();
    const QString title = f.browser->windowTitle();
    f.prompter.clear();

    QVERIFY(f.openLoaded(f.folder.write(name, bytes)));
    QCOMPARE(f.prompter.texts(), QStringList{NotOurFile});
    QCOMPARE(f.prompter.messages().first().title, QStringLiteral("错误提示"));
    // Refused before the tabs change.
    QCOMPARE(f.captions(), before);
    QCOMPARE(f.browser->windowTitle(), title);
}

void TestReportBrowser::openAsksBeforeDroppingUnsavedReports() {
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    f.browser->setUnsaved(true);
    f.prompter.answerNext(PromptAnswer::Cancel);
    f.browser->toolbarItemClicked(0);
    QCOMPARE(f.prompter.texts(), QStringList{OpenUnsaved});
    QCOMPARE(f.dialogs.requests().size(), 1); // no second dialog
    QCOMPARE(f.reportDirty(), 1);

    f.prompter.answerNext(PromptAnswer::Ok);
    QVERIFY(f.openLoaded(f.sample(QStringLiteral("second.mdb"))));
    QCOMPARE(f.dialogs.requests().size(), 2);
    QCOMPARE(f.reportDirty(), 0);
}

void TestReportBrowser::failedOrStoppedOpenChangesNothing_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("failed: a check database not named .mdb") << false;
    QTest::newRow("stopped by closing the window") << true;
}

// An open that fails after the file was found to be a check database, or that is stopped,
// leaves the reports shown, their edits, the caption and the unsaved flag as they were.
void TestReportBrowser::failedOrStoppedOpenChangesNothing() {
    QFETCH(bool, stop);
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    // An edit: the reports differ from the file's and are unsaved.
    QAbstractItemModel* model = f.browser->gridView(1)->model();
    QVERIFY(model->setData(model->index(0, 6), QStringLiteral("12.375"), Qt::EditRole));
    const Fixture::Shown before = f.shown();
    QVERIFY(before.unsaved);
    f.prompter.clear();
    QSignalSpy finished(f.browser.get(), &ReportBrowser::operationFinished);

    if (stop) {
        f.dialogs.answerNext(f.sample(QStringLiteral("second.mdb")));
        f.prompter.answerNext(PromptAnswer::Ok);     // open over the unsaved reports
        f.prompter.answerNext(PromptAnswer::Cancel); // but do not leave them when closing
        f.browser->toolbarItemClicked(0);
        QVERIFY(f.browser->busy());
        QVERIFY(!f.browser->close());
        QVERIFY(f.waitIdle());
        QCOMPARE(f.prompter.texts(), (QStringList{OpenUnsaved, LeaveUnsaved}));
        QVERIFY(f.browser->isVisible());
    } else {
        // Found to be a check database, refused by the load for its name.
        const QString path = SampleDatabase::create(f.folder.path(), QStringLiteral("sample.db"));
        QVERIFY(!path.isEmpty());
        f.prompter.answerNext(PromptAnswer::Ok);
        QVERIFY(f.openLoaded(path));
        QCOMPARE(f.prompter.texts(),
                 (QStringList{OpenUnsaved, QStringLiteral("选择的不是ACCESS文件(*.mdb)")}));
    }
    QCOMPARE(finished.size(), 1);
    const Fixture::Shown after = f.shown();
    QCOMPARE(after.tabs, before.tabs);
    QCOMPARE(after.cells, before.cells);
    QCOMPARE(after.title, before.title);
    QCOMPARE(after.unsaved, before.unsaved);
    QCOMPARE(model->data(model->index(0, 6), Qt::EditRole).toString(), QStringLiteral("12.375"));
    // The grids take edits again.
    QVERIFY(model->setData(model->index(0, 6), QStringLiteral("1"), Qt::EditRole));
}

void TestReportBrowser::stopDuringOperationDeliversOneResult_data() {
    QTest::addColumn<int>("command"); // toolbar index: 0 打开, 1 保存, 2 导出
    QTest::addColumn<QString>("target");
    QTest::newRow("open") << 0 << QStringLiteral("second.mdb");
    QTest::newRow("save") << 1 << QStringLiteral("保存.mdb");
    QTest::newRow("export") << 2 << QStringLiteral("报表.xls");
}

// Closing the window stops the running operation: it ends once, and the window closes when it
// has.
void TestReportBrowser::stopDuringOperationDeliversOneResult() {
    QFETCH(int, command);
    QFETCH(QString, target);
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    const QString folder = f.folder.path() + QStringLiteral("/输出");
    QVERIFY(QDir().mkpath(folder));
    const QString path = command == 0 ? f.sample(target) : folder + u'/' + target;
    QSignalSpy finished(f.browser.get(), &ReportBrowser::operationFinished);
    f.dialogs.answerNext(path);
    f.browser->toolbarItemClicked(command);
    QVERIFY(f.browser->busy());
    QVERIFY(!f.browser->close());
    QVERIFY(f.waitIdle());
    QTest::qWait(50);

    QCOMPARE(finished.size(), 1);
    QVERIFY(!f.browser->isVisible());
    QVERIFY(f.prompter.texts().isEmpty());
    // A save or export that saw the stop leaves no file; one that ended before it, a whole file.
    // Never a temporary file.
    if (command != 0)
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QFile::exists(path) ? QStringList{target} : QStringList());
}

void TestReportBrowser::editingMarksUnsavedAndNumbersStayNumbers() {
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    ReportGridView* view = f.browser->gridView(1);
    QAbstractItemModel* model = view->model();
    QVERIFY(view->grid().dataRowCount() > 0);
    const QModelIndex price = model->index(0, 6); // column 7, the unit price
    const QString before = model->data(price, Qt::EditRole).toString();

    QVERIFY(!model->setData(price, QStringLiteral("abc"), Qt::EditRole));
    QCOMPARE(model->data(price, Qt::EditRole).toString(), before);
    QCOMPARE(f.reportDirty(), 0);

    QVERIFY(model->setData(price, QStringLiteral("12.375"), Qt::EditRole));
    QCOMPARE(model->data(price, Qt::DisplayRole).toString(), QStringLiteral("12.38"));
    QCOMPARE(model->data(price, Qt::EditRole).toString(), QStringLiteral("12.375"));
    QCOMPARE(f.reportDirty(), 1);

    // Spare rows and the fixed rows take no edits.
    const int spare = view->grid().dataRowCount();
    QVERIFY(!(model->flags(model->index(spare, 0)) & Qt::ItemIsEditable));
}

void TestReportBrowser::copyAndPaste() {
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    ReportGridView* view = f.browser->gridView(1);
    const ReportGrid& grid = view->grid();
    QVERIFY(grid.dataRowCount() >= 2);
    QAbstractItemModel* model = view->model();
    view->selectionModel()->select(QItemSelection(model->index(0, 5), model->index(1, 6)),
                                   QItemSelectionModel::ClearAndSelect);
    view->copySelection();
    const QString expected = grid.text(2, 6) + u'\t' + grid.text(2, 7) + QStringLiteral("\r\n") +
                             grid.text(3, 6) + u'\t' + grid.text(3, 7);
    QCOMPARE(QApplication::clipboard()->text(), expected);

    // A text over a numeric cell keeps the old value; the text cell takes its text.
    const double oldPrice = grid.number(2, 7);
    QApplication::clipboard()->setText(QStringLiteral("吨\t不是数\r\n"));
    view->setCurrentIndex(model->index(0, 5));
    view->paste();
    QCOMPARE(grid.text(2, 6), QStringLiteral("吨"));
    QCOMPARE(grid.number(2, 7), oldPrice);
    QCOMPARE(f.reportDirty(), 1);
}

void TestReportBrowser::saveWritesFileAndCaption() {
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    f.browser->setUnsaved(true);
    const QString target = f.state.programFolder.databaseFolder() + QStringLiteral("/保存.MDB");
    f.dialogs.answerNext(target);
    f.browser->toolbarItemClicked(1);
    QVERIFY(f.waitIdle());
    const ScriptedFileDialogs::Request& request = f.dialogs.requests().last();
    QCOMPARE(request.title, QStringLiteral("保存文件"));
    QCOMPARE(request.filter, DatabaseFilter);
    QCOMPARE(request.defaultSuffix, QStringLiteral("mdb"));
    QVERIFY(f.prompter.texts().isEmpty());
    QCOMPARE(f.reportDirty(), 0);
    QCOMPARE(f.browser->windowTitle(), QStringLiteral("标书报表浏览器   --> ") + target);
    // The save ends with a line naming the file, whole within the window.
    QCOMPARE(f.panelLine(), QStringLiteral("已保存到 ") + QDir::toNativeSeparators(target));
    QVERIFY(f.browser->rect().contains(f.panel()->geometry()));
    QVERIFY(f.panel()->fontMetrics().horizontalAdvance(f.panelLine()) < f.panel()->width());

    // The saved file opens again with the same reports.
    ReportBook reopened;
    BuildReportTabs(reopened);
    SilentProgress progress;
    const LoadResult result = LoadCheckDatabase(reopened, target, 0.5f, progress);
    QVERIFY(result.loaded());
    QVERIFY(result.savedReport);
    QCOMPARE(reopened.tabCount(), f.browser->book().tabCount());
    for (int t = 0; t < reopened.tabCount(); ++t)
        QCOMPARE(reopened.grid(t).dataRowCount(), f.browser->book().grid(t).dataRowCount());
}

void TestReportBrowser::failedSaveKeepsFileAndDirtyFlag() {
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    f.browser->setUnsaved(true);
    const QString target = f.folder.write(QStringLiteral("old.mdb"), "previous contents");
    QVERIFY(QFile::remove(f.state.programFolder.dataFile(QStringLiteral("access02.dat"))));
    f.dialogs.answerNext(target);
    f.browser->toolbarItemClicked(1);
    QVERIFY(f.waitIdle());
    QCOMPARE(f.prompter.texts().size(), 1);
    QVERIFY(f.prompter.texts().first().startsWith(QStringLiteral("复制文件失败")));
    QCOMPARE(fileBytes(target), QByteArray("previous contents"));
    QCOMPARE(f.reportDirty(), 1);
    QCOMPARE(f.panelLine(), QString());
    QVERIFY(!f.browser->windowTitle().contains(QStringLiteral("old.mdb")));
}

// The open and save dialogs start in the folder of the last save, in this session and, through
// the settings file, in the next; without one (or once it is gone) in 生成的数据库.
void TestReportBrowser::dialogsStartWhereTheLastSaveWent() {
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    const QString databases = f.state.programFolder.databaseFolder();
    QCOMPARE(f.dialogs.requests().last().folder, databases);
    const QString elsewhere = QFileInfo(f.folder.write(QStringLiteral("评标/留存/x"), "")).path();
    f.dialogs.answerNext(elsewhere + QStringLiteral("/第一次.mdb"));
    f.browser->toolbarItemClicked(1);
    QVERIFY(f.waitIdle());
    QVERIFY(f.prompter.texts().isEmpty());

    f.browser->toolbarItemClicked(0); // cancelled
    f.browser->toolbarItemClicked(1); // cancelled
    QCOMPARE(f.dialogs.requests().at(2).title, QStringLiteral("打开文件"));
    QCOMPARE(f.dialogs.requests().at(2).folder, elsewhere);
    QCOMPARE(f.dialogs.requests().at(3).title, QStringLiteral("保存文件"));
    QCOMPARE(f.dialogs.requests().at(3).folder, elsewhere);

    // A browser opened again in the same session, and one of a later session (other dialogs,
    // the settings file only).
    for (bool later : {false, true}) {
        ScriptedFileDialogs laterDialogs;
        ScriptedFileDialogs& dialogs = later ? laterDialogs : f.dialogs;
        ReportBrowser again(f.state, f.prompter, dialogs);
        again.openCommand();
        QCOMPARE(dialogs.requests().last().folder, elsewhere);
    }
    QCOMPARE(IniFile(f.state.programFolder.settingsFile())
                 .value(QStringLiteral("设置"), QStringLiteral("上次保存文件夹")),
             elsewhere);

    // A folder that is gone: 生成的数据库 again.
    QVERIFY(QDir(elsewhere).removeRecursively());
    ScriptedFileDialogs laterDialogs;
    ReportBrowser later(f.state, f.prompter, laterDialogs);
    later.openCommand();
    QCOMPARE(laterDialogs.requests().last().folder, databases);
}

void TestReportBrowser::exportWritesWorkbook_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("xls") << QStringLiteral("报表.xls") << QString();
    QTest::newRow("xlsx, capitals") << QStringLiteral("报表.XLSX") << QString();
    QTest::newRow("other extension")
        << QStringLiteral("报表.csv") << QStringLiteral("文件后缀名必须为‘.xls’");
}

void TestReportBrowser::exportWritesWorkbook() {
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    const QString target = f.state.programFolder.workbookFolder() + u'/' + name;
    f.dialogs.answerNext(target);
    f.browser->toolbarItemClicked(2);
    QVERIFY(f.waitIdle());
    const ScriptedFileDialogs::Request& request = f.dialogs.requests().last();
    QCOMPARE(request.title, QStringLiteral("保存文件"));
    QCOMPARE(request.folder, f.state.programFolder.workbookFolder());
    QCOMPARE(request.defaultSuffix, QStringLiteral("xls"));
    QVERIFY(request.filter.startsWith(QStringLiteral("EXCEL文件(*.xls)")));
    QCOMPARE(f.prompter.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    QCOMPARE(QFileInfo(target).size() > 0, refusal.isEmpty());
    QCOMPARE(f.reportDirty(), 0); // an export is not a save
    QCOMPARE(f.panelLine(), refusal.isEmpty()
                                ? QStringLiteral("已导出到 ") + QDir::toNativeSeparators(target)
                                : QString());
}

void TestReportBrowser::closePrompt_data() {
    QTest::addColumn<int>("dirty");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("saved") << 0 << int(PromptAnswer::Cancel) << false << true;
    QTest::newRow("unsaved, cancel") << 1 << int(PromptAnswer::Cancel) << true << false;
    QTest::newRow("unsaved, ok") << 1 << int(PromptAnswer::Ok) << true << true;
}

void TestReportBrowser::closePrompt() {
    QFETCH(int, dirty);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    f.browser->setUnsaved(dirty != 0);
    f.prompter.answerNext(PromptAnswer(answer));
    QCOMPARE(f.browser->close(), closed);
    QCOMPARE(f.prompter.texts(), asked ? QStringList{LeaveUnsaved} : QStringList());
    if (asked)
        QCOMPARE(f.prompter.messages().first().title, QStringLiteral("提示"));
    QCOMPARE(f.browser->isVisible(), !closed);
    QCOMPARE(f.reportDirty(), dirty);
}

void TestReportBrowser::runResults_data() {
    QTest::addColumn<bool>("drop");
    QTest::newRow("keep the file") << false;
    QTest::newRow("drop the file") << true;
}

void TestReportBrowser::runResults() {
    QFETCH(bool, drop);
    Fixture f;
    f.browser.reset();
    ScriptedPathChooser paths;
    MainWindow window(f.state, f.prompter, paths);
    window.setFileDialogs(f.dialogs);
    f.state.settings.dropTemporaryDatabase = drop;
    const QString path = f.sample(QStringLiteral("run.mdb"));
    window.showRunResults(path);
    ReportBrowser* browser = window.reportBrowser();
    QVERIFY(browser);
    QVERIFY(browser->isVisible());
    QVERIFY(QTest::qWaitFor([browser] { return !browser->busy(); }, 30000));
    QVERIFY(f.prompter.texts().isEmpty());
    QCOMPARE(browser->tabs().tabText(1), QStringLiteral("综合单价检查"));
    QVERIFY(browser->book().grid(1).dataRowCount() > 0);
    QCOMPARE(QFile::exists(path), !drop);
    QCOMPARE(browser->windowTitle(),
             drop ? QStringLiteral("标书报表浏览器") : ReportBrowser::captionFor(path));
    // The results are not saved anywhere yet.
    QCOMPARE(browser->unsaved() ? 1 : 0, 1);
    browser->setUnsaved(false);
}

void TestReportBrowser::runResultsWithBrowserOpenNoticeFirst() {
    Fixture f;
    f.browser.reset();
    ScriptedPathChooser paths;
    MainWindow window(f.state, f.prompter, paths);
    window.setFileDialogs(f.dialogs);
    window.openReportBrowser();
    ReportBrowser* browser = window.reportBrowser();
    QVERIFY(browser);
    // A second run arrives while the first one's results are still loading: it waits.
    window.showRunResults(f.sample(QStringLiteral("first.mdb")));
    const QString second = f.sample(QStringLiteral("second.mdb"));
    window.showRunResults(second);
    QCOMPARE(f.prompter.texts(),
             (QStringList{QStringLiteral("报表窗口已打开，按确认钮后将刷新报表窗口。"),
                          QStringLiteral("报表窗口已打开，按确认钮后将刷新报表窗口。")}));
    QCOMPARE(f.prompter.messages().first().title, QStringLiteral("提示："));
    QVERIFY(QTest::qWaitFor([browser] { return !browser->busy(); }, 30000));
    QTest::qWait(50);
    QVERIFY(QTest::qWaitFor([browser] { return !browser->busy(); }, 30000));
    QCOMPARE(browser->windowTitle(), ReportBrowser::captionFor(second));
    QCOMPARE(window.reportBrowser(), browser);
    browser->setUnsaved(false);
}

// The print command's pages are A4 landscape; a range of pages paints only those.
void TestReportBrowser::printPagesRepeatHeadersAndContinueColumns() {
    ReportBook book;
    BuildReportTabs(book);
    ReportGrid& grid = book.grid(1);
    const int rows = 120;
    const int first = grid.appendRows(rows);
    for (int r = 0; r < rows; ++r)
        grid.setText(first + r, 4, QStringLiteral("项目%1").arg(r));
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("tab.pdf")));
    pdf.setResolution(96);
    ReportPrint::setUpPage(pdf);
    QCOMPARE(pdf.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(pdf.pageLayout().pageSize().id(), QPageSize::A4);
    const QString title = QStringLiteral("综合单价检查");
    const ReportPages pages = ReportPrint::pagesFor(grid, title, first, first + rows - 1, pdf);
    // Tab 2 at its on-screen widths fits one page wide.
    QCOMPARE(pages.columnBands.size(), 1);
    QVERIFY(pages.rowBands.size() > 1);
    QCOMPARE(pages.rowBands.first().first, first);
    QCOMPARE(pages.rowBands.last().last, first + rows - 1);
    QCOMPARE(ReportPrint::paint(grid, title, first, first + rows - 1, 0, 1000, pdf),
             pages.pageCount());
    // A range asks only for its pages.
    QPdfWriter part(dir.filePath(QStringLiteral("part.pdf")));
    ReportPrint::setUpPage(part);
    QCOMPARE(ReportPrint::paint(grid, title, first, first + rows - 1, 1, 2, part), 2);
}

void TestReportBrowser::printedPagesOfWideTabs_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("identifying"); // the leading fields that identify a row
    QTest::newRow("7 总价明细表")
        << 7 << QStringList{QStringLiteral("文件名称"),       QStringLiteral("表号"),
                            QStringLiteral("专业工程"),       QStringLiteral("分部分项清单合计"),
                            QStringLiteral("措施清单一合计"), QStringLiteral("措施清单二合计"),
                            QStringLiteral("含税总计"),       QStringLiteral("人工费总计"),
                            QStringLiteral("材料费总计"),     QStringLiteral("主材费总计"),
                            QStringLiteral("设备费总计"),     QStringLiteral("机械费总计"),
                            QStringLiteral("管理费总计"),     QStringLiteral("规费总计"),
                            QStringLiteral("利润总计"),       QStringLiteral("税金总计"),
                            QStringLiteral("其他总计")}
        << 1;
    QTest::newRow("8 总价表")
        << 8 << QStringList{QStringLiteral("投标文件"),         QStringLiteral("含税总计"),
                            QStringLiteral("分部分项清单合计"), QStringLiteral("措施清单一合计"),
                            QStringLiteral("措施清单二合计"),   QStringLiteral("规费总计"),
                            QStringLiteral("税金总计"),         QStringLiteral("报价排名"),
                            QStringLiteral("与均价偏差百分比"), QStringLiteral("人工费总计"),
                            QStringLiteral("材料费总计"),       QStringLiteral("主材费总计"),
                            QStringLiteral("设备费总计"),       QStringLiteral("机械费总计"),
                            QStringLiteral("管理费总计"),       QStringLiteral("利润总计"),
                            QStringLiteral("其他总计")}
        << 1;
}

// A tab widened beyond two pages prints its columns on further pages; the text of every
// printed page (read back by pdftotext) holds the identifying column's heading and each row's
// bid, every row starts with its bid (no row number before it), and no page has a row of
// column letters.
void TestReportBrowser::printedPagesOfWideTabs() {
    QFETCH(int, tab);
    QFETCH(QStringList, fields);
    QFETCH(int, identifying);
    ReportBook book;
    BuildReportTabs(book);
    ReportGrid& grid = book.grid(tab - 1);
    const QStringList bids = {QStringLiteral("甲建设集团"), QStringLiteral("乙建筑公司"),
                              QStringLiteral("丙建工")};
    for (int c = 1; c <= fields.size(); ++c) {
        grid.setFieldName(c, fields.at(c - 1));
        grid.column(c).width = c <= identifying ? 120 : 150;
    }
    const int first = grid.appendRows(static_cast<int>(bids.size()));
    for (int r = 0; r < bids.size(); ++r) {
        grid.setText(first + r, 1, bids.at(r));
        for (int c = 2; c <= fields.size(); ++c)
            if (grid.column(c).kind == ReportGrid::Kind::Number)
                grid.setNumber(first + r, c, 1000 * (r + 1) + c);
            else
                grid.setText(first + r, c, QStringLiteral("表%1").arg(c));
    }
    const int last = first + static_cast<int>(bids.size()) - 1;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.pdf"));
    int pageCount = 0;
    {
        QPdfWriter pdf(path);
        ReportPrint::setUpPage(pdf);
        const QString title = ReportLayout::caption(tab);
        pageCount = ReportPrint::pagesFor(grid, title, first, last, pdf).pageCount();
        QVERIFY(pageCount >= 3);
        QCOMPARE(ReportPrint::paint(grid, title, first, last, 0, 100, pdf), pageCount);
    }
    for (int page = 1; page <= pageCount; ++page) {
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
        QVERIFY2(tool.waitForFinished(30000) && tool.exitCode() == 0,
                 "pdftotext (poppler-utils) did not read the printed pages");
        // The embedded fonts map some ideographs to their radical forms: NFKC maps them back.
        const QString text = QString::fromUtf8(tool.readAllStandardOutput())
                                 .normalized(QString::NormalizationForm_KC);
        const QString where = QStringLiteral("page %1:\n%2").arg(page).arg(text);
        for (int c = 1; c <= identifying; ++c)
            QVERIFY2(text.contains(fields.at(c - 1)), qPrintable(where));
        // The footer ("第 n 页  共 m 页"; 页 comes back as a radical NFKC leaves alone).
        QVERIFY2(text.contains(QRegularExpression(
                     QStringLiteral("第\\s*%1\\s*\\S\\s*共\\s*%2").arg(page).arg(pageCount))),
                 qPrintable(where));
        for (const QString& bid : bids) {
            const QStringList lines = text.split(u'\n');
            const auto line = std::find_if(lines.begin(), lines.end(),
                                           [&](const QString& l) { return l.contains(bid); });
            QVERIFY2(line != lines.end(), qPrintable(where));
            QVERIFY2(line->trimmed().startsWith(bid), qPrintable(where));
        }
        const QStringList words =
            text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& word : words)
            QVERIFY2(!(word.size() == 1 && word.at(0) >= u'A' && word.at(0) <= u'R'),
                     qPrintable(where));
    }
}

// After a load every cell shows its whole text, unless its column is at the widest a text
// widens it to: then the cell shows the start and the whole text as its tooltip. No field
// name is cut; the widths shown are the grid's, so print and export follow them.
void TestReportBrowser::columnsShowTheirTextsAndFieldNames() {
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    for (int t = 0; t < f.browser->book().tabCount(); ++t) {
        ReportGridView* view = f.browser->gridView(t);
        const QAbstractItemModel* model = view->model();
        const QFontMetrics cells = view->fontMetrics();
        const QFontMetrics headers = view->horizontalHeader()->fontMetrics();
        for (int column = 0; column < model->columnCount(); ++column) {
            const int width = view->columnWidth(column);
            const QString where =
                QStringLiteral("%1, column %2").arg(f.captions().at(t)).arg(column + 1);
            QCOMPARE(width, view->grid().column(column + 1).width);
            QVERIFY2(width >= ReportLayout::column(t + 1, std::min(column + 1, 12)).width ||
                         column + 1 > ReportLayout::LaidOutColumns,
                     qPrintable(where));
            const QStringList lines =
                model->headerData(column, Qt::Horizontal).toString().split(u'\n');
            QVERIFY2(lines.size() <= 3, qPrintable(where));
            for (const QString& line : lines)
                QVERIFY2(headers.horizontalAdvance(line) < width, qPrintable(where));
            for (int row = 0; row < view->grid().dataRowCount(); ++row) {
                if (view->columnSpan(row, column) > 1)
                    continue;
                const QModelIndex index = model->index(row, column);
                const QString text = model->data(index, Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                const bool fits = cells.horizontalAdvance(text) + view->cellPadding() <= width;
                const QVariant tip = model->data(index, Qt::ToolTipRole);
                QVERIFY2(fits || width >= ReportLayout::WidestText, qPrintable(where + text));
                QCOMPARE(tip.toString(), fits ? QString() : text);
            }
        }
    }
    // The file names of the check reports are shown whole.
    ReportGridView* unitPrices = f.browser->gridView(1);
    QVERIFY(unitPrices->columnWidth(0) >=
            unitPrices->fontMetrics().horizontalAdvance(unitPrices->grid().text(2, 1)));
}

// A text longer than the widest a column grows to: the cell shows its start, its tooltip the
// whole text; a short text has no tooltip.
void TestReportBrowser::longTextIsCutWithTooltip() {
    Fixture f;
    QVERIFY(f.openLoaded(f.sample()));
    ReportGridView* view = f.browser->gridView(1);
    const QModelIndex cell = view->model()->index(0, 4); // 说明
    const QString longText = QString(80, u'砂');
    QVERIFY(view->model()->setData(cell, longText, Qt::EditRole));
    QCOMPARE(view->model()->data(cell, Qt::DisplayRole).toString(), longText);
    QCOMPARE(view->model()->data(cell, Qt::ToolTipRole).toString(), longText);
    QVERIFY(view->model()->setData(cell, QStringLiteral("短"), Qt::EditRole));
    QVERIFY(!view->model()->data(cell, Qt::ToolTipRole).isValid());
    // Reloaded, the column grows up to the widest a text widens it to, not beyond.
    QVERIFY(view->model()->setData(cell, longText, Qt::EditRole));
    view->reload();
    QCOMPARE(view->columnWidth(4), ReportLayout::WidestText);
    QCOMPARE(view->model()->data(cell, Qt::ToolTipRole).toString(), longText);
    f.browser->setUnsaved(false);
}

// A width the reviewer drags and the window's place are written to 设置.ini under [报表浏览器]
// and come back with the next browser and the next load.
void TestReportBrowser::draggedWidthsAndPlaceAreRemembered() {
    Fixture f;
    const QString path = f.sample();
    QVERIFY(f.openLoaded(path));
    const int tab = 1;
    const QString caption = f.browser->tabs().tabText(tab);
    QCOMPARE(caption, ReportLayout::caption(2));
    ReportGridView* view = f.browser->gridView(tab);
    const int fitted = view->columnWidth(3);
    const int fileColumn = view->columnWidth(0);
    view->horizontalHeader()->resizeSection(3, fitted + 57); // 项目名称, column D
    QCOMPARE(view->grid().column(4).width, fitted + 57);
    const QRect place(60, 70, 820, 540);
    f.browser->setGeometry(place);
    QTest::qWait(50);
    const QRect shownPlace = f.browser->geometry();
    f.browser->close();
    f.browser.reset();

    const IniFile ini(f.state.programFolder.settingsFile());
    QCOMPARE(ini.value(ReportViewSettings::Section, caption + QStringLiteral(".D")),
             QString::number(fitted + 57));
    QCOMPARE(ini.value(ReportViewSettings::Section, QStringLiteral("窗口")),
             QStringLiteral("%1,%2,%3,%4")
                 .arg(shownPlace.x())
                 .arg(shownPlace.y())
                 .arg(shownPlace.width())
                 .arg(shownPlace.height()));
    // The file's other settings stay as they were.
    QCOMPARE(ini.value(QStringLiteral("设置"), QStringLiteral("综合单价允许偏差")),
             QStringLiteral("0.00"));
    QCOMPARE(ini.value(QStringLiteral("横向分析"), QStringLiteral("报价雷同百分比")),
             QStringLiteral("30"));

    f.browser = std::make_unique<ReportBrowser>(f.state, f.prompter, f.dialogs);
    QCOMPARE(f.browser->geometry(), shownPlace);
    f.browser->show();
    QVERIFY(f.openLoaded(path));
    ReportGridView* again = f.browser->gridView(tab);
    QCOMPARE(again->columnWidth(3), fitted + 57);
    QCOMPARE(again->grid().column(4).width, fitted + 57);
    // The other columns are fitted as before.
    QCOMPARE(again->columnWidth(0), fileColumn);
}

QTEST_MAIN(TestReportBrowser)
#include "tst_reportbrowser.moc"
