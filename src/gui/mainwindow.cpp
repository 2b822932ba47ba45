/*
 * Builds the fixed-size start window by hand and implements RunControls, so the background check
 * run drives its buttons, profession boxes, text box and file choosers. The constructor builds the
 * controls first, because the progress display needs them, and then the run thread, the progress
 * display and the RunEnvironment that holds both. Toolbar clicks and button clicks read the
 * window's state from the captions, enabled flags and panel visibility. They then start a run,
 * open the lazily created report browser, or toggle the settings panel. Progress text is throttled
 * while a run is active.
 */
#include "mainwindow.h"

#include "aboutwindow.h"
#include "checkcommand.h"
#include "checkrunthread.h"
#include "filechooser.h"
#include "filedialogs.h"
#include "gbk.h"
#include "loadcheckdatabase.h"
#include "pathchooser.h"
#include "prompter.h"
#include "reportbook.h"
#include "reportbrowser.h"
#include "runenvironment.h"
#include "settingsfile.h"
#include "steparrows.h"
#include "versioncheck.h"
#include "windowprogress.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>

namespace {

// Replies given by toolbarItemClicked when an item is clicked while a run or the settings panel is
// busy.
const QString BusyRunning = QStringLiteral("正在进行一致性检查，请稍后再试。");
const QString BusySettings = QStringLiteral("正在进行设置，请稍后再试。");

struct Profession {
    const char16_t* name;
    const char16_t* text;
};

// The profession boxes in tag order: the n-th carries the tag 100 + n.
constexpr Profession Professions[] = {
    {u"选择框A", u"A 建筑工程"}, {u"选择框B", u"B 装饰装修工程"}, {u"选择框C", u"C 安装工程"},
    {u"选择框D", u"D 市政工程"}, {u"选择框T", u"T 市政维修养护"}, {u"选择框E", u"E 仿古园林工程"},
    {u"选择框R", u"R 人防工程"}, {u"选择框S", u"S 房屋修缮工程"}, {u"选择框U", u"U 房屋碎修工程"},
};

// The most recently written CheckDatabase in the folder, or an empty text when it holds none.
QString NewestCheckDatabase(const QString& folder) {
    // QDir::Time lists the newest file first, so the first .mdb that IsCheckDatabase accepts wins.
    // Other .mdb files are skipped. A missing or empty folder gives the empty result.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Time);
    for (const QFileInfo& file : files)
        if (IsCheckDatabase(file.absoluteFilePath()))
            return file.absoluteFilePath();
    return {};
}

// Names and positions a widget in one call and returns it as its own type, so callers keep a typed
// pointer without a cast. Coordinates are absolute pixels within the parent.
template <typename W> W* placed(W* widget, const QString& name, int x, int y, int w, int h) {
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

// The text box shows lines separated by "\n"; the run writes them separated by "\r\n".
QString displayText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

MainWindow::MainWindow(AppState& state, Prompter& prompter, PathChooser& pathChooser,
                       QWidget* parent)
    : QWidget(parent), m_state(state), m_prompter(prompter), m_pathChooser(pathChooser),
      m_decryptor(state.programFolder.dataFile(QStringLiteral("libdevoduv.so"))),
      m_ownFileDialogs(std::make_unique<QtFileDialogs>()), m_fileDialogs(m_ownFileDialogs.get()) {
    // The record set is tied to the connection before either can be opened.
    m_recordSet.attach(&m_connection);
    setObjectName(QStringLiteral("主窗口"));
    setWindowTitle(caption());
    setFixedSize(499, 336);
    move(50, 50);
    // Captions are laid out for a 12-pixel font with Chinese characters 12 pixels wide.
    QFont captions(QStringLiteral("Noto Sans CJK SC"));
    captions.setPixelSize(12);
    setFont(captions);

    // The controls must exist first: WindowProgress below takes references to the status label and
    // progress bar made in buildControls.
    buildControls();
    buildSettingsPanel();
    buildToolbar();
    // The run thread is created before m_progress, whose lambda keeps its raw pointer, and before
    // the RunEnvironment, which holds references to it and to m_progress. ConnectCheckRun then
    // wires the run to this window.
    m_checkRun = std::make_unique<CheckRunThread>(m_prompter, m_decryptor);
    m_progress = std::make_unique<WindowProgress>(
        [run = m_checkRun.get()] { return run->running(); }, *m_statusLabel, *m_progressBar);
    m_run.reset(new RunEnvironment{m_state, *this, *m_progress, m_prompter, *m_checkRun, {}});
    ConnectCheckRun(*m_run, *this);
    // Carries a held-back progress text to showProgressText once the refresh interval has passed.
    m_textTimer.setSingleShot(true);
    connect(&m_textTimer, &QTimer::timeout, this, &MainWindow::showProgressText);

    // The tolerance box and Settings are filled before any run can start. VersionCheck receives
    // the credit label only after its text is set.
    LoadSettings();
    m_creditLabel->setText(creditLine());
    showReadme();
    VersionCheck::start(*m_creditLabel, m_state.programFolder, creditLine());
}

MainWindow::~MainWindow() {
    // A run still in the background is stopped and waited for first: its worker uses the
    // decryptor.
    m_checkRun.reset();
    // m_browser is a QPointer, so it reads null once a browser has closed and deleted itself, and
    // this delete then does nothing.
    delete m_browser;
    closeDatabase();
}

void MainWindow::closeDatabase() {
    // The record set is closed before the connection it is attached to. Each is closed only when
    // open, so the call in closeEvent followed by the one in the destructor is harmless.
    if (m_recordSet.isOpen())
        m_recordSet.close();
    if (m_connection.isOpen())
        m_connection.close();
}

void MainWindow::buildControls() {
    m_professionGroup = placed(new QGroupBox(QStringLiteral("选择专业工程"), this),
                               QStringLiteral("分组框1"), 24, 56, 120, 176);
    // Worked position: tag 101 sits at y 16, and tag 109 at y 16 + 16 × 8 = 144, ending at 168
    // inside the 176-pixel group. Boxes start checked and disabled; the run changes them by tag.
    int tag = 101;
    for (const Profession& profession : Professions) {
        auto* box = placed(new QCheckBox(QString::fromUtf16(profession.text), m_professionGroup),
                           QString::fromUtf16(profession.name), 8, 16 + 16 * (tag - 101), 104, 24);
        // The tag is kept as text, and professionBox compares against this text.
        box->setProperty("tag", QString::number(tag));
        box->setChecked(true);
        box->setEnabled(false);
        ++tag;
    }

    m_textBox = placed(new QPlainTextEdit(QStringLiteral("提示："), this),
                       QStringLiteral("编辑框1"), 160, 64, 312, 152);
    m_textBox->setReadOnly(true);
    QFont mono(QStringLiteral("Noto Sans Mono CJK SC"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(12);
    m_textBox->setFont(mono);
    // The summary's eight lines fit the box without a scroll bar only with a narrow margin.
    m_textBox->document()->setDocumentMargin(2);

    m_checkButton = placed(new QPushButton(checkCaption(), this), QStringLiteral("按钮_一致性检查"),
                           268, 224, 96, 24);
    connect(m_checkButton, &QPushButton::clicked, this, &MainWindow::checkCommand);
    m_reportButton = placed(new QPushButton(QStringLiteral("报表浏览器"), this),
                            QStringLiteral("按钮_报表浏览器"), 376, 224, 96, 24);
    connect(m_reportButton, &QPushButton::clicked, this, &MainWindow::openReportBrowser);

    m_progressBar = placed(new QProgressBar(this), QStringLiteral("进度条1"), 24, 256, 448, 10);
    m_progressBar->setTextVisible(false);
    m_progressBar->setValue(0);
    m_statusLabel = placed(new QLabel(this), QStringLiteral("标签_状态条"), 24, 280, 192, 16);
    m_creditLabel = placed(new QLabel(this), QStringLiteral("超级链接框1"), 216, 280, 264, 16);
    // The Link role makes the credit text draw in the palette's link colour.
    m_creditLabel->setForegroundRole(QPalette::Link);
}

void MainWindow::buildSettingsPanel() {
    m_settingsPanel = placed(new QGroupBox(QStringLiteral("设置"), this),
                             QStringLiteral("分组框_设置"), 208, 40, 312, 176);
    // The panel covers the text box when shown; it must not let the text show through.
    m_settingsPanel->setAutoFillBackground(true);
    // Stays hidden until the toolbar's settings item toggles it.
    m_settingsPanel->hide();

    // The caption needs 183 pixels in the window's font; the label reaches up to the box.
    placed(new QLabel(QStringLiteral("1、综合单价检查允许偏差值(元)："), m_settingsPanel),
           QStringLiteral("标签1"), 16, 24, 200, 16);
    m_toleranceBox =
        placed(new QLineEdit(m_settingsPanel), QStringLiteral("编辑框2"), 216, 24, 56, 16);
    // Wide enough for "9999.99" whole; the designed 32 pixels cut "123.45".
    m_toleranceBox->setTextMargins(0, 0, 0, 0);
    m_toleranceArrows =
        placed(new StepArrows(m_settingsPanel), QStringLiteral("编辑框2_箭头"), 272, 24, 12, 16);
    m_toleranceArrows->attachKeys(m_toleranceBox);
    connect(m_toleranceArrows, &StepArrows::stepped, this, &MainWindow::stepTolerance);

    m_analyseBox = placed(new QCheckBox(QStringLiteral("2、导入分析人工辅料机械"), m_settingsPanel),
                          QStringLiteral("选择框_人材机"), 16, 48, 248, 24);
    placed(new QLabel(QStringLiteral("    注：导入分析工料机需要时间较长。"), m_settingsPanel),
           QStringLiteral("标签2"), 16, 64, 272, 24);
    m_dropBox = placed(new QCheckBox(QStringLiteral("3、剔除临时数据库文件"), m_settingsPanel),
                       QStringLiteral("选择框_临时文件"), 16, 96, 248, 24);
    placed(new QLabel(QStringLiteral("    注：Veredo标书数据,access文件。"), m_settingsPanel),
           QStringLiteral("标签3"), 16, 120, 256, 24);
    m_saveButton = placed(new QPushButton(QStringLiteral("确定"), m_settingsPanel),
                          QStringLiteral("按钮_设置"), 216, 144, 56, 24);
    // The 确定 button both closes the panel and writes the settings.
    connect(m_saveButton, &QPushButton::clicked, this, &MainWindow::SaveSettings);
}

void MainWindow::buildToolbar() {
    m_toolbar = placed(new QToolBar(this), QStringLiteral("工具条"), 0, 0, 250, 28);
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Four picture buttons with captions fit the toolbar's 250 pixels only without padding.
    m_toolbar->setContentsMargins(0, 0, 0, 0);
    m_toolbar->setStyleSheet(
        QStringLiteral("QToolBar { spacing: 0px; } QToolBar::separator { width: 6px; } "
                       "QToolButton { padding: 1px; }"));
    const std::pair<QStyle::StandardPixmap, QString> items[] = {
        {QStyle::SP_FileDialogContentsView, QStringLiteral("查错")},
        {QStyle::SP_FileDialogDetailedView, QStringLiteral("报表")},
        {QStyle::SP_FileDialogListView, QStringLiteral("设置")},
        {QStyle::SP_DialogHelpButton, QStringLiteral("帮助")},
    };
    // The leading separator puts the actions at odd indices: 1 查错, 3 报表, 5 设置 and 7 帮助. These are
    // the values toolbarItemClicked switches on.
    m_toolbar->addSeparator();
    for (const auto& [icon, text] : items) {
        QAction* action = m_toolbar->addAction(style()->standardIcon(icon), text);
        m_toolbar->widgetForAction(action)->setFixedWidth(54);
        m_toolbar->addSeparator();
    }
    connect(m_toolbar, &QToolBar::actionTriggered, this,
            [this](QAction* action) { toolbarItemClicked(m_toolbar->actions().indexOf(action)); });
}

void MainWindow::showReadme() {
    QFile readme(m_state.programFolder.dataFile(QStringLiteral("说明.dat")));
    // A missing or unreadable readme leaves the box empty. The file is decoded as GBK and its CRLF
    // line ends become "\n".
    m_textBox->setPlainText(
        readme.open(QIODevice::ReadOnly) ? displayText(Gbk::decode(readme.readAll())) : QString());
}

void MainWindow::tell(const QString& text) {
    m_prompter.tell(PromptIcon::Question, QStringLiteral("提示："), text);
}

void MainWindow::toolbarItemClicked(int index) {
    switch (index) {
    case 1:
        // A check starts only when the panel is hidden and the check button is enabled and shows
        // its idle caption. A stop caption or a disabled button means a run is busy.
        if (m_settingsPanel->isVisible())
            tell(BusySettings);
        else if (m_checkButton->isEnabled() && m_checkButton->text() == checkCaption())
            checkCommand();
        else
            tell(BusyRunning);
        break;
    case 3:
        if (!m_reportButton->isEnabled())
            tell(BusyRunning);
        else
            openReportBrowser();
        break;
    case 5:
        // The panel cannot open while the check button reads the stop caption.
        if (m_checkButton->text() == stopCaption())
            tell(BusyRunning);
        else
            toggleSettingsPanel();
        break;
    case 7:
        AboutWindow::open(caption(), m_state, m_prompter, this);
        break;
    default:
        break;
    }
}

void MainWindow::toggleSettingsPanel() {
    // The panel is moved over the text box each time, not kept where it was built. Opening
    // refreshes the two check boxes from the current Settings, so check-box changes left unsaved
    // by closing through the toolbar are dropped. The tolerance box keeps whatever text it holds.
    m_settingsPanel->move(160, 56);
    if (m_settingsPanel->isHidden()) {
        m_analyseBox->setChecked(m_state.settings.analyseLabourMaterialMachine);
        m_dropBox->setChecked(m_state.settings.dropTemporaryDatabase);
        m_reportButton->hide();
        m_checkButton->hide();
        m_settingsPanel->raise();
        m_settingsPanel->show();
    } else {
        m_reportButton->show();
        m_checkButton->show();
        m_settingsPanel->hide();
    }
}

void MainWindow::LoadSettings() {
    m_toleranceBox->setText(
        SettingsFile::load(m_state.programFolder.settingsFile(), m_state.settings));
}

void MainWindow::SaveSettings() {
    // The panel closes and the buttons return before writing, so the window is idle again even
    // when the write fails.
    m_settingsPanel->hide();
    m_reportButton->show();
    m_checkButton->show();
    QString boxText = m_toleranceBox->text();
    const QString path = m_state.programFolder.settingsFile();
    const bool written = SettingsFile::save(path, m_analyseBox->isChecked(), m_dropBox->isChecked(),
                                            boxText, m_state.settings);
    // The box is refilled from boxText after the save, so it shows the text as save leaves it.
    m_toleranceBox->setText(boxText);
    // A failed write is only reported. The message tells the reviewer that the new settings hold
    // for this run of the program alone.
    if (!written)
        m_prompter.tell(
            PromptIcon::Question, QStringLiteral("错误提示："),
            QStringLiteral("设置文件“%1”无法写入，新的设置只在本次运行期间有效。").arg(path));
}

void MainWindow::stepTolerance(int step) {
    m_toleranceBox->setText(SettingsFile::stepText(m_toleranceBox->text(), step));
}

void MainWindow::checkCommand() {
    CheckCommand(*m_run);
}

bool MainWindow::runInProgress() const {
    return m_checkRun->active();
}

ReportBrowser& MainWindow::showReportBrowser() {
    // The browser is created only when none is open. Because of WA_DeleteOnClose and the QPointer,
    // closing it destroys it and the next call builds a new one. Every call brings it to the
    // front.
    if (!m_browser) {
        m_browser = new ReportBrowser(m_state, m_prompter, *m_fileDialogs);
        m_browser->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_browser->show();
    m_browser->raise();
    m_browser->activateWindow();
    return *m_browser;
}

void MainWindow::openReportBrowser() {
    ReportBrowser& browser = showReportBrowser();
    // A browser that shows nothing yet shows the reports of the newest check database: most
    // often the last run's, which is what the reviewer comes back to. 打开 offers any other file.
    if (browser.busy() || browser.book().holdsReports())
        return;
    if (const QString newest = NewestCheckDatabase(m_state.programFolder.databaseFolder());
        !newest.isEmpty())
        browser.openFile(newest);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The program ends with the main window: the browser closes first, and may keep both open
    // when the reviewer chooses to keep unsaved reports.
    if (m_browser && !m_browser->close()) {
        event->ignore();
        return;
    }
    // Closing during a run stops it first: the window is idle at once, the run ends at its next
    // record or statement, and the window closes once its worker has ended.
    if (m_checkRun->running())
        ResetRunControls(*m_run);
    // finish is called whether or not a run was active, so the window never closes while a worker
    // is still running.
    m_checkRun->finish();
    closeDatabase();
    event->accept();
}

QCheckBox* MainWindow::professionBox(int tag) const {
    const QString wanted = QString::number(tag);
    // Searches every QCheckBox below the window by its "tag" text. The settings panel's boxes
    // carry no tag and never match. An unknown tag yields null, so the setters do nothing and
    // professionChecked reports false.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (box->property("tag").toString() == wanted)
            return box;
    return nullptr;
}

void MainWindow::setCheckButtonCaption(const QString& caption) {
    m_checkButton->setText(caption);
}

void MainWindow::setCheckButtonEnabled(bool enabled) {
    m_checkButton->setEnabled(enabled);
}

void MainWindow::setReportButtonEnabled(bool enabled) {
    m_reportButton->setEnabled(enabled);
}

bool MainWindow::professionChecked(int tag) const {
    const QCheckBox* box = professionBox(tag);
    return box && box->isChecked();
}

void MainWindow::setProfessionChecked(int tag, bool checked) {
    if (QCheckBox* box = professionBox(tag))
        box->setChecked(checked);
}

void MainWindow::setProfessionEnabled(int tag, bool enabled) {
    if (QCheckBox* box = professionBox(tag))
        box->setEnabled(enabled);
}

void MainWindow::setProgressText(const QString& text) {
    // The held text has its CRLF line ends converted, while the signal carries the text exactly as
    // the run wrote it.
    m_pendingText = displayText(text);
    emit progressTextChanged(text);
    // While a run works in the background its steps may follow each other faster than a
    // repaint is worth: the box shows the latest text at most every 100 ms. Outside a run (and
    // at its end) the text is shown at once.
    const qint64 wait = m_sinceText.isValid() && m_checkRun->active()
                            ? CheckRunThread::RefreshIntervalMs - m_sinceText.elapsed()
                            : 0;
    if (wait <= 0)
        showProgressText();
    else if (!m_textTimer.isActive())
        m_textTimer.start(static_cast<int>(wait));
}

void MainWindow::showProgressText() {
    // Stopping the timer keeps a pending timeout from showing the same text again after a direct
    // call. The interval is measured from here. Identical text is not set again, which leaves the
    // document untouched.
    m_textTimer.stop();
    m_sinceText.start();
    if (m_textBox->toPlainText() != m_pendingText)
        m_textBox->setPlainText(m_pendingText);
}

QString MainWindow::browseForBidPath(const QString& title) {
    return m_pathChooser.choose(this, title);
}

std::optional<BidFileChoice> MainWindow::chooseBidFiles(const QStringList& files,
                                                        const QList<bool>& ticks,
                                                        const QString& proposedReference) {
    FileChooser chooser(windowTitle(), files, ticks, this, proposedReference);
    // A cancelled or closed chooser yields nullopt. Accepting returns the ticks and reference as
    // left in the dialog.
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    return BidFileChoice{chooser.ticks(), chooser.reference()};
}

void MainWindow::showRunResults(const QString& checkDatabase) {
    // When a browser is already open, the modal notice comes first, and its reports are refreshed
    // after the reviewer confirms. The run's check database is shown together with the
    // drop-temporary-database setting.
    if (m_browser)
        m_prompter.tell(PromptIcon::Question, QStringLiteral("提示："),
                        QStringLiteral("报表窗口已打开，按确认钮后将刷新报表窗口。"));
    showReportBrowser().showRunResults(checkDatabase, m_state.settings.dropTemporaryDatabase);
}
