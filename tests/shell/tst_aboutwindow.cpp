// The about window: its controls, the title from the main window's caption whichever window
// opens it, the update log, the links, 确定, and 系统信息 with a fake registry and with the
// program's own system information window.

#include "aboutwindow.h"
#include "controltable.h"
#include "fakesystemtools.h"
#include "gbk.h"
#include "mainwindow.h"
#include "reportbrowser.h"
#include "scriptedfiledialogs.h"
#include "scriptedpathchooser.h"
#include "scriptedprompter.h"
#include "systeminfowindow.h"
#include "testfolder.h"
#include "urlcatcher.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Default settings with both links. The "both" row of links_data expects them as an http target
// and a mailto target.
const QString Links = QStringLiteral("[网站]\r\n软件主页=http://www.example.com/soft/\r\n"
                                     "电子邮箱=service@example.com\r\n");

// A program folder with the given settings and update log (null: no log file).
struct Folder {
    // Settings are written GBK-encoded. Only a null log skips the update log file, which is what
    // missingUpdateLogLeavesLabelEmpty passes with QByteArray().
    explicit Folder(const QString& settings = Links,
                    const QByteArray& log = Gbk::encode(QStringLiteral("2.01 版\r\n1、检查\r\n"))) {
        folder.write(QStringLiteral("data/设置.ini"), Gbk::encode(settings));
        if (!log.isNull())
            folder.write(QStringLiteral("data/更新记录.dat"), log);
        state.programFolder = folder.programFolder();
    }

    TestFolder folder{false};
    AppState state;
    ScriptedPrompter prompter;
};

// Looks a child up by type and object name. When it is absent, this warns with the name, so a
// failing test shows which control was missing, and returns null.
template <typename W> W* control(const QWidget* window, const QString& name) {
    W* widget = window->findChild<W*>(name);
    if (!widget)
        qWarning("no control %s", qUtf8Printable(name));
    return widget;
}

} // namespace

class TestAboutWindow : public QObject {
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void opensModallyFromTheMainWindow();
    void titleFromTheMainWindowWhenOpenedFromTheBrowser();
    void updateLogShownWithItsLineBreaks();
    void missingUpdateLogLeavesLabelEmpty();
    void shippedUpdateLogFits();
    void links_data();
    void links();
    void okCloses();
    void systemInformationTool_data();
    void systemInformationTool();
    void ownSystemInformationWindow();
};

// One row per control: object name, geometry and expected text. The title's 2.01 comes from
// MainWindow::caption(), and the description is the default log from Folder with its \r\n turned
// into \n. An empty text means that only placement and visibility are checked, or a picture for a
// label.
void TestAboutWindow::controls_data() {
    ControlTable::addColumns();
    const auto row = ControlTable::addRow;
    row(u"标题标签", {83, 14, 293, 26}, u"Veredo标书检查 2.01");
    row(u"描述标签", {83, 48, 349, 152}, u"2.01 版\n1、检查\n");
    row(u"图片框1", {16, 20, 48, 48}, u"");
    row(u"分隔条1", {16, 227, 426, 2}, u"");
    row(u"超级链接框1", {16, 240, 296, 24}, u"软件主页：www.example.com");
    row(u"超级链接框2", {8, 272, 296, 24}, u"电子邮箱：service@example.com");
    row(u"确定按钮", {335, 236, 96, 26}, u"确定");
    row(u"系统信息按钮", {335, 268, 96, 26}, u"系统信息");
}

// Every row first checks the window's title, size and position at 50,50, then the named control's
// geometry and visibility, then its text and whether the text fits.
void TestAboutWindow::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    Folder f;
    AboutWindow window(MainWindow::caption(), f.state, f.prompter);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("关于窗口"));
    QCOMPARE(window.size(), QSize(452, 336));
    QCOMPARE(window.pos(), QPoint(50, 50));

    QWidget* widget = control<QWidget>(&window, name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
    // A widget that is neither a button nor a label gets only the geometry and visibility checks.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), text);
        QVERIFY(button->fontMetrics().horizontalAdvance(text) < button->width());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        // For a label, an empty expected text means the control is the picture, so it must hold a
        // pixmap.
        if (text.isEmpty()) {
            QVERIFY(!label->pixmap().isNull()); // the picture
        } else {
            QCOMPARE(label->text(), text);
            // Only the first line is measured, since the description label holds several lines.
            QVERIFY(label->fontMetrics().horizontalAdvance(text.section(u'\n', 0, 0)) <=
                    label->contentsRect().width());
        }
    }
}

