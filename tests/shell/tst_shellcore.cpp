// The shell's logic without windows: the version file, the notice and its link, the blink,
// the version check's flow over fake ports, the maker's links and the system report.

#include "blink.h"
#include "checkfornewversion.h"
#include "fakeclock.h"
#include "gbk.h"
#include "makerlinks.h"
#include "shippedtext.h"
#include "systemreport.h"
#include "testfolder.h"
#include "versionfile.h"
#include "versionnotice.h"

#include <QDir>
#include <QTest>
#include <QUrlQuery>

#include <optional>

namespace {

// The running program's credit line used by most tests; offered versions are compared with the
// 2.01 in it, and notice also checks that runningVersion reads 2.01f from it.
const QString Credit = QStringLiteral("版本：2.01  Veredo标书检查");

// Turns test text into the GBK bytes that the version file and the settings files hold, so the
// parsers get the same input they would from the server or from disk.
QByteArray gbk(const QString& text) {
    return Gbk::encode(text);
}

// Answers the one request of a check when the test says so.
class FakeHttpGet : public HttpGet {
public:
    // Keeps the URL and the callback but never calls it, so each test decides when the reply
    // comes; a second get would replace the stored callback.
    void get(const QUrl& url, std::function<void(const HttpReply&)> done) override {
        urls << url;
        m_done = std::move(done);
    }
    // std::exchange empties m_done before the call, so waiting() turns false; answer must follow a
    // get, since calling an empty std::function throws std::bad_function_call.
    void answer(const HttpReply& reply) { std::exchange(m_done, nullptr)(reply); }
    // True from a get until its answer, which is how checkFlow tells whether the check asked the
    // server at all.
    bool waiting() const { return bool(m_done); }

    // Every requested URL in order; checkFlow expects exactly one entry.
    QList<QUrl> urls;

private:
    std::function<void(const HttpReply&)> m_done;
};

// Records every write to the label.
class RecordingLabel : public LinkLabel {
public:
    // Each setter appends rather than overwrites, so a test sees every write in order, including
    // the whole colour sequence of the blink.
    void setCaption(const QString& text) override { captions << text; }
    void setTarget(const QUrl& target) override { targets << target; }
    void setColour(quint32 colour) override { colours << colour; }

    // True only when none of the three setters ran; checkFlow and the shipped-settings test use it
    // to prove that any outcome other than NewerVersion leaves the label alone.
    bool untouched() const { return captions.isEmpty() && targets.isEmpty() && colours.isEmpty(); }

    QStringList captions;
    QList<QUrl> targets;
    QList<quint32> colours;
};

} // namespace

// Each private slot is one test run by QTEST_GUILESS_MAIN, and a slot ending in _data feeds rows
// to the slot of the same name.
class TestShellCore : public QObject {
    Q_OBJECT
private slots:
    void reduceDoubleBlanks_data();
    void reduceDoubleBlanks();
    void offeredVersion_data();
    void offeredVersion();
    void notice_data();
    void notice();
    void serverUrl_data();
    void serverUrl();
    void downloadLinkEncodesQuery();

    void blinkThreeTimesEndingRed();
    void checkFlow_data();
    void checkFlow();

    void makerLinks_data();
    void makerLinks();
    void shippedSettingsLeaveCheckOff();
    void shippedTextKeepsLineBreaks();

    void settingsFileState();
    void systemReportNamesWhatSupportNeeds();
};

// The rows show that each pair of blanks becomes one blank in a single pass, not that runs
// collapse: three blanks give two (one pair plus one left over), four give two, five give three.
void TestShellCore::reduceDoubleBlanks_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reduced");
    QTest::newRow("one") << QStringLiteral("a b") << QStringLiteral("a b");
    QTest::newRow("two") << QStringLiteral("a  b") << QStringLiteral("a b");
    QTest::newRow("three") << QStringLiteral("a   b") << QStringLiteral("a  b");
    QTest::newRow("four") << QStringLiteral("a    b") << QStringLiteral("a  b");
    QTest::newRow("five") << QStringLiteral("a     b") << QStringLiteral("a   b");
    QTest::newRow("several runs") << QStringLiteral("  a  b   c") << QStringLiteral(" a b  c");
}

void TestShellCore::reduceDoubleBlanks() {
    QFETCH(QString, line);
    QFETCH(QString, reduced);
    QCOMPARE(VersionFile::reduceDoubleBlanks(line), reduced);
}

