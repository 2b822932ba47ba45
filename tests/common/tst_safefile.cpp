// The one way a file is replaced: a temporary of its own beside the target, renamed over it on
// commit and removed otherwise; other files of the folder are never touched.

#include "safefile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

using TestFiles::contents;
using TestFiles::entries;
using TestFiles::writeFile;

namespace {

const QByteArray OldBytes = QByteArrayLiteral("the reviewer's own file");
const QByteArray NewBytes = QByteArrayLiteral("the new content\r\n第二行\r\n");

// How a test ends a SafeFile's life.
enum class Ending { Commit, Discard, Destroy };

} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT

private slots:
    void endings_data();
    void endings();
    void targetReplacedInOneStep();
    void missingFolder();
    void writerWithAPath_data();
    void writerWithAPath();
    void temporaryNames();
    void longName();
    void replacedFileKeepsItsPermissions();
    void commitWithoutOpen();
};

void TestSafeFile::endings_data() {
    QTest::addColumn<bool>("existing");  // the target holds OldBytes before
    QTest::addColumn<bool>("neighbour"); // the reviewer has "<target>.tmp" in the folder
    QTest::addColumn<Ending>("ending");
    for (const bool existing : {false, true})
        for (const bool neighbour : {false, true}) {
            const QByteArray label =
                QByteArray(existing ? "existing" : "new") + (neighbour ? ", reviewer's .tmp" : "");
            QTest::addRow("%s, commit", label.constData())
                << existing << neighbour << Ending::Commit;
            QTest::addRow("%s, discard", label.constData())
                << existing << neighbour << Ending::Discard;
            QTest::addRow("%s, destroyed", label.constData())
                << existing << neighbour << Ending::Destroy;
        }
}

// Commit puts the new content in place; discard and destruction leave the target as it was.
// Either way only the target and the reviewer's own files remain, the latter byte for byte.
void TestSafeFile::endings() {
    QFETCH(bool, existing);
    QFETCH(bool, neighbour);
    QFETCH(Ending, ending);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("报表.xls"));
    const QString reviewers = target + QStringLiteral(".tmp");
    if (existing)
        QVERIFY(writeFile(target, OldBytes));
    if (neighbour)
        QVERIFY(writeFile(reviewers, OldBytes));

    auto file = std::make_unique<SafeFile>(target);
    QVERIFY2(file->open(), qPrintable(file->errorText()));
    QVERIFY(file->device());
    QCOMPARE(file->device()->write(NewBytes), NewBytes.size());
    QVERIFY(QFile::exists(file->temporaryPath()));
    switch (ending) {
    case Ending::Commit:
        QVERIFY2(file->commit(), qPrintable(file->errorText()));
        QVERIFY(file->temporaryPath().isEmpty());
        break;
    case Ending::Discard:
        file->discard();
        break;
    case Ending::Destroy:
        break;
    }
    file.reset();

    QStringList expected;
    if (existing || ending == Ending::Commit)
        expected << QStringLiteral("报表.xls");
    if (neighbour)
        expected << QStringLiteral("报表.xls.tmp");
    QCOMPARE(entries(dir.path()), expected);
    if (ending == Ending::Commit)
        QCOMPARE(contents(target), NewBytes);
    else if (existing)
        QCOMPARE(contents(target), OldBytes);
    if (neighbour)
        QCOMPARE(contents(reviewers), OldBytes);
}

// Until commit the target holds the old content; commit swaps in a new file (a reader that
// had the old one open keeps reading it whole) rather than rewriting the old one in place.
void TestSafeFile::targetReplacedInOneStep() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.csv"));
    QVERIFY(writeFile(target, OldBytes));
    QFile reader(target);
    QVERIFY(reader.open(QIODevice::ReadOnly));

    SafeFile file(target);
    QVERIFY(file.open());
    QCOMPARE(file.device()->write(NewBytes), NewBytes.size());
    QVERIFY(file.device()->flush());
    QCOMPARE(contents(target), OldBytes);
    QVERIFY(file.commit());
    QCOMPARE(contents(target), NewBytes);
    QCOMPARE(reader.readAll(), OldBytes);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("a.csv")});
}

