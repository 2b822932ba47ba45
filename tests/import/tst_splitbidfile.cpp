// The BidFile container: length fields, separators, numbering, selection and deciphering.

#include "bidcontainerreader.h"
#include "bidcontainerwriter.h"
#include "decryptor.h"
#include "importcontext.h"
#include "scriptedprogress.h"
#include "scriptedprompter.h"
#include "shiftcipher.h"
#include "splitbidfile.h"
#include "testfolder.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

namespace {

// A plain Segment: starts with the version byte of a table, then its number as text.
QByteArray plainSegment(int number, int size = 40) {
    return QByteArray(QByteArray("0-segment-") + QByteArray::number(number))
        .leftJustified(size, '.');
}

QByteArray containerOf(int segmentCount, const QSet<int>& enciphered = {}) {
    BidContainerWriter writer;
    for (int n = 1; n <= segmentCount; ++n)
        writer.addSegment(plainSegment(n), enciphered.contains(n));
    return writer.bytes();
}

QList<int> numbersOf(const QList<Segment>& segments) {
    QList<int> numbers;
    for (const Segment& s : segments)
        numbers << s.number;
    return numbers;
}

struct Entry {
    int number;
    qint64 declared;
    QByteArray bytes;
};

QList<Entry> entriesOf(const QByteArray& file) {
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    BidContainerReader reader(buffer);
    QList<Entry> entries;
    ContainerEntry entry;
    while (reader.next(entry))
        entries.append({entry.number, entry.declaredLength, entry.bytes});
    return entries;
}

} // namespace

class TestSplitBidFile : public QObject {
    Q_OBJECT

private slots:
    void lengthValue_data();
    void lengthValue();
    void entries_data();
    void entries();
    void selection_data();
    void selection();
    void readsStatusAndPumps();
    void unopenableFile();
    void stopIsTestedAfterClose();
    void deciphersByFirstByte_data();
    void deciphersByFirstByte();
    void decipheredBeforeSelection();
    void missingLibrarySkipsEncipheredSegments();
    void libraryWithoutExport();
    void standInMatchesWriterCipher();
};

void TestSplitBidFile::lengthValue_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("right-aligned") << QByteArray("        42") << qint64(42);
    QTest::newRow("left-aligned") << QByteArray("42        ") << qint64(42);
    QTest::newRow("digits then letters") << QByteArray("  17abc") << qint64(17);
    QTest::newRow("sign") << QByteArray(" -5") << qint64(-5);
    QTest::newRow("plus") << QByteArray("+8") << qint64(8);
    QTest::newRow("no digits") << QByteArray("abc") << qint64(0);
    QTest::newRow("empty") << QByteArray() << qint64(0);
    QTest::newRow("ten digits") << QByteArray("9999999999") << qint64(9999999999LL);
}

void TestSplitBidFile::lengthValue() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, value);
    QCOMPARE(BidContainerReader::lengthValue(text), value);
}