void TestShellCore::offeredVersion_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("version");

    // Encodes each file as GBK; rows with found false carry an empty text and 0 because only
    // has_value is compared for them.
    auto row = [](const char* name, const QString& file, bool found, const QString& text,
                  float version) { QTest::newRow(name) << gbk(file) << found << text << version; };
    row("one blank", QStringLiteral("Veredo标书检查 2.02\r\n"), true, QStringLiteral("2.02"),
        2.02f);
    row("two blanks", QStringLiteral("Veredo标书检查  2.02"), true, QStringLiteral("2.02"), 2.02f);
    // The two blanks left after reducing make the word after the first blank empty, so an offer is
    // still found, with empty text and version 0.
    row("three blanks: empty word", QStringLiteral("Veredo标书检查   2.02"), true, QString(), 0.0f);
    // Only the first line that names the program counts: lines for other programs are skipped, and
    // later program lines are never read.
    row("first program line only",
        QStringLiteral("其他软件 9.9\r\nVeredo标书检查 2.02\r\nVeredo标书检查 3.5\r\n"), true,
        QStringLiteral("2.02"), 2.02f);
    // The name need only appear in the line, but words are counted from the line's start, so here
    // the second word is the name itself and its version is 0.
    row("name inside the line", QStringLiteral("新版 Veredo标书检查 2.5"), true,
        QStringLiteral("Veredo标书检查"), 0.0f);
    row("not a number", QStringLiteral("Veredo标书检查 新版"), true, QStringLiteral("新版"), 0.0f);
    // The text is kept as given, but a number with trailing characters gives version 0 rather than
    // 2.02.
    row("number with a tail", QStringLiteral("Veredo标书检查 2.02a"), true, QStringLiteral("2.02a"),
        0.0f);
    row("third word ignored", QStringLiteral("Veredo标书检查 2.1 2009-05-01"), true,
        QStringLiteral("2.1"), 2.1f);
    // Lines are split only at CR LF, so a lone LF stays inside the second word and the text no
    // longer reads as a number.
    row("lines end in CR LF only", QStringLiteral("Veredo标书检查 2.02\nx 1"), true,
        QStringLiteral("2.02\nx"), 0.0f);
    // The first program line decides: it has no second word, so there is no offer, even though a
    // later line holds a complete one.
    row("no second word", QStringLiteral("Veredo标书检查\r\nVeredo标书检查 3.0"), false, QString(),
        0.0f);
    // The name match is case-sensitive, so the lower-case spelling gives no offer.
    row("no program line", QStringLiteral("其他软件 3.0\r\nveredo标书检查 3.0\r\n"), false,
        QString(), 0.0f);
    row("empty", QString(), false, QString(), 0.0f);
    // A file saved as UTF-8, with or without a byte order mark, is read as such.
    QTest::newRow("UTF-8 file") << QStringLiteral("Veredo标书检查 2.02\r\n").toUtf8() << true
                                << QStringLiteral("2.02") << 2.02f;
    QTest::newRow("UTF-8 file with mark")
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("其他 1\r\nVeredo标书检查 2.5").toUtf8()
        << true << QStringLiteral("2.5") << 2.5f;
    QTest::newRow("UTF-8 without the program")
        << QStringLiteral("其他软件 3.0").toUtf8() << false << QString() << 0.0f;
    // Bytes that hold no program line in either reading give no offer rather than a garbled one.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x81\r\n\x80", 6) << false << QString()
                            << 0.0f;
}

// When no offer is expected, only its absence is checked.
void TestShellCore::offeredVersion() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, found);
    QFETCH(QString, text);
    QFETCH(float, version);
    const std::optional<VersionFile::Offer> offer = VersionFile::offeredVersion(reply);
    QCOMPARE(offer.has_value(), found);
    if (!found)
        return;
    QCOMPARE(offer->text, text);
    QCOMPARE(offer->version, version);
}

