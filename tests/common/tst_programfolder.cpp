// Where the program reads its shipped data and keeps what it writes: beside the program in a
// folder of the reviewer's own, in the user's XDG folders when the program folder is installed
// for every user or cannot be written.

#include "programfolder.h"
#include "testfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Reads the whole file, or returns a marker text when the file cannot be opened, so that a missing
// file never compares equal to expected content, empty or not.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A program folder with shipped settings, and the user's XDG folders pointed into a temporary
// home for as long as the object lives.
struct Installed {
    Installed() {
        // The shipped settings go under data/ with their non-ASCII name; when state is kept for
        // the user, locate copies this file into the config folder, and the tests compare the copy
        // byte for byte.
        program.write(QStringLiteral("data/设置.ini"), ShippedSettings);
        // Both XDG variables point into the temporary home, so locate never makes folders in the
        // real home; the destructor unsets them again for the tests that follow.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    }
    ~Installed() {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }
    // Writing the file named by installedMarker into data/ is what makes locate treat the program
    // folder as installed for every user.
    void markInstalled() const {
        program.write(QStringLiteral("data/") + ProgramFolder::installedMarker(), "installed\n");
    }
    // The user folders expected under the temporary XDG homes; tests append the settings, database
    // or workbook names to them.
    QString config() const { return home.path() + QStringLiteral("/config/veredo"); }
    QString data() const { return home.path() + QStringLiteral("/data/veredo"); }

    // Raw bytes with a CRLF ending, so a copy that re-encoded the text or changed the line ending
    // would fail the comparison.
    static inline const QByteArray ShippedSettings = "[\xc9\xe8\xd6\xc3]\r\n";
    TestFolder program{false};
    // Removed with everything made in it when the object dies, so the user folders never outlive
    // one test.
    QTemporaryDir home;
};

} // namespace

class TestProgramFolder : public QObject {
    Q_OBJECT

private slots:
    void paths_data();
    void paths();
    void writableFolderKeepsStateBesideProgram();
    void installedFolderKeepsStateForUser();
    void userSettingsAreCopiedOnlyOnce();
    void unwritableFolderKeepsStateForUser();
    void lookingOnlyMakesNothing();
    void missingShippedSettingsIsReported();
};

// The trailing slashes of the given roots do not appear in the expected paths. When config and
// data folders are given, shipped data is still read under the root.
void TestProgramFolder::paths_data() {
    QTest::addColumn<ProgramFolder>("folder");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("databases");
    QTest::addColumn<QString>("workbooks");
    QTest::addColumn<QString>("shipped");
    QTest::addColumn<QString>("browse");

    QTest::newRow("beside the program")
        << ProgramFolder(QStringLiteral("/srv/veredo/"))
        << QStringLiteral("/srv/veredo/data/设置.ini") << QStringLiteral("/srv/veredo/生成的数据库")
        << QStringLiteral("/srv/veredo/生成的分析表")
        << QStringLiteral("/srv/veredo/data/access01.dat") << QStringLiteral("/srv/veredo");
    // With user folders, browsing starts in the home folder rather than in the program folder.
    QTest::newRow("user's folders")
        << ProgramFolder(QStringLiteral("/opt/veredo"), QStringLiteral("/home/u/.config/veredo/"),
                         QStringLiteral("/home/u/.local/share/veredo"))
        << QStringLiteral("/home/u/.config/veredo/设置.ini")
        << QStringLiteral("/home/u/.local/share/veredo/生成的数据库")
        << QStringLiteral("/home/u/.local/share/veredo/生成的分析表")
        << QStringLiteral("/opt/veredo/data/access01.dat") << QDir::homePath();
}

void TestProgramFolder::paths() {
    QFETCH(ProgramFolder, folder);
    QFETCH(QString, settings);
    QFETCH(QString, databases);
    QFETCH(QString, workbooks);
    QFETCH(QString, shipped);
    QFETCH(QString, browse);
    QCOMPARE(folder.settingsFile(), settings);
    QCOMPARE(folder.databaseFolder(), databases);
    QCOMPARE(folder.workbookFolder(), workbooks);
    QCOMPARE(folder.dataFile(QStringLiteral("access01.dat")), shipped);
    QCOMPARE(folder.firstBrowseFolder(), browse);
    // The shipped settings always come from the program folder.
    QCOMPARE(folder.shippedSettingsFile(), folder.root() + QStringLiteral("/data/设置.ini"));
}

