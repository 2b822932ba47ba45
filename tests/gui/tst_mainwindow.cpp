/*
 * Tests the main window and two pieces it uses, the bid path dialog and the window progress. Each
 * test builds a Fixture: a temporary program folder holding a settings file, an AppState pointing
 * at it, a scripted prompter and path chooser, and a shown MainWindow over them. The window's
 * state is read back from two things: whether the settings panel is visible, and the check
 * button's caption. Toolbar commands are driven by clicking the bar's buttons, so dispatch goes
 * through the real widgets. Results are read from the widgets, the in-memory settings, the
 * settings file on disk and the prompter's recorded messages.
 */
#include "appstate.h"
#include "bidpathdialog.h"
#include "checkrunthread.h"
#include "controltable.h"
#include "gbk.h"
#include "inifile.h"
#include "mainwindow.h"
#include "scriptedpathchooser.h"
#include "scriptedprompter.h"
#include "testfolder.h"
#include "windowprogress.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <limits>

#include <memory>

namespace {

// These three strings are tags returned by Fixture::windowState and compared between table rows;
// the window never shows them.
const QString Idle = QStringLiteral("idle");
const QString SettingsShown = QStringLiteral("settings");
const QString Running = QStringLiteral("running");
// These are the exact prompt texts expected when a toolbar command is refused during a run or
// while the settings panel is open.
const QString BusyRunning = QStringLiteral("正在进行一致性检查，请稍后再试。");
const QString BusySettings = QStringLiteral("正在进行设置，请稍后再试。");

// Builds a GBK-encoded settings file with one [设置] section and CRLF line endings. The three
// arguments fill the keys in order. For example, ("真", "假", "0.5") gives analyse true, drop false
// and a tolerance of 0.5.
QByteArray settingsIni(const QString& analyse, const QString& drop, const QString& tolerance) {
    return Gbk::encode(QStringLiteral("[设置]\r\n是否分析工料机=%1\r\n是否剔除临时文件=%2\r\n"
                                      "综合单价允许偏差=%3\r\n")
                           .arg(analyse, drop, tolerance));
}

// A main window over a temporary program folder, with scripted ports.
struct Fixture {
    // By default analysis is on, dropping is off and the tolerance is 0.5. Tests that need other
    // file contents pass their own bytes.
    explicit Fixture(const QByteArray& ini = settingsIni(QStringLiteral("真"), QStringLiteral("假"),
                                                         QStringLiteral("0.5"))) {
        // The file must exist before the window is built: tests read the loaded settings straight
        // after construction, with no other call in between.
        folder.write(QStringLiteral("data/设置.ini"), ini);
        state.programFolder = folder.programFolder();
        window = std::make_unique<MainWindow>(state, prompter, paths);
        // The window is shown because windowState and the button checks depend on isVisible, which
        // stays false for children of a hidden window.
        window->show();
    }

    // Logs a warning and returns null for an unknown name. Callers either QVERIFY the result or
    // dereference it directly.
    template <typename W> W* find(const QString& name) const {
        W* widget = window->findChild<W*>(name);
        if (!widget)
            qWarning("no control %s", qUtf8Printable(name));
        return widget;
    }

    // The panel is checked first, so an open panel counts as SettingsShown whatever the check
    // button says. A run is recognised only by the caption 终止检查.
    QString windowState() const {
        if (find<QGroupBox>(QStringLiteral("分组框_设置"))->isVisible())
            return SettingsShown;
        if (find<QPushButton>(QStringLiteral("按钮_一致性检查"))->text() ==
            QStringLiteral("终止检查"))
            return Running;
        return Idle;
    }

    // Clicks the toolbar item at index as the user would; separators are reported directly.
    void clickToolbar(int index) const {
        QToolBar* bar = find<QToolBar>(QStringLiteral("工具条"));
        QAction* action = bar->actions().at(index);
        // A separator has no button to click, so its index goes straight to toolbarItemClicked.
        if (action->isSeparator()) {
            window->toolbarItemClicked(index);
            return;
        }
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        // If the action has no tool button, QVERIFY records the failure and returns from this
        // helper only.
        QVERIFY(button);
        button->click();
    }

