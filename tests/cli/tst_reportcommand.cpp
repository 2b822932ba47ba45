// veredo-cli report, run as a program in a temporary program folder: the tab listing, the CSV
// files, the tolerance, saving and reading a saved report back, and the exit codes. The
// CheckDatabases are the template filled by a few SQL rows, or a check run over samples/.

#include "clifolder.h"
#include "connection.h"
#include "csvreader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Tests the report command against small check databases. fillCheckDatabase copies the
// access01.dat template from the program folder and inserts a few rows. CliFolder sets the
// tolerance in the settings file, runs report with options, and exposes the folder it works in.
// The results are read back several ways: the stdout tab listing through listing(), the --tabs CSV
// files through csvFiles() and Csv::read, the --save database through python3's sqlite3, and the
// --xls workbook through xlrd. The tolerance, taken from the settings or from --tolerance, removes
// unit-price groups whose prices are close enough, and it lowers the catalogue's count of those
// rows. The exitCodes rows check that a refused run leaves the folder unchanged.
const QString Tile = QStringLiteral("O'Brien's 地砖, \"A\"");
// Holds a CR LF pair, which the SQL builds with char(13, 10); CSV must quote it and still read it
// back as one field.
const QString TileDescription = QStringLiteral("800×800\r\n1:3水泥砂浆结合层");
const QString Screed = QStringLiteral("水泥砂浆楼地面");
const QString Box = QStringLiteral("配电箱");
// The colour expected in the last column of the tile rows; the box and screed rows are expected to
// have an empty colour.
const QString GroupColour = QStringLiteral("#c06000");

// The CheckDatabase template with one bid's bill items: a box priced 0, the screed at 10.00
// and 10.50 (a group the tolerance 0.5 removes) and the tile at 20.00 and 30.00 (a group
// only a tolerance of 10 removes), whose name and description need quoting in CSV and SQL.
// The catalogue counts the rows of each check. With labour, one line of labour as well.
QString fillCheckDatabase(const CliFolder& cli, const QString& name, bool labour) {
    // Creates the database inside the temporary folder under the given name, which may begin with
    // a dash.
    const QString path = cli.path(name);
    QFile::copy(cli.folder.programFolder().dataFile(QStringLiteral("access01.dat")), path);
    // Owner write is added so the copy can be filled even if the template file is read-only.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    Connection connection;
    // Every failure returns an empty path, which callers reject with QVERIFY.
    if (!connection.open(path))
        return {};
    // The SQL doubles the apostrophes, and the C++ escape gives the stored file name a single
    // backslash: 甲.bsj\1号楼. Screed prices are 10 and 10.5, a difference of 0.50. Tile prices are
    // 20 and 30, a difference of 10.
    const QString items = QStringLiteral(
        "INSERT INTO 清单计价表 (来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, "
        "人工费单价, 材料费单价, 主材费单价, 设备费单价, 机械费单价, 管理费单价, 利润单价, 合价, "
        "类别, 文件名称) VALUES "
        "('0001', '030404017001', '配电箱', '台', '嵌墙安装', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
        "'安装', '甲.bsj\\1号楼'), "
        "('0001', '011101001001', '水泥砂浆楼地面', 'm2', '20mm厚', 100, 10, 3, 5, 0, 0, 1, 0.6, "
        "0.4, 1000, '建筑', '甲.bsj\\1号楼'), "
        "('0002', '011101001002', '水泥砂浆楼地面', 'm2', '20mm厚', 50, 10.5, 3, 5.5, 0, 0, 1, "
        "0.6, 0.4, 525, '装饰', '甲.bsj\\2号楼'), "
        "('0001', '011102003001', 'O''Brien''s 地砖, \"A\"', 'm2', "
        "'800×800' || char(13, 10) || '1:3水泥砂浆结合层', 30, 20, 6, 10, 0, 0, 2, 1.2, 0.8, 600, "
        "'建筑', '甲.bsj\\1号楼'), "
        "('0002', '011102003002', 'O''Brien''s 地砖, \"A\"', 'm2', "
        "'800×800' || char(13, 10) || '1:3水泥砂浆结合层', 40, 30, 9, 15, 0, 0, 3, 1.8, 1.2, "
        "1200, '装饰', '甲.bsj\\2号楼')");
    // Sets catalogue ID 1 to 1 and ID 2 to 4, and IDs 3 to 7 to 0. The 4 matches the two screed
    // rows plus the two tile rows. Removing the screed group leaves 2, and removing both groups
    // leaves 0.
    const QString counts = QStringLiteral("UPDATE 目录表 SET 错误数量 = CASE ID WHEN 1 THEN 1 WHEN "
                                          "2 THEN 4 ELSE 0 END WHERE ID <= 7");
    // One 工料机表 row is enough to make the 工料机表 tab appear, as tab 5.
    const QString labourLine = QStringLiteral(
        "INSERT INTO 工料机表 (来源, 材料名称, 类别属性, 单位, 定额单价, 单价, 数量, 类别, "
        "文件名称) "
        "VALUES ('0001', '综合工日', '人工', '工日', 90, 120, 3, '建筑', '甲.bsj\\1号楼')");
    // The statements run in order: items, then counts, then the optional labour row. Evaluation
    // stops at the first one that fails.
    if (!connection.execute(items) || !connection.execute(counts) ||
        (labour && !connection.execute(labourLine)))
        return {};
    return path;
}