// Toolbar item 7 opens the about window as a child of the main window. Its title label must equal
// the main window's title, and no prompt may appear.
void TestAboutWindow::opensModallyFromTheMainWindow() {
    Folder f;
    ScriptedPathChooser paths;
    MainWindow window(f.state, f.prompter, paths);
    window.show();
    window.toolbarItemClicked(7);
    auto* about = window.findChild<AboutWindow*>();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QCOMPARE(about->windowModality(), Qt::ApplicationModal);
    QCOMPARE(control<QLabel>(about, QStringLiteral("标题标签"))->text(), window.windowTitle());
    QVERIFY(f.prompter.messages().isEmpty());
}

// Opened from the report browser through toolbar item 4, the title label still shows the main
// program's caption rather than the browser's title.
void TestAboutWindow::titleFromTheMainWindowWhenOpenedFromTheBrowser() {
    Folder f;
    ScriptedFileDialogs dialogs;
    ReportBrowser browser(f.state, f.prompter, dialogs);
    browser.show();
    browser.toolbarItemClicked(4); // 帮助
    auto* about = browser.findChild<AboutWindow*>();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QCOMPARE(about->windowModality(), Qt::ApplicationModal);
    QCOMPARE(control<QLabel>(about, QStringLiteral("标题标签"))->text(),
             QStringLiteral("Veredo标书检查 2.01"));
    QVERIFY(f.prompter.messages().isEmpty());
}

// The log's \r\n becomes \n and nothing else changes. Plain text format keeps <b> and & literal,
// and top alignment keeps short logs at the top of the tall label.
void TestAboutWindow::updateLogShownWithItsLineBreaks() {
    // Shown as written: line breaks, blank lines, leading blanks and marks that look like markup.
    Folder f(Links,
             Gbk::encode(QStringLiteral("2.01 版\r\n\r\n    1、<b>检查</b> & 报表\r\n2、打印")));
    AboutWindow window(MainWindow::caption(), f.state, f.prompter);
    auto* log = control<QLabel>(&window, QStringLiteral("描述标签"));
    QCOMPARE(log->text(), QStringLiteral("2.01 版\n\n    1、<b>检查</b> & 报表\n2、打印"));
    QCOMPARE(log->textFormat(), Qt::PlainText);
    QVERIFY(log->alignment() & Qt::AlignTop);
}

// A missing log file is not an error: the label stays empty and nothing is prompted.
void TestAboutWindow::missingUpdateLogLeavesLabelEmpty() {
    Folder f(Links, QByteArray());
    AboutWindow window(MainWindow::caption(), f.state, f.prompter);
    QCOMPARE(control<QLabel>(&window, QStringLiteral("描述标签"))->text(), QString());
    QVERIFY(f.prompter.messages().isEmpty());
}

// Uses the build's real data files, so a longer shipped update log that would wrap or be clipped
// fails here.
void TestAboutWindow::shippedUpdateLogFits() {
    TestFolder built; // the data files of the build
    AppState state;
    state.programFolder = built.programFolder();
    ScriptedPrompter prompter;
    AboutWindow window(MainWindow::caption(), state, prompter);
    window.show();
    QFile shipped(state.programFolder.dataFile(QStringLiteral("更新记录.dat")));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // Decoded from GBK with \r\n replaced by \n, the same text the label must show.
    const QString text =
        Gbk::decode(shipped.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto* log = control<QLabel>(&window, QStringLiteral("描述标签"));
    QCOMPARE(log->text(), text);
    QVERIFY(text.startsWith(QStringLiteral("2.01")));
    // Every line fits the label's width, so none wraps, and all of them fit its height.
    for (const QString& line : text.split(u'\n'))
        QVERIFY2(log->fontMetrics().horizontalAdvance(line) <= log->contentsRect().width(),
                 qUtf8Printable(line));
    // heightForWidth at the label's current width gives the height its text needs. If that is no
    // more than the label's height, the last lines are not cut off.
    QVERIFY2(log->heightForWidth(log->width()) <= log->height(),
             qPrintable(QString::number(log->heightForWidth(log->width()))));
    // Shipped without links: both link labels stay hidden.
    QVERIFY(!control<QLabel>(&window, QStringLiteral("超级链接框1"))->isVisible());
    QVERIFY(!control<QLabel>(&window, QStringLiteral("超级链接框2"))->isVisible());
}

// An empty expected target means that link label is hidden. "none" has no [网站] section, and "mail
// only" has an empty 软件主页. "long page address" checks that a long web address still fits its
// label.
void TestAboutWindow::links_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("web");  // expected target, empty: hidden
    QTest::addColumn<QString>("mail"); // expected target, empty: hidden

    QTest::newRow("both") << Links << QStringLiteral("http://www.example.com/soft/")
                          << QStringLiteral("mailto:service@example.com");
    QTest::newRow("none") << QStringLiteral("[设置]\r\n") << QString() << QString();
    QTest::newRow("mail only") << QStringLiteral(
                                      "[网站]\r\n软件主页=\r\n电子邮箱=a@example.com\r\n")
                               << QString() << QStringLiteral("mailto:a@example.com");
    QTest::newRow("long page address")
        << QStringLiteral("[网站]\r\n软件主页=https://downloads.software-house-with-a-long-name."
                          "example.com/products/bid-checking/\r\n")
        << QStringLiteral("https://downloads.software-house-with-a-long-name.example.com/"
                          "products/bid-checking/")
        << QString();
}