void TestSplitBidFile::entries_data() {
    QTest::addColumn<QByteArray>("body"); // everything after the header
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<qint64>>("declared");
    QTest::addColumn<QList<QByteArray>>("bytes");

    const QByteArray a42 = QByteArray(42, 'a');
    QTest::newRow("separator takes no number")
        << (BidContainerWriter::lengthField(0) + QByteArray(93, 'x') +
            BidContainerWriter::lengthField(42) + a42 + BidContainerWriter::lengthField(3) + "0bc")
        << QList<int>{1, 2} << QList<qint64>{42, 3} << QList<QByteArray>{a42, "0bc"};
    QTest::newRow("second zero length is an empty Segment")
        << (BidContainerWriter::lengthField(0) + QByteArray(93, 'x') +
            BidContainerWriter::lengthField(0) + BidContainerWriter::lengthField(2) + "0z")
        << QList<int>{1, 2} << QList<qint64>{0, 2} << QList<QByteArray>{"", "0z"};
    QTest::newRow("zero byte ends the length field")
        << (QByteArray("5\0", 2) + "0123" + BidContainerWriter::lengthField(1) + "0")
        << QList<int>{1, 2} << QList<qint64>{5, 1}
        << QList<QByteArray>{QByteArray("\0"
                                        "0123",
                                        5),
                             "0"};
    QTest::newRow("0x1A ends the length field")
        << (QByteArray("  3\x1A") + "ab" + BidContainerWriter::lengthField(1) + "0")
        << QList<int>{1, 2} << QList<qint64>{3, 1}
        << QList<QByteArray>{"\x1A"
                             "ab",
                             "0"};
    QTest::newRow("zero byte first is a separator")
        << (QByteArray(1, '\0') + QByteArray(92, 'x') + BidContainerWriter::lengthField(2) + "0y")
        << QList<int>{1} << QList<qint64>{2} << QList<QByteArray>{"0y"};
    QTest::newRow("truncated last Segment")
        << (BidContainerWriter::lengthField(2) + "0a" + BidContainerWriter::lengthField(100) +
            "0 only eleven")
        << QList<int>{1, 2} << QList<qint64>{2, 100} << QList<QByteArray>{"0a", "0 only eleven"};
    QTest::newRow("damaged huge length")
        << (BidContainerWriter::lengthField(9999999999LL) + "0abc") << QList<int>{1}
        << QList<qint64>{9999999999LL} << QList<QByteArray>{"0abc"};
    QTest::newRow("negative length holds nothing")
        << (BidContainerWriter::lengthField(-4) + BidContainerWriter::lengthField(1) + "0")
        << QList<int>{1, 2} << QList<qint64>{-4, 1} << QList<QByteArray>{"", "0"};
    QTest::newRow("length field cut by the end")
        << QByteArray("   7") << QList<int>{1} << QList<qint64>{7} << QList<QByteArray>{""};
    QTest::newRow("nothing after the header")
        << QByteArray() << QList<int>{} << QList<qint64>{} << QList<QByteArray>{};
}

void TestSplitBidFile::entries() {
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<qint64>, declared);
    QFETCH(QList<QByteArray>, bytes);
    const QList<Entry> entries = entriesOf(BidContainerWriter::header() + body);
    QCOMPARE(entries.size(), numbers.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].number, numbers[i]);
        QCOMPARE(entries[i].declared, declared[i]);
        QCOMPARE(entries[i].bytes, bytes[i]);
    }
}

void TestSplitBidFile::selection_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("analyse");
    QTest::addColumn<QList<int>>("selected");

    QTest::newRow("shorter than the header") << QByteArray(125, 'h') << false << QList<int>{};
    QTest::newRow("exactly 12 Segments") << containerOf(12) << true << QList<int>{1, 3, 10};
    QTest::newRow("labour list off") << containerOf(17) << false << QList<int>{1, 3, 10, 17};
    QTest::newRow("labour list on") << containerOf(17) << true << QList<int>{1, 3, 10, 13, 17};
    QTest::newRow("two groups") << containerOf(42) << false
                                << QList<int>{1,  3,  10, 17, 18, 19, 21, 23,
                                              25, 30, 31, 32, 34, 36, 38};
    BidContainerWriter separated;
    for (int n = 1; n <= 18; ++n)
        separated.addSegment(plainSegment(n), false, n % 2 == 1);
    QTest::newRow("separators before odd Segments")
        << separated.bytes() << false << QList<int>{1, 3, 10, 17, 18};
}

void TestSplitBidFile::selection() {
    QFETCH(QByteArray, file);
    QFETCH(bool, analyse);
    QFETCH(QList<int>, selected);
    TestFolder folder(false);
    const QString path = folder.write(QStringLiteral("投标.bsj"), file);
    ImportContext context;
    Settings settings;
    settings.analyseLabourMaterialMachine = analyse;
    SilentProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    QCOMPARE(SplitBidFile(path, context, settings, progress, prompter, decryptor), 1);
    QCOMPARE(numbersOf(context.selectedSegments), selected);
    for (const Segment& s : context.selectedSegments)
        QCOMPARE(s.bytes, plainSegment(s.number));
    QVERIFY(prompter.messages().isEmpty());
}