// A folder that does not exist: open fails with the folder and the system's reason (in Chinese),
// and nothing is created.
void TestSafeFile::missingFolder() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("没有"));
    SafeFile file(folder + QStringLiteral("/a.ini"));
    QVERIFY(!file.open());
    QVERIFY(file.temporaryPath().isEmpty());
    QVERIFY(!file.device());
    // The system's reason in the program's language.
    const QString reason = QStringLiteral("没有那个文件或目录");
    QCOMPARE(file.systemReason(), reason);
    QCOMPARE(file.errorText(), QDir::toNativeSeparators(folder) + QStringLiteral("：") + reason);
    QVERIFY(!file.commit());
    QCOMPARE(entries(dir.path()), QStringList());
}

void TestSafeFile::writerWithAPath_data() {
    QTest::addColumn<bool>("existing");
    QTest::newRow("new target") << false;
    QTest::newRow("existing target") << true;
}

// Writers that take a path (SQLite, libgsf, libxlsxwriter) open the temporary by name,
// truncating it, and close it before commit.
void TestSafeFile::writerWithAPath() {
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("报表.xlsx"));
    if (existing)
        QVERIFY(writeFile(target, OldBytes));
    SafeFile file(target);
    QVERIFY(file.open());
    QVERIFY(writeFile(file.temporaryPath(), NewBytes));
    QVERIFY(file.commit());
    QCOMPARE(contents(target), NewBytes);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("报表.xlsx")});
}

// Hidden names beside the target, distinct for every SafeFile of one target.
void TestSafeFile::temporaryNames() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("报表.xls"));
    std::vector<std::unique_ptr<SafeFile>> files;
    QSet<QString> names;
    for (int i = 0; i < 20; ++i) {
        files.push_back(std::make_unique<SafeFile>(target));
        QVERIFY(files.back()->open());
        const QString path = files.back()->temporaryPath();
        const QFileInfo info(path);
        QCOMPARE(info.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        QVERIFY2(info.fileName().startsWith(QStringLiteral(".报表.xls.")), qPrintable(path));
        QVERIFY2(info.fileName().endsWith(QStringLiteral(".tmp")), qPrintable(path));
        QCOMPARE(info.fileName().size(), QStringLiteral(".报表.xls.XXXXXX.tmp").size());
        names.insert(path);
    }
    QCOMPARE(names.size(), 20);
    files.clear();
    QCOMPARE(entries(dir.path()), QStringList());
}

// A name that takes all the file system allows still gets a temporary (its stem cut at a
// character boundary) and keeps its full name on commit.
void TestSafeFile::longName() {
    QTemporaryDir dir;
    const QString name = QString(83, QChar(u'报')) + QStringLiteral(".xls"); // 253 bytes
    QCOMPARE(QFile::encodeName(name).size(), 253);
    const QString target = dir.filePath(name);
    SafeFile file(target);
    QVERIFY2(file.open(), qPrintable(file.errorText()));
    QVERIFY(QFileInfo(file.temporaryPath()).fileName().endsWith(QStringLiteral(".tmp")));
    QCOMPARE(file.device()->write(NewBytes), NewBytes.size());
    QVERIFY2(file.commit(), qPrintable(file.errorText()));
    QCOMPARE(entries(dir.path()), QStringList{name});
    QCOMPARE(contents(target), NewBytes);
}

// A replaced file keeps its permissions, even read-only ones (the folder decides, as for a
// rename); a new file has the ordinary ones.
void TestSafeFile::replacedFileKeepsItsPermissions() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("设置.ini"));
    QVERIFY(writeFile(target, OldBytes));
    // The owner, group and others bits (the "user" ones say what the running user may do).
    const auto modeOf = [](const QString& path) {
        return QFile::permissions(path).toInt() & 0x7077;
    };
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(target, readOnly));
    SafeFile file(target);
    QVERIFY(file.open());
    QVERIFY(writeFile(file.temporaryPath(), NewBytes));
    QVERIFY(file.commit());
    QCOMPARE(contents(target), NewBytes);
    QCOMPARE(modeOf(target), readOnly.toInt());

    const QString fresh = dir.filePath(QStringLiteral("新.ini"));
    SafeFile other(fresh);
    QVERIFY(other.open());
    QVERIFY(other.commit());
    QVERIFY(QFile::permissions(fresh) & QFile::WriteOwner);
    QVERIFY(QFile::permissions(fresh) & QFile::ReadOwner);
}

void TestSafeFile::commitWithoutOpen() {
    QTemporaryDir dir;
    SafeFile file(dir.filePath(QStringLiteral("a")));
    QVERIFY(!file.commit());
    QVERIFY(!file.errorText().isEmpty());
    QCOMPARE(entries(dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