// The CSV files of a folder, in tab order.
QStringList csvFiles(const QString& folder) {
    // Sorts on the number before the first dash, compared as an integer, so 10-雷同分析.csv comes
    // after 9-…; a string sort would put it after 1-目录.csv. A name with no numeric prefix counts
    // as 0.
    QStringList files = QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files);
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return a.section(u'-', 0, 0).toInt() < b.section(u'-', 0, 0).toInt();
    });
    return files;
}

// The tab listing of a run: "number<TAB>caption<TAB>rows" lines.
QStringList listing(const CliRun& run) {
    // Empty parts are skipped, so a trailing newline does not add an empty line.
    return run.out.split(u'\n', Qt::SkipEmptyParts);
}

// Unit-price rows as "项目名称|colour".
QStringList namesAndColours(const QList<QStringList>& records) {
    // Record 0 is the header and is skipped. Column 3 is 项目名称 in UnitPriceHeader, and the last
    // column is colour.
    QStringList rows;
    for (qsizetype r = 1; r < records.size(); ++r)
        rows << records.at(r).at(3) + u'|' + records.at(r).last();
    return rows;
}

// The eighteen column names of the unit-price CSV, ending with the added colour column.
const QStringList UnitPriceHeader =
    QStringLiteral("文件名称,项目编码,类别,项目名称,说明,计量单位,单价,"
                   "检查结果,工程量,合价,人工费单价,材料费单价,主材费单价,"
                   "设备费单价,机械费单价,管理费单价,利润单价,colour")
        .split(u',');

} // namespace

// Each slot builds its own CliFolder, so no files carry over from one test to the next.
class TestReportCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listsTheTabs();
    void writesOneCsvPerTab_data();
    void writesOneCsvPerTab();
    void toleranceNarrowsTheUnitPrices_data();
    void toleranceNarrowsTheUnitPrices();
    void savedReportReadsBackUnchanged();
    void savedFileReadByPython();
    void refusedRowsAreReported();
    void reportsACheckRunOverTheSamples();
    void exportsAWorkbook();
    void help();
    void exitCodes_data();
    void exitCodes();
};

// Both files are needed: veredo-cli is the program run, and access02.dat is the template that
// --save writes into.
void TestReportCommand::initTestCase() {
    QVERIFY(QFile::exists(TestFolder::builtProgramFolder() + QStringLiteral("/veredo-cli")));
    QVERIFY(QFile::exists(TestFolder::builtProgramFolder() + QStringLiteral("/data/access02.dat")));
}

