// The window and veredo-cli run one check: for the same bids they write the same rows and tell
// the same messages in the same order.

#include "appstate.h"
#include "bidfilebuilder.h"
#include "bidfixtures.h"
#include "chooserscript.h"
#include "databasedump.h"
#include "mainwindow.h"
#include "scriptedpathchooser.h"
#include "scriptedprompter.h"
#include "testfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

namespace {

QByteArray bid(const QString& bidder, const QString& price, bool enciphered = false) {
    return BidFileBuilder::build(BidFixtures::smallBid(bidder, price), {.encipherAll = enciphered});
}

// A message as the user sees it; the command line's usage errors carry no title.
struct Told {
    QString title;
    QString text;
};

// The one database a run left in the program folder's 生成的数据库, or an empty text.
QString madeDatabase(const ProgramFolder& folder) {
    const QDir dir(folder.databaseFolder());
    const QStringList made = dir.entryList(QDir::Files);
    return made.size() == 1 ? dir.filePath(made.first()) : QString();
}

// A program folder for the window and one for the command line, alike: the built data, and
// the stand-in decryption library unless it is to be missing.
struct Fixture {
    explicit Fixture(bool withLibrary) {
        if (withLibrary) {
            for (const TestFolder* folder : {&windowFolder, &cliFolder})
                QFile::copy(QStringLiteral(VEREDO_STANDIN_LIBRARY),
                            folder->programFolder().dataFile(QStringLiteral("libdevoduv.so")));
        }
        program = cliFolder.path() + QStringLiteral("/veredo-cli");
        QFile::copy(TestFolder::builtProgramFolder() + QStringLiteral("/veredo-cli"), program);
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    }

    // The window's run over the path, every listed file ticked.
    QList<Told> runWindow(const QString& path) {
        AppState state;
        state.programFolder = windowFolder.programFolder();
        ScriptedPrompter prompter;
        ScriptedPathChooser paths;
        paths.answerNext(path);
        MainWindow window(state, prompter, paths);
        window.show();
        const std::unique_ptr<ChooserScript> chooser(ChooserScript::confirmWithout({}));
        window.checkCommand();
        if (!QTest::qWaitFor([&] { return !window.runInProgress(); }, 120000))
            return {{QStringLiteral("<run did not end>"), {}}};
        windowSummary =
            window.findChild<QWidget*>(QStringLiteral("编辑框1"))->property("plainText").toString();
        // The browser reads the finished run's database; it is let finish before the window goes.
        if (ReportBrowser* browser = window.reportBrowser();
            browser && !QTest::qWaitFor([browser] { return !browser->busy(); }, 60000))
            return {{QStringLiteral("<browser did not load>"), {}}};
        if (ReportBrowser* browser = window.reportBrowser())
            browser->setUnsaved(false);
        QList<Told> told;
        for (const ScriptedPrompter::Message& message : prompter.messages())
            told.append({message.title, message.text});
        return told;
    }

    // veredo-cli check over the path; the messages it printed on stderr.
    QList<Told> runCli(const QString& path) {
        QProcess process;
        process.start(program, {QStringLiteral("check"), path});
        if (!process.waitForFinished(120000))
            return {{QStringLiteral("<run did not end>"), {}}};
        cliExit = process.exitCode();
        cliSummary = QString::fromUtf8(process.readAllStandardOutput());
        const QStringList progressLines = {
            QStringLiteral("检查数据库："),       QStringLiteral("解密文件到数据库"),
            QStringLiteral("导入失败："),         QStringLiteral("导入不完整："),
            QStringLiteral("检查数据库不完整："), QStringLiteral("用法：")};
        const QString usage = QStringLiteral("veredo-cli check: ");
        QList<Told> told;
        const QStringList lines =
            QString::fromUtf8(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            if (std::any_of(progressLines.begin(), progressLines.end(),
                            [&](const QString& prefix) { return line.startsWith(prefix); }))
                continue;
            if (line.startsWith(usage)) {
                told.append({QString(), line.mid(usage.size())});
                continue;
            }
            const qsizetype blank = line.indexOf(u' ');
            told.append({line.left(blank), line.mid(blank + 1)});
        }
        return told;
    }

