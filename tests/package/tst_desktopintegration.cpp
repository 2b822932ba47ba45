// The menu entry, the MIME types of the bid files and the icon that the package installs: bid
// file names match the types in either case, the entry opens both types with the program and
// names an icon shipped in every size.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

const QString PackageDir = QStringLiteral(VEREDO_PACKAGE_DIR);
const QString BidType = QStringLiteral("application/x-veredo-bid");
const QString BillType = QStringLiteral("application/x-veredo-bill");

// The keys of the [Desktop Entry] group.
QMap<QString, QString> desktopEntry() {
    QMap<QString, QString> keys;
    QFile file(PackageDir + QStringLiteral("/veredo.desktop"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inEntry = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (inEntry && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return keys;
}

// Width and height from a PNG file's header.
QSize pngSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n"))
        return {};
    return QSize(qFromBigEndian<quint32>(head.constData() + 16),
                 qFromBigEndian<quint32>(head.constData() + 20));
}

} // namespace

class TestDesktopIntegration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bidFilesMatchTheirTypes_data();
    void bidFilesMatchTheirTypes();
    void menuEntryOpensBidFiles();
    void iconInEverySize_data();
    void iconInEverySize();

private:
    QTemporaryDir m_data;
};

void TestDesktopIntegration::initTestCase() {
    // The package's MIME types in a data folder of the user's, read before any system type.
    QVERIFY(QDir(m_data.path()).mkpath(QStringLiteral("mime/packages")));
    QVERIFY(QFile::copy(PackageDir + QStringLiteral("/veredo.xml"),
                        m_data.path() + QStringLiteral("/mime/packages/veredo.xml")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
}

void TestDesktopIntegration::bidFilesMatchTheirTypes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");

    QTest::newRow(".bsj") << QStringLiteral("投标1-甲公司.bsj") << BidType;
    QTest::newRow(".BSJ") << QStringLiteral("投标1-甲公司.BSJ") << BidType;
    QTest::newRow(".Bsj") << QStringLiteral("a.Bsj") << BidType;
    QTest::newRow(".bsl") << QStringLiteral("投标3-丙公司.bsl") << BillType;
    QTest::newRow(".BSL") << QStringLiteral("投标3-丙公司.BSL") << BillType;
    QTest::newRow(".bSl") << QStringLiteral("b.bSl") << BillType;
    QTest::newRow("neither") << QStringLiteral("c.bsx") << QString();
    QTest::newRow("inner extension") << QStringLiteral("d.bsj.txt") << QString();
}

void TestDesktopIntegration::bidFilesMatchTheirTypes() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    const QMimeType found = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (type.isEmpty())
        QVERIFY2(!found.name().startsWith(QStringLiteral("application/x-veredo")),
                 qUtf8Printable(found.name()));
    else
        QCOMPARE(found.name(), type);
}

void TestDesktopIntegration::menuEntryOpensBidFiles() {
    const QMap<QString, QString> entry = desktopEntry();
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("标书检查"));
    QVERIFY(entry.value(QStringLiteral("Categories")).split(u';').contains(u"Office"));
    // The program with one file: the window reads that one argument.
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("veredo %f"));
    QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("veredo"));
    QStringList types = entry.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    types.sort();
    QCOMPARE(types, (QStringList{BidType, BillType}));
    // Every type the entry handles is one the package declares.
    const QMimeDatabase mime;
    for (const QString& type : types)
        QVERIFY2(mime.mimeTypeForName(type).isValid(), qUtf8Printable(type));
}

void TestDesktopIntegration::iconInEverySize_data() {
    QTest::addColumn<int>("size");
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d", size) << size;
}

void TestDesktopIntegration::iconInEverySize() {
    QFETCH(int, size);
    QCOMPARE(pngSize(PackageDir + QStringLiteral("/icons/veredo-%1.png").arg(size)),
             QSize(size, size));
    QFile svg(PackageDir + QStringLiteral("/icons/veredo.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg xmlns=\"http://www.w3.org/2000/svg\""));
}

QTEST_GUILESS_MAIN(TestDesktopIntegration)
#include "tst_desktopintegration.moc"