    // Puts the window into the run state as the check command does when a run starts.
    void enterRunning() {
        window->setCheckButtonCaption(QStringLiteral("终止检查"));
        window->setReportButtonEnabled(false);
    }

    // The members are destroyed in reverse order, so the window goes first, before the ports,
    // state and folder it was built over.
    TestFolder folder;
    AppState state;
    ScriptedPrompter prompter;
    ScriptedPathChooser paths;
    std::unique_ptr<MainWindow> window;
};

// Reads the key back from the settings file on disk, not from AppState, so it checks what was
// actually written.
QString iniValue(const Fixture& f, const QString& key) {
    return IniFile(f.state.programFolder.settingsFile()).value(QStringLiteral("设置"), key);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void professionBoxesFoundByTag();
    void captionsFitTheirControls();
    void readmeShownAndMissingReadmeLeavesBoxEmpty();
    void loadSettingsKeepsNegativeTolerance();

    void toolbarHasNineItems();
    void toolbarDispatch_data();
    void toolbarDispatch();

    void panelOpenCloseLeavesSettingsAndResetsBoxes();
    void panelCoversTextBox();
    void confirmSavesFileAndSettings_data();
    void confirmSavesFileAndSettings();
    void unwritableSettingsFileIsReported();
    void spinner_data();
    void spinner();

    void closingClosesConnectionSilently();

    void folderBrowserReturnsFolderOrFile_data();
    void folderBrowserReturnsFolderOrFile();
    void windowProgressShowsAndReadsRunFlag();
};

// Each row gives a control's object name, its geometry relative to its parent, and its caption. An
// empty caption means only the geometry is checked. The controls after 分组框_设置 sit inside that
// panel, so 标签1 at (16, 24) is an offset within the panel.
void TestMainWindow::controls_data() {
    ControlTable::addColumns();
    const auto row = ControlTable::addRow;
    row(u"分组框1", {24, 56, 120, 176}, u"选择专业工程");
    row(u"编辑框1", {160, 64, 312, 152}, u"");
    row(u"按钮_一致性检查", {268, 224, 96, 24}, u"一致性检查");
    row(u"按钮_报表浏览器", {376, 224, 96, 24}, u"报表浏览器");
    row(u"进度条1", {24, 256, 448, 10}, u"");
    row(u"标签_状态条", {24, 280, 192, 16}, u"");
    row(u"超级链接框1", {216, 280, 264, 16}, u"版本：2.01  Veredo标书检查");
    row(u"分组框_设置", {208, 40, 312, 176}, u"设置");
    row(u"标签1", {16, 24, 200, 16}, u"1、综合单价检查允许偏差值(元)：");
    row(u"编辑框2", {216, 24, 56, 16}, u"");
    row(u"选择框_人材机", {16, 48, 248, 24}, u"2、导入分析人工辅料机械");
    row(u"标签2", {16, 64, 272, 24}, u"    注：导入分析工料机需要时间较长。");
    row(u"选择框_临时文件", {16, 96, 248, 24}, u"3、剔除临时数据库文件");
    row(u"标签3", {16, 120, 256, 24}, u"    注：Veredo标书数据,access文件。");
    row(u"按钮_设置", {216, 144, 56, 24}, u"确定");
}

void TestMainWindow::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    Fixture f;
    QWidget* widget = f.find<QWidget>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    if (text.isEmpty())
        return;
    // QCheckBox is a QAbstractButton, so check boxes compare their text on the second branch. A
    // control with a caption that is none of the three kinds fails.
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        QCOMPARE(box->title(), text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        QCOMPARE(button->text(), text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        QCOMPARE(label->text(), text);
    else
        QFAIL("control without a caption");
}

// The window's title, size and position are fixed. Profession boxes are looked up by tag 100 + n.
// For n = 1, tag 101 is 选择框A at y = 16; for n = 9, tag 109 is 选择框U at y = 16 + 16·8 = 144. Tag 110
// has no box.
void TestMainWindow::professionBoxesFoundByTag() {
    Fixture f;
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Veredo标书检查 2.01"));
    QCOMPARE(f.window->size(), QSize(499, 336));
    QCOMPARE(f.window->pos(), QPoint(50, 50));

    const QString letters = QStringLiteral("ABCDTERSU");
    for (int n = 1; n <= 9; ++n) {
        QCheckBox* box = f.window->professionBox(100 + n);
        QVERIFY(box);
        QCOMPARE(box->objectName(), QStringLiteral("选择框") + letters.at(n - 1));
        QVERIFY(box->text().startsWith(letters.at(n - 1) + QLatin1Char(' ')));
        QCOMPARE(box->geometry(), QRect(8, 16 + 16 * (n - 1), 104, 24));
        // All nine boxes start checked and disabled.
        QVERIFY(box->isChecked());
        QVERIFY(!box->isEnabled());
    }
    QVERIFY(!f.window->professionBox(110));
}

void TestMainWindow::captionsFitTheirControls() {
    Fixture f;
    f.clickToolbar(5); // the panel's controls are laid out when shown
    // A label's text advance must fit within its contents rectangle, so any frame or margins count
    // against it.
    for (const QLabel* label : f.window->findChildren<QLabel*>()) {
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                     label->contentsRect().width(),
                 qUtf8Printable(label->objectName()));
    }
    for (const QCheckBox* box : f.window->findChildren<QCheckBox*>()) {
        // A check box needs room for its indicator and the gap before its text, as well as the
        // text itself.
        const int indicator =
            box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
            box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        QVERIFY2(indicator + box->fontMetrics().horizontalAdvance(box->text()) <= box->width(),
                 qUtf8Printable(box->objectName()));
    }
    for (const QPushButton* button : f.window->findChildren<QPushButton*>()) {
        // The comparison is strict, which leaves at least one pixel spare beside a button's
        // caption.
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                 qUtf8Printable(button->objectName()));
    }
    // Every picture button of the toolbar is on the bar itself, none in an overflow menu.
    const QToolBar* bar = f.find<QToolBar>(QStringLiteral("工具条"));
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        const QWidget* button = bar->widgetForAction(action);
        QVERIFY2(button->isVisible(), qUtf8Printable(action->text()));
        // The button must lie inside the bar's own rectangle, not only be visible.
        QVERIFY(bar->rect().contains(button->geometry()));
    }
}

