// The BidFile container: length fields, separators, numbering, selection and deciphering.

#include "appstate.h"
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
    // Pads with dots up to size but never cuts, because leftJustified is called without
    // truncation; a size below the text's length leaves the text whole, so plainSegment(10, 5) is
    // the 12 bytes "0-segment-10". The default gives 40 bytes, and the leading '0' is the byte
    // that marks a Segment as plain.
    return QByteArray(QByteArray("0-segment-") + QByteArray::number(number))
        .leftJustified(size, '.');
}

// Builds a whole container of segmentCount Segments numbered 1 upwards, each plainSegment(n) of 40
// bytes; the numbers in enciphered are passed to the writer as Segments to encipher, and numbers
// outside 1..segmentCount have no effect.
QByteArray containerOf(int segmentCount, const QSet<int>& enciphered = {}) {
    BidContainerWriter writer;
    for (int n = 1; n <= segmentCount; ++n)
        writer.addSegment(plainSegment(n), enciphered.contains(n));
    return writer.bytes();
}

// Keeps the order of the list, so comparisons check both which Segments were selected and the
// order they came in.
QList<int> numbersOf(const QList<Segment>& segments) {
    QList<int> numbers;
    for (const Segment& s : segments)
        numbers << s.number;
    return numbers;
}

// Copy of the ContainerEntry fields the tests compare, taken at each step because entriesOf reuses
// one ContainerEntry for every call to next.
struct Entry {
    int number;
    // The value of the entry's length field, which may be negative or larger than what the file
    // holds.
    qint64 declared;
    QByteArray bytes;
    // Bytes the file actually held for the entry; below declared only when the file ended inside
    // it.
    qint64 held;
    // Where the file ended, if it ended inside this entry; Cut::None for an entry read whole.
    ContainerEntry::Cut cut;
};

// Reads every entry of file in order through a BidContainerReader over an in-memory buffer. With
// the default wanted, the entries tests expect each entry's bytes to be filled. Otherwise wanted
// is asked about every entry, and those it refuses come back with no bytes.
QList<Entry> entriesOf(const QByteArray& file, const BidContainerReader::Wanted& wanted = {}) {
    // QBuffer takes a non-const QByteArray pointer, so the const argument is copied first.
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    BidContainerReader reader(buffer);
    QList<Entry> entries;
    ContainerEntry entry;
    // next returns false once no further entry begins; an entry cut by the end of the file is
    // still returned before that.
    while (reader.next(entry, wanted))
        entries.append(
            {entry.number, entry.declaredLength, entry.bytes, entry.heldLength, entry.cut});
    return entries;
}

using Cut = ContainerEntry::Cut;

} // namespace

// Drives BidContainerReader directly, and SplitBidFile through Shown, with scripted progress and
// prompters, so that numbering, selection, deciphering and error messages can be checked without a
// user.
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
    void endOfFileInsideAnEntry_data();
    void endOfFileInsideAnEntry();
    void onlyWantedBytesAreRead();
    void entriesTooShortForATableAreNotKept_data();
    void entriesTooShortForATableAreNotKept();
    void incompleteFileIsNoted_data();
    void incompleteFileIsNoted();
    void fileLargerThanAnyBidIsRefused();
};

// Leading spaces are skipped, an optional sign is read, and digits are taken until the first
// non-digit; text without digits, or empty text, gives 0.
void TestSplitBidFile::lengthValue_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("right-aligned") << QByteArray("        42") << qint64(42);
    QTest::newRow("left-aligned") << QByteArray("42        ") << qint64(42);
    // Parsing stops at the 'a', so "  17abc" gives 17 and the letters are ignored.
    QTest::newRow("digits then letters") << QByteArray("  17abc") << qint64(17);
    QTest::newRow("sign") << QByteArray(" -5") << qint64(-5);
    QTest::newRow("plus") << QByteArray("+8") << qint64(8);
    QTest::newRow("no digits") << QByteArray("abc") << qint64(0);
    QTest::newRow("empty") << QByteArray() << qint64(0);
    // 9999999999 is above 2^31 - 1, so this row only passes if the value is kept in 64 bits.
    QTest::newRow("ten digits") << QByteArray("9999999999") << qint64(9999999999LL);
}

