// Text encoding, number texts, the ini file and the settings rules.

#include "gbk.h"
#include "halfwidth.h"
#include "inifile.h"
#include "numbertext.h"
#include "settingsfile.h"
#include "testfolder.h"

#include <QFile>
#include <QTest>

#include <QRandomGenerator>

#include <bit>
#include <charconv>
#include <cmath>

class TestCommon : public QObject {
    Q_OBJECT

private slots:
    void gbkRoundTrip();
    void gbkLengths_data();
    void gbkLengths();
    void halfWidthFold_data();
    void halfWidthFold();

    void numberFormats_data();
    void numberFormats();
    void parsePrefix_data();
    void parsePrefix();
    void parseDecimalLiteral_data();
    void parseDecimalLiteral();
    void shortDecimalsReadExactly_data();
    void shortDecimalsReadExactly();
    void shortDecimalsMatchTheGeneralReader();
    void decimalLiteral_data();
    void decimalLiteral();

    void iniReadsLikeProfileFiles();
    void iniWriteKeepsOtherLines();
    void iniWriteToMissingFolderFails();

    void loadSettings_data();
    void loadSettings();
    void saveSettingsWritesGbkKeys();
    void saveSettingsFloorsBoxAndUpdatesEvenWhenUnwritable();
    void spinner_data();
    void spinner();
};

// The text mixes ideographs, ASCII and a curly quote: 4 ideographs at 2 bytes, the space, "A" and
// "1" at 1 byte each, and the quote at 2, giving 13.
void TestCommon::gbkRoundTrip() {
    const QString text = QStringLiteral("综合单价 A1’");
    const QByteArray bytes = Gbk::encode(text);
    QCOMPARE(bytes.size(), 4 * 2 + 1 + 2 + 2);
    QCOMPARE(bytes.left(2), QByteArray("\xd7\xdb"));
    QCOMPARE(Gbk::decode(bytes), text);
    QCOMPARE(Gbk::encode(QStringLiteral("’")), QByteArray("\xa1\xaf"));
}

void TestCommon::gbkLengths_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("left");
    QTest::newRow("ascii") << QStringLiteral("abc") << 3 << 2 << QStringLiteral("ab");
    // Three ideographs at 2 bytes plus one digit make 7; 4 bytes cover exactly the first two
    // characters.
    QTest::newRow("chinese") << QStringLiteral("单价为0") << 7 << 4 << QStringLiteral("单价");
    // 3 bytes end inside the second character, so leftBytes stops at 2 bytes rather than return
    // half a character.
    QTest::newRow("never cuts a character")
        << QStringLiteral("单价") << 4 << 3 << QStringLiteral("单");
    // Asking for more bytes than the text has returns the whole text.
    QTest::newRow("more than held") << QStringLiteral("a单") << 3 << 10 << QStringLiteral("a单");
    QTest::newRow("empty") << QString() << 0 << 4 << QString();
}

void TestCommon::gbkLengths() {
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(int, n);
    QFETCH(QString, left);
    QCOMPARE(Gbk::byteLength(text), bytes);
    QCOMPARE(Gbk::leftBytes(text, n), left);
}

void TestCommon::halfWidthFold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("letters and digits")
        << QStringLiteral("钢筋ＨＲＢ４００") << QStringLiteral("钢筋HRB400");
    QTest::newRow("ideographic space")
        << QStringLiteral("Φ１２\u3000mm") << QStringLiteral("Φ12 mm");
    QTest::newRow("signs, first and last") << QStringLiteral("！～（）") << QStringLiteral("!~()");
    QTest::newRow("Chinese kept") << QStringLiteral("水泥，砂") << QStringLiteral("水泥,砂");
    QTest::newRow("plain text unchanged") << QStringLiteral("m3") << QStringLiteral("m3");
    // U+FF00 and U+FF5F sit just outside the folded range, whose first and last signs are the "！"
    // and "～" of the row above.
    QTest::newRow("outside the block")
        << QStringLiteral("\uFF00\uFF5F") << QStringLiteral("\uFF00\uFF5F");
}

void TestCommon::halfWidthFold() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(HalfWidth::fold(text), folded);
    // hasFullWidth must be true exactly when folding changes the text.
    QCOMPARE(HalfWidth::hasFullWidth(text), text != folded);
}