// The first block compares the read-only box with 说明.dat decoded from GBK. CRLF is turned into LF
// because the plain text edit holds LF line breaks.
void TestMainWindow::readmeShownAndMissingReadmeLeavesBoxEmpty() {
    {
        Fixture f;
        QFile readme(f.state.programFolder.dataFile(QStringLiteral("说明.dat")));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QString expected = Gbk::decode(readme.readAll());
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QVERIFY(!expected.isEmpty());
        const auto* box = f.find<QPlainTextEdit>(QStringLiteral("编辑框1"));
        QCOMPARE(box->toPlainText(), expected);
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->font().family(), QStringLiteral("Noto Sans Mono CJK SC"));
    }
    {
        // This window is built but never shown; only its box contents and the prompter are
        // checked.
        TestFolder folder(false);
        AppState state;
        state.programFolder = folder.programFolder();
        ScriptedPrompter prompter;
        ScriptedPathChooser paths;
        MainWindow window(state, prompter, paths);
        QCOMPARE(window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"))->toPlainText(),
                 QString());
        // A missing readme leaves the box empty and brings up no prompt.
        QVERIFY(prompter.messages().isEmpty());
    }
}

// " 真 " with spaces still loads as true, while "TRUE" loads as false for the drop flag. A
// tolerance of -1 stays -1.0 in the settings, but the box shows 0.00.
void TestMainWindow::loadSettingsKeepsNegativeTolerance() {
    Fixture f(settingsIni(QStringLiteral(" 真 "), QStringLiteral("TRUE"), QStringLiteral("-1")));
    QCOMPARE(f.find<QLineEdit>(QStringLiteral("编辑框2"))->text(), QStringLiteral("0.00"));
    QCOMPARE(f.state.settings.priceTolerance, -1.0f);
    QVERIFY(f.state.settings.analyseLabourMaterialMachine);
    QVERIFY(!f.state.settings.dropTemporaryDatabase);
}

