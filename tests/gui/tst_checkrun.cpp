#include "appstate.h"
#include "bidfilebuilder.h"
#include "bidfixtures.h"
#include "checkrunthread.h"
#include "chooserscript.h"
#include "connection.h"
#include "filechooser.h"
#include "gbk.h"
#include "mainwindow.h"
#include "openedpathchooser.h"
#include "recordset.h"
#include "reportbrowser.h"
#include "scriptedpathchooser.h"
#include "scriptedprompter.h"
#include "testfolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

const QString Step1 = QStringLiteral("进度：\r\n    1、选择Veredo文件");
const QString Step2 = Step1 + QStringLiteral("  完成\r\n    2、建立新数据库");
const QString Step3 = Step2 + QStringLiteral("  完成\r\n    3、解密文件到数据库");
const QString Done = QStringLiteral("  完成");
const QString Failed = QStringLiteral("  失败");
const QString Cancelled = QStringLiteral("  已取消");
const QString Stopped = QStringLiteral("  已终止");
const QString ErrorTitle = QStringLiteral("错误提示：");

// A small bid of one unit project and two bill items, priced by the bidder.
QByteArray bid(const QString& bidder, const QString& price, bool enciphered = false) {
    return BidFileBuilder::build(BidFixtures::smallBid(bidder, price), {.encipherAll = enciphered});
}

// The main window over a temporary program folder (with the built templates and the stand-in
// decryption library), a folder for the bids and scripted ports.
struct Fixture {
    Fixture() {
        QFile::copy(QStringLiteral(VEREDO_STANDIN_LIBRARY),
                    folder.path() + QStringLiteral("/data/libdevoduv.so"));
        state.programFolder = folder.programFolder();
        window = std::make_unique<MainWindow>(state, prompter, paths);
        window->show();
        QObject::connect(window.get(), &MainWindow::progressTextChanged,
                         [this](const QString& text) { texts.append(text); });
    }

    QString bidPath(const QString& name) const { return bids.filePath(name); }

    QString writeBid(const QString& name, const QByteArray& bytes) const {
        const QString path = bidPath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qWarning("cannot write %s", qUtf8Printable(path));
        return path;
    }

    template <typename W> W* find(const QString& name) const { return window->findChild<W*>(name); }
    QPushButton* checkButton() const {
        return find<QPushButton>(QStringLiteral("按钮_一致性检查"));
    }
    QPushButton* reportButton() const {
        return find<QPushButton>(QStringLiteral("按钮_报表浏览器"));
    }
    QProgressBar* bar() const { return find<QProgressBar>(QStringLiteral("进度条1")); }

    // Runs a check over the folder (or file) with the chooser script; returns when it has ended
    // (true) or when it has not ended within two minutes (false).
    [[nodiscard]] bool run(const QString& picked, ChooserScript* script = nullptr) {
        // A chooser that shows up unexpected is cancelled rather than left waiting.
        chooser.reset(script ? script : ChooserScript::clickCancel());
        paths.answerNext(picked);
        QTest::mouseClick(checkButton(), Qt::LeftButton);
        return waitForEnd();
    }

    // Waits while a run works in the background; the window's thread keeps handling events.
    [[nodiscard]] bool waitForEnd() const {
        return QTest::qWaitFor([this] { return !window->runInProgress(); }, 120000);
    }