// Versions are compared as decimal numbers, not part by part: 2.010 equals 2.01, 2.10 equals 2.1,
// and 2.09 is older than 2.1; a text that is not a number never gives a notice.
void TestShellCore::notice_data() {
    QTest::addColumn<QString>("creditLine");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("newer");

    QTest::newRow("2.02 newer") << Credit << QStringLiteral("2.02") << true;
    QTest::newRow("2.01 equal") << Credit << QStringLiteral("2.01") << false;
    QTest::newRow("2.010 equal") << Credit << QStringLiteral("2.010") << false;
    QTest::newRow("2.0 older") << Credit << QStringLiteral("2.0") << false;
    QTest::newRow("2.1 newer than 2.01") << Credit << QStringLiteral("2.1") << true;
    QTest::newRow("2.10 equals 2.1")
        << QStringLiteral("版本：2.1  Veredo标书检查") << QStringLiteral("2.10") << false;
    QTest::newRow("2.09 older than 2.1")
        << QStringLiteral("版本：2.1  Veredo标书检查") << QStringLiteral("2.09") << false;
    QTest::newRow("not a number") << Credit << QStringLiteral("新") << false;
}

void TestShellCore::notice() {
    QFETCH(QString, creditLine);
    QFETCH(QString, offered);
    QFETCH(bool, newer);
    // Two blanks after the name, which the blank reduction turns into one, so the offered text
    // arrives whole.
    const QByteArray reply =
        gbk(QStringLiteral("Veredo标书检查  ") + offered + QStringLiteral("\r\n"));
    const auto notice = VersionNotice::noticeFor(reply, creditLine, QStringLiteral("example.com"));
    QCOMPARE(notice.has_value(), newer);
    if (!newer)
        return;
    // The caption quotes the offered text as written, e.g. "2.010" would show as 2.010 and not as
    // 2.01.
    QCOMPARE(notice->caption,
             QStringLiteral("有新版本[") + offered + QStringLiteral("]，请按此下栽。"));
    QCOMPARE(QUrlQuery(notice->link).queryItemValue(QStringLiteral("filename"), QUrl::FullyDecoded),
             QStringLiteral("Veredo标书检查") + offered + QStringLiteral(".rar"));
    // Does not depend on the row: it checks that the version read from Credit is 2.01f.
    QCOMPARE(VersionNotice::runningVersion(Credit), 2.01f);
}

// Accepted forms are a bare host, a host with a port, or an http address, which is trimmed, has
// its host lower-cased and loses the trailing slash; every other form gives an empty URL, which
// means the check is off.
void TestShellCore::serverUrl_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("url");
    const QString file = QStringLiteral("/Software-version.txt");
    QTest::newRow("host") << QStringLiteral("www.example.com")
                          << QStringLiteral("http://www.example.com") + file;
    QTest::newRow("host and port")
        << QStringLiteral("127.0.0.1:8080") << QStringLiteral("http://127.0.0.1:8080") + file;
    QTest::newRow("http address") << QStringLiteral(" http://Example.com:81/ ")
                                  << QStringLiteral("http://example.com:81") + file;
    QTest::newRow("empty: off") << QString() << QString();
    QTest::newRow("blanks: off") << QStringLiteral("   ") << QString();
    QTest::newRow("https") << QStringLiteral("https://example.com") << QString();
    QTest::newRow("ftp") << QStringLiteral("ftp://example.com") << QString();
    QTest::newRow("with a path") << QStringLiteral("example.com/soft") << QString();
    QTest::newRow("user info") << QStringLiteral("me@example.com") << QString();
    QTest::newRow("query") << QStringLiteral("example.com?x=1") << QString();
    QTest::newRow("bad port") << QStringLiteral("example.com:port") << QString();
}

void TestShellCore::serverUrl() {
    QFETCH(QString, server);
    QFETCH(QString, url);
    const QUrl built = VersionNotice::serverUrl(server, VersionNotice::VersionFilePath);
    QCOMPARE(built.toString(), url);
    // A download link exists exactly when the server URL does, so a rejected server gives neither
    // a check nor a link.
    QCOMPARE(VersionNotice::downloadLink(server, QStringLiteral("2.02")).isEmpty(), url.isEmpty());
}