// There are nine actions. Indexes 0, 2, 4, 6 and 8 are separators; the odd indexes carry captions,
// with i/2 mapping 1→查错, 3→报表, 5→设置 and 7→帮助. Each captioned action has an icon.
void TestMainWindow::toolbarHasNineItems() {
    Fixture f;
    const QList<QAction*> items = f.find<QToolBar>(QStringLiteral("工具条"))->actions();
    QCOMPARE(items.size(), 9);
    const QStringList captions = {QStringLiteral("查错"), QStringLiteral("报表"),
                                  QStringLiteral("设置"), QStringLiteral("帮助")};
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(items.at(i)->isSeparator(), i % 2 == 0);
        if (i % 2 == 1) {
            QCOMPARE(items.at(i)->text(), captions.at(i / 2));
            QVERIFY(!items.at(i)->icon().isNull());
        }
    }
}

// Each row gives the starting state, the toolbar index clicked, the expected prompt (empty for
// none) and the state afterwards. Index 5 opens and closes the settings panel. During a run, every
// command except 帮助 is refused. Separator indexes change nothing in any state.
void TestMainWindow::toolbarDispatch_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after");

    QTest::newRow("settings, 查错") << SettingsShown << 1 << BusySettings << SettingsShown;
    QTest::newRow("settings, 报表") << SettingsShown << 3 << QString() << SettingsShown;
    QTest::newRow("settings, 设置") << SettingsShown << 5 << QString() << Idle;
    QTest::newRow("settings, 帮助") << SettingsShown << 7 << QString() << SettingsShown;
    QTest::newRow("running, 查错") << Running << 1 << BusyRunning << Running;
    QTest::newRow("running, 报表") << Running << 3 << BusyRunning << Running;
    QTest::newRow("running, 设置") << Running << 5 << BusyRunning << Running;
    QTest::newRow("running, 帮助") << Running << 7 << QString() << Running;
    QTest::newRow("idle, 报表") << Idle << 3 << QString() << Idle;
    QTest::newRow("idle, 设置") << Idle << 5 << QString() << SettingsShown;
    QTest::newRow("idle, 帮助") << Idle << 7 << QString() << Idle;
    for (int separator : {0, 2, 4, 6, 8})
        QTest::addRow("idle, separator %d", separator) << Idle << separator << QString() << Idle;
    QTest::newRow("running, separator") << Running << 4 << QString() << Running;
}