    TestFolder windowFolder;
    TestFolder cliFolder;
    QTemporaryDir bidDir;
    QString program;
    QString windowSummary;
    QString cliSummary;
    int cliExit = -1;
};

} // namespace

class TestSameRun : public QObject {
    Q_OBJECT
private slots:
    void windowAndCommandLineAgree_data();
    void windowAndCommandLineAgree();
};

void TestSameRun::windowAndCommandLineAgree_data() {
    QTest::addColumn<QStringList>("files"); // name=kind: good, enciphered, letter
    QTest::addColumn<QString>("picked");    // in the bid folder; empty: the folder
    QTest::addColumn<bool>("library");
    QTest::addColumn<int>("messages");

    QTest::newRow("two good files")
        << QStringList{QStringLiteral("甲.bsj=good"), QStringLiteral("乙.bsl=enciphered")}
        << QString() << true << 0;
    QTest::newRow("a missing file")
        << QStringList{QStringLiteral("甲.bsj=good")} << QStringLiteral("无.bsj") << true << 1;
    QTest::newRow("a file without bid data")
        << QStringList{QStringLiteral("甲.bsj=good"), QStringLiteral("空.bsj=letter"),
                       QStringLiteral("丙.bsj=good")}
        << QString() << true << 1;
    // Said once per run; the enciphered bids then hold no data, which is said per file.
    QTest::newRow("a missing decryption library")
        << QStringList{QStringLiteral("甲.bsj=enciphered"), QStringLiteral("乙.bsj=good"),
                       QStringLiteral("丙.bsl=enciphered")}
        << QString() << false << 3;
    QTest::newRow("a pipe named like a bid")
        << QStringList{QStringLiteral("甲.bsj=good"), QStringLiteral("管道.bsj=pipe")}
        << QStringLiteral("管道.bsj") << true << 1;
}

void TestSameRun::windowAndCommandLineAgree() {
    QFETCH(QStringList, files);
    QFETCH(QString, picked);
    QFETCH(bool, library);
    QFETCH(int, messages);

    Fixture f(library);
    const QDir bids(f.bidDir.path());
    for (const QString& entry : files) {
        const QString name = entry.section(u'=', 0, 0);
        const QString kind = entry.section(u'=', 1);
        const QString path = bids.filePath(name);
        if (kind == u"pipe") {
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            continue;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kind == u"letter" ? QByteArray("a letter, not a bid\r\n").repeated(30)
                                     : bid(name, QStringLiteral("3.50"), kind == u"enciphered"));
    }
    const QString path = picked.isEmpty() ? bids.path() : bids.filePath(picked);

    const QList<Told> window = f.runWindow(path);
    const QList<Told> cli = f.runCli(path);

    QStringList windowTexts;
    QStringList cliTexts;
    for (qsizetype i = 0; i < std::max(window.size(), cli.size()); ++i) {
        const Told w = window.value(i);
        const Told c = cli.value(i);
        windowTexts << w.text;
        // A usage error of the command line has no title of its own.
        cliTexts << c.text;
        if (!c.title.isEmpty())
            QCOMPARE(c.title, w.title);
    }
    QCOMPARE(cliTexts, windowTexts);
    QCOMPARE(window.size(), messages);

    const QString windowDatabase = madeDatabase(f.windowFolder.programFolder());
    const QString cliDatabase = madeDatabase(f.cliFolder.programFolder());
    QCOMPARE(windowDatabase.isEmpty(), cliDatabase.isEmpty());
    QCOMPARE(DumpDatabase(cliDatabase), DumpDatabase(windowDatabase));
    if (!windowDatabase.isEmpty()) {
        QCOMPARE(f.cliExit, 0);
        QCOMPARE(f.cliSummary, f.windowSummary + u'\n');
    } else {
        QVERIFY(f.cliExit != 0);
    }
}

QTEST_MAIN(TestSameRun)
#include "tst_samerun.moc"