void TestShellCore::downloadLinkEncodesQuery() {
    const QUrl link =
        VersionNotice::downloadLink(QStringLiteral("www.example.com"), QStringLiteral("2.02"));
    // The program name and the work value are percent-encoded as UTF-8, and leibie is sent with an
    // empty value.
    QCOMPARE(link.toEncoded(),
             QByteArray("http://www.example.com/function/download.asp"
                        "?filename=Veredo%E6%A0%87%E4%B9%A6%E6%A3%80%E6%9F%A52.02.rar"
                        "&leibie=&work=%E8%BD%AF%E4%BB%B6%E5%BA%93"));
    const QUrlQuery query(link);
    QCOMPARE(query.queryItemValue(QStringLiteral("work"), QUrl::FullyDecoded),
             QStringLiteral("软件库"));
    QVERIFY(query.hasQueryItem(QStringLiteral("leibie")));

    // A version text cannot add fields or cut the query.
    const QUrlQuery odd(VersionNotice::downloadLink(QStringLiteral("www.example.com"),
                                                    QStringLiteral("2 &work=x#y")));
    QCOMPARE(odd.queryItemValue(QStringLiteral("filename"), QUrl::FullyDecoded),
             QStringLiteral("Veredo标书检查2 &work=x#y.rar"));
    QCOMPARE(odd.allQueryItemValues(QStringLiteral("work"), QUrl::FullyDecoded),
             QStringList{QStringLiteral("软件库")});
}

// The blink shows 255 at once, then switches every 1000 ms between 0 and 255, seven shows in all,
// ending on 255 at 6000 ms.
void TestShellCore::blinkThreeTimesEndingRed() {
    FakeClock clock;
    QList<QPair<qint64, quint32>> shown;
    Blink::start(clock, [&](quint32 colour) { shown.append({clock.now(), colour}); });
    // The first colour is shown by start itself, before the clock moves.
    QCOMPARE(shown, (QList<QPair<qint64, quint32>>{{0, 255}}));
    // Running far past 6000 ms proves no further colour follows the seventh.
    clock.advanceTo(60000);
    const QList<QPair<qint64, quint32>> expected = {{0, 255},    {1000, 0}, {2000, 255}, {3000, 0},
                                                    {4000, 255}, {5000, 0}, {6000, 255}};
    QCOMPARE(shown, expected);
    // No timer left pending shows the blink stops on its own.
    QCOMPARE(clock.pending(), 0);
}

// An empty server ends Off without a request; any error string gives NoReply even when a body came
// with it; an empty body gives NoReply; an equal version or content without a program line gives
// NotNewer.
void TestShellCore::checkFlow_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("outcome");

    const QByteArray newer = gbk(QStringLiteral("Veredo标书检查  2.02\r\n"));
    const QString host = QStringLiteral("www.example.com");
    QTest::newRow("no server") << QString() << false << QByteArray() << QString()
                               << int(VersionCheckOutcome::Off);
    QTest::newRow("newer") << host << true << newer << QString()
                           << int(VersionCheckOutcome::NewerVersion);
    QTest::newRow("error with a body") << host << true << newer << QStringLiteral("HTTP status 404")
                                       << int(VersionCheckOutcome::NoReply);
    QTest::newRow("empty file") << host << true << QByteArray() << QString()
                                << int(VersionCheckOutcome::NoReply);
    QTest::newRow("equal") << host << true << gbk(QStringLiteral("Veredo标书检查 2.01"))
                           << QString() << int(VersionCheckOutcome::NotNewer);
    QTest::newRow("odd content") << host << true << QByteArray("<html>503</html>") << QString()
                                 << int(VersionCheckOutcome::NotNewer);
}

void TestShellCore::checkFlow() {
    QFETCH(QString, server);
    QFETCH(bool, asks);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(int, outcome);

    FakeHttpGet http;
    FakeClock clock;
    RecordingLabel label;
    std::optional<VersionCheckOutcome> ended;
    CheckForNewVersion(server, Credit, http, clock, label,
                       [&](VersionCheckOutcome o) { ended = o; });

    // A request is made only when the server is usable.
    QCOMPARE(http.waiting(), asks);
    if (asks) {
        // Nothing happens before the reply arrives: the caller is never held up.
        QVERIFY(!ended);
        QCOMPARE(http.urls,
                 QList<QUrl>{QUrl(QStringLiteral("http://www.example.com/Software-version.txt"))});
        // Delivers the body and the error string; for the Off row the callback already ran during
        // construction, so ended is set without a reply.
        http.answer(HttpReply{body, error});
    }
    QVERIFY(ended);
    QCOMPARE(int(*ended), outcome);
    // Every outcome except NewerVersion must leave the label untouched and schedule no timer.
    if (outcome != int(VersionCheckOutcome::NewerVersion)) {
        QVERIFY(label.untouched());
        QCOMPARE(clock.pending(), 0);
        return;
    }
    // The caption and the target are each written exactly once.
    QCOMPARE(label.captions, QStringList{QStringLiteral("有新版本[2.02]，请按此下栽。")});
    QCOMPARE(label.targets,
             QList<QUrl>{VersionNotice::downloadLink(server, QStringLiteral("2.02"))});
    // Advancing to 6000 ms runs the whole blink on the label, giving the same seven colours as
    // blinkThreeTimesEndingRed.
    clock.advanceTo(6000);
    QCOMPARE(label.colours, (QList<quint32>{255, 0, 255, 0, 255, 0, 255}));
}