void TestMainWindow::toolbarDispatch() {
    QFETCH(QString, before);
    QFETCH(int, index);
    QFETCH(QString, message);
    QFETCH(QString, after);

    Fixture f;
    // The starting state is reached through the same paths the user would take. The QCOMPARE below
    // confirms it was actually reached before the click.
    if (before == SettingsShown)
        f.clickToolbar(5);
    else if (before == Running)
        f.enterRunning();
    QCOMPARE(f.windowState(), before);

    f.clickToolbar(index);

    if (message.isEmpty()) {
        QVERIFY(f.prompter.messages().isEmpty());
    } else {
        // A refusal is exactly one prompt, with the title 提示：, a question icon and a single Ok
        // button.
        QCOMPARE(f.prompter.messages().size(), 1);
        const ScriptedPrompter::Message& shown = f.prompter.messages().first();
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.title, QStringLiteral("提示："));
        QCOMPARE(shown.icon, PromptIcon::Question);
        QCOMPARE(shown.buttons, PromptButtons::Ok);
    }
    QCOMPARE(f.windowState(), after);
    // No command in the table asks for a path.
    QCOMPARE(f.paths.asked(), 0);
    // A busy message stops nothing.
    if (before == Running)
        QVERIFY(!f.window->checkRun().stopRequested());

    // Buttons follow the state: hidden with the panel, the report button disabled in a run.
    const auto* check = f.find<QPushButton>(QStringLiteral("按钮_一致性检查"));
    const auto* report = f.find<QPushButton>(QStringLiteral("按钮_报表浏览器"));
    // Both buttons hide while the panel is open. The report button is disabled only in a run.
    QCOMPARE(check->isVisible(), after != SettingsShown);
    QCOMPARE(report->isVisible(), after != SettingsShown);
    QCOMPARE(report->isEnabled(), after != Running);
}

// Each round opens the panel, changes both boxes and the tolerance, then closes the panel with the
// toolbar instead of confirming. The second round shows that reopening resets the boxes to the
// loaded settings, even though the first round clicked them. The settings in memory never change.
void TestMainWindow::panelOpenCloseLeavesSettingsAndResetsBoxes() {
    Fixture f;
    const Settings loaded = f.state.settings;
    QVERIFY(loaded.analyseLabourMaterialMachine);
    QVERIFY(!loaded.dropTemporaryDatabase);
    auto* analyse = f.find<QCheckBox>(QStringLiteral("选择框_人材机"));
    auto* drop = f.find<QCheckBox>(QStringLiteral("选择框_临时文件"));
    auto* tolerance = f.find<QLineEdit>(QStringLiteral("编辑框2"));
    // The file is read once before the rounds. If it cannot be opened, the open result is ignored
    // and the bytes are empty.
    const QByteArray fileBefore = [&] {
        QFile file(f.state.programFolder.settingsFile());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    // The bytes are compared after both rounds to prove nothing was written.
    for (int round = 0; round < 2; ++round) {
        f.clickToolbar(5);
        QCOMPARE(f.windowState(), SettingsShown);
        QCOMPARE(analyse->isChecked(), loaded.analyseLabourMaterialMachine);
        QCOMPARE(drop->isChecked(), loaded.dropTemporaryDatabase);
        analyse->click();
        drop->click();
        tolerance->setText(QStringLiteral("3.5"));
        f.clickToolbar(5);
        QCOMPARE(f.windowState(), Idle);
        QCOMPARE(f.state.settings.analyseLabourMaterialMachine,
                 loaded.analyseLabourMaterialMachine);
        QCOMPARE(f.state.settings.dropTemporaryDatabase, loaded.dropTemporaryDatabase);
        QCOMPARE(f.state.settings.priceTolerance, loaded.priceTolerance);
    }
    // The box keeps what was typed; nothing was written.
    QCOMPARE(tolerance->text(), QStringLiteral("3.5"));
    QFile file(f.state.programFolder.settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), fileBefore);
    QVERIFY(f.prompter.messages().isEmpty());
}

// When shown, the panel moves from its layout place (208, 40) to (160, 56). At 312×176 it spans y
// 56..232, which contains the text box at (160, 64), 312×152, spanning y 64..216.
void TestMainWindow::panelCoversTextBox() {
    Fixture f;
    f.clickToolbar(5);
    const auto* panel = f.find<QGroupBox>(QStringLiteral("分组框_设置"));
    const auto* text = f.find<QPlainTextEdit>(QStringLiteral("编辑框1"));
    QCOMPARE(panel->pos(), QPoint(160, 56));
    QVERIFY(panel->geometry().contains(text->geometry()));
    QVERIFY(panel->autoFillBackground());
    // The panel is drawn above the text box.
    QCOMPARE(f.window->childAt(300, 140)->window(), f.window.get());
    QWidget* top = f.window->childAt(300, 140);
    QVERIFY(top == panel || panel->isAncestorOf(top));
}