void TestCommon::numberFormats_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("g13");
    QTest::addColumn<QString>("g6");
    QTest::newRow("trailing zeros") << 12.50 << QStringLiteral("12.5") << QStringLiteral("12.5");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0") << QStringLiteral("0");
    // 0.1 + 0.01 is not exactly 0.11 as a double, but both formats round the error away.
    QTest::newRow("sum in double")
        << 0.1 + 0.01 << QStringLiteral("0.11") << QStringLiteral("0.11");
    // g6 has six significant digits, so a nine-digit integer part turns into exponent form,
    // rounded to 1.23457; g13 still shows every digit.
    QTest::newRow("large") << 123456789.125 << QStringLiteral("123456789.125")
                           << QStringLiteral("1.23457e+08");
    QTest::newRow("negative") << -1234.5 << QStringLiteral("-1234.5") << QStringLiteral("-1234.5");
    QTest::newRow("thirteen digits")
        << 1.0 / 3 << QStringLiteral("0.3333333333333") << QStringLiteral("0.333333");
    // Very small values take exponent form in both, like printf's %g.
    QTest::newRow("tiny") << 1e-7 << QStringLiteral("1e-07") << QStringLiteral("1e-07");
}

void TestCommon::numberFormats() {
    QFETCH(double, value);
    QFETCH(QString, g13);
    QFETCH(QString, g6);
    QCOMPARE(NumberText::g13(value), g13);
    QCOMPARE(NumberText::g6(value), g6);
}

void TestCommon::parsePrefix_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // parsePrefix reads the longest leading number and gives 0 when there is none.
    QTest::newRow("number then letters") << QStringLiteral("12.5abc") << 12.5;
    QTest::newRow("letters") << QStringLiteral("abc") << 0.0;
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("leading blanks and sign") << QStringLiteral("  -3.25") << -3.25;
    QTest::newRow("plus sign") << QStringLiteral("+7") << 7.0;
    QTest::newRow("leading point") << QStringLiteral(".5") << 0.5;
    QTest::newRow("exponent") << QStringLiteral("1.5e3x") << 1500.0;
    // An "e" with no digits after it is not taken, so "2e" reads as 2.
    QTest::newRow("dangling exponent") << QStringLiteral("2e") << 2.0;
    // The comma stops the number, leaving 1.
    QTest::newRow("comma is not a decimal point") << QStringLiteral("1,5") << 1.0;
    QTest::newRow("sign only") << QStringLiteral("-") << 0.0;
    // A value too small for a double reads as 0, not as a failure.
    QTest::newRow("underflow") << QStringLiteral("1e-999") << 0.0;
}

void TestCommon::parsePrefix() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(NumberText::parsePrefix(text), value);
}

void TestCommon::parseDecimalLiteral_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("literal");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << QStringLiteral("42") << true << 42.0;
    QTest::newRow("negative decimal") << QStringLiteral("-12.500") << true << -12.5;
    QTest::newRow("plus sign") << QStringLiteral("+7") << true << 7.0;
    QTest::newRow("exponent") << QStringLiteral("1E5") << true << 100000.0;
    QTest::newRow("underflow") << QStringLiteral("1e-999") << true << 0.0;
    // Overflow is still a literal; it reads as -HUGE_VAL, negative infinity for IEEE doubles.
    QTest::newRow("overflow") << QStringLiteral("-1e999") << true << -HUGE_VAL;
    QTest::newRow("longer than the stack buffer")
        << QStringLiteral("1") + QString(99, u'0') + QStringLiteral(".25") << true << 1e99;
    QTest::newRow("number with text") << QStringLiteral("12a") << false << -1.0;
    QTest::newRow("two decimal points") << QStringLiteral("1.2.3") << false << -1.0;
    QTest::newRow("point only") << QStringLiteral("-.") << false << -1.0;
    QTest::newRow("sign only") << QStringLiteral("+") << false << -1.0;
    // A sign, then a point, then digits is accepted, while "-." alone is not.
    QTest::newRow("point then digits") << QStringLiteral("+.5") << true << 0.5;
    QTest::newRow("trailing blank") << QStringLiteral("3 ") << false << -1.0;
    QTest::newRow("leading blank") << QStringLiteral(" 3") << false << -1.0;
    // Full-width digits are rejected here; folding them is HalfWidth's job.
    QTest::newRow("full-width digits") << QStringLiteral("１２") << false << -1.0;
    QTest::newRow("empty") << QString() << false << -1.0;
}