// The folder carries no marker and can be written, so locate keeps everything beside the program.
void TestProgramFolder::writableFolderKeepsStateBesideProgram() {
    Installed f;
    const ProgramFolder folder = ProgramFolder::locate(f.program.path());
    QVERIFY(!folder.keepsStateForUser());
    QCOMPARE(folder.settingsFile(), f.program.path() + QStringLiteral("/data/设置.ini"));
    QCOMPARE(folder.databaseFolder(), f.program.path() + QStringLiteral("/生成的数据库"));
    QCOMPARE(folder.firstBrowseFolder(), f.program.path());
    // Nothing is made in the user's folders.
    QVERIFY(QDir(f.home.path()).isEmpty());
}

void TestProgramFolder::installedFolderKeepsStateForUser() {
    Installed f;
    f.markInstalled();
    // The default preparation makes the user folders and copies the shipped settings, which the
    // checks below rely on.
    const ProgramFolder folder = ProgramFolder::locate(f.program.path());
    QVERIFY(folder.keepsStateForUser());
    QCOMPARE(folder.root(), f.program.path());
    QCOMPARE(folder.settingsFile(), f.config() + QStringLiteral("/设置.ini"));
    QCOMPARE(folder.databaseFolder(), f.data() + QStringLiteral("/生成的数据库"));
    QCOMPARE(folder.workbookFolder(), f.data() + QStringLiteral("/生成的分析表"));
    QVERIFY(QFileInfo(folder.databaseFolder()).isDir());
    QVERIFY(QFileInfo(folder.workbookFolder()).isDir());
    QCOMPARE(contents(folder.settingsFile()), Installed::ShippedSettings);
    // The shipped data is still read beside the program.
    QCOMPARE(folder.dataFile(QStringLiteral("access01.dat")),
             f.program.path() + QStringLiteral("/data/access01.dat"));
}

void TestProgramFolder::userSettingsAreCopiedOnlyOnce() {
    Installed f;
    f.markInstalled();
    const ProgramFolder first = ProgramFolder::locate(f.program.path());
    // The same header with one extra key, so a second copy from the shipped file would show up as
    // different content.
    const QByteArray own = "[\xc9\xe8\xd6\xc3]\r\nown=1\r\n";
    {
        QFile file(first.settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(own);
    }
    // A second locate must keep the user's edited settings rather than copy the shipped ones
    // again.
    const ProgramFolder again = ProgramFolder::locate(f.program.path());
    QCOMPARE(contents(again.settingsFile()), own);
    // No temporary file of the copy is left behind.
    QCOMPARE(QDir(f.config()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("设置.ini")});
}

void TestProgramFolder::unwritableFolderKeepsStateForUser() {
    // Permission bits do not stop root, so the unwritable case cannot be set up there.
    if (geteuid() == 0)
        QSKIP("every folder is writable for root");
    Installed f;
    QVERIFY(
        QFile::setPermissions(f.program.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const ProgramFolder folder = ProgramFolder::locate(f.program.path());
    // Write permission is restored before any check, because a failing QVERIFY returns at once and
    // would otherwise leave a folder that cannot be cleaned up.
    QFile::setPermissions(f.program.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(folder.keepsStateForUser());
    QCOMPARE(folder.databaseFolder(), f.data() + QStringLiteral("/生成的数据库"));
    QCOMPARE(contents(folder.settingsFile()), Installed::ShippedSettings);
}

void TestProgramFolder::lookingOnlyMakesNothing() {
    Installed f;
    f.markInstalled();
    // LookOnly works out the same user paths as locate's default but creates nothing, so the home
    // stays empty.
    const ProgramFolder folder =
        ProgramFolder::locate(f.program.path(), ProgramFolder::Preparation::LookOnly);
    QVERIFY(folder.keepsStateForUser());
    QCOMPARE(folder.settingsFile(), f.config() + QStringLiteral("/设置.ini"));
    QVERIFY(QDir(f.home.path()).isEmpty());
}

void TestProgramFolder::missingShippedSettingsIsReported() {
    Installed f;
    f.markInstalled();
    // Takes away the source of the copy before the user folders are prepared.
    QVERIFY(QFile::remove(f.program.path() + QStringLiteral("/data/设置.ini")));
    const ProgramFolder folder =
        ProgramFolder::locate(f.program.path(), ProgramFolder::Preparation::LookOnly);
    // Reports failure because there is no shipped settings file to copy. Even so, it is called on
    // a const folder and still makes the folders.
    QVERIFY(!folder.prepareUserFolders());
    // The folders are made all the same; the settings then give the defaults.
    QVERIFY(QFileInfo(folder.databaseFolder()).isDir());
    QVERIFY(!QFileInfo::exists(folder.settingsFile()));
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