void TestReportCommand::listsTheTabs() {
    CliFolder cli;
    // A settings tolerance of 0 removes no group, so the listing counts all five unit-price rows.
    QVERIFY(cli.setTolerance(QStringLiteral("0")));
    // The leading dash tests that "--" stops option parsing.
    const QString database = fillCheckDatabase(cli, QStringLiteral("-check.mdb"), false);
    QVERIFY(!database.isEmpty());
    QFile file(database);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are kept so that the file can be compared after the run.
    const QByteArray before = file.readAll();
    file.close();

    // "--" ends the options, so a file name may start with a dash.
    const CliRun run = cli.report({QStringLiteral("--"), QStringLiteral("-check.mdb")});
    QCOMPARE(run.exitCode, 0);
    // The report only reads the database.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == before);
    // Without labour the labour tab is dropped; the unit-price tab holds all five rows; the
    // analysis tabs are shown without findings.
    QCOMPARE(listing(run),
             QStringList({QStringLiteral("1\t目录\t18"), QStringLiteral("2\t综合单价检查\t5"),
                          QStringLiteral("3\t主材设备检查\t0"), QStringLiteral("4\t措施费检查\t0"),
                          QStringLiteral("5\t主材设备表\t0"), QStringLiteral("6\t总价明细表\t0"),
                          QStringLiteral("7\t总价表\t0"), QStringLiteral("8\t计算检查\t0"),
                          QStringLiteral("9\t横向对比\t0"), QStringLiteral("10\t雷同分析\t0")}));
    // Standard error names the database the report read.
    QVERIFY2(run.err.contains(QStringLiteral("-check.mdb")), qPrintable(run.err));
}

void TestReportCommand::writesOneCsvPerTab_data() {
    QTest::addColumn<bool>("labour");
    QTest::addColumn<QStringList>("files");
    // The tabs that follow the optional labour tab.
    const QStringList tail{QStringLiteral("主材设备表"), QStringLiteral("总价明细表"),
                           QStringLiteral("总价表"),     QStringLiteral("计算检查"),
                           QStringLiteral("横向对比"),   QStringLiteral("雷同分析")};
    const QStringList head{QStringLiteral("目录"), QStringLiteral("综合单价检查"),
                           QStringLiteral("主材设备检查"), QStringLiteral("措施费检查")};
    // Numbers the captions from 1, giving names such as 1-目录.csv and 2-综合单价检查.csv.
    const auto named = [](const QStringList& captions) {
        QStringList files;
        for (qsizetype t = 0; t < captions.size(); ++t)
            files << QStringLiteral("%1-%2.csv").arg(t + 1).arg(captions.at(t));
        return files;
    };
    QTest::newRow("without labour: 10 tabs") << false << named(head + tail);
    // With labour, 工料机表 becomes tab 5 and pushes every later tab up by one.
    QTest::newRow("with labour: 11 tabs")
        << true << named(head + QStringList{QStringLiteral("工料机表")} + tail);
}

