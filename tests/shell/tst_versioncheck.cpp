// The version check end to end: the main window's credit label against an HTTP server the
// test runs on 127.0.0.1.

#include "cannedhttpserver.h"
#include "fakeclock.h"
#include "gbk.h"
#include "hyperlinklabel.h"
#include "mainwindow.h"
#include "scriptedpathchooser.h"
#include "scriptedprompter.h"
#include "testfolder.h"
#include "urlcatcher.h"
#include "versioncheck.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// The link target the label has before any newer version is found; the fixture writes it into the
// settings file as 软件主页.
const QString HomePage = QStringLiteral("http://www.example.com/soft/");
// A GBK version file with CRLF line ends whose Veredo标书检查 line names 2.02. The tests expect it to
// count as newer, while a file naming 2.01 gives NotNewer.
const QByteArray Newer = Gbk::encode(QStringLiteral("其他软件 5.0\r\nVeredo标书检查  2.02\r\n"));
const QByteArray DownloadLink = "/function/download.asp"
                                "?filename=Veredo%E6%A0%87%E4%B9%A6%E6%A3%80%E6%9F%A52.02.rar"
                                "&leibie=&work=%E8%BD%AF%E4%BB%B6%E5%BA%93";

// A main window whose settings file names server (empty: the check is off).
struct Fixture {
    // The settings are GBK with CRLF line ends, as the program reads them, and give the tolerance,
    // the server and the home page. The folder holds this file alone, since no built data is
    // copied.
    explicit Fixture(const QString& server = QString()) {
        folder.write(QStringLiteral("data/设置.ini"),
                     Gbk::encode(QStringLiteral("[设置]\r\n综合单价允许偏差=0.5\r\n[网站]\r\n"
                                                "服务器=%1\r\n软件主页=%2\r\n")
                                     .arg(server, HomePage)));
        state.programFolder = folder.programFolder();
        window = std::make_unique<MainWindow>(state, prompter, paths);
        window->show();
    }

    // Found by object name and dereferenced, so every test relies on the window having this label.
    QLabel& label() const { return *window->findChild<QLabel*>(QStringLiteral("超级链接框1")); }
    HyperlinkLabel& link() const { return HyperlinkLabel::of(label()); }
    // The check lives as a child of the label, so destroying the window destroys it too.
    VersionCheck* check() const { return label().findChild<VersionCheck*>(); }

    bool panelShown() const {
        return window->findChild<QGroupBox*>(QStringLiteral("分组框_设置"))->isVisible();
    }
    void clickSettings() const {
        auto* bar = window->findChild<QToolBar*>(QStringLiteral("工具条"));
        // The settings button is taken by position, the sixth toolbar action, so reordering the
        // toolbar breaks this helper.
        qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions().at(5)))->click();
    }

    // False: no built data files are copied in, so the settings file the constructor writes is all
    // the data folder holds.
    TestFolder folder{false};
    AppState state;
    ScriptedPrompter prompter;
    ScriptedPathChooser paths;
    // Declared last so it is destroyed first, while the state, prompter and path chooser it was
    // handed still exist.
    std::unique_ptr<MainWindow> window;
};

// Runs the event loop until the check has an outcome, for at most 20 s; false on timeout.
bool finished(const VersionCheck* check) {
    return QTest::qWaitFor([check] { return check->outcome().has_value(); }, 20000);
}

} // namespace

class TestVersionCheck : public QObject {
    Q_OBJECT
private slots:
    void newerVersionFromTheSettingsFile();
    void blinkOnTheLabel();
    void failuresLeaveTheCreditLine_data();
    void failuresLeaveTheCreditLine();
    void windowClosedWhileTheServerIsSilent();
};

void TestVersionCheck::newerVersionFromTheSettingsFile() {
    CannedHttpServer server;
    server.answer("200 OK", Newer);
    UrlCatcher desktop;
    Fixture f(server.server());

    // The window is built and shown before the server has answered.
    VersionCheck* check = f.check();
    // Right after show() no reply has come yet, so the label still shows the credit line linked to
    // the home page.
    QVERIFY(check);
    QVERIFY(!check->outcome());
    QCOMPARE(f.label().text(), MainWindow::creditLine());
    QCOMPARE(f.link().target(), QUrl(HomePage));

    QVERIFY(finished(check));
    QCOMPARE(*check->outcome(), VersionCheckOutcome::NewerVersion);
    // Exactly one request, for the fixed file name at the server's root.
    QCOMPARE(server.requests(), QList<QByteArray>{"GET /Software-version.txt HTTP/1.1"});
    QCOMPARE(f.label().text(), QStringLiteral("有新版本[2.02]，请按此下栽。"));
    QCOMPARE(f.link().target().toEncoded(), "http://" + server.server().toLatin1() + DownloadLink);
    QCOMPARE(f.link().colour(), QColor(255, 0, 0));
    QVERIFY(f.prompter.messages().isEmpty());

    // The click reaches QDesktopServices, which the UrlCatcher intercepts, so no real browser
    // opens.
    QTest::mouseClick(&f.label(), Qt::LeftButton);
    QCOMPARE(desktop.opened(), QList<QUrl>{f.link().target()});
}

