// The toolkit's dialogs in Chinese, the folder browser's filters and columns, and the folder it
// opens in.

#include "bidpathdialog.h"
#include "dialogpathchooser.h"
#include "gbk.h"
#include "inifile.h"
#include "lastrunfolder.h"
#include "openedpathchooser.h"
#include "settingsfile.h"
#include "testfolder.h"
#include "translations.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// Qt Test runs each private slot as one test; a slot with a _data twin runs once for each row that
// twin adds, and reads the row's columns by name with QFETCH.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void fileDialogSpeaksChinese();
    void folderBrowserFiltersAndColumns();
    void lastRunFolder_data();
    void lastRunFolder();
    void chooserOpensInLastFolderAndRemembersThePick();
    void openedPathFromArguments_data();
    void openedPathFromArguments();
};

void TestDialogs::fileDialogSpeaksChinese() {
    // The translation is installed before the dialog is built so that its header can come out in
    // Chinese; when installing fails, QVERIFY2 ends the test with the message naming the missing
    // package instead of a bare header mismatch.
    QVERIFY2(InstallChineseTranslation(*qApp), "qt6-translations-l10n is not installed");
    BidPathDialog dialog(nullptr, QStringLiteral("选择"));
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view);
    const QString first = view->model()->headerData(0, Qt::Horizontal).toString();
    QCOMPARE(first, QStringLiteral("名称"));
}

void TestDialogs::folderBrowserFiltersAndColumns() {
    BidPathDialog dialog(nullptr, QStringLiteral("选择"));
    QCOMPARE(dialog.nameFilters(), (QStringList{QStringLiteral("Veredo文件 (*.bsj *.bsl)"),
                                                QStringLiteral("所有文件 (*)")}));
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view);
    // A bid's name, its size and its date fit without cutting.
    const QFontMetrics metrics(view->font());
    // Each width is compared with the advance of a long sample string in the view's own font, so
    // the checks hold whatever font and size the platform uses.
    QVERIFY(view->columnWidth(0) >
            metrics.horizontalAdvance(QStringLiteral("投标12-江北建设集团有限公司.bsj")));
    QVERIFY(view->columnWidth(1) > metrics.horizontalAdvance(QStringLiteral("999.9 MB")));
    QVERIFY(view->columnWidth(3) > metrics.horizontalAdvance(QStringLiteral("2026/12/12 18:00")));
    // The type column names folders and bid files in Chinese, and the longest name fits.
    const QAbstractFileIconProvider* types = dialog.iconProvider();
    QVERIFY(types);
    // The temporary folder serves only as a folder that surely exists; the upper-case .BSJ on the
    // next line shows that the type is chosen without regard to the case of the extension.
    QCOMPARE(types->type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
    QCOMPARE(types->type(QFileInfo(QStringLiteral("/x/甲.BSJ"))), QStringLiteral("投标文件"));
    QCOMPARE(types->type(QFileInfo(QStringLiteral("/x/乙.bsl"))), QStringLiteral("工程量清单"));
    QVERIFY(view->columnWidth(2) > metrics.horizontalAdvance(QStringLiteral("工程量清单")));
}

void TestDialogs::lastRunFolder_data() {
    QTest::addColumn<QString>("stored"); // relative to the test folder; "-" for none
    QTest::addColumn<QString>("expected");
    // The first start leaves the key unset, and the last row stores a folder that is never made;
    // in both cases read returns the fallback it was given.
    QTest::newRow("first start") << QStringLiteral("-") << QStringLiteral("fallback");
    QTest::newRow("remembered") << QStringLiteral("投标文件") << QStringLiteral("投标文件");
    QTest::newRow("folder gone") << QStringLiteral("gone") << QStringLiteral("fallback");
}

void TestDialogs::lastRunFolder() {
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    TestFolder folder;
    const QString ini =
        folder.write(QStringLiteral("data/设置.ini"),
                     Gbk::encode(QStringLiteral("[设置]\r\n是否分析工料机=真\r\n")));
    QDir(folder.path()).mkpath(QStringLiteral("投标文件"));
    // The stored value is an absolute path, so the remembered row reads back the folder made just
    // above, for example the test folder followed by /投标文件.
    if (stored != u"-")
        QVERIFY(IniFile(ini).setValue(SettingsFile::Section, LastRunFolder::Key,
                                      folder.path() + u'/' + stored));
    QCOMPARE(LastRunFolder::read(ini, QStringLiteral("fallback")),
             expected == u"fallback" ? expected : folder.path() + u'/' + expected);
    // The settings of the program stay as they were.
    QCOMPARE(IniFile(ini).value(SettingsFile::Section, SettingsFile::AnalyseKey),
             QStringLiteral("真"));
}

void TestDialogs::chooserOpensInLastFolderAndRemembersThePick() {
    TestFolder folder;
    const QString ini = folder.write(QStringLiteral("data/设置.ini"), QByteArray());
    const QString bid = folder.write(QStringLiteral("第二批/投标1.bsj"), "bid");
    QDir(folder.path()).mkpath(QStringLiteral("第一批"));
    QVERIFY(LastRunFolder::remember(ini, folder.path() + QStringLiteral("/第一批")));

    DialogPathChooser chooser(ini, folder.path());
    QString openedIn;
    // choose() shows the dialog modally and blocks; this zero-delay timer fires inside that modal
    // loop, when the dialog is the active modal widget, so it can record the folder, pick the bid
    // and accept.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<BidPathDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        openedIn = dialog->directory().absolutePath();
        dialog->selectFile(bid);
        dialog->accept();
    });
    QCOMPARE(chooser.choose(nullptr, QStringLiteral("选择")), bid);
    QCOMPARE(openedIn, folder.path() + QStringLiteral("/第一批"));
    // What is remembered is the folder of the picked file, not the folder the dialog opened in.
    QCOMPARE(LastRunFolder::read(ini, QString()), folder.path() + QStringLiteral("/第二批"));
}

void TestDialogs::openedPathFromArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("opened");

    const QString program = QStringLiteral("/opt/veredo/veredo");
    // The first argument is the program itself; without a second one, or with an empty one, no
    // path is opened.
    QTest::newRow("none") << QStringList{program} << QString();
    QTest::newRow("empty") << QStringList{program, QString()} << QString();
    QTest::newRow("absolute") << QStringList{program, QStringLiteral("/标书/甲公司.BSJ")}
                              << QStringLiteral("/标书/甲公司.BSJ");
    // A relative argument is resolved against the current directory at the time the row is made.
    QTest::newRow("relative") << QStringList{program, QStringLiteral("标书/甲公司.bsj")}
                              << QDir::current().absoluteFilePath(
                                     QStringLiteral("标书/甲公司.bsj"));
    // A file URL becomes a local path with its percent escapes decoded, as the expected value
    // shows.
    QTest::newRow("file URL") << QStringList{program,
                                             QStringLiteral("file:///%E6%A0%87%E4%B9%A6/a%20b.bsl")}
                              << QStringLiteral("/标书/a b.bsl");
    // Only the first argument after the program counts; later ones are ignored.
    QTest::newRow("only the first")
        << QStringList{program, QStringLiteral("/a.bsj"), QStringLiteral("/b.bsj")}
        << QStringLiteral("/a.bsj");
}

void TestDialogs::openedPathFromArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, opened);
    QCOMPARE(OpenedPathChooser::fromArguments(arguments), opened);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