void TestSplitBidFile::lengthValue() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, value);
    QCOMPARE(BidContainerReader::lengthValue(text), value);
}

// The header is prepended by entries(), so each body starts at the first length field. A zero
// length field followed by 93 bytes is a separator: it is skipped and takes no number.
void TestSplitBidFile::entries_data() {
    QTest::addColumn<QByteArray>("body"); // everything after the header
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<qint64>>("declared");
    QTest::addColumn<QList<QByteArray>>("bytes");

    const QByteArray a42 = QByteArray(42, 'a');
    // 10-byte zero field plus 93 bytes of 'x' form the separator; the next field starts Segment 1.
    QTest::newRow("separator takes no number")
        << (BidContainerWriter::lengthField(0) + QByteArray(93, 'x') +
            BidContainerWriter::lengthField(42) + a42 + BidContainerWriter::lengthField(3) + "0bc")
        << QList<int>{1, 2} << QList<qint64>{42, 3} << QList<QByteArray>{a42, "0bc"};
    // Right after a separator, a zero length field is read as an empty Segment numbered 1, not as
    // a second separator.
    QTest::newRow("second zero length is an empty Segment")
        << (BidContainerWriter::lengthField(0) + QByteArray(93, 'x') +
            BidContainerWriter::lengthField(0) + BidContainerWriter::lengthField(2) + "0z")
        << QList<int>{1, 2} << QList<qint64>{0, 2} << QList<QByteArray>{"", "0z"};
    // The field "5" ends at the zero byte, and that zero byte is the first of the 5 data bytes,
    // giving "\0" "0123".
    QTest::newRow("zero byte ends the length field")
        << (QByteArray("5\0", 2) + "0123" + BidContainerWriter::lengthField(1) + "0")
        << QList<int>{1, 2} << QList<qint64>{5, 1}
        << QList<QByteArray>{QByteArray("\0"
                                        "0123",
                                        5),
                             "0"};
    // Same as the zero byte: "  3" gives 3, and 0x1A is kept as the first data byte, giving "\x1A"
    // "ab".
    QTest::newRow("0x1A ends the length field")
        << (QByteArray("  3\x1A") + "ab" + BidContainerWriter::lengthField(1) + "0")
        << QList<int>{1, 2} << QList<qint64>{3, 1}
        << QList<QByteArray>{"\x1A"
                             "ab",
                             "0"};
    // A zero byte at once ends an empty field, which is worth 0, so a separator starts: that zero
    // byte plus 92 'x' make the 93 bytes skipped.
    QTest::newRow("zero byte first is a separator")
        << (QByteArray(1, '\0') + QByteArray(92, 'x') + BidContainerWriter::lengthField(2) + "0y")
        << QList<int>{1} << QList<qint64>{2} << QList<QByteArray>{"0y"};
    // Segment 2 declares 100 bytes but only the text up to the end of the file is held; declared
    // stays 100.
    QTest::newRow("truncated last Segment")
        << (BidContainerWriter::lengthField(2) + "0a" + BidContainerWriter::lengthField(100) +
            "0 only eleven")
        << QList<int>{1, 2} << QList<qint64>{2, 100} << QList<QByteArray>{"0a", "0 only eleven"};
    QTest::newRow("damaged huge length")
        << (BidContainerWriter::lengthField(9999999999LL) + "0abc") << QList<int>{1}
        << QList<qint64>{9999999999LL} << QList<QByteArray>{"0abc"};
    // A negative length holds no bytes yet takes number 1, and the next field follows at once.
    QTest::newRow("negative length holds nothing")
        << (BidContainerWriter::lengthField(-4) + BidContainerWriter::lengthField(1) + "0")
        << QList<int>{1, 2} << QList<qint64>{-4, 1} << QList<QByteArray>{"", "0"};
    // A field cut by the end of the file still yields a numbered entry with its value and no
    // bytes.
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
    // Only numbers, declared lengths and bytes are compared here; held and cut are checked by
    // endOfFileInsideAnEntry.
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

    // 125 bytes is too short for the header, yet SplitBidFile succeeds with nothing selected and
    // no message.
    QTest::newRow("shorter than the header") << QByteArray(125, 'h') << false << QList<int>{};
    QTest::newRow("exactly 12 Segments") << containerOf(12) << true << QList<int>{1, 3, 10};
    QTest::newRow("labour list off") << containerOf(17) << false << QList<int>{1, 3, 10, 17};
    // Setting analyseLabourMaterialMachine adds Segment 13 to the selection of a 17-Segment file.
    QTest::newRow("labour list on") << containerOf(17) << true << QList<int>{1, 3, 10, 13, 17};
    QTest::newRow("two groups") << containerOf(42) << false
                                << QList<int>{1,  3,  10, 17, 18, 19, 21, 23,
                                              25, 30, 31, 32, 34, 36, 38};
    BidContainerWriter separated;
    for (int n = 1; n <= 18; ++n)
        separated.addSegment(plainSegment(n), false, n % 2 == 1);
    // Separators take no number, so the numbers selected are counted as if they were absent.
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
    // The library path is never filled in this test, so no decryption library exists; plain
    // Segments need none, and no message is expected.
    Decryptor decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    // Shown returns 1 when SplitBidFile succeeds and 0 when it fails, and passes SplitBidFile's
    // messages to prompter.
    QCOMPARE(Shown(SplitBidFile(path, context, settings, progress, decryptor), prompter), 1);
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
    QCOMPARE(Shown(SplitBidFile(path, context, Settings(), progress, decryptor), prompter), 1);
    QCOMPARE(progress.statuses(), QStringList{QStringLiteral("读Veredo文件：") + path});
    // One pump before the Segments and one per Segment: 1 + 5 for five Segments.
    QCOMPARE(progress.pumps(), 1 + 5);
}