    // Makes the worker hand a user's action to the window at the k-th pump (from 1) of the
    // given file's import (the file count: of the checks), as if the user had clicked at that
    // moment, and go on only once the run has been asked to stop. acted tells whether it came.
    void actDuring(qsizetype file, qint64 k, std::function<void()> action) {
        CheckRunThread& run = window->checkRun();
        run.setPumpTap([=, &run, this, inFile = qint64(0),
                        lastFile = qsizetype(-1)](qint64, qsizetype current) mutable {
            inFile = current == lastFile ? inFile + 1 : 1;
            lastFile = current;
            if (current != file || inFile != k || acted)
                return;
            acted = true;
            QMetaObject::invokeMethod(window.get(), action, Qt::QueuedConnection);
            while (!run.stopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    std::atomic_bool acted{false};

    QString shownText() const {
        return find<QPlainTextEdit>(QStringLiteral("编辑框1"))->toPlainText();
    }

    QStringList databases() const {
        return QDir(state.programFolder.databaseFolder()).entryList(QDir::Files);
    }

    // 1 while the report browser shows unsaved results (a finished run's), else 0.
    int reportDirty() const {
        const ReportBrowser* browser = window->reportBrowser();
        return browser && browser->unsaved() ? 1 : 0;
    }
    // 1 while a run is going (started, and not asked to stop), else 0.
    int runFlag() const { return window->checkRun().running() ? 1 : 0; }

    // The window is idle and no run going, as after every end of a run.
    void verifyIdle() const {
        QCOMPARE(runFlag(), 0);
        QCOMPARE(checkButton()->text(), QStringLiteral("一致性检查"));
        QVERIFY(checkButton()->isEnabled());
        QVERIFY(reportButton()->isEnabled());
        QCOMPARE(bar()->value(), 0);
        // An empty bar, not a "busy" one: a maximum of 0 draws as busy.
        QVERIFY(bar()->maximum() != 0);
        QCOMPARE(find<QLabel>(QStringLiteral("标签_状态条"))->text(), QString());
        QVERIFY(!window->runInProgress());
    }

    TestFolder folder;
    QTemporaryDir bidDir;
    QDir bids{bidDir.path()};
    AppState state;
    ScriptedPrompter prompter;
    ScriptedPathChooser paths;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ChooserScript> chooser;
    QStringList texts;
};

// Rows of the CheckDatabase's bill items whose file name mentions the text.
qint64 billRowsOf(const QString& database, const QString& file) {
    Connection connection;
    if (!connection.open(database))
        return -1;
    RecordSet records;
    records.attach(&connection);
    if (!records.open(QStringLiteral("SELECT COUNT(*) FROM 清单计价表 WHERE 文件名称 LIKE '%") +
                      file + QStringLiteral("%'")))
        return -1;
    return records.valueInteger(0);
}

QString normalised(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

class TestCheckRun : public QObject {
    Q_OBJECT
private slots:
    void fullRunOverTwoBids();
    void checksThatCannotRunFailTheRun();
    void databaseThatCannotBeMadeFailsTheRun();
    void toolbarStartsRun();
    void selectionFailures_data();
    void selectionFailures();
    void chooserTicks_data();
    void chooserTicks();
    void openedBidFileIsTickedInItsFolder();
    void chooserLayout_data();
    void chooserLayout();
    void chooserScrollsWhenTallerThanScreen();
    void chooserSelectAll();
    void confirmation_data();
    void confirmation();
    void stopDuringImport_data();
    void stopDuringImport();
    void closingDuringRunStopsIt();
    void noProfessionTicked_data();
    void noProfessionTicked();
};

void TestCheckRun::fullRunOverTwoBids() {
    Fixture f;
    f.writeBid(QStringLiteral("甲公司.bsj"), bid(QStringLiteral("甲公司"), QStringLiteral("3.50")));
    f.writeBid(QStringLiteral("乙公司.bsl"),
               bid(QStringLiteral("乙公司"), QStringLiteral("0"), /*enciphered=*/true));
    QVERIFY(f.run(f.bids.path(), ChooserScript::confirmWithout({})));

    QVERIFY(f.chooser->shown());
    QCOMPARE(f.chooser->title(), QStringLiteral("Veredo标书检查 2.01"));
    QVERIFY2(f.prompter.messages().isEmpty(), qUtf8Printable(f.prompter.texts().join(u'|')));
    QCOMPARE(f.paths.titles(),
             QStringList{QStringLiteral("选择Veredo文件(*.bsj;*.bsl)所在的文件夹")});
    const QStringList expected = {
        Step1,
        Step2,
        Step3 + QStringLiteral("  1/2\r\n      —>甲公司.bsj"),
        Step3 + QStringLiteral("  2/2\r\n      —>乙公司.bsl"),
        Step3 + Done,
    };
    QCOMPARE(f.texts.mid(0, expected.size()), expected);
    QCOMPARE(f.texts.size(), expected.size() + 1);
    const QString summary = f.texts.last();
    QVERIFY(summary.startsWith(QStringLiteral("检查结果：")));
    QCOMPARE(f.shownText(), normalised(summary));
    // 乙公司 priced an item at 0: the first check found it.
    QVERIFY(f.state.checkCounts[0] >= 1);

    f.verifyIdle();
    QCOMPARE(f.reportDirty(), 1);
    QCOMPARE(f.databases().size(), 1);
    const QString database = f.state.programFolder.databaseFolder() + u'/' + f.databases().first();
    QCOMPARE(billRowsOf(database, QStringLiteral("甲公司")), 2);
    QCOMPARE(billRowsOf(database, QStringLiteral("乙公司")), 2);
    for (int tag = 101; tag <= 109; ++tag)
        QVERIFY(!f.window->professionBox(tag)->isEnabled());
}

// A CheckDatabase whose check cannot be counted ends the run as failed, with a message, not
// with a summary of zeros.
void TestCheckRun::checksThatCannotRunFailTheRun() {
    Fixture f;
    {
        Connection connection;
        QVERIFY(connection.open(f.state.programFolder.dataFile(QStringLiteral("access01.dat"))));
        QVERIFY(connection.execute(QStringLiteral("DROP VIEW 措施费为0查询")));
    }
    f.writeBid(QStringLiteral("甲公司.bsj"), bid(QStringLiteral("甲公司"), QStringLiteral("3.50")));
    QVERIFY(f.run(f.bids.path(), ChooserScript::confirmWithout({})));

    QCOMPARE(f.texts.last(), Step3 + Done + QStringLiteral("\r\n    4、执行检查  失败"));
    QCOMPARE(f.prompter.messages().size(), 1);
    QCOMPARE(f.prompter.messages().first().title, QStringLiteral("错误提示："));
    QVERIFY(
        f.prompter.messages().first().text.startsWith(QStringLiteral("检查数据库无法完成检查：")));
    f.verifyIdle();
    QCOMPARE(f.reportDirty(), 0);
}

// Without the folder 生成的数据库 the database cannot be made: the run says so and ends at
// step 2.
void TestCheckRun::databaseThatCannotBeMadeFailsTheRun() {
    Fixture f;
    QVERIFY(QDir(f.state.programFolder.databaseFolder()).removeRecursively());
    f.writeBid(QStringLiteral("甲公司.bsj"), bid(QStringLiteral("甲公司"), QStringLiteral("3.50")));
    QVERIFY(f.run(f.bids.path(), ChooserScript::confirmWithout({})));

    QCOMPARE(f.texts, QStringList({Step1, Step2, Step2 + Failed}));
    QCOMPARE(f.prompter.messages().size(), 1);
    const ScriptedPrompter::Message& shown = f.prompter.messages().first();
    QCOMPARE(shown.text, QStringLiteral("建立数据库文件失败"));
    QCOMPARE(shown.title, ErrorTitle);
    QCOMPARE(shown.icon, PromptIcon::Question);
    QCOMPARE(f.reportDirty(), 0);
    f.verifyIdle();
}

void TestCheckRun::toolbarStartsRun() {
    Fixture f;
    QToolBar* bar = f.find<QToolBar>(QStringLiteral("工具条"));
    qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions().at(1)))->click();
    QCOMPARE(f.paths.asked(), 1);
    // The folder browser was cancelled (the scripted browser answers nothing).
    QCOMPARE(f.texts.last(), Step1 + Cancelled);
    f.verifyIdle();
}

void TestCheckRun::selectionFailures_data() {
    QTest::addColumn<QString>("picked"); // relative to the bid folder; "<cancel>", "<root>"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("ending"); // of step 1's line

    const QString missing = QStringLiteral(" 文件或文件夹不存在或者为根目录");
    const QString noBids = QStringLiteral("选择的文件夹中没有Veredo标书或量单文件");
    // A cancelled browser still says that no path was picked, but the step reads cancelled.
    QTest::newRow("browser cancelled") << QStringLiteral("<cancel>") << missing << Cancelled;
    QTest::newRow("path missing") << QStringLiteral("无此文件夹") << missing << Failed;
    QTest::newRow("root folder") << QStringLiteral("<root>") << missing << Failed;
    QTest::newRow("text file") << QStringLiteral("notes.txt")
                               << QStringLiteral("选择的既不是文件夹也不是Veredo文件") << Failed;
    QTest::newRow("bids only in sub-folders") << QStringLiteral("上级") << noBids << Failed;
    QTest::newRow("empty folder") << QStringLiteral("空") << noBids << Failed;
    // A pipe named like a bid would block the run at its first read.
    QTest::newRow("pipe named .bsj")
        << QStringLiteral("管道.bsj") << QStringLiteral("文件 {path} 不是普通文件，无法读取。")
        << Failed;
    QTest::newRow("folder of pipes only") << QStringLiteral("管道夹") << noBids << Failed;
}

void TestCheckRun::selectionFailures() {
    QFETCH(QString, picked);
    QFETCH(QString, message);
    QFETCH(QString, ending);

    Fixture f;
    f.writeBid(QStringLiteral("notes.txt"), QByteArray("a note"));
    f.writeBid(QStringLiteral("上级/下级/a.bsj"), QByteArray("bid"));
    f.writeBid(QStringLiteral("上级/下级/b.bsl"), QByteArray("bid"));
    QVERIFY(f.bids.mkpath(QStringLiteral("空")));
    QVERIFY(f.bids.mkpath(QStringLiteral("管道夹")));
    QCOMPARE(mkfifo(QFile::encodeName(f.bidPath(QStringLiteral("管道.bsj"))).constData(), 0600), 0);
    QCOMPARE(mkfifo(QFile::encodeName(f.bidPath(QStringLiteral("管道夹/p.bsj"))).constData(), 0600),
             0);
    QString path;
    if (picked == QStringLiteral("<root>"))
        path = QStringLiteral("/");
    else if (picked != QStringLiteral("<cancel>"))
        path = f.bidPath(picked);

    QVERIFY(f.run(path, ChooserScript::clickCancel()));

    QVERIFY(!f.chooser->shown());
    QCOMPARE(f.prompter.messages().size(), 1);
    const ScriptedPrompter::Message& shown = f.prompter.messages().first();
    QString expected = message.startsWith(u' ') ? path + message : message;
    expected.replace(QStringLiteral("{path}"), path);
    QCOMPARE(shown.text, expected);
    QCOMPARE(shown.title, ErrorTitle);
    QCOMPARE(shown.icon, PromptIcon::Information);
    QCOMPARE(f.texts, QStringList({Step1, Step1 + ending}));
    QCOMPARE(f.shownText(), normalised(Step1 + ending));
    QVERIFY(f.databases().isEmpty());
    QVERIFY(f.state.selectedFiles.isEmpty());
    f.verifyIdle();
}

void TestCheckRun::chooserTicks_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("picked"); // empty: the folder
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<bool>>("ticks");

    const QStringList three = {QStringLiteral("a.bsj"), QStringLiteral("B.BSL"),
                               QStringLiteral("c.bsj")};
    const QStringList listed = {QStringLiteral("1、a.bsj"), QStringLiteral("2、c.bsj"),
                                QStringLiteral("3、B.BSL")};
    QTest::newRow("folder") << three << QString() << listed << QList<bool>{true, true, true};
    QTest::newRow("upper-case B.BSL")
        << three << QStringLiteral("B.BSL") << listed << QList<bool>{false, false, true};
    QTest::newRow("first entry") << three << QStringLiteral("a.bsj") << listed
                                 << QList<bool>{true, false, false};
    QTest::newRow("only file") << QStringList{QStringLiteral("单.bsl")} << QStringLiteral("单.bsl")
                               << QStringList{QStringLiteral("1、单.bsl")} << QList<bool>{true};
}

void TestCheckRun::chooserTicks() {
    QFETCH(QStringList, files);
    QFETCH(QString, picked);
    QFETCH(QStringList, captions);
    QFETCH(QList<bool>, ticks);

    Fixture f;
    for (const QString& file : files)
        f.writeBid(file, QByteArray("bid"));
    QVERIFY(
        f.run(picked.isEmpty() ? f.bids.path() : f.bidPath(picked), ChooserScript::clickCancel()));

    QVERIFY(f.chooser->shown());
    QCOMPARE(f.chooser->captions(), captions);
    QCOMPARE(f.chooser->ticks(), ticks);
    // Cancel ends the run, as cancelled.
    QVERIFY(f.prompter.messages().isEmpty());
    QCOMPARE(f.texts.last(), Step1 + Cancelled);
    QVERIFY(f.state.selectedFiles.isEmpty());
    QVERIFY(f.state.pickedFileName.isEmpty());
    QVERIFY(f.databases().isEmpty());
    f.verifyIdle();
}

// A BidFile opened from the desktop starts the window's first run without the folder browser:
// the chooser lists the file's folder with that file ticked. Later runs ask the browser.
void TestCheckRun::openedBidFileIsTickedInItsFolder() {
    Fixture f;
    for (const QString& file :
         {QStringLiteral("a.bsj"), QStringLiteral("B.BSL"), QStringLiteral("c.bsj")})
        f.writeBid(file, QByteArray("bid"));
    QStringList remembered;
    OpenedPathChooser opened(f.bidPath(QStringLiteral("B.BSL")), f.paths,
                             [&remembered](const QString& path) { remembered.append(path); });
    f.window = std::make_unique<MainWindow>(f.state, f.prompter, opened);
    f.window->show();
    QVERIFY(opened.pending());

    f.chooser.reset(ChooserScript::clickCancel());
    QTimer::singleShot(0, f.window.get(), &MainWindow::checkCommand);
    QVERIFY(QTest::qWaitFor([&f] { return f.chooser->shown(); }, 20000));
    QVERIFY(f.waitForEnd());
    QCOMPARE(f.paths.asked(), 0);
    QCOMPARE(f.chooser->captions(),
             (QStringList{QStringLiteral("1、a.bsj"), QStringLiteral("2、c.bsj"),
                          QStringLiteral("3、B.BSL")}));
    QCOMPARE(f.chooser->ticks(), (QList<bool>{false, false, true}));
    QCOMPARE(f.chooser->folderToolTip(), QDir::toNativeSeparators(f.bids.path()));
    QCOMPARE(remembered, QStringList{f.bidPath(QStringLiteral("B.BSL"))});
    QVERIFY(!opened.pending());
    QVERIFY(f.prompter.messages().isEmpty());
    f.verifyIdle();

    // The next run asks the folder browser again.
    QVERIFY(f.run(f.bids.path(), ChooserScript::clickCancel()));
    QCOMPARE(f.paths.asked(), 1);
    QCOMPARE(f.chooser->ticks(), (QList<bool>{true, true, true}));
    QCOMPARE(remembered.size(), 1);
}

void TestCheckRun::chooserLayout_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("nameBytes");
    QTest::addColumn<int>("widen");

    QTest::newRow("one short name") << 1 << 10 << 0;
    QTest::newRow("45 bytes") << 1 << 45 << 0;
    QTest::newRow("50 bytes") << 1 << 50 << 40;
    QTest::newRow("three files") << 3 << 20 << 0;
    QTest::newRow("four files, 54 bytes") << 4 << 54 << 72;
}

void TestCheckRun::chooserLayout() {
    QFETCH(int, files);
    QFETCH(int, nameBytes);
    QFETCH(int, widen);

    Fixture f;
    // Names of Chinese characters (two bytes each) and ".bsj"; the first has the wanted length.
    for (int k = 0; k < files; ++k) {
        QString name = QString(nameBytes / 2 - 2, QChar(0x6807)) + QStringLiteral(".bsj");
        if (nameBytes % 2)
            name.prepend(u'a');
        if (k > 0)
            name = QString::number(k) + QStringLiteral(".bsj");
        QCOMPARE(Gbk::byteLength(name) == nameBytes, k == 0);
        f.writeBid(name, QByteArray("bid"));
    }
    QVERIFY(f.run(f.bids.path(), ChooserScript::clickCancel()));

    QVERIFY(f.chooser->shown());
    const int grow = 20 * (files - 1);
    // The list starts below the frame line under the group box's title (2 pixels clear of it),
    // at 16 or lower; the window is taller by as much.
    const int listTop = std::max(16, f.chooser->groupContentsTop() + 2);
    const int lower = listTop - 16;
    // The row of the reference (招标控制价（参照文件）) lies between the list and the buttons.
    const int reference = FileChooser::ReferenceRowHeight;
    QCOMPARE(f.chooser->geometry().size(), QSize(380 + widen, 146 + lower + grow + reference));
    QCOMPARE(f.chooser->geometry().topLeft(), QPoint(50, 50 - grow / 2));
    QCOMPARE(f.chooser->groupGeometry(), QRect(24, 8, 328 + widen, 64 + lower + grow));
    QCOMPARE(f.chooser->confirmGeometry(), QRect(216, 80 + lower + grow + reference, 56, 24));
    QCOMPARE(f.chooser->cancelGeometry(), QRect(296, 80 + lower + grow + reference, 56, 24));
    QCOMPARE(f.chooser->boxGeometries().size(), files);
    for (int k = 0; k < files; ++k)
        QCOMPARE(f.chooser->boxGeometries().at(k), QRect(16, listTop + 20 * k, 304 + widen, 16));
    // The first box clears the frame line.
    QVERIFY(f.chooser->boxGeometries().first().top() > f.chooser->groupContentsTop());
    QCOMPARE(f.chooser->listScrollMaximum(), 0);
    // The listed folder is named (its start elided when long), whole in the tooltip.
    const QString folder = QDir::toNativeSeparators(QFileInfo(f.bids.path()).absoluteFilePath());
    QCOMPARE(f.chooser->folderToolTip(), folder);
    QVERIFY(f.chooser->folderText().startsWith(QStringLiteral("文件夹：")));
    QVERIFY2(folder.endsWith(f.chooser->folderText().mid(4).remove(QChar(0x2026))),
             qUtf8Printable(f.chooser->folderText()));
}

void TestCheckRun::chooserScrollsWhenTallerThanScreen() {
    Fixture f;
    const int files = 300;
    for (int k = 0; k < files; ++k)
        f.writeBid(QStringLiteral("投标%1.bsj").arg(k, 3, 10, QLatin1Char('0')), QByteArray("bid"));
    QVERIFY(f.run(f.bids.path(), ChooserScript::confirmWithout({})));

    QVERIFY(f.chooser->shown());
    QCOMPARE(f.chooser->captions().size(), files);
    QCOMPARE(f.chooser->captions().last(), QStringLiteral("300、投标299.bsj"));
    const QRect screen = f.chooser->screenGeometry();
    QVERIFY(f.chooser->geometry().height() < screen.height());
    QVERIFY(f.chooser->geometry().top() >= screen.top());
    QVERIFY(f.chooser->listScrollMaximum() > 0);
    // The buttons stay inside the window, below the list.
    QVERIFY(f.chooser->confirmGeometry().bottom() < f.chooser->geometry().height());
    QVERIFY(f.chooser->confirmGeometry().top() > f.chooser->groupGeometry().bottom());
    // Confirmed with every file ticked: the run goes on with all of them.
    QCOMPARE(f.state.selectedFiles.size(), files);
    f.verifyIdle();
}

// 全选 ticks or clears every file of a long list, and shows a partial tick in between.
void TestCheckRun::chooserSelectAll() {
    QStringList files;
    for (int k = 1; k <= 300; ++k)
        files << QStringLiteral("/bids/投标%1.bsj").arg(k);
    FileChooser chooser(QStringLiteral("选择"), files, QList<bool>(files.size(), true));
    QCheckBox* all = chooser.selectAllBox();
    QVERIFY(all);
    QCOMPARE(all->text(), QStringLiteral("全选"));
    QCOMPARE(all->checkState(), Qt::Checked);

    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(4, all->height() / 2));
    QCOMPARE(chooser.ticks(), QList<bool>(files.size(), false));
    QCOMPARE(all->checkState(), Qt::Unchecked);