void TestSplitBidFile::readsStatusAndPumps() {
    TestFolder folder(false);
    const QString path = folder.write(QStringLiteral("标书.bsl"), containerOf(5));
    ImportContext context;
    ScriptedProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    QCOMPARE(SplitBidFile(path, context, Settings(), progress, prompter, decryptor), 1);
    QCOMPARE(progress.statuses(), QStringList{QStringLiteral("读Veredo文件：") + path});
    QCOMPARE(progress.pumps(), 1 + 5);
}

void TestSplitBidFile::unopenableFile() {
    TestFolder folder(false);
    ImportContext context;
    ScriptedProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    QCOMPARE(SplitBidFile(folder.path() + QStringLiteral("/没有.bsj"), context, Settings(),
                          progress, prompter, decryptor),
             0);
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages()[0].title, QStringLiteral("错误提示:"));
    QCOMPARE(prompter.messages()[0].text, QStringLiteral("打开文件失败"));
    QCOMPARE(prompter.messages()[0].buttons, PromptButtons::Ok);
    QVERIFY(context.selectedSegments.isEmpty());
}

void TestSplitBidFile::stopIsTestedAfterClose() {
    TestFolder folder(false);
    const QString path = folder.write(QStringLiteral("a.bsj"), containerOf(12));
    ImportContext context;
    AppState state;
    state.runFlag = 1;
    ScriptedProgress progress(&state);
    progress.stopAtPump(2); // during the first Segment
    ScriptedPrompter prompter;
    Decryptor decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    QCOMPARE(SplitBidFile(path, context, Settings(), progress, prompter, decryptor), 0);
    QCOMPARE(progress.pumps(), 1 + 12); // the file is still read to its end
}

void TestSplitBidFile::deciphersByFirstByte_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("kept");
    const QByteArray table = plainSegment(1);
    QTest::newRow("0x30 is plain") << table << table;
    QTest::newRow("0x00 is plain") << QByteArray("\0abc", 4) << QByteArray("\0abc", 4);
    QTest::newRow("enciphered table") << shiftCipher(table) << table;
    QTest::newRow("0x03 is deciphered") << QByteArray("\x03xyz") << shiftCipher("\x03xyz");
    QTest::newRow("0xF5 is deciphered") << QByteArray("\xF5xyz") << shiftCipher("\xF5xyz");
}

void TestSplitBidFile::deciphersByFirstByte() {
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, kept);
    TestFolder folder(false);
    const QString library = folder.programFolder().dataFile(QStringLiteral("libdevoduv.so"));
    QVERIFY(QFile::copy(QStringLiteral(VEREDO_STANDIN_DECRYPTOR), library));
    BidContainerWriter writer;
    writer.addSegment(stored);
    const QString path = folder.write(QStringLiteral("a.bsj"), writer.bytes());
    ImportContext context;
    SilentProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(library);
    QCOMPARE(SplitBidFile(path, context, Settings(), progress, prompter, decryptor), 1);
    QCOMPARE(context.selectedSegments.size(), 1);
    QCOMPARE(context.selectedSegments[0].bytes, kept);
    QVERIFY(prompter.messages().isEmpty());
}