void TestSplitBidFile::unopenableFile() {
    TestFolder folder(false);
    ImportContext context;
    ScriptedProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    // The file does not exist, so opening fails, Shown returns 0, and a single Ok message is
    // shown.
    QCOMPARE(Shown(SplitBidFile(folder.path() + QStringLiteral("/没有.bsj"), context, Settings(),
                                progress, decryptor),
                   prompter),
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
    ScriptedProgress progress;
    progress.stopAtPump(2); // during the first Segment
    ScriptedPrompter prompter;
    Decryptor decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    // The stop requested at pump 2 is only acted on after the file is closed, so the result is
    // still 0.
    QCOMPARE(Shown(SplitBidFile(path, context, Settings(), progress, decryptor), prompter), 0);
    QCOMPARE(progress.pumps(), 1 + 12); // the file is still read to its end
}

void TestSplitBidFile::deciphersByFirstByte_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("kept");
    const QByteArray table = plainSegment(1);
    QTest::newRow("0x30 is plain") << table << table;
    // Each at least a table header long, so that it is kept.
    const QByteArray zero = QByteArray("\0abc", 4).leftJustified(32, '.');
    const QByteArray x03 = QByteArray("\x03xyz").leftJustified(32, '.');
    const QByteArray xF5 = QByteArray("\xF5xyz").leftJustified(32, '.');
    QTest::newRow("0x00 is plain") << zero << zero;
    // The library's deciphering turns shiftCipher(table) back into table, while row 0x03 shows it
    // equals shiftCipher itself; so shiftCipher applied twice gives the input back.
    QTest::newRow("enciphered table") << shiftCipher(table) << table;
    // Any first byte other than 0x30 or 0x00 counts as enciphered, and the whole Segment is passed
    // through the library.
    QTest::newRow("0x03 is deciphered") << x03 << shiftCipher(x03);
    QTest::newRow("0xF5 is deciphered") << xF5 << shiftCipher(xF5);
}