    chooser.boxes().at(149)->setChecked(true);
    QCOMPARE(all->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(4, all->height() / 2));
    QCOMPARE(chooser.ticks(), QList<bool>(files.size(), true));
    QCOMPARE(all->checkState(), Qt::Checked);
    // It stands on the group box's title line, clear of the first file's box.
    QVERIFY(!all->geometry().intersects(chooser.boxes().first()->geometry().translated(0, 16)));
}

void TestCheckRun::confirmation_data() {
    QTest::addColumn<QString>("action"); // confirm, cancel, close
    QTest::addColumn<QList<int>>("untick");
    QTest::addColumn<QStringList>("imported");

    const QStringList none;
    QTest::newRow("all ticked") << QStringLiteral("confirm") << QList<int>{}
                                << QStringList{QStringLiteral("a.bsj"), QStringLiteral("b.bsj"),
                                               QStringLiteral("c.bsj")};
    QTest::newRow("second of three unticked")
        << QStringLiteral("confirm") << QList<int>{2}
        << QStringList{QStringLiteral("a.bsj"), QStringLiteral("c.bsj")};
    QTest::newRow("all unticked") << QStringLiteral("confirm") << QList<int>{1, 2, 3} << none;
    QTest::newRow("cancel") << QStringLiteral("cancel") << QList<int>{} << none;
    QTest::newRow("title-bar close") << QStringLiteral("close") << QList<int>{} << none;
}