void TestVersionCheck::blinkOnTheLabel() {
    CannedHttpServer server;
    server.answer("200 OK", Newer);
    // With no server in the settings the window's own check finishes at once as Off; the test then
    // starts its own check on the same label.
    Fixture f;
    QCOMPARE(*f.check()->outcome(), VersionCheckOutcome::Off);
    FakeClock clock;
    VersionCheck* check =
        VersionCheck::start(f.label(), server.server(), MainWindow::creditLine(), {10000, &clock});
    QVERIFY(finished(check));
    QCOMPARE(*check->outcome(), VersionCheckOutcome::NewerVersion);

    const QColor red(255, 0, 0);
    const QColor black(0, 0, 0);
    // The colour flips every 1000 ms of the fake clock, for 7 phases from red at 0 to red at 6000.
    // The check at step*1000+999 shows that each colour holds for its whole second.
    const QList<QColor> expected = {red, black, red, black, red, black, red};
    for (int step = 0; step < expected.size(); ++step) {
        clock.advanceTo(step * 1000);
        QCOMPARE(f.link().colour(), expected.at(step));
        if (step + 1 < expected.size()) {
            clock.advanceTo(step * 1000 + 999);
            QCOMPARE(f.link().colour(), expected.at(step));
        }
    }
    // Long after the blinking the link stays red and the check has left no timer pending on the
    // clock.
    clock.advanceTo(60000);
    QCOMPARE(f.link().colour(), red);
    QCOMPARE(clock.pending(), 0);
}

void TestVersionCheck::failuresLeaveTheCreditLine_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("how"); // "answer", "quiet" or "refuse"
    QTest::addColumn<int>("outcome");

    // Outcomes go into the table as int so that the column needs no registered metatype.
    const int noReply = int(VersionCheckOutcome::NoReply);
    const int notNewer = int(VersionCheckOutcome::NotNewer);
    const QString answer = QStringLiteral("answer");
    QTest::newRow("404 with a version in its page")
        << QByteArray("404 Not Found") << Newer << answer << noReply;
    QTest::newRow("500") << QByteArray("500 Internal Server Error") << QByteArray() << answer
                         << noReply;
    QTest::newRow("empty file") << QByteArray("200 OK") << QByteArray() << answer << noReply;
    // HTML with a NUL and a 0xFF byte under 200 OK counts as a reply without a newer version
    // (NotNewer), not as no reply.
    QTest::newRow("odd content") << QByteArray("200 OK")
                                 << QByteArray("<html><body>维护中</body></html>") +
                                        QByteArray("\0\xff", 2)
                                 << answer << notNewer;
    QTest::newRow("same version") << QByteArray("200 OK")
                                  << Gbk::encode(QStringLiteral("Veredo标书检查 2.01\r\n"))
                                  << answer << notNewer;
    // The newer version is there, but 200000 more bytes make the body too large, so the outcome is
    // NoReply.
    QTest::newRow("far too large")
        << QByteArray("200 OK") << Newer + QByteArray(200000, 'x') << answer << noReply;
    QTest::newRow("connection refused")
        << QByteArray() << QByteArray() << QStringLiteral("refuse") << noReply;
    QTest::newRow("never answers")
        << QByteArray() << QByteArray() << QStringLiteral("quiet") << noReply;
}

void TestVersionCheck::failuresLeaveTheCreditLine() {
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, how);
    QFETCH(int, outcome);

    CannedHttpServer server;
    server.answer(status, body);
    if (how == QStringLiteral("quiet"))
        server.stayQuiet();
    const QString address =
        how == QStringLiteral("refuse") ? CannedHttpServer::refusingServer() : server.server();
    Fixture f;
    // Taken before the check starts, so the failure can be shown to leave the colour untouched.
    const QColor before = f.link().colour();
    FakeClock clock;
    // A short timeout stands in for the ten seconds of the program.
    VersionCheck* check =
        VersionCheck::start(f.label(), address, MainWindow::creditLine(), {300, &clock});

    // The window takes clicks while the check waits for the server.
    QVERIFY(!check->outcome());
    // Two clicks show and hide the settings panel while the request is outstanding, which shows
    // the window is not blocked.
    f.clickSettings();
    QVERIFY(f.panelShown());
    f.clickSettings();
    QVERIFY(!f.panelShown());

    QVERIFY(finished(check));
    QCOMPARE(int(*check->outcome()), outcome);
    // A refused connection never reaches this server, so the request count is only checked for the
    // other rows.
    if (how != QStringLiteral("refuse"))
        QCOMPARE(server.requests().size(), 1);
    QCOMPARE(f.label().text(), MainWindow::creditLine());
    QCOMPARE(f.link().target(), QUrl(HomePage));
    QCOMPARE(f.link().colour(), before);
    QCOMPARE(clock.pending(), 0);
    QVERIFY(f.prompter.messages().isEmpty());
}

void TestVersionCheck::windowClosedWhileTheServerIsSilent() {
    CannedHttpServer server;
    server.stayQuiet();
    // On the heap so that the window can be destroyed while the request is still pending.
    auto f = std::make_unique<Fixture>(server.server());
    // A QPointer, so the test can see the check destroyed along with the window.
    QPointer<VersionCheck> check = f->check();
    // Waits until the server holds the request, so the request is in flight when the window goes.
    QVERIFY(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 20000));
    QVERIFY(!check->outcome());
    // The pending request ends with the window, without calling back into it.
    f.reset();
    QVERIFY(check.isNull());
    // Gives the event loop 50 ms in which a late callback into the destroyed window would run.
    QTest::qWait(50);
}

QTEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