void TestSplitBidFile::deciphersByFirstByte() {
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, kept);
    TestFolder folder(false);
    const QString library = folder.programFolder().dataFile(QStringLiteral("libdevoduv.so"));
    // Decryptor loads the library from its fixed path in the program folder, so the test library
    // must be copied there before the Decryptor is built.
    QVERIFY(QFile::copy(QStringLiteral(VEREDO_STANDIN_DECRYPTOR), library));
    BidContainerWriter writer;
    writer.addSegment(stored);
    const QString path = folder.write(QStringLiteral("a.bsj"), writer.bytes());
    ImportContext context;
    SilentProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(library);
    QCOMPARE(Shown(SplitBidFile(path, context, Settings(), progress, decryptor), prompter), 1);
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
    // Segments 1, 2, 3, 10 and 17 are enciphered; Segment 2 is not selected, and Segment 17 ends
    // up cut short.
    QByteArray file = containerOf(17, {1, 2, 3, 10, 17});
    file.chop(5); // Segment 17 declares 40 bytes and holds 35
    const QString path = folder.write(QStringLiteral("a.bsj"), file);
    ImportContext context;
    SilentProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(library);
    QCOMPARE(Shown(SplitBidFile(path, context, Settings(), progress, decryptor), prompter), 1);
    QCOMPARE(numbersOf(context.selectedSegments), (QList<int>{1, 3, 10, 17}));
    QCOMPARE(context.selectedSegments[0].bytes, plainSegment(1));
    QCOMPARE(context.selectedSegments[2].bytes, plainSegment(10));
    // Deciphering only the 35 held bytes gives the first 35 plain bytes, so deciphering works byte
    // by byte from the start of the Segment.
    QCOMPARE(context.selectedSegments[3].bytes, plainSegment(17).left(35));
}

void TestSplitBidFile::missingLibrarySkipsEncipheredSegments() {
    TestFolder folder(false);
    const QString path = folder.write(QStringLiteral("a.bsj"), containerOf(12, {1, 3}));
    ScriptedPrompter prompter;
    Decryptor decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    // beginRun starts a run in which the missing-library message is told at most once across
    // files.
    decryptor.beginRun();
    for (int file = 0; file < 2; ++file) {
        ImportContext context;
        SilentProgress progress;
        QCOMPARE(Shown(SplitBidFile(path, context, Settings(), progress, decryptor), prompter), 1);
        // Segments 1 and 3 are enciphered and cannot be deciphered, so they are dropped and only
        // plain Segment 10 is selected; the import still succeeds.
        QCOMPARE(numbersOf(context.selectedSegments), QList<int>{10});
    }
    // Two files in one run give only one message, and decryptor.problem() keeps that message's
    // text.
    QCOMPARE(prompter.messages().size(), 1);
    QVERIFY(prompter.messages()[0].text.contains(QStringLiteral("data/libdevoduv.so")));
    QVERIFY(prompter.messages()[0].text.contains(QStringLiteral("跳过")));
    QCOMPARE(prompter.messages()[0].buttons, PromptButtons::Ok);
    QCOMPARE(decryptor.problem(), prompter.messages()[0].text);

    decryptor.beginRun(); // the next run tells the user again
    ImportContext context;
    SilentProgress progress;
    QCOMPARE(Shown(SplitBidFile(path, context, Settings(), progress, decryptor), prompter), 1);
    QCOMPARE(prompter.messages().size(), 2);
}