// Each row gives the text typed into the tolerance box, the two check box states, the text written
// back to the box and the file, and the tolerance stored in memory. "abc" and "-2" both become
// 0.00, while "1.50" keeps its trailing zero and parses to 1.5.
void TestMainWindow::confirmSavesFileAndSettings_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("analyse");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("written");
    QTest::addColumn<float>("tolerance");

    QTest::newRow("number") << QStringLiteral("0.5") << false << true << QStringLiteral("0.5")
                            << 0.5f;
    QTest::newRow("letters") << QStringLiteral("abc") << true << false << QStringLiteral("0.00")
                             << 0.0f;
    QTest::newRow("negative") << QStringLiteral("-2") << true << true << QStringLiteral("0.00")
                              << 0.0f;
    QTest::newRow("kept as typed")
        << QStringLiteral("1.50") << false << false << QStringLiteral("1.50") << 1.5f;
}

void TestMainWindow::confirmSavesFileAndSettings() {
    QFETCH(QString, typed);
    QFETCH(bool, analyse);
    QFETCH(bool, drop);
    QFETCH(QString, written);
    QFETCH(float, tolerance);

    // This file has a comment and a [其他] section but no [设置]. Confirming must add [设置] while
    // keeping [其他] and its key.
    Fixture f(Gbk::encode(QStringLiteral("; 备注\r\n[其他]\r\n键=值\r\n")));
    f.clickToolbar(5);
    auto* analyseBox = f.find<QCheckBox>(QStringLiteral("选择框_人材机"));
    auto* dropBox = f.find<QCheckBox>(QStringLiteral("选择框_临时文件"));
    auto* box = f.find<QLineEdit>(QStringLiteral("编辑框2"));
    analyseBox->setChecked(analyse);
    dropBox->setChecked(drop);
    box->clear();
    // The box is cleared first so that the typed keys make up its whole text.
    QTest::keyClicks(box, typed);
    // The 确定 button saves the settings and closes the panel. Afterwards the box shows the
    // normalised text.
    f.find<QPushButton>(QStringLiteral("按钮_设置"))->click();

    QCOMPARE(f.windowState(), Idle);
    QCOMPARE(box->text(), written);
    const QString yes = QStringLiteral("真");
    const QString no = QStringLiteral("假");
    QCOMPARE(iniValue(f, QStringLiteral("是否分析工料机")), analyse ? yes : no);
    QCOMPARE(iniValue(f, QStringLiteral("是否剔除临时文件")), drop ? yes : no);
    QCOMPARE(iniValue(f, QStringLiteral("综合单价允许偏差")), written);
    QFile file(f.state.programFolder.settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains(Gbk::encode(QStringLiteral("[设置]"))));
    QVERIFY(bytes.contains(Gbk::encode(QStringLiteral("[其他]\r\n键=值"))));
    QCOMPARE(f.state.settings.analyseLabourMaterialMachine, analyse);
    QCOMPARE(f.state.settings.dropTemporaryDatabase, drop);
    QCOMPARE(f.state.settings.priceTolerance, tolerance);
    QVERIFY(f.prompter.messages().isEmpty());
}