// Only keys in the [网站] section are read; the server value is trimmed of blanks, and an e-mail
// address becomes a mailto link.
void TestShellCore::makerLinks_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("homePage");
    QTest::addColumn<QString>("mailLink");

    QTest::newRow("all set") << QStringLiteral("[网站]\r\n服务器= www.example.com:81 \r\n"
                                               "软件主页=http://www.example.com/soft/\r\n"
                                               "电子邮箱=service@example.com\r\n")
                             << QStringLiteral("www.example.com:81")
                             << QStringLiteral("http://www.example.com/soft/")
                             << QStringLiteral("mailto:service@example.com");
    QTest::newRow("keys in another section")
        << QStringLiteral("[设置]\r\n服务器=www.example.com\r\n") << QString() << QString()
        << QString();
    // A file address for the home page and an address without "@" are both dropped, giving empty
    // values.
    QTest::newRow("unusable values") << QStringLiteral("[网站]\r\n软件主页=file:///etc/passwd\r\n"
                                                       "电子邮箱=service at example.com\r\n")
                                     << QString() << QString() << QString();
    // An address carrying a query is refused, so no extra mail fields can be set.
    QTest::newRow("mail with a query") << QStringLiteral("[网站]\r\n电子邮箱=a@b.c?body=x\r\n")
                                       << QString() << QString() << QString();
    // An https home page is kept; only the server rejects https.
    QTest::newRow("https page") << QStringLiteral("[网站]\r\n软件主页=https://example.com\r\n")
                                << QString() << QStringLiteral("https://example.com") << QString();
}

void TestShellCore::makerLinks() {
    QFETCH(QString, section);
    QFETCH(QString, server);
    QFETCH(QString, homePage);
    QFETCH(QString, mailLink);
    TestFolder folder(false);
    // The settings are written as GBK under data/设置.ini in a scratch folder, the place
    // MakerLinks::read is given.
    const QString path = folder.write(QStringLiteral("data/设置.ini"), gbk(section));
    const MakerLinks links = MakerLinks::read(path);
    QCOMPARE(links.server, server);
    QCOMPARE(links.homePage.toString(), homePage);
    QCOMPARE(links.mailLink().toString(), mailLink);
}

// VEREDO_SOURCE_DIR points at the source tree, so this reads the settings file as it ships, not a
// test copy.
void TestShellCore::shippedSettingsLeaveCheckOff() {
    // The shipped program calls no address: its server is empty, and so are its links.
    const QString shipped = QStringLiteral(VEREDO_SOURCE_DIR "/data/设置.ini");
    QVERIFY(QFile::exists(shipped));
    const MakerLinks links = MakerLinks::read(shipped);
    QVERIFY(links.server.isEmpty());
    QVERIFY(links.homePage.isEmpty());
    QVERIFY(links.mail.isEmpty());
    FakeHttpGet http;
    FakeClock clock;
    RecordingLabel label;
    std::optional<VersionCheckOutcome> ended;
    CheckForNewVersion(links.server, Credit, http, clock, label,
                       [&](VersionCheckOutcome o) { ended = o; });
    // Off is reported during construction and no URL is requested, so the shipped program makes no
    // network call.
    QCOMPARE(ended, std::optional(VersionCheckOutcome::Off));
    QVERIFY(http.urls.isEmpty());
}

// CR LF becomes LF while blank lines and leading blanks are kept; a missing file reads as an empty
// string.
void TestShellCore::shippedTextKeepsLineBreaks() {
    TestFolder folder(false);
    const QString path = folder.write(QStringLiteral("data/更新记录.dat"),
                                      gbk(QStringLiteral("2.01 版\r\n1、检查\r\n\r\n  2、报表")));
    QCOMPARE(ShippedText::read(path), QStringLiteral("2.01 版\n1、检查\n\n  2、报表"));
    QCOMPARE(ShippedText::read(folder.path() + QStringLiteral("/data/missing.dat")), QString());
}