void TestSplitBidFile::libraryWithoutExport() {
    TestFolder folder(false);
    const QString library = folder.programFolder().dataFile(QStringLiteral("libdevoduv.so"));
    // This library lacks the Encrypt_String_Shift export, so it loads, but deciphering cannot be
    // done.
    QVERIFY(QFile::copy(QStringLiteral(VEREDO_NOEXPORT_LIBRARY), library));
    const QByteArray stored = shiftCipher(plainSegment(1));
    BidContainerWriter writer;
    writer.addSegment(stored);
    const QString path = folder.write(QStringLiteral("a.bsj"), writer.bytes());
    ImportContext context;
    SilentProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(library);
    QCOMPARE(Shown(SplitBidFile(path, context, Settings(), progress, decryptor), prompter), 1);
    QVERIFY(context.selectedSegments.isEmpty());
    QCOMPARE(prompter.messages().size(), 1);
    // The message names the missing export, and the enciphered Segment is dropped rather than kept
    // as enciphered bytes.
    QVERIFY(prompter.messages()[0].text.contains(QStringLiteral("Encrypt_String_Shift")));
    QByteArray bytes = stored;
    // A failed decipher returns false and leaves the bytes as they were.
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
    // Because 7 and 256 share no factor, i * 7 taken modulo 256 over the first 256 positions gives
    // every byte value once; the remaining bytes repeat that cycle, so every byte value is
    // deciphered.
    QByteArray bytes(600, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    QByteArray deciphered = bytes;
    QVERIFY(decryptor.decipher(deciphered));
    QCOMPARE(deciphered, shiftCipher(bytes));
    // One fixed output, 0x30 to 0x95, pins shiftCipher itself, since the comparison above would
    // also pass if both sides changed together.
    QCOMPARE(quint8(shiftCipher(QByteArray(1, '\x30'))[0]), quint8(0x95));
}

void TestSplitBidFile::endOfFileInsideAnEntry_data() {
    QTest::addColumn<QByteArray>("body"); // everything after the header
    QTest::addColumn<QList<qint64>>("held");
    QTest::addColumn<QList<Cut>>("cuts");
    const QByteArray whole = BidContainerWriter::lengthField(3) + "0ab";
    QTest::newRow("whole entries")
        << (whole + whole) << QList<qint64>{3, 3} << QList<Cut>{Cut::None, Cut::None};
    // A 40-byte declaration with 39 bytes present: held 39, Cut::InBytes.
    QTest::newRow("Segment one byte short")
        << (whole + BidContainerWriter::lengthField(40) + QByteArray(39, '0'))
        << QList<qint64>{3, 39} << QList<Cut>{Cut::None, Cut::InBytes};
    // "   12" is a length field with nothing after it; the cut entry holds 0 bytes and is marked
    // Cut::InLengthField.
    QTest::newRow("inside a length field") << (whole + QByteArray("   12")) << QList<qint64>{3, 0}
                                           << QList<Cut>{Cut::None, Cut::InLengthField};
    // A separator needs 93 bytes after its zero field; with only 92 the file ends inside it, and
    // that still yields an entry with Cut::InSeparator.
    QTest::newRow("inside a separator")
        << (whole + BidContainerWriter::lengthField(0) + QByteArray(92, 'x')) << QList<qint64>{3, 0}
        << QList<Cut>{Cut::None, Cut::InSeparator};
    // A complete separator followed by the end of the file counts as a cut in the length field
    // that should come next.
    QTest::newRow("after a separator, before its length field")
        << (whole + BidContainerWriter::lengthField(0) + QByteArray(93, 'x')) << QList<qint64>{3, 0}
        << QList<Cut>{Cut::None, Cut::InLengthField};
    QTest::newRow("inside the length field after a separator")
        << (BidContainerWriter::lengthField(0) + QByteArray(93, 'x') + QByteArray("  4"))
        << QList<qint64>{0} << QList<Cut>{Cut::InLengthField};
    // "  2" ends at the zero byte; the data is that zero byte and "0", exactly 2 bytes, so nothing
    // is cut.
    QTest::newRow("a zero byte ends a short last length field")
        << (QByteArray("  2\0", 4) + "0") << QList<qint64>{2} << QList<Cut>{Cut::None};
    // A negative length reads no bytes, so the next entry is found intact right after its field.
    QTest::newRow("negative length holds nothing and misses nothing")
        << (BidContainerWriter::lengthField(-4) + whole) << QList<qint64>{0, 3}
        << QList<Cut>{Cut::None, Cut::None};
    QTest::newRow("tiny entries to the end")
        << QByteArray("1\0", 2).repeated(3) << QList<qint64>{1, 1, 1}
        << QList<Cut>{Cut::None, Cut::None, Cut::None};
}

void TestSplitBidFile::endOfFileInsideAnEntry() {
    QFETCH(QByteArray, body);
    QFETCH(QList<qint64>, held);
    QFETCH(QList<Cut>, cuts);
    const QList<Entry> entries = entriesOf(BidContainerWriter::header() + body);
    QCOMPARE(entries.size(), held.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].held, held[i]);
        QCOMPARE(entries[i].bytes.size(), held[i]);
        QCOMPARE(entries[i].cut, cuts[i]);
    }
}