void TestCheckRun::confirmation() {
    QFETCH(QString, action);
    QFETCH(QList<int>, untick);
    QFETCH(QStringList, imported);

    Fixture f;
    const QString prices[] = {QStringLiteral("3.50"), QStringLiteral("3.60"),
                              QStringLiteral("3.70")};
    for (int k = 0; k < 3; ++k)
        f.writeBid(QString(QChar(u'a' + k)) + QStringLiteral(".bsj"),
                   bid(QStringLiteral("公司") + QString::number(k), prices[k]));
    ChooserScript* script = action == QStringLiteral("cancel") ? ChooserScript::clickCancel()
                            : action == QStringLiteral("close")
                                ? ChooserScript::closeWindow()
                                : ChooserScript::confirmWithout(untick);
    QVERIFY(f.run(f.bids.path(), script));

    QVERIFY(f.chooser->shown());
    QVERIFY(f.prompter.messages().isEmpty());
    QStringList selected;
    for (const QString& path : f.state.selectedFiles)
        selected.append(QFileInfo(path).fileName());
    QCOMPARE(selected, imported);
    if (imported.isEmpty()) {
        // Nothing ticked, cancelled or closed: the choice was cancelled, nothing failed.
        QCOMPARE(f.texts, QStringList({Step1, Step1 + Cancelled}));
        QVERIFY(f.databases().isEmpty());
        QCOMPARE(f.reportDirty(), 0);
    } else {
        QStringList steps;
        for (int i = 0; i < imported.size(); ++i)
            steps.append(Step3 +
                         QStringLiteral("  %1/%2\r\n      —>").arg(i + 1).arg(imported.size()) +
                         imported.at(i));
        QCOMPARE(f.texts.mid(2, imported.size()), steps);
        QCOMPARE(f.texts.at(2 + imported.size()), Step3 + Done);
        QVERIFY(f.texts.last().startsWith(QStringLiteral("检查结果：")));
        QCOMPARE(f.reportDirty(), 1);
    }
    f.verifyIdle();
}

