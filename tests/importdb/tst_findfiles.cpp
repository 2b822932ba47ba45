// Finding the BidFiles of a folder.

#include "findfiles.h"
#include "testfolder.h"

#include <QDir>
#include <QTest>

class TestFindFiles : public QObject {
    Q_OBJECT

private slots:
    void findsPerPatternSortedIgnoringCase_data();
    void findsPerPatternSortedIgnoringCase();
    void appendsAndCountsTheWholeList();
};

void TestFindFiles::findsPerPatternSortedIgnoringCase_data() {
    // files are written under bids/. found is the expected result, as names relative to bids/ and
    // in order.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("found");

    // The patterns are searched in the order given, so every .bsj comes before any .bsl, whatever
    // the names.
    QTest::newRow("bid documents before bills of quantities")
        << QStringList{QStringLiteral("a.bsj"), QStringLiteral("b.bsl"), QStringLiteral("c.bsj")}
        << QStringList{QStringLiteral("a.bsj"), QStringLiteral("c.bsj"), QStringLiteral("b.bsl")};
    // Extensions match in any case. Within each pattern, names sort ignoring case: b.bsj before
    // C.bsj, and a.Bsl before B.BSL.
    QTest::newRow("extensions in any case, names sorted ignoring case")
        << QStringList{QStringLiteral("B.BSL"), QStringLiteral("a.Bsl"), QStringLiteral("C.bsj"),
                       QStringLiteral("b.bsj")}
        << QStringList{QStringLiteral("b.bsj"), QStringLiteral("C.bsj"), QStringLiteral("a.Bsl"),
                       QStringLiteral("B.BSL")};
    // Only the folder itself is searched: sub/d.bsj and x.bsj.bak are left out, and non-ASCII
    // names are found.
    QTest::newRow("other files and sub-folders are left out")
        << QStringList{QStringLiteral("notes.txt"), QStringLiteral("sub/d.bsj"),
                       QStringLiteral("甲公司.bsj"), QStringLiteral("x.bsj.bak")}
        << QStringList{QStringLiteral("甲公司.bsj")};
    QTest::newRow("nothing to find") << QStringList{QStringLiteral("readme.txt")} << QStringList{};
}

void TestFindFiles::findsPerPatternSortedIgnoringCase() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, found);

    TestFolder folder(false);
    for (const QString& file : std::as_const(files))
        folder.write(QStringLiteral("bids/") + file, "x");
    // A folder whose name matches a pattern is not a file.
    QDir(folder.path()).mkpath(QStringLiteral("bids/folder.bsj"));

    const QString bids = folder.path() + QStringLiteral("/bids");
    QStringList list;
    // The count returned equals the number of entries in the list. The list holds full paths: the
    // folder, a slash and the name.
    QCOMPARE(FindFiles(bids, QStringLiteral("*.bsj|*.bsl"), list), found.size());
    QStringList expected;
    for (const QString& name : std::as_const(found))
        expected << bids + u'/' + name;
    QCOMPARE(list, expected);
}

void TestFindFiles::appendsAndCountsTheWholeList() {
    TestFolder folder(false);
    folder.write(QStringLiteral("bids/a.bsj"), "x");
    // The list already holds one path from elsewhere. The search appends after it and returns the
    // size of the whole list, 1 + 1 = 2.
    QStringList list{QStringLiteral("/elsewhere/z.bsl")};
    QCOMPARE(
        FindFiles(folder.path() + QStringLiteral("/bids/"), QStringLiteral("*.bsj|*.bsl"), list),
        2);
    // The trailing slash on the folder does not produce a doubled slash in the appended path.
    QCOMPARE(list.last(), folder.path() + QStringLiteral("/bids/a.bsj"));
}

QTEST_GUILESS_MAIN(TestFindFiles)
#include "tst_findfiles.moc"