void TestMainWindow::unwritableSettingsFileIsReported() {
    Fixture f;
    // A folder in place of the file cannot be written, whoever runs the test.
    const QString path = f.state.programFolder.settingsFile();
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));

    f.clickToolbar(5);
    f.find<QCheckBox>(QStringLiteral("选择框_临时文件"))->setChecked(true);
    f.find<QLineEdit>(QStringLiteral("编辑框2"))->setText(QStringLiteral("2"));
    f.find<QPushButton>(QStringLiteral("按钮_设置"))->click();

    // The failure is one prompt, titled 错误提示：, that names the path.
    QCOMPARE(f.prompter.messages().size(), 1);
    const ScriptedPrompter::Message& shown = f.prompter.messages().first();
    QCOMPARE(shown.title, QStringLiteral("错误提示："));
    QCOMPARE(shown.icon, PromptIcon::Question);
    QVERIFY(shown.text.contains(path));
    // The settings in memory still take the confirmed values, and the panel still closes.
    QVERIFY(f.state.settings.dropTemporaryDatabase);
    QCOMPARE(f.state.settings.priceTolerance, 2.0f);
    QCOMPARE(f.windowState(), Idle);
}

// Each step is 0.01, and 0.00 is the floor. For example, "0.5" with ++-+ goes 0.51, 0.52, 0.51,
// 0.52. "0.1" with + gives 0.11 with no binary rounding left showing, and letters count as 0,
// giving 0.01.
void TestMainWindow::spinner_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("presses"); // '+' up arrow, '-' down arrow
    QTest::addColumn<QString>("shown");

    QTest::newRow("floor stays") << QStringLiteral("0.00") << QStringLiteral("-")
                                 << QStringLiteral("0.00");
    QTest::newRow("up from floor")
        << QStringLiteral("0.00") << QStringLiteral("+") << QStringLiteral("0.01");
    QTest::newRow("sum in double")
        << QStringLiteral("0.1") << QStringLiteral("+") << QStringLiteral("0.11");
    QTest::newRow("down to floor")
        << QStringLiteral("0.01") << QStringLiteral("-") << QStringLiteral("0.00");
    QTest::newRow("letters count as zero")
        << QStringLiteral("abc") << QStringLiteral("+") << QStringLiteral("0.01");
    QTest::newRow("up and down") << QStringLiteral("0.5") << QStringLiteral("++-+")
                                 << QStringLiteral("0.52");
}