// Each label's visibility must follow whether a target is expected. Visible labels are clicked,
// and UrlCatcher records what would be opened. Comparing the whole list checks the order, web
// before mail, and that hidden labels opened nothing.
void TestAboutWindow::links() {
    QFETCH(QString, settings);
    QFETCH(QString, web);
    QFETCH(QString, mail);
    Folder f(settings);
    UrlCatcher desktop;
    AboutWindow window(MainWindow::caption(), f.state, f.prompter);
    window.show();
    QList<QUrl> expected;
    for (auto [name, target] : {std::pair{QStringLiteral("超级链接框1"), web},
                                std::pair{QStringLiteral("超级链接框2"), mail}}) {
        auto* label = control<QLabel>(&window, name);
        QCOMPARE(label->isVisible(), !target.isEmpty());
        if (target.isEmpty())
            continue;
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <=
                label->contentsRect().width());
        QTest::mouseClick(label, Qt::LeftButton);
        expected << QUrl(target);
    }
    QCOMPARE(desktop.opened(), expected);
}

// After 确定 the window must be destroyed, not only hidden. The QPointer turns null only on
// destruction, and the wait of up to 5 s lets deferred deletion run.
void TestAboutWindow::okCloses() {
    Folder f;
    QWidget owner;
    QPointer<AboutWindow> window =
        AboutWindow::open(MainWindow::caption(), f.state, f.prompter, &owner);
    QVERIFY(window->isVisible());
    QTest::mouseClick(control<QPushButton>(window, QStringLiteral("确定按钮")), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
}

// The tool is looked up first through the registered PATH, then as MSINFO32.EXE in the registered
// folder. Each failed step adds its own error, so with nothing registered both messages appear,
// file-missing first.
void TestAboutWindow::systemInformationTool_data() {
    QTest::addColumn<QString>("path");   // registered PATH
    QTest::addColumn<QString>("folder"); // registered tools folder
    QTest::addColumn<bool>("toolInFolder");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QStringList>("messages");

    const QString tool = QStringLiteral("C:\\Program Files\\Common Files\\msinfo32.exe");
    const QString folder = QStringLiteral("C:\\Tools");
    const QString fileMissing = QStringLiteral("错误 - 文件找不到...");
    const QString notRegistered = QStringLiteral("错误 - 注册表项找不到...");
    // Registered PATH: that path is started directly and no message is shown, even though the
    // folder has no MSINFO32.EXE.
    QTest::newRow("PATH present") << tool << folder << false << QStringList{tool} << QStringList();
    // No PATH, and the folder holds the file: the program started is the folder path joined to
    // \MSINFO32.EXE with a backslash.
    QTest::newRow("tool in the registered folder")
        << QString() << folder << true << QStringList{folder + QStringLiteral("\\MSINFO32.EXE")}
        << QStringList();
    // Folder registered but the file absent: only the file-missing error appears and nothing
    // starts.
    QTest::newRow("tool missing from the folder")
        << QString() << folder << false << QStringList() << QStringList{fileMissing};
    QTest::newRow("nothing registered") << QString() << QString() << false << QStringList()
                                        << QStringList{fileMissing, notRegistered};
}

void TestAboutWindow::systemInformationTool() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, toolInFolder);
    QFETCH(QStringList, started);
    QFETCH(QStringList, messages);

    // FakeSystemTools keys its registry as "key|name", so each insert names the registry key and
    // value together.
    FakeSystemTools tools;
    if (!path.isEmpty())
        tools.registry.insert(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO|PATH"),
                              path);
    if (!folder.isEmpty())
        tools.registry.insert(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location|MSINFO"),
                              folder);
    if (toolInFolder)
        tools.files.insert(folder + QStringLiteral("\\MSINFO32.EXE"));

    Folder f;
    AboutWindow window(MainWindow::caption(), f.state, f.prompter);
    // Substitutes the fake registry, file check and starter for the real ones before the button is
    // clicked.
    window.setSystemTools(&tools);
    window.show();
    control<QPushButton>(&window, QStringLiteral("系统信息按钮"))->click();

    QCOMPARE(tools.started, started);
    // Messages are compared in the order shown, and every one must be an error with the title 错误
    // and only an OK button.
    QCOMPARE(f.prompter.texts(), messages);
    for (const ScriptedPrompter::Message& shown : f.prompter.messages()) {
        QCOMPARE(shown.icon, PromptIcon::Error);
        QCOMPARE(shown.title, QStringLiteral("错误"));
        QCOMPARE(shown.buttons, PromptButtons::Ok);
    }
    // With system tools set, a failed lookup only reports errors and never falls back to the
    // program's own information window.
    QVERIFY(!window.findChild<SystemInfoWindow*>());
}