// Four cases: an existing writable file, an absent file in an existing folder, an absent file
// whose folder is also absent, and a folder standing where the file should be.
void TestShellCore::settingsFileState() {
    TestFolder folder(false);
    const QString file = folder.write(QStringLiteral("data/设置.ini"), "[设置]\r\n");
    QCOMPARE(SystemReport::settingsFileState(file), QStringLiteral("可以写入"));
    QCOMPARE(SystemReport::settingsFileState(folder.path() + QStringLiteral("/data/新.ini")),
             QStringLiteral("不存在，保存设置时新建"));
    QCOMPARE(SystemReport::settingsFileState(folder.path() + QStringLiteral("/无/设置.ini")),
             QStringLiteral("不存在，所在文件夹不可写，设置无法保存"));
    // A folder in place of the file cannot be written, whoever runs the test.
    QVERIFY(QDir().mkpath(folder.path() + QStringLiteral("/data/目录.ini")));
    QCOMPARE(SystemReport::settingsFileState(folder.path() + QStringLiteral("/data/目录.ini")),
             QStringLiteral("不是文件，设置无法保存"));
}

// The report is one "name：value" line per item, and the line helper returns the text after the
// full-width colon, or "<missing>" so an absent line fails its comparison readably.
void TestShellCore::systemReportNamesWhatSupportNeeds() {
    TestFolder folder(false);
    folder.write(QStringLiteral("data/设置.ini"), "[设置]\r\n");
    // Removes the database folder the scratch folder holds, so the report sees it absent as it
    // would be before a first run.
    QVERIFY(QDir(folder.path() + QStringLiteral("/生成的数据库")).removeRecursively());
    const ProgramFolder program = folder.programFolder();
    const QString text =
        SystemReport::text(SystemReport::gather(program, QStringLiteral("Veredo标书检查 2.01")));
    const QStringList lines = text.split(u'\n');
    auto line = [&](const QString& name) {
        for (const QString& l : lines)
            if (l.startsWith(name + QStringLiteral("：")))
                return l.mid(name.size() + 1);
        return QStringLiteral("<missing>");
    };
    QCOMPARE(line(QStringLiteral("程序")), QStringLiteral("Veredo标书检查 2.01"));
    QCOMPARE(line(QStringLiteral("程序文件夹")), QDir::toNativeSeparators(folder.path()));
    QCOMPARE(line(QStringLiteral("Qt 版本")), QString::fromLatin1(qVersion()));
    QVERIFY(line(QStringLiteral("SQLite 版本")).startsWith(u'3'));
    QVERIFY(!line(QStringLiteral("操作系统")).isEmpty());
    QVERIFY(!line(QStringLiteral("区域设置")).isEmpty());
    QCOMPARE(line(QStringLiteral("GBK 文本解码")), QStringLiteral("GB18030，可用"));
    // The library is absent in the scratch folder, so its line begins with 缺少 and names the path
    // it looked for.
    QVERIFY(line(QStringLiteral("解密库")).contains(QStringLiteral("data/libdevoduv.so")));
    QVERIFY(line(QStringLiteral("解密库")).startsWith(QStringLiteral("缺少")));
    QCOMPARE(line(QStringLiteral("设置文件")), QDir::toNativeSeparators(program.settingsFile()));
    QCOMPARE(line(QStringLiteral("设置文件状态")), QStringLiteral("可以写入"));
    QCOMPARE(line(QStringLiteral("检查数据库文件夹")),
             QDir::toNativeSeparators(program.databaseFolder()));
    // The database folder is made by the first run; until then its volume is measured.
    const QString space = line(QStringLiteral("剩余空间"));
    QVERIFY2(space.contains(QStringLiteral(" 可用")) && space.contains(QStringLiteral("尚未建立")),
             qUtf8Printable(space));
    // Several missing levels are measured at the first folder that exists.
    const QString deep = SystemReport::freeSpace(folder.path() + QStringLiteral("/无/此/文件夹"));
    QVERIFY2(deep.endsWith(QDir::toNativeSeparators(folder.path()) + QStringLiteral(" 计）")),
             qUtf8Printable(deep));
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application, and the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestShellCore)
#include "tst_shellcore.moc"