void TestCheckRun::stopDuringImport_data() {
    QTest::addColumn<int>("file"); // 3: during the checks
    QTest::addColumn<int>("pump");
    QTest::addColumn<QString>("text");

    QTest::newRow("first file, first statement") << 0 << 1 << Step3 + Stopped;
    QTest::newRow("first file, tenth statement") << 0 << 10 << Step3 + Stopped;
    QTest::newRow("second file, first statement") << 1 << 1 << Step3 + Stopped;
    QTest::newRow("second file, tenth statement") << 1 << 10 << Step3 + Stopped;
    QTest::newRow("last file") << 2 << 5 << Step3 + Stopped;
    // Stopped after the import: the checks' step reads stopped.
    QTest::newRow("during the checks")
        << 3 << 1 << Step3 + Done + QStringLiteral("\r\n    4、执行检查") + Stopped;
}

// Wherever the stop click lands, the window is idle at once, takes no new start until the
// stopped run has ended, and the run leaves no database behind (nothing of a stopped run may
// read as a bid without findings).
void TestCheckRun::stopDuringImport() {
    QFETCH(int, file);
    QFETCH(int, pump);
    QFETCH(QString, text);

    Fixture f;
    // Listed by name: 1甲公司 first, 2乙公司 second, 3丙公司 third.
    f.writeBid(QStringLiteral("1甲公司.bsj"),
               bid(QStringLiteral("甲公司"), QStringLiteral("3.50")));
    f.writeBid(QStringLiteral("2乙公司.bsj"),
               bid(QStringLiteral("乙公司"), QStringLiteral("3.60")));
    f.writeBid(QStringLiteral("3丙公司.bsj"),
               bid(QStringLiteral("丙公司"), QStringLiteral("3.70")));

    QString captionAfterStop;
    int barAfterStop = -1;
    int flagAfterStop = -1;
    bool enabledAfterStop = true;
    int browsersAfterSecondClick = -1;
    f.actDuring(file, pump, [&] {
        QTest::mouseClick(f.checkButton(), Qt::LeftButton);
        captionAfterStop = f.checkButton()->text();
        barAfterStop = f.bar()->value();
        flagAfterStop = f.runFlag();
        enabledAfterStop = f.checkButton()->isEnabled();
        // A start before the stopped run has ended is refused.
        f.checkButton()->click();
        browsersAfterSecondClick = f.paths.asked();
    });
    QVERIFY(f.run(f.bids.path(), ChooserScript::confirmWithout({})));

    QVERIFY(f.acted);
    QCOMPARE(captionAfterStop, QStringLiteral("一致性检查"));
    QCOMPARE(barAfterStop, 0);
    QCOMPARE(flagAfterStop, 0);
    QVERIFY(!enabledAfterStop);
    QCOMPARE(browsersAfterSecondClick, 1);

    QCOMPARE(f.texts.last(), text);
    QCOMPARE(f.shownText(), normalised(text));
    QVERIFY(f.prompter.messages().isEmpty());
    QCOMPARE(f.reportDirty(), 0);
    QVERIFY(!f.window->reportBrowser());
    f.verifyIdle();
    QCOMPARE(f.databases(), QStringList());

    // Once the stopped run has ended, a new run starts, and imports every file whole.
    f.window->checkRun().setPumpTap({});
    QVERIFY(f.run(f.bids.path(), ChooserScript::confirmWithout({})));
    QCOMPARE(f.paths.asked(), 2);
    QVERIFY(f.texts.last().startsWith(QStringLiteral("检查结果：")));
    f.verifyIdle();
    QCOMPARE(f.databases().size(), 1);
    const QString database = f.state.programFolder.databaseFolder() + u'/' + f.databases().first();
    for (const QString& bidder :
         {QStringLiteral("甲公司"), QStringLiteral("乙公司"), QStringLiteral("丙公司")})
        QCOMPARE(billRowsOf(database, bidder), 2);
}