// With no system tools, the button opens the program's own SystemInfoWindow as an
// application-modal child of the about window, without any error prompt.
void TestAboutWindow::ownSystemInformationWindow() {
    Folder f;
    ScriptedPathChooser paths;
    MainWindow main(f.state, f.prompter, paths);
    main.show();
    main.toolbarItemClicked(7);
    auto* about = main.findChild<AboutWindow*>();
    QVERIFY(about);
    about->setSystemTools(nullptr); // no tool registered, as on Linux
    control<QPushButton>(about, QStringLiteral("系统信息按钮"))->click();

    auto* info = about->findChild<SystemInfoWindow*>();
    QVERIFY(info);
    QVERIFY(info->isVisible());
    QCOMPARE(info->windowTitle(), QStringLiteral("系统信息"));
    QCOMPARE(info->windowModality(), Qt::ApplicationModal);
    QVERIFY(f.prompter.messages().isEmpty());

    // Lines are matched by their start because values such as the actual fonts and free space
    // depend on the machine. The platform line expects the offscreen platform.
    const QStringList lines = info->text().split(u'\n');
    auto has = [&](const QString& start) {
        for (const QString& line : lines)
            if (line.startsWith(start))
                return true;
        qWarning("no line %s", qUtf8Printable(start));
        return false;
    };
    QVERIFY(has(QStringLiteral("程序：Veredo标书检查 2.01")));
    QVERIFY(has(QStringLiteral("设置文件：") + f.state.programFolder.settingsFile()));
    QVERIFY(has(QStringLiteral("设置文件状态：可以写入")));
    QVERIFY(has(QStringLiteral("Qt 版本：") + QString::fromLatin1(qVersion())));
    QVERIFY(has(QStringLiteral("显示平台：offscreen")));
    QVERIFY(has(QStringLiteral("文本框字体：Noto Sans Mono CJK SC 12px（实际：")));
    QVERIFY(has(QStringLiteral("报表字体：Noto Sans CJK SC 12px（实际：")));
    QVERIFY(has(QStringLiteral("剩余空间：")));

    // 复制 must copy the whole text. 关闭 must destroy the information window while the about window
    // stays open.
    control<QPushButton>(info, QStringLiteral("复制按钮"))->click();
    QCOMPARE(QApplication::clipboard()->text(), info->text());
    QPointer<SystemInfoWindow> closing = info;
    control<QPushButton>(info, QStringLiteral("关闭按钮"))->click();
    QVERIFY(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
    QVERIFY(about->isVisible());
}

// Creates the QApplication the widgets need and runs every private slot as a test.
QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