void TestSplitBidFile::decipheredBeforeSelection() {
    // Enciphered Segments, selected or not, cut short or not: each is deciphered on its own,
    // from its first byte, over the bytes the file holds.
    TestFolder folder(false);
    const QString library = folder.programFolder().dataFile(QStringLiteral("libdevoduv.so"));
    QVERIFY(QFile::copy(QStringLiteral(VEREDO_STANDIN_DECRYPTOR), library));
    QByteArray file = containerOf(17, {1, 2, 3, 10, 17});
    file.chop(15); // Segment 17 declares 40 bytes and holds 25
    const QString path = folder.write(QStringLiteral("a.bsj"), file);
    ImportContext context;
    SilentProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(library);
    QCOMPARE(SplitBidFile(path, context, Settings(), progress, prompter, decryptor), 1);
    QCOMPARE(numbersOf(context.selectedSegments), (QList<int>{1, 3, 10, 17}));
    QCOMPARE(context.selectedSegments[0].bytes, plainSegment(1));
    QCOMPARE(context.selectedSegments[2].bytes, plainSegment(10));
    QCOMPARE(context.selectedSegments[3].bytes, plainSegment(17).left(25));
}

void TestSplitBidFile::missingLibrarySkipsEncipheredSegments() {
    TestFolder folder(false);
    const QString path = folder.write(QStringLiteral("a.bsj"), containerOf(12, {1, 3}));
    ScriptedPrompter prompter;
    Decryptor decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    decryptor.beginRun();
    for (int file = 0; file < 2; ++file) {
        ImportContext context;
        SilentProgress progress;
        QCOMPARE(SplitBidFile(path, context, Settings(), progress, prompter, decryptor), 1);
        QCOMPARE(numbersOf(context.selectedSegments), QList<int>{10});
    }
    QCOMPARE(prompter.messages().size(), 1);
    QVERIFY(prompter.messages()[0].text.contains(QStringLiteral("data/libdevoduv.so")));
    QVERIFY(prompter.messages()[0].text.contains(QStringLiteral("跳过")));
    QCOMPARE(prompter.messages()[0].buttons, PromptButtons::Ok);
    QCOMPARE(decryptor.problem(), prompter.messages()[0].text);

    decryptor.beginRun(); // the next run tells the user again
    ImportContext context;
    SilentProgress progress;
    QCOMPARE(SplitBidFile(path, context, Settings(), progress, prompter, decryptor), 1);
    QCOMPARE(prompter.messages().size(), 2);
}

void TestSplitBidFile::libraryWithoutExport() {
    TestFolder folder(false);
    const QString library = folder.programFolder().dataFile(QStringLiteral("libdevoduv.so"));
    QVERIFY(QFile::copy(QStringLiteral(VEREDO_NOEXPORT_LIBRARY), library));
    const QByteArray stored = shiftCipher(plainSegment(1));
    BidContainerWriter writer;
    writer.addSegment(stored);
    const QString path = folder.write(QStringLiteral("a.bsj"), writer.bytes());
    ImportContext context;
    SilentProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(library);
    QCOMPARE(SplitBidFile(path, context, Settings(), progress, prompter, decryptor), 1);
    QVERIFY(context.selectedSegments.isEmpty());
    QCOMPARE(prompter.messages().size(), 1);
    QVERIFY(prompter.messages()[0].text.contains(QStringLiteral("Encrypt_String_Shift")));
    QByteArray bytes = stored;
    QVERIFY(!decryptor.decipher(bytes));
    QCOMPARE(bytes, stored);
}

void TestSplitBidFile::standInMatchesWriterCipher() {
    TestFolder folder(false);
    const QString library = folder.programFolder().dataFile(QStringLiteral("libdevoduv.so"));
    QVERIFY(QFile::copy(QStringLiteral(VEREDO_STANDIN_DECRYPTOR), library));
    Decryptor decryptor(library);
    QVERIFY(decryptor.available());
    QVERIFY(decryptor.problem().isEmpty());
    QByteArray bytes(600, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    QByteArray deciphered = bytes;
    QVERIFY(decryptor.decipher(deciphered));
    QCOMPARE(deciphered, shiftCipher(bytes));
    QCOMPARE(quint8(shiftCipher(QByteArray(1, '\x30'))[0]), quint8(0x95));
}

QTEST_GUILESS_MAIN(TestSplitBidFile)
#include "tst_splitbidfile.moc"