void TestSplitBidFile::onlyWantedBytesAreRead() {
    // The reader steps over the bytes of entries the caller does not want, but still says
    // what they declare and hold, and where the file ends.
    QByteArray file = containerOf(5);
    file.chop(1);
    QList<int> asked;
    // Odd entries are wanted. The callback is asked for every entry, and declared, held and cut
    // are still filled for refused entries.
    const QList<Entry> entries = entriesOf(file, [&](const ContainerEntry& entry) {
        asked << entry.number;
        return entry.number % 2 == 1;
    });
    // Each entry is asked about once, in file order, including the last one, which is cut short.
    QCOMPARE(asked, (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(entries.size(), 5);
    for (const Entry& entry : entries) {
        const bool last = entry.number == 5;
        QCOMPARE(entry.declared, 40);
        QCOMPARE(entry.held, last ? 39 : 40);
        QCOMPARE(entry.cut, last ? Cut::InBytes : Cut::None);
        // Refused entries come back with empty bytes; the wanted last one holds its first 39
        // bytes.
        QCOMPARE(entry.bytes, entry.number % 2 == 1 ? plainSegment(entry.number).left(entry.held)
                                                    : QByteArray());
    }
}

void TestSplitBidFile::entriesTooShortForATableAreNotKept_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<int>>("kept");
    // Selected Segments of 31, 32, 5 and 1 bytes among ordinary ones.
    BidContainerWriter writer;
    const QHash<int, int> sizes{{1, 31}, {3, 32}, {10, 5}, {13, 1}};
    // Numbers missing from the hash get 40 bytes. For 10 and 13 the text is already 12 bytes,
    // longer than 5 or 1, so those Segments hold 12 bytes.
    for (int n = 1; n <= 18; ++n)
        writer.addSegment(plainSegment(n, sizes.value(n, 40)));
    // Entries under 32 bytes are dropped: Segment 1 at 31 and Segments 10 and 13 at 12 are lost,
    // while Segment 3 at 32 stays, as do 17 and 18.
    QTest::newRow("below a table header") << writer.bytes() << QList<int>{3, 17, 18};
    // Each "1" field is ended by a zero byte that is also its one data byte; 5000 such entries all
    // fall below a table header, and none is kept.
    QTest::newRow("a run of one-byte entries")
        << (BidContainerWriter::header() + QByteArray("1\0", 2).repeated(5000)) << QList<int>{};
    // A run of zero bytes gives entries that are never long enough to keep; the import still
    // succeeds with no message.
    QTest::newRow("a run of zero bytes")
        << (BidContainerWriter::header() + QByteArray(93 * 500, '\0')) << QList<int>{};
}

void TestSplitBidFile::entriesTooShortForATableAreNotKept() {
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, kept);
    TestFolder folder(false);
    const QString path = folder.write(QStringLiteral("a.bsj"), file);
    ImportContext context;
    Settings settings;
    settings.analyseLabourMaterialMachine = true;
    SilentProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    QCOMPARE(Shown(SplitBidFile(path, context, settings, progress, decryptor), prompter), 1);
    QCOMPARE(numbersOf(context.selectedSegments), kept);
    QVERIFY(prompter.messages().isEmpty());
}