void TestCommon::parseDecimalLiteral() {
    QFETCH(QString, text);
    QFETCH(bool, literal);
    QFETCH(double, value);
    // Rows that are not literals expect -1.0, so a rejected text must leave `parsed` untouched.
    double parsed = -1.0;
    QCOMPARE(NumberText::parseDecimalLiteral(text, parsed), literal);
    QCOMPARE(parsed, value);
}

namespace {

// What the C++ library reads the literal as (the reference for every quick path).
double libraryValue(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    // std::from_chars does not accept a leading '+', so it is skipped before reading.
    const char* begin = bytes.constData() + (bytes.startsWith('+') ? 1 : 0);
    double value = 0;
    std::from_chars(begin, bytes.constData() + bytes.size(), value);
    return value;
}

} // namespace

void TestCommon::shortDecimalsReadExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("tenth") << QStringLiteral("0.1");
    QTest::newRow("halfway looking money") << QStringLiteral("2.675");
    // -0 equals 0 as a double, so only the bit comparison below can catch a lost sign.
    QTest::newRow("negative zero") << QStringLiteral("-0");
    QTest::newRow("negative zero with decimals") << QStringLiteral("-0.00");
    QTest::newRow("point without decimals") << QStringLiteral("12.");
    QTest::newRow("leading zeros") << QStringLiteral("000123.4500");
    // 9007199254740992 is 2^53; the next integer has no exact double and must round to the same
    // double the library picks.
    QTest::newRow("largest exact integer") << QStringLiteral("9007199254740992");
    QTest::newRow("beyond the exact integers") << QStringLiteral("9007199254740993");
    QTest::newRow("many digits") << QStringLiteral("123456789012345678901234567890.5");
    // 10^22 is the largest power of ten a double holds exactly; these two rows sit on either side
    // of it.
    QTest::newRow("22 decimals") << QStringLiteral("0.0000000000000000000003");
    QTest::newRow("23 decimals") << QStringLiteral("0.00000000000000000000003");
    QTest::newRow("15 significant digits") << QStringLiteral("-98765.4321098765");
    QTest::newRow("exponent") << QStringLiteral("1.25e-3");
}

// A short decimal reads as exactly the double the general reader gives, sign of zero included.
void TestCommon::shortDecimalsReadExactly() {
    QFETCH(QString, text);
    double parsed = -1.0;
    QVERIFY(NumberText::parseDecimalLiteral(text, parsed));
    const double expected = libraryValue(text);
    QCOMPARE(std::bit_cast<quint64>(parsed), std::bit_cast<quint64>(expected));
    // parsePrefix must give the same bits as parseDecimalLiteral on every such text.
    QCOMPARE(std::bit_cast<quint64>(NumberText::parsePrefix(text)),
             std::bit_cast<quint64>(expected));
}

// Prices and quantities as bids write them, of every length and number of decimals.
void TestCommon::shortDecimalsMatchTheGeneralReader() {
    // The fixed seed makes every run test the same 200000 texts.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 200000; ++round) {
        // bounded's upper limit is exclusive: 1 to 17 digits, of which 0 up to all are decimals.
        const int digits = random.bounded(1, 18);
        const int decimals = random.bounded(0, digits + 1);
        // A number below 10^18 keeps its last `digits` digits, zero-padded on the left. With
        // digits 5 and 123 drawn, "123" pads to "00123"; 2 decimals insert the point at 3, giving
        // "001.23". When all digits are decimals the point goes first, as in ".123".
        QString text = QString::number(random.generate64() % 1000000000000000000ULL)
                           .right(digits)
                           .rightJustified(digits, u'0');
        if (decimals > 0)
            text.insert(digits - decimals, u'.');
        // About one text in four gets a minus sign.
        if (random.bounded(4) == 0)
            text.prepend(u'-');
        double parsed = 0;
        QVERIFY(NumberText::parseDecimalLiteral(text, parsed));
        // Bits are compared by hand so a failure reports the text that caused it.
        if (std::bit_cast<quint64>(parsed) != std::bit_cast<quint64>(libraryValue(text)))
            QFAIL(qPrintable(text));
    }
}