// Closing the window stops the run and waits for its worker: the window closes idle, with the
// run's database gone.
void TestCheckRun::closingDuringRunStopsIt() {
    Fixture f;
    f.writeBid(QStringLiteral("甲公司.bsj"), bid(QStringLiteral("甲公司"), QStringLiteral("3.50")));
    f.writeBid(QStringLiteral("乙公司.bsj"), bid(QStringLiteral("乙公司"), QStringLiteral("3.60")));
    int flagAfterClose = -1;
    bool runAfterClose = true;
    f.actDuring(1, 5, [&] {
        f.window->close();
        flagAfterClose = f.runFlag();
        runAfterClose = f.window->runInProgress();
    });
    QVERIFY(f.run(f.bids.path(), ChooserScript::confirmWithout({})));

    QVERIFY(f.acted);
    QCOMPARE(flagAfterClose, 0);
    // The close returned only after the run had ended.
    QVERIFY(!runAfterClose);
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.texts.last(), Step3 + Stopped);
    QVERIFY(!f.window->connection().isOpen());
    QVERIFY(f.prompter.messages().isEmpty());
    f.verifyIdle();
    QCOMPARE(f.databases(), QStringList());
}

void TestCheckRun::noProfessionTicked_data() {
    QTest::addColumn<bool>("takeAll");
    QTest::newRow("cancel") << false;
    QTest::newRow("take all") << true;
}

void TestCheckRun::noProfessionTicked() {
    QFETCH(bool, takeAll);

    Fixture f;
    for (int tag = 101; tag <= 109; ++tag)
        f.window->professionBox(tag)->setChecked(false);
    f.prompter.answerNext(takeAll ? PromptAnswer::Ok : PromptAnswer::Cancel);
    QVERIFY(f.run(QString()));

    QVERIFY(!f.prompter.messages().isEmpty());
    const ScriptedPrompter::Message& asked = f.prompter.messages().first();
    QCOMPARE(asked.text, QStringLiteral("你没有选择专业工程，默认为全部选择？"));
    QCOMPARE(asked.title, QStringLiteral("提示："));
    QCOMPARE(asked.icon, PromptIcon::Question);
    QCOMPARE(asked.buttons, PromptButtons::OkCancel);
    QCOMPARE(f.paths.asked(), takeAll ? 1 : 0);
    for (int tag = 101; tag <= 109; ++tag) {
        QCOMPARE(f.window->professionBox(tag)->isChecked(), takeAll);
        QVERIFY(!f.window->professionBox(tag)->isEnabled());
    }
    f.verifyIdle();
}

QTEST_MAIN(TestCheckRun)
#include "tst_checkrun.moc"