void TestSplitBidFile::incompleteFileIsNoted_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("reasons");
    const QByteArray whole = containerOf(17);
    QTest::newRow("whole") << whole << QStringList();
    QTest::newRow("Segment one byte short")
        << whole.chopped(1)
        << QStringList{QStringLiteral("第 17 段应有 40 字节，文件中只有 39 字节")};
    QTest::newRow("inside a length field")
        << (whole + "   4") << QStringList{QStringLiteral("文件在第 18 段的长度字段处就结束了")};
    QTest::newRow("inside a separator")
        << (whole + BidContainerWriter::lengthField(0) + QByteArray(40, ' '))
        << QStringList{QStringLiteral("文件在第 18 段前的分隔部分中就结束了")};
    // whole.mid(HeaderLength) drops the second header, so all 17 Segments become the bytes of
    // Segment 1 under a field declaring 2 000 000 000.
    QByteArray swallowed = BidContainerWriter::header() +
                           BidContainerWriter::lengthField(2000000000) +
                           whole.mid(BidContainerWriter::HeaderLength);
    // Held bytes are everything after the header and Segment 1's 10-byte length field.
    QTest::newRow("a length field of 2 000 000 000")
        << swallowed
        << QStringList{QStringLiteral("第 1 段应有 2000000000 字节，文件中只有 %1 字节")
                           .arg(swallowed.size() - BidContainerWriter::HeaderLength - 10)};
    // A file too short for its header yields no reason, in line with the selection row of 125
    // bytes.
    QTest::newRow("shorter than the header") << QByteArray(100, 'h') << QStringList();
}

void TestSplitBidFile::incompleteFileIsNoted() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, reasons);
    TestFolder folder(false);
    const QString path = folder.write(QStringLiteral("a.bsj"), file);
    ImportContext context;
    SilentProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    // An incomplete file still succeeds; its reasons are only collected in incompleteReasons.
    QCOMPARE(Shown(SplitBidFile(path, context, Settings(), progress, decryptor), prompter), 1);
    QCOMPARE(context.incompleteReasons, reasons);
    // Told after the file, by the import. (Swallowed Segments may look enciphered, and the
    // missing decryption library is told.)
    for (const ScriptedPrompter::Message& message : prompter.messages())
        QVERIFY2(!message.text.contains(QStringLiteral("不完整")), qPrintable(message.text));
}

void TestSplitBidFile::fileLargerThanAnyBidIsRefused() {
    TestFolder folder(false);
    const QString path = folder.write(QStringLiteral("大.bsj"), containerOf(17));
    QFile file(path);
    QVERIFY(file.resize(MaximumBidFileSize + 1)); // sparse: nothing is written
    ImportContext context;
    ScriptedProgress progress;
    ScriptedPrompter prompter;
    Decryptor decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    // The size check happens before any reading, so the file's content never matters.
    QCOMPARE(Shown(SplitBidFile(path, context, Settings(), progress, decryptor), prompter), 0);
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages()[0].title, QStringLiteral("错误提示："));
    // The number shown is the file size, MaximumBidFileSize + 1, so the limit is 1073741824 bytes.
    QCOMPARE(prompter.messages()[0].text,
             QStringLiteral("文件 %1 有 1073741825 字节，超过了 1 GB，不是标书文件，没有导入。")
                 .arg(path));
    QVERIFY(context.selectedSegments.isEmpty());
    QVERIFY(progress.statuses().isEmpty()); // not read at all
}

// Runs the tests without a GUI application; the moc include is needed because the test class with
// Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSplitBidFile)
#include "tst_splitbidfile.moc"