void TestCommon::decimalLiteral_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("literal");
    QTest::newRow("integer") << QStringLiteral("42") << true;
    QTest::newRow("decimal") << QStringLiteral("-12.500") << true;
    QTest::newRow("exponent") << QStringLiteral("1E5") << true;
    // A trailing point after digits is a literal; the point alone is not.
    QTest::newRow("trailing point") << QStringLiteral("3.") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("letters") << QStringLiteral("abc") << false;
    QTest::newRow("number with text") << QStringLiteral("12a") << false;
    QTest::newRow("blank inside") << QStringLiteral("1 2") << false;
    // "inf" is rejected even though std::from_chars would read it.
    QTest::newRow("inf") << QStringLiteral("inf") << false;
    QTest::newRow("point only") << QStringLiteral(".") << false;
}

void TestCommon::decimalLiteral() {
    QFETCH(QString, text);
    QFETCH(bool, literal);
    QCOMPARE(NumberText::isDecimalLiteral(text), literal);
}

void TestCommon::iniReadsLikeProfileFiles() {
    TestFolder folder(false);
    // GBK bytes with CRLF lines, a comment line, and blanks around the key and value.
    const QString path =
        folder.write(QStringLiteral("a.ini"),
                     Gbk::encode(QStringLiteral(
                         "; note\r\n[其他]\r\nkey=other\r\n[设置]\r\n  Key =  值 1  \r\n")));
    const IniFile ini(path);
    // Keys match case-insensitively after trimming; the value is trimmed at both ends but keeps
    // its inner space.
    QCOMPARE(ini.value(QStringLiteral("设置"), QStringLiteral("key")), QStringLiteral("值 1"));
    QCOMPARE(ini.value(QStringLiteral("其他"), QStringLiteral("KEY")), QStringLiteral("other"));
    QCOMPARE(ini.value(QStringLiteral("设置"), QStringLiteral("missing")), QString());
    QCOMPARE(ini.value(QStringLiteral("无"), QStringLiteral("key")), QString());
    // A missing file reads as empty values rather than failing.
    QCOMPARE(IniFile(folder.path() + QStringLiteral("/none.ini"))
                 .value(QStringLiteral("设置"), QStringLiteral("key")),
             QString());
}