void TestMainWindow::spinner() {
    QFETCH(QString, start);
    QFETCH(QString, presses);
    QFETCH(QString, shown);

    Fixture f;
    f.clickToolbar(5);
    auto* box = f.find<QLineEdit>(QStringLiteral("编辑框2"));
    box->setText(start);
    auto* arrows = f.find<QWidget>(QStringLiteral("编辑框2_箭头"));
    QVERIFY(arrows);
    // QRect::right() is left + width − 1, so the arrows widget starts in the very next pixel
    // column after the box.
    QCOMPARE(arrows->geometry().left(), box->geometry().right() + 1);
    auto* up = arrows->findChild<QToolButton*>(QStringLiteral("上"));
    auto* down = arrows->findChild<QToolButton*>(QStringLiteral("下"));
    for (QChar press : presses) {
        QToolButton* arrow = press == QLatin1Char('+') ? up : down;
        QTest::mouseClick(arrow, Qt::LeftButton);
    }
    QCOMPARE(box->text(), shown);
    // The Up and Down keys in the box step the same way.
    box->setText(start);
    for (QChar press : presses)
        QTest::keyClick(box, press == QLatin1Char('+') ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(box->text(), shown);
    // The step changes only the box.
    QCOMPARE(f.state.settings.priceTolerance, 0.5f);
}

// An empty .mdb is written under 生成的数据库, opened, given a table and a record set. Closing the
// window must close the record set and the connection without any prompt.
void TestMainWindow::closingClosesConnectionSilently() {
    Fixture f;
    const QString database = f.folder.write(QStringLiteral("生成的数据库/t.mdb"), QByteArray());
    QVERIFY(f.window->connection().open(database));
    QVERIFY(f.window->connection().execute(QStringLiteral("CREATE TABLE t (a INTEGER)")));
    QVERIFY(f.window->recordSet().open(QStringLiteral("SELECT * FROM t")));
    QVERIFY(f.window->close());
    QVERIFY(!f.window->recordSet().isOpen());
    QVERIFY(!f.window->connection().isOpen());
    QVERIFY(f.prompter.messages().isEmpty());

    // Destroying a window whose connection is still open closes it as well.
    Fixture g;
    QVERIFY(g.window->connection().open(database));
    // Resetting the pointer destroys the window while its connection is still open.
    g.window.reset();
    QVERIFY(g.prompter.messages().isEmpty());
}

// The rows cover a folder, an existing bid file, a file of another kind, and a path that does not
// exist.
void TestMainWindow::folderBrowserReturnsFolderOrFile_data() {
    QTest::addColumn<QString>("picked");
    QTest::newRow("folder") << QStringLiteral("标书");
    QTest::newRow("bid file") << QStringLiteral("标书/B.BSL");
    QTest::newRow("text file") << QStringLiteral("标书/notes.txt");
    QTest::newRow("typed path that does not exist") << QStringLiteral("标书/无此文件.bsj");
}

void TestMainWindow::folderBrowserReturnsFolderOrFile() {
    QFETCH(QString, picked);
    // The files are written under 标书 in a temporary folder; no window is built.
    TestFolder folder(false);
    folder.write(QStringLiteral("标书/B.BSL"), QByteArray("bid"));
    folder.write(QStringLiteral("标书/notes.txt"), QByteArray("note"));
    const QString path = folder.path() + u'/' + picked;

    BidPathDialog dialog(nullptr, QStringLiteral("选择Veredo文件(*.bsj;*.bsl)所在的文件夹"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("选择Veredo文件(*.bsj;*.bsl)所在的文件夹"));
    // Files are listed beside the folders.
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(!dialog.testOption(QFileDialog::ShowDirsOnly));
    QVERIFY(dialog.filter() & QDir::Files);
    dialog.setDirectory(folder.path() + QStringLiteral("/标书"));
    dialog.selectFile(path);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The answer button takes files and typed paths too, not only existing folders.
    QPushButton* choose = dialog.acceptButton();
    QVERIFY(choose);
    // The accept button may be enabled only after the dialog has taken in the selection, so the
    // test polls until it is.
    QTRY_VERIFY(choose->isEnabled());
    QTest::mouseClick(choose, Qt::LeftButton);
    // Whatever was picked or typed goes back to the run, which explains what is wrong with it.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Both paths are made absolute, so separators and relative parts cannot cause a mismatch.
    QCOMPARE(QFileInfo(dialog.path()).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
}

// The running state comes only from the callback, here a local flag, and the label and bar are
// plain widgets the progress writes to.
void TestMainWindow::windowProgressShowsAndReadsRunFlag() {
    int runFlag = 0; // the run's answer to "is a run going"
    QLabel label;
    QProgressBar bar;
    WindowProgress progress([&runFlag] { return runFlag != 0; }, label, bar);
    progress.setStatus(QStringLiteral("导入到数据库"));
    // Ten billion does not fit in an int, so the bar's maximum is clamped to INT_MAX.
    progress.setMaximum(10'000'000'000LL);
    progress.setPosition(5);
    QCOMPARE(label.text(), QStringLiteral("导入到数据库"));
    QCOMPARE(bar.maximum(), std::numeric_limits<int>::max());
    QCOMPARE(bar.value(), 5);
    // A flag of 0 reads as not running; any other value reads as running.
    QVERIFY(!progress.running());
    runFlag = 1;
    QVERIFY(progress.running());
    // Pumping lets no event run (the window's thread stays in its own event loop; a run works
    // on a worker); a stop handled by that loop is seen by the next test.
    QTimer::singleShot(0, [&runFlag] { runFlag = 0; });
    progress.pump();
    QVERIFY(progress.running());
    // Only the event loop runs the zero-delay timer that clears the flag, so running turns false
    // after processEvents and not after pump.
    QCoreApplication::processEvents();
    QVERIFY(!progress.running());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