void TestReportCommand::writesOneCsvPerTab() {
    QFETCH(bool, labour);
    QFETCH(QStringList, files);

    CliFolder cli;
    const QString database = fillCheckDatabase(cli, QStringLiteral("check.mdb"), labour);
    QVERIFY(!database.isEmpty());
    // Without --tabs the report prints the listing; with --tabs it writes files and prints
    // nothing.
    const CliRun list = cli.report({database, QStringLiteral("--tolerance=0")});
    QCOMPARE(list.exitCode, 0);

    const CliRun run = cli.report({database, QStringLiteral("--tolerance=0"),
                                   QStringLiteral("--tabs"), QStringLiteral("tabs")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
    QCOMPARE(csvFiles(cli.path(QStringLiteral("tabs"))), files);

    // Each file: the field names and "colour", then one record per data row of its tab.
    const QStringList lines = listing(list);
    // The listing has one line per CSV file. Each file's record count, minus the header, must
    // equal the row count in the line's third field.
    QCOMPARE(lines.size(), files.size());
    for (qsizetype t = 0; t < files.size(); ++t) {
        const QList<QStringList> records =
            Csv::read(cli.path(QStringLiteral("tabs/") + files.at(t)));
        QVERIFY2(!records.isEmpty(), qPrintable(files.at(t)));
        // Every column is named: no empty field name, and every record as long as the names.
        QCOMPARE(records.first().last(), QStringLiteral("colour"));
        QVERIFY2(!records.first().contains(QString()), qPrintable(files.at(t)));
        QCOMPARE(QString::number(records.size() - 1), lines.at(t).section(u'\t', 2));
        for (const QStringList& record : records)
            QCOMPARE(record.size(), records.first().size());
    }
    const QList<QStringList> unitPrices =
        Csv::read(cli.path(QStringLiteral("tabs/2-综合单价检查.csv")));
    // Record 2 is the tile priced 20. The data order is box, tile, tile, screed, screed, as the
    // "all" rows of toleranceNarrowsTheUnitPrices_data also show.
    QCOMPARE(unitPrices.first(), UnitPriceHeader);
    // Texts come through whole: the apostrophes, the comma, the quotes and the line break.
    QCOMPARE(unitPrices.at(2).at(3), Tile);
    QCOMPARE(unitPrices.at(2).at(4), TileDescription);
    QCOMPARE(unitPrices.at(2).at(0), QStringLiteral("甲.bsj\\1号楼"));
    // The price is written with two decimals.
    QCOMPARE(unitPrices.at(2).at(6), QStringLiteral("20.00"));
    if (labour)
        QCOMPARE(Csv::read(cli.path(QStringLiteral("tabs/5-工料机表.csv"))).at(1).at(2),
                 QStringLiteral("综合工日"));
}

void TestReportCommand::toleranceNarrowsTheUnitPrices_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("catalogueCount");

    // The expected "name|colour" strings: only the tile rows carry a colour.
    const QString box = Box + u'|';
    const QString tile = Tile + u'|' + GroupColour;
    const QString screed = Screed + u'|';
    const QStringList all{box, tile, tile, screed, screed};
    const QStringList withoutScreed{box, tile, tile};
    QTest::newRow("--tolerance 0 keeps every group")
        << QStringLiteral("0.5") << QStringList{QStringLiteral("--tolerance"), QStringLiteral("0")}
        << all << QStringLiteral("4");
    // 10.50 − 10.00 = 0.50, which is more than 0.49, so the screed group stays.
    QTest::newRow("--tolerance=0.49 keeps a difference of 0.50")
        << QStringLiteral("0") << QStringList{QStringLiteral("--tolerance=0.49")} << all
        << QStringLiteral("4");
    // The same 0.50 is within 0.5, so both screed rows go and the catalogue count drops from 4 to
    // 2.
    QTest::newRow("--tolerance=0.5 removes a difference of 0.50")
        << QStringLiteral("0") << QStringList{QStringLiteral("--tolerance=0.5")} << withoutScreed
        << QStringLiteral("2");
    // No flag is given, so the settings value "0.50" applies.
    QTest::newRow("the settings file's tolerance")
        << QStringLiteral("0.50") << QStringList{} << withoutScreed << QStringLiteral("2");
    // 1000 covers both differences, 0.50 and 10, so all four group rows go and the count falls
    // from 4 to 0. The box row stays: it was never counted in the 4.
    QTest::newRow("a large tolerance leaves the zero price alone")
        << QStringLiteral("0") << QStringList{QStringLiteral("--tolerance"), QStringLiteral("1000")}
        << QStringList{box} << QStringLiteral("0");
}

void TestReportCommand::toleranceNarrowsTheUnitPrices() {
    QFETCH(QString, settings);
    QFETCH(QStringList, flags);
    QFETCH(QStringList, rows);
    QFETCH(QString, catalogueCount);

    CliFolder cli;
    QVERIFY(cli.setTolerance(settings));
    const QString database = fillCheckDatabase(cli, QStringLiteral("check.mdb"), false);
    QVERIFY(!database.isEmpty());

    const CliRun run =
        cli.report(QStringList{database, QStringLiteral("--tabs"), QStringLiteral("tabs")} + flags);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(namesAndColours(Csv::read(cli.path(QStringLiteral("tabs/2-综合单价检查.csv")))), rows);
    // The catalogue's count of the first inconsistency check drops by the rows removed.
    const QList<QStringList> catalogue = Csv::read(cli.path(QStringLiteral("tabs/1-目录.csv")));
    // Record 0 is the header and record 1 is ID 1, so record 2 must be the ID 2 row; column 3
    // holds its count.
    QCOMPARE(catalogue.at(2).at(0), QStringLiteral("2"));
    QCOMPARE(catalogue.at(2).at(3), catalogueCount);
}

void TestReportCommand::savedReportReadsBackUnchanged() {
    CliFolder cli;
    const QString database = fillCheckDatabase(cli, QStringLiteral("check.mdb"), true);
    QVERIFY(!database.isEmpty());

    // Tolerance 0.5 removes the screed group. The same run writes the shown tabs and the saved
    // database.
    const CliRun save =
        cli.report({database, QStringLiteral("--tolerance=0.5"), QStringLiteral("--tabs=shown"),
                    QStringLiteral("--save"), QStringLiteral("saved.mdb")});
    QCOMPARE(save.exitCode, 0);
    QCOMPARE(save.out, QString());
    QVERIFY(QFile::exists(cli.path(QStringLiteral("saved.mdb"))));
    // Nothing is left beside it under a temporary name.
    QCOMPARE(
        QDir(cli.folder.path()).entryList({QStringLiteral("*saved*")}, QDir::Files | QDir::Hidden),
        QStringList{QStringLiteral("saved.mdb")});

    // A saved report is shown as stored: a larger tolerance narrows nothing a second time.
    const CliRun reload =
        cli.report({QStringLiteral("saved.mdb"), QStringLiteral("--tolerance=1000"),
                    QStringLiteral("--tabs=reloaded")});
    QCOMPARE(reload.exitCode, 0);
    const QStringList shown = csvFiles(cli.path(QStringLiteral("shown")));
    QCOMPARE(csvFiles(cli.path(QStringLiteral("reloaded"))), shown);
    // Eleven tabs, because this database has a labour row.
    QCOMPARE(shown.size(), 11);
    for (const QString& file : shown) {
        const QList<QStringList> before = Csv::read(cli.path(QStringLiteral("shown/") + file));
        const QList<QStringList> after = Csv::read(cli.path(QStringLiteral("reloaded/") + file));
        QCOMPARE(after.size(), before.size());
        for (qsizetype r = 0; r < before.size(); ++r) {
            QCOMPARE(after.at(r).size(), before.at(r).size());
            for (qsizetype c = 0; c < before.at(r).size(); ++c) {
                // A numeric cell left empty is saved as 0; every other cell reads back as shown.
                const QString& shownCell = before.at(r).at(c);
                const QString& readCell = after.at(r).at(c);
                // Columns 0 and 17 onward are always compared exactly. Only columns 1 to 16 may
                // turn an empty cell into a non-empty zero.
                if (shownCell.isEmpty() && readCell.toDouble() == 0 && !readCell.isEmpty() &&
                    c > 0 && c < 17)
                    continue;
                QVERIFY2(readCell == shownCell, qPrintable(QStringLiteral("%1 row %2 column %3: "
                                                                          "'%4' read back as '%5'")
                                                               .arg(file)
                                                               .arg(r)
                                                               .arg(c + 1)
                                                               .arg(shownCell, readCell)));
            }
        }
    }
    // On a fresh database a tolerance of 1000 would remove the tile rows as well, as the last
    // tolerance row shows; here they are still there.
    QCOMPARE(namesAndColours(Csv::read(cli.path(QStringLiteral("reloaded/2-综合单价检查.csv")))),
             QStringList({Box + u'|', Tile + u'|' + GroupColour, Tile + u'|' + GroupColour}));
}

void TestReportCommand::savedFileReadByPython() {
    const QString python = QStringLiteral("/usr/bin/python3");
    // With no python3 at this path the test fails rather than being skipped.
    if (!QFile::exists(python))
        QFAIL("no /usr/bin/python3 to read the saved file with; tools/install-deps.sh installs it");
    CliFolder cli;
    const QString database = fillCheckDatabase(cli, QStringLiteral("check.mdb"), false);
    QVERIFY(!database.isEmpty());
    const CliRun save = cli.report(
        {database, QStringLiteral("--tolerance=0.5"), QStringLiteral("--save=saved.mdb")});
    QCOMPARE(save.exitCode, 0);

    // Prints JSON with the row count, the names in insertion order, each tile row's 说明, 单价 and
    // SQLite storage type, and the number of catalogue rows.
    const QString script = QStringLiteral(
        "import json, sqlite3, sys\n"
        "db = sqlite3.connect(sys.argv[1])\n"
        "q = lambda sql: [list(r) for r in db.execute(sql)]\n"
        "print(json.dumps({\n"
        "  'rows': q('SELECT count(*) FROM 综合单价检查表')[0][0],\n"
        "  'names': [r[0] for r in q('SELECT 项目名称 FROM 综合单价检查表 ORDER BY rowid')],\n"
        "  'tile': q(\"SELECT 说明, 单价, typeof(单价) FROM 综合单价检查表 \"\n"
        "            \"WHERE 项目名称 LIKE 'O''Brien%' ORDER BY rowid\"),\n"
        "  'catalogue': q('SELECT count(*) FROM 目录表')[0][0],\n"
        "}, ensure_ascii=False))\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, cli.path(QStringLiteral("saved.mdb"))});
    // Waits up to 60 s for the script.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QJsonParseError error;
    const QJsonObject read =
        QJsonDocument::fromJson(process.readAllStandardOutput(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Three rows remain: the box and both tiles, with the screed removed at 0.5. The catalogue's
    // 18 rows match the 目录 count in the listing.
    QCOMPARE(read.value(QStringLiteral("rows")).toInt(), 3);
    QCOMPARE(read.value(QStringLiteral("catalogue")).toInt(), 18);
    QCOMPARE(read.value(QStringLiteral("names")).toArray().toVariantList(),
             QVariantList({Box, Tile, Tile}));
    const QJsonArray tile = read.value(QStringLiteral("tile")).toArray();
    QCOMPARE(tile.size(), 2);
    QCOMPARE(tile.at(0).toArray().at(0).toString(), TileDescription);
    QCOMPARE(tile.at(0).toArray().at(1).toDouble(), 20.0);
    // The price is stored as REAL, not as text.
    QCOMPARE(tile.at(0).toArray().at(2).toString(), QStringLiteral("real"));
    QCOMPARE(tile.at(1).toArray().at(1).toDouble(), 30.0);
}

void TestReportCommand::refusedRowsAreReported() {
    CliFolder cli;
    const QString database = fillCheckDatabase(cli, QStringLiteral("check.mdb"), false);
    QVERIFY(!database.isEmpty());
    // A save template that refuses the zero-price row.
    {
        Connection connection;
        QVERIFY(
            connection.open(cli.folder.programFolder().dataFile(QStringLiteral("access02.dat"))));
        QVERIFY(connection.execute(
            QStringLiteral("CREATE TRIGGER 拒绝 BEFORE INSERT ON 综合单价检查表 WHEN NEW.单价 = 0 "
                           "BEGIN SELECT RAISE(ABORT, 'zero price refused'); END")));
    }

    const CliRun run = cli.report(
        {database, QStringLiteral("--tolerance=0.5"), QStringLiteral("--save=saved.mdb")});
    // A refused row does not fail the run: the exit code stays 0, and standard error gives the
    // count and the trigger's message.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("有 1 行数据未能保存")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("zero price refused")), qPrintable(run.err));
    const CliRun reload = cli.report({QStringLiteral("saved.mdb")});
    QCOMPARE(reload.exitCode, 0);
    // The report lists 2 of the 3 rows: the box at price 0 was refused.
    QVERIFY2(listing(reload).contains(QStringLiteral("2\t综合单价检查\t2")),
             qPrintable(reload.out));
}

void TestReportCommand::reportsACheckRunOverTheSamples() {
    CliFolder cli;
    // Builds a real check database from the samples to report on.
    const CliRun check =
        cli.command({QStringLiteral("check"), QStringLiteral("--out"),
                     QStringLiteral("samples.mdb"), QStringLiteral(VEREDO_SOURCE_DIR "/samples")});
    QCOMPARE(check.exitCode, 0);

    const CliRun list =
        cli.report({QStringLiteral("samples.mdb"), QStringLiteral("--tolerance=0")});
    QCOMPARE(list.exitCode, 0);
    const QStringList lines = listing(list);
    QCOMPARE(lines.size(), 10); // the samples were checked without labour
    const CliRun tabs = cli.report({QStringLiteral("samples.mdb"), QStringLiteral("--tolerance=0"),
                                    QStringLiteral("--tabs=t")});
    QCOMPARE(tabs.exitCode, 0);
    const QStringList files = csvFiles(cli.path(QStringLiteral("t")));
    QCOMPARE(files.size(), lines.size());
    for (qsizetype t = 0; t < files.size(); ++t) {
        const QStringList fields = lines.at(t).split(u'\t');
        QCOMPARE(fields.size(), 3);
        QCOMPARE(files.at(t), QStringLiteral("%1-%2.csv").arg(fields.at(0), fields.at(1)));
        // On the samples every tab has at least one row.
        QVERIFY2(fields.at(2).toInt() > 0, qPrintable(lines.at(t)));
        QCOMPARE(
            QString::number(Csv::read(cli.path(QStringLiteral("t/") + files.at(t))).size() - 1),
            fields.at(2));
    }
}

void TestReportCommand::exportsAWorkbook() {
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        QFAIL("no /usr/bin/python3 to read the workbook with; tools/install-deps.sh installs it");
    CliFolder cli;
    const QString database = fillCheckDatabase(cli, QStringLiteral("check.mdb"), false);
    QVERIFY(!database.isEmpty());
    const CliRun run =
        cli.report({database, QStringLiteral("--tolerance=0.5"), QStringLiteral("--xls=out.xls")});
    QCOMPARE(run.exitCode, 0);

    // Sheet names and the unit-price sheet's names as Python's own reader sees them.
    const QString script = QStringLiteral("import json, sys, xlrd\n"
                                          "book = xlrd.open_workbook(sys.argv[1])\n"
                                          "sheet = book.sheet_by_index(1)\n"
                                          "print(json.dumps({'sheets': book.sheet_names(),\n"
                                          "  'names': [sheet.cell_value(r, 3) for r in range(1, "
                                          "sheet.nrows)]}, ensure_ascii=False))\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, cli.path(QStringLiteral("out.xls"))});
    QVERIFY(process.waitForFinished(60000));
    // If the script fails, its standard error becomes the failure message.
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QJsonObject read = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonArray sheets = read.value(QStringLiteral("sheets")).toArray();
    QCOMPARE(sheets.size(), 11);
    QCOMPARE(sheets.at(1).toString(), QStringLiteral("综合单价检查"));
    QCOMPARE(read.value(QStringLiteral("names")).toArray().toVariantList(),
             QVariantList({Box, Tile, Tile}));
}

void TestReportCommand::help() {
    CliFolder cli;
    // Report help goes to standard output, with exit code 0 and an empty standard error.
    const CliRun report = cli.report({QStringLiteral("--help")});
    QCOMPARE(report.exitCode, 0);
    QVERIFY2(report.out.startsWith(QStringLiteral("用法：veredo-cli report DB.mdb")),
             qPrintable(report.out));
    QVERIFY(report.out.contains(QStringLiteral("--tabs DIR")));
    QCOMPARE(report.err, QString());

    // Global help must also show the report usage.
    const CliRun global = cli.command({QStringLiteral("--help")});
    QCOMPARE(global.exitCode, 0);
    QVERIFY(global.out.contains(QStringLiteral("veredo-cli report DB.mdb")));
}

void TestReportCommand::exitCodes_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString db = QStringLiteral("check.mdb");
    // Exit code 1 is for files that cannot be read or written, and 2 is for bad arguments. The
    // message is matched as a substring, so some rows give only the name or the option.
    QTest::newRow("missing file") << QStringList{QStringLiteral("none.mdb")} << 1
                                  << QStringLiteral("文件不存在：none.mdb");
    QTest::newRow("not a database") << QStringList{QStringLiteral("notes.mdb")} << 1
                                    << QStringLiteral("选择的文件不是本软件生成的检查表文件");
    QTest::newRow("empty file") << QStringList{QStringLiteral("empty.mdb")} << 1
                                << QStringLiteral("选择的文件不是本软件生成的检查表文件");
    QTest::newRow(".mdb.bak") << QStringList{QStringLiteral("check.mdb.bak")} << 1
                              << QStringLiteral("选择的不是ACCESS文件(*.mdb)");
    QTest::newRow("a folder") << QStringList{QStringLiteral("folder.mdb")} << 1
                              << QStringLiteral("folder.mdb");
    // notes.mdb is a plain file, so no folder can be made beneath it.
    QTest::newRow("unwritable --tabs folder")
        << QStringList{db, QStringLiteral("--tabs"), QStringLiteral("notes.mdb/tabs")} << 1
        << QStringLiteral("无法建立文件夹");
    QTest::newRow("--save without .mdb") << QStringList{db, QStringLiteral("--save=saved.xls")} << 1
                                         << QStringLiteral("文件后缀名必须为‘.mdb’");
    QTest::newRow("--save into a missing folder")
        << QStringList{db, QStringLiteral("--save"), QStringLiteral("no/such/saved.mdb")} << 1
        << QStringLiteral("复制文件失败");
    QTest::newRow("--xls with another extension")
        << QStringList{db, QStringLiteral("--xls"), QStringLiteral("x.csv")} << 1
        << QStringLiteral("文件后缀名必须为‘.xls’");
    QTest::newRow("--xls without a value")
        << QStringList{db, QStringLiteral("--xls")} << 2 << QStringLiteral("--xls");
    QTest::newRow("unknown option")
        << QStringList{db, QStringLiteral("--frobnicate"), QStringLiteral("x.xls")} << 2
        << QStringLiteral("未知的选项：--frobnicate");
    QTest::newRow("no argument") << QStringList{} << 2 << QStringLiteral("缺少检查数据库文件");
    QTest::newRow("two databases")
        << QStringList{db, db} << 2 << QStringLiteral("只能打开一个检查数据库文件");
    QTest::newRow("--tabs without a value")
        << QStringList{db, QStringLiteral("--tabs")} << 2 << QStringLiteral("--tabs");
    // An empty value after "=" counts as a missing value.
    QTest::newRow("--save= empty")
        << QStringList{db, QStringLiteral("--save=")} << 2 << QStringLiteral("--save");
    QTest::newRow("negative tolerance")
        << QStringList{db, QStringLiteral("--tolerance=-1")} << 2 << QStringLiteral("-1");
    QTest::newRow("tolerance not a number")
        << QStringList{QStringLiteral("--tolerance"), QStringLiteral("abc"), db} << 2
        << QStringLiteral("abc");
}

void TestReportCommand::exitCodes() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    CliFolder cli;
    // Fixtures for the rows: a good database and its .bak copy, a text file, an empty file, and a
    // folder, each named with .mdb.
    const QString database = fillCheckDatabase(cli, QStringLiteral("check.mdb"), false);
    QVERIFY(!database.isEmpty());
    QVERIFY(QFile::copy(database, database + QStringLiteral(".bak")));
    cli.folder.write(QStringLiteral("notes.mdb"), "notes, not a database");
    cli.folder.write(QStringLiteral("empty.mdb"), QByteArray());
    QVERIFY(QDir(cli.folder.path()).mkpath(QStringLiteral("folder.mdb")));
    // Hidden entries are included, so a left-over temporary file would also be noticed.
    const QStringList before =
        QDir(cli.folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const CliRun run = cli.report(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    // A refusal writes nothing, and the database it read stays as it was.
    QCOMPARE(
        QDir(cli.folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        before);
    // The empty file must still be zero bytes; trying to open it must not turn it into a database.
    QCOMPARE(QFileInfo(cli.path(QStringLiteral("empty.mdb"))).size(), 0);
}

QTEST_GUILESS_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