void TestCommon::iniWriteKeepsOtherLines() {
    TestFolder folder(false);
    const QString path = folder.write(
        QStringLiteral("a.ini"),
        Gbk::encode(QStringLiteral("; 注释\r\n[设置]\r\nA=1\r\n\r\n[其他]\r\nB=2\r\n")));
    IniFile ini(path);
    // The existing "A" matches case-insensitively and is rewritten with the given spelling "a".
    QVERIFY(ini.setValue(QStringLiteral("设置"), QStringLiteral("a"), QStringLiteral("真")));
    QVERIFY(ini.setValue(QStringLiteral("设置"), QStringLiteral("新"), QStringLiteral("x")));
    QVERIFY(ini.setValue(QStringLiteral("第三"), QStringLiteral("C"), QStringLiteral("3")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The new key goes after the section's last key, before its blank line, and a new section is
    // appended at the end. Comments and blank lines stay.
    QCOMPARE(Gbk::decode(file.readAll()),
             QStringLiteral(
                 "; 注释\r\n[设置]\r\na=真\r\n新=x\r\n\r\n[其他]\r\nB=2\r\n[第三]\r\nC=3\r\n"));
}

void TestCommon::iniWriteToMissingFolderFails() {
    TestFolder folder(false);
    IniFile ini(folder.path() + QStringLiteral("/missing/a.ini"));
    QVERIFY(!ini.setValue(QStringLiteral("设置"), QStringLiteral("a"), QStringLiteral("1")));
}

void TestCommon::loadSettings_data() {
    QTest::addColumn<QString>("file"); // empty: no file at all
    QTest::addColumn<bool>("analyse");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<QString>("box");
    QTest::newRow("missing file") << QString() << false << false << 0.0f << QStringLiteral("0.00");
    QTest::newRow("true with blanks")
        << QStringLiteral(
               "[设置]\r\n是否分析工料机= 真 \r\n是否剔除临时文件=真\r\n综合单价允许偏差=0.5\r\n")
        << true << true << 0.5f << QStringLiteral("0.5");
    // "TRUE" and "1" are both read as false.
    QTest::newRow("TRUE and 1 are false")
        << QStringLiteral("[设置]\r\n是否分析工料机=TRUE\r\n是否剔除临时文件=1\r\n") << false
        << false << 0.0f << QStringLiteral("0.00");
    // The negative tolerance stays in settings, but the returned box text is floored to 0.00.
    QTest::newRow("negative tolerance kept, box floored")
        << QStringLiteral("[设置]\r\n综合单价允许偏差=-1\r\n") << false << false << -1.0f
        << QStringLiteral("0.00");
    QTest::newRow("letters") << QStringLiteral("[设置]\r\n综合单价允许偏差=abc\r\n") << false
                             << false << 0.0f << QStringLiteral("0.00");
    // The float 0.3 is shown with six significant digits as "0.3", not padded to two decimals.
    QTest::newRow("float shown with six digits")
        << QStringLiteral("[设置]\r\n综合单价允许偏差=0.3\r\n") << false << false << 0.3f
        << QStringLiteral("0.3");
    QTest::newRow("other section ignored") << QStringLiteral("[别的]\r\n是否分析工料机=真\r\n")
                                           << false << false << 0.0f << QStringLiteral("0.00");
}

void TestCommon::loadSettings() {
    QFETCH(QString, file);
    QFETCH(bool, analyse);
    QFETCH(bool, drop);
    QFETCH(float, tolerance);
    QFETCH(QString, box);
    TestFolder folder(false);
    // With no file text, the path names a file that does not exist.
    QString path = folder.path() + QStringLiteral("/data/设置.ini");
    if (!file.isEmpty())
        path = folder.write(QStringLiteral("data/设置.ini"), Gbk::encode(file));
    Settings settings;
    // Starting from the opposite value proves load wrote the field rather than leaving it.
    settings.analyseLabourMaterialMachine = !analyse; // must be overwritten
    QCOMPARE(SettingsFile::load(path, settings), box);
    QCOMPARE(settings.analyseLabourMaterialMachine, analyse);
    QCOMPARE(settings.dropTemporaryDatabase, drop);
    QCOMPARE(settings.priceTolerance, tolerance);
}

void TestCommon::saveSettingsWritesGbkKeys() {
    TestFolder folder(false);
    const QString path =
        folder.write(QStringLiteral("data/设置.ini"), Gbk::encode(QStringLiteral("; 保留\r\n")));
    Settings settings;
    QString box = QStringLiteral("0.25");
    // The two flags become 真 and 假, the box text is written as given, and the section follows the
    // existing comment line; settings take the same values.
    QVERIFY(SettingsFile::save(path, true, false, box, settings));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             Gbk::encode(QStringLiteral("; 保留\r\n[设置]\r\n是否分析工料机=真\r\n"
                                        "是否剔除临时文件=假\r\n综合单价允许偏差=0.25\r\n")));
    QVERIFY(settings.analyseLabourMaterialMachine);
    QVERIFY(!settings.dropTemporaryDatabase);
    QCOMPARE(settings.priceTolerance, 0.25f);
}

void TestCommon::saveSettingsFloorsBoxAndUpdatesEvenWhenUnwritable() {
    TestFolder folder(false);
    Settings settings;
    settings.priceTolerance = 3;
    QString box = QStringLiteral("abc");
    // save fails on the missing folder, yet it still floors "abc" to "0.00" and updates settings:
    // tolerance 0, and dropTemporaryDatabase is true.
    QVERIFY(!SettingsFile::save(folder.path() + QStringLiteral("/missing/设置.ini"), false, true,
                                box, settings));
    QCOMPARE(box, QStringLiteral("0.00"));
    QCOMPARE(settings.priceTolerance, 0.0f);
    QVERIFY(settings.dropTemporaryDatabase);
}

void TestCommon::spinner_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("result");
    // Steps are hundredths and never go below 0.00; letters read as 0, so one step up gives 0.01.
    QTest::newRow("0.00 down") << QStringLiteral("0.00") << -1 << QStringLiteral("0.00");
    QTest::newRow("0.00 up") << QStringLiteral("0.00") << 1 << QStringLiteral("0.01");
    QTest::newRow("0.1 up") << QStringLiteral("0.1") << 1 << QStringLiteral("0.11");
    QTest::newRow("0.5 down") << QStringLiteral("0.5") << -1 << QStringLiteral("0.49");
    QTest::newRow("0.01 down") << QStringLiteral("0.01") << -1 << QStringLiteral("0.00");
    QTest::newRow("letters up") << QStringLiteral("abc") << 1 << QStringLiteral("0.01");
}

void TestCommon::spinner() {
    QFETCH(QString, box);
    QFETCH(int, step);
    QFETCH(QString, result);
    QCOMPARE(SettingsFile::stepText(box, step), result);
}

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
