// The conventions every veredo-cli command keeps, run as a program in a temporary program
// folder: --help on stdout, --version, usage errors in Chinese with exit code 2, and the JSON
// summary of check, whose counts must equal the text summary's.

#include "checknames.h"
#include "clifolder.h"
#include "programversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// VEREDO_SOURCE_DIR is pasted as a string literal at compile time, so the samples are read from
// the source tree, not from the test folder.
const QString Samples = QStringLiteral(VEREDO_SOURCE_DIR "/samples");

// The sample bids, in the order a folder run imports them (by name, *.bsj before *.bsl).
QStringList sampleBids() {
    // All .bsj files come first, then all .bsl files, each group sorted by name and never
    // interleaved. jsonCountsEqualTheTextSummary compares this list position by position with the
    // JSON "files" array.
    return QDir(Samples).entryList({QStringLiteral("*.bsj")}, QDir::Files, QDir::Name) +
           QDir(Samples).entryList({QStringLiteral("*.bsl")}, QDir::Files, QDir::Name);
}

// The counts of a text summary's lines ("    k、label   count条") under one heading, in order,
// with their labels.
QList<std::pair<QString, qint64>> summarySection(const QString& summary, const QString& heading) {
    // A line must have leading spaces, a number, the 、 mark, a label without whitespace, more
    // spaces, digits, and 条 at the end. For example, "    3、label   12条" yields ("label", 12). A
    // label that contains a space fails to match and is skipped.
    static const QRegularExpression line(QStringLiteral("^ +\\d+、(\\S+) +(\\d+) *条$"));
    QList<std::pair<QString, qint64>> counts;
    bool inSection = false;
    for (const QString& text : summary.split(u'\n')) {
        // Any line not starting with a space is treated as a heading. A blank line counts too: it
        // sets inSection to false, so a section ends at the first empty or unindented line after
        // its heading.
        if (!text.startsWith(u' ')) {
            inSection = text == heading;
            continue;
        }
        // Every indented line is matched, but a match counts only while inside the wanted heading.
        // Lines from other sections that match the pattern are ignored.
        if (const QRegularExpressionMatch match = line.match(text); inSection && match.hasMatch())
            counts.append({match.captured(1), match.captured(2).toLongLong()});
    }
    return counts;
}

// Collects one string field from each file object, in array order. A missing or non-string field
// gives an empty string, so the comparison with the expected list fails instead of skipping an
// entry.
QStringList fileField(const QJsonArray& files, const QString& field) {
    QStringList values;
    for (const QJsonValue& file : files)
        values << file.toObject().value(field).toString();
    return values;
}

} // namespace

// Each slot makes its own CliFolder, so every run starts from a fresh copy of the program and
// data, with no database left by an earlier test.
class TestCliConventions : public QObject {
    Q_OBJECT

private slots:
    void help_data();
    void help();
    void version();
    void usageErrors_data();
    void usageErrors();
    void jsonCountsEqualTheTextSummary();
    void jsonUsageErrors_data();
    void jsonUsageErrors();
    void jsonOutcomes_data();
    void jsonOutcomes();
    void installedFolderKeepsStateForUser();
};

// Each row's "start" must be a prefix of stdout. The report row places a database name before
// --help to show that help still wins after a positional argument.
void TestCliConventions::help_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("start");

    const QString program = QStringLiteral("用法：\n  veredo-cli check");
    const QString check = QStringLiteral("用法：veredo-cli check [");
    const QString report = QStringLiteral("用法：veredo-cli report DB.mdb");
    const QString dump = QStringLiteral("用法：veredo-cli dump BIDFILE");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << program;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << program;
    QTest::newRow("check --help") << QStringList{QStringLiteral("check"), QStringLiteral("--help")}
                                  << check;
    QTest::newRow("check -h") << QStringList{QStringLiteral("check"), QStringLiteral("-h")}
                              << check;
    // The help wins over whatever else is given, even a wrong option.
    QTest::newRow("check --frobnicate --help")
        << QStringList{QStringLiteral("check"), QStringLiteral("--frobnicate"),
                       QStringLiteral("--help")}
        << check;
    QTest::newRow("report --help")
        << QStringList{QStringLiteral("report"), QStringLiteral("x.mdb"), QStringLiteral("--help")}
        << report;
    QTest::newRow("dump --help") << QStringList{QStringLiteral("dump"), QStringLiteral("--help")}
                                 << dump;
}

// Besides exit 0 and an empty stderr, stdout must not contain the English word Usage, so only the
// Chinese help text appears.
void TestCliConventions::help() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, start);

    CliFolder cli;
    const CliRun run = cli.command(arguments);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(start), qPrintable(run.out));
    QVERIFY2(!run.out.contains(QStringLiteral("Usage")), qPrintable(run.out));
    QCOMPARE(run.err, QString());
    // Nothing was run: no database was made.
    QVERIFY(QDir(cli.folder.programFolder().databaseFolder()).isEmpty());
}

// The version is the one of the window's credit line.
void TestCliConventions::version() {
    // The output must be exactly the program name, a space, ProgramVersion::Number and a newline.
    // The credit-line check ties this number to the one the window shows.
    CliFolder cli;
    const CliRun run = cli.command({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("veredo-cli ") + ProgramVersion::Number + u'\n');
    QVERIFY(ProgramVersion::creditLine().startsWith(QStringLiteral("版本：") +
                                                    ProgramVersion::Number + u' '));
    QCOMPARE(run.err, QString());
}

// Every row expects exit code 2, its message on stderr together with the usage text, and nothing
// on stdout.
void TestCliConventions::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // A run with no arguments counts as a usage error and prints the program-wide usage, the same
    // text that --help starts with.
    QTest::newRow("no arguments") << QStringList{} << QStringLiteral("用法：\n  veredo-cli check");
    QTest::newRow("unknown program option") << QStringList{QStringLiteral("--frobnicate")}
                                            << QStringLiteral("未知的选项：--frobnicate");
    QTest::newRow("unknown command")
        << QStringList{QStringLiteral("frobnicate")} << QStringLiteral("未知的命令：frobnicate");
    QTest::newRow("check, unknown option")
        << QStringList{QStringLiteral("check"), QStringLiteral("--frobnicate"), Samples}
        << QStringLiteral("未知的选项：--frobnicate");
    QTest::newRow("check, a flag given a value")
        << QStringList{QStringLiteral("check"), QStringLiteral("--json=yes"), Samples}
        << QStringLiteral("选项 --json 不带数值");
    QTest::newRow("report, unknown option")
        << QStringList{QStringLiteral("report"), QStringLiteral("-x"), QStringLiteral("a.mdb")}
        << QStringLiteral("未知的选项：-x");
    QTest::newRow("dump, unknown option")
        << QStringList{QStringLiteral("dump"), QStringLiteral("--frobnicate")}
        << QStringLiteral("未知的选项：--frobnicate");
    // A forgotten value does not swallow the option or the "--" after it.
    QTest::newRow("check, --out before another option")
        << QStringList{QStringLiteral("check"), QStringLiteral("--out"), QStringLiteral("--force"),
                       Samples}
        << QStringLiteral("--out 缺少");
    QTest::newRow("report, --tabs before --")
        << QStringList{QStringLiteral("report"), QStringLiteral("--tabs"), QStringLiteral("--"),
                       QStringLiteral("a.mdb")}
        << QStringLiteral("--tabs 缺少");
    // After "--" an argument that looks like an option is a path.
    QTest::newRow("check, -- then a dash name")
        << QStringList{QStringLiteral("check"), QStringLiteral("--"), QStringLiteral("--json")}
        << QStringLiteral("--json");
    // verdicts without a database path is rejected before anything else runs.
    QTest::newRow("verdicts, no database")
        << QStringList{QStringLiteral("verdicts")} << QStringLiteral("缺少检查数据库文件");
    QTest::newRow("verdicts, both ways")
        << QStringList{QStringLiteral("verdicts"), QStringLiteral("a.mdb"),
                       QStringLiteral("--csv=x"), QStringLiteral("--import=y")}
        << QStringLiteral("--csv 和 --import 只能用一个");
    // A --verdicts-from file that does not exist is reported as a usage error with exit 2, not as
    // a failed run.
    QTest::newRow("check, earlier verdicts missing")
        << QStringList{QStringLiteral("check"), QStringLiteral("--verdicts-from=none.mdb"), Samples}
        << QStringLiteral("沿用审查结论的文件不存在：none.mdb");
}

// stderr must not contain English "Usage" or "unknown", so each parser message must be in Chinese.
// stdout must stay empty.
void TestCliConventions::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    CliFolder cli;
    const CliRun run = cli.command(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("用法：")), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("Usage")) &&
                 !run.err.contains(QStringLiteral("unknown")),
             qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

// The same bids checked twice, once for the text and once for JSON: the JSON names the
// database and the files, and every count equals the text's.
void TestCliConventions::jsonCountsEqualTheTextSummary() {
    // The first run writes its database to the default place. The second names its database with
    // --out, so the JSON "database" value can be compared with a known path.
    CliFolder cli;
    const CliRun text = cli.command({QStringLiteral("check"), Samples});
    QCOMPARE(text.exitCode, 0);
    const QString out = cli.path(QStringLiteral("样例.mdb"));
    const CliRun json = cli.command(
        {QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--out"), out, Samples});
    QCOMPARE(json.exitCode, 0);
    // Progress text still goes to stderr under --json, which leaves stdout holding only the JSON
    // document that is parsed below.
    QVERIFY2(json.err.contains(QStringLiteral("解密文件到数据库")), qPrintable(json.err));

    QJsonParseError error;
    const QJsonObject summary = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + json.out));
    QCOMPARE(summary.value(QStringLiteral("database")).toString(), out);
    QCOMPARE(summary.value(QStringLiteral("outcome")).toString(), QStringLiteral("finished"));
    const QJsonArray files = summary.value(QStringLiteral("files")).toArray();
    // The JSON lists files in import order, which must match sampleBids(). Every file must be
    // "imported".
    QCOMPARE(fileField(files, QStringLiteral("name")), sampleBids());
    QCOMPARE(fileField(files, QStringLiteral("outcome")),
             QStringList(files.size(), QStringLiteral("imported")));

    // The text summary prints checks in CheckNames::CheckQueries order, so line k is paired with
    // the JSON key CheckQueries[k]. toInteger(-1) turns a missing key into -1, which never equals
    // a count parsed from digits.
    const auto checks = summarySection(text.out, QStringLiteral("检查结果："));
    QCOMPARE(checks.size(), qsizetype(CheckNames::CheckQueries.size()));
    const QJsonObject jsonChecks = summary.value(QStringLiteral("checks")).toObject();
    QCOMPARE(jsonChecks.size(), checks.size());
    for (qsizetype k = 0; k < checks.size(); ++k)
        QCOMPARE(jsonChecks.value(CheckNames::CheckQueries[k]).toInteger(-1), checks[k].second);

    const auto analyses = summarySection(text.out, QStringLiteral("横向分析："));
    QCOMPARE(analyses.size(), qsizetype(CheckNames::AnalysisNames.size()));
    const QJsonObject jsonAnalyses = summary.value(QStringLiteral("analyses")).toObject();
    QCOMPARE(jsonAnalyses.size(), analyses.size());
    // Analyses are matched by label rather than by position, so each text label must also be a key
    // of the JSON "analyses" object.
    for (const auto& [name, count] : analyses)
        QCOMPARE(jsonAnalyses.value(name).toInteger(-1), count);
}

// With --json, a usage error is a JSON object on stdout as well as the usage on stderr.
void TestCliConventions::jsonUsageErrors_data() {
    // Each row's message only has to be contained in the JSON "message". The missing-path row
    // therefore just needs the path to appear in it.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing path") << QStringList{QStringLiteral("check"), QStringLiteral("--json"),
                                                 QStringLiteral("/nonexistent/标书")}
                                  << QStringLiteral("/nonexistent/标书");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--x"),
                       Samples}
        << QStringLiteral("未知的选项：--x");
    QTest::newRow("no path") << QStringList{QStringLiteral("check"), QStringLiteral("--json")}
                             << QStringLiteral("缺少要检查的文件或文件夹");
}

// With --json, stdout must hold one object with outcome "usage-error". An absent "files" key also
// gives an empty array, so the size-0 check accepts either an absent or an empty list.
void TestCliConventions::jsonUsageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    CliFolder cli;
    const CliRun run = cli.command(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("用法：")), qPrintable(run.err));
    QJsonParseError error;
    const QJsonObject summary = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + run.out));
    QCOMPARE(summary.value(QStringLiteral("outcome")).toString(), QStringLiteral("usage-error"));
    QVERIFY2(summary.value(QStringLiteral("message")).toString().contains(message),
             qPrintable(run.out));
    QVERIFY(summary.value(QStringLiteral("database")).isNull());
    QCOMPARE(summary.value(QStringLiteral("files")).toArray().size(), 0);
    QVERIFY(summary.value(QStringLiteral("checks")).isNull());
}

// The fault column chooses the damage. Empty means none. "cut" keeps only the first 1000 bytes of
// the second bid, and the run still finishes but with exit 1. "template" deletes access01.dat from
// the folder's data files, and no file is run.
void TestCliConventions::jsonOutcomes_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("fileOutcomes");

    const QString imported = QStringLiteral("imported");
    const QString notRun = QStringLiteral("not-run");
    QTest::newRow("whole bids") << QString() << 0 << QStringLiteral("finished")
                                << QStringList{imported, imported};
    QTest::newRow("second bid cut short")
        << QStringLiteral("cut") << 1 << QStringLiteral("finished")
        << QStringList{imported, QStringLiteral("incomplete")};
    QTest::newRow("no database template")
        << QStringLiteral("template") << 1 << QStringLiteral("database-failed")
        << QStringList{notRun, notRun};
}

// Whatever the end, --json prints one JSON object; only a finished run has counts.
void TestCliConventions::jsonOutcomes() {
    // Only a finished run may carry checks, analyses and an existing database. A run that did not
    // finish must carry a message instead.
    QFETCH(QString, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, outcome);
    QFETCH(QStringList, fileOutcomes);

    CliFolder cli;
    // Needs at least two sample bids. Their contents are written under the fixed names 1.bsj and
    // 2.bsj, so the expected JSON names do not depend on the sample file names.
    const QStringList samples = sampleBids();
    QFile first(Samples + u'/' + samples.at(0));
    QFile second(Samples + u'/' + samples.at(1));
    QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    // The bids go into a bids subfolder of the test folder, and check is pointed at that folder
    // rather than at the samples.
    cli.folder.write(QStringLiteral("bids/1.bsj"), first.readAll());
    // read(1000) returns at most the first 1000 bytes, which leaves a truncated second bid that
    // the row expects to be reported as "incomplete".
    cli.folder.write(QStringLiteral("bids/2.bsj"),
                     fault == u"cut" ? second.read(1000) : second.readAll());
    // Only the folder's own copy of the data file is removed. The row expects the run to end as
    // "database-failed".
    if (fault == u"template")
        QVERIFY(QFile::remove(cli.folder.programFolder().dataFile(QStringLiteral("access01.dat"))));

    const CliRun run = cli.command(
        {QStringLiteral("check"), QStringLiteral("--json"), cli.path(QStringLiteral("bids"))});
    QCOMPARE(run.exitCode, exitCode);
    QJsonParseError error;
    const QJsonObject summary = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + run.out));
    QCOMPARE(summary.value(QStringLiteral("outcome")).toString(), outcome);
    const QJsonArray files = summary.value(QStringLiteral("files")).toArray();
    QCOMPARE(fileField(files, QStringLiteral("name")),
             (QStringList{QStringLiteral("1.bsj"), QStringLiteral("2.bsj")}));
    QCOMPARE(fileField(files, QStringLiteral("outcome")), fileOutcomes);

    // finished decides, key by key, whether checks, analyses and database must be present and
    // whether message must be absent.
    const bool finished = outcome == u"finished";
    QCOMPARE(summary.value(QStringLiteral("checks")).isObject(), finished);
    QCOMPARE(summary.value(QStringLiteral("analyses")).isObject(), finished);
    QCOMPARE(summary.value(QStringLiteral("message")).isString(), !finished);
    // A run that did not finish removed the database it made: none is named.
    QCOMPARE(summary.value(QStringLiteral("database")).isString(), finished);
    // The named database must really exist on disk, not just appear in the JSON.
    if (finished)
        QVERIFY(QFile::exists(summary.value(QStringLiteral("database")).toString()));
}

// A program folder installed for every user is only read: the run's database goes to the user's
// data folder, the settings are copied to the user's config folder, the help names them.
void TestCliConventions::installedFolderKeepsStateForUser() {
    // The data/per-user-state file marks the copy as an installed folder. The test expects this to
    // move the run's state out of the program folder.
    CliFolder cli;
    cli.folder.write(QStringLiteral("data/per-user-state"), "installed\n");
    QTemporaryDir home;
    const QString config = home.path() + QStringLiteral("/config");
    const QString data = home.path() + QStringLiteral("/data");
    // QProcess passes this process's environment to the child by default, so both runs see the
    // temporary XDG folders.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    // The help is taken with the variables set, because its text must name the settings path under
    // the user's config folder.
    const CliRun help = cli.command({QStringLiteral("check"), QStringLiteral("--help")});
    const CliRun run = cli.command({QStringLiteral("check"), QStringLiteral("--json"), Samples});
    // The variables are cleared right after the two runs, so later slots in this process see the
    // normal environment. home removes its folder when it goes out of scope.
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");

    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.out.contains(QStringLiteral("（默认取") + config +
                               QStringLiteral("/veredo/设置.ini 中的值）")),
             qPrintable(help.out));
    QCOMPARE(run.exitCode, 0);
    const QJsonObject summary = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(summary.value(QStringLiteral("outcome")).toString(), QStringLiteral("finished"));
    const QString database = summary.value(QStringLiteral("database")).toString();
    // The database must land in veredo/生成的数据库 under the XDG data folder, and the analysis folder
    // must sit beside it.
    QCOMPARE(QFileInfo(database).path(), data + QStringLiteral("/veredo/生成的数据库"));
    QVERIFY(QFileInfo(database).isFile());
    QVERIFY(QFileInfo(data + QStringLiteral("/veredo/生成的分析表")).isDir());
    QFile shipped(cli.path(QStringLiteral("data/设置.ini")));
    QFile copied(config + QStringLiteral("/veredo/设置.ini"));
    QVERIFY(shipped.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
    // The user's settings file must be a byte-for-byte copy of the shipped data/设置.ini.
    QCOMPARE(copied.readAll(), shipped.readAll());
    // The program folder's own database folder stays empty, which shows the run wrote nothing into
    // the installed folder.
    QVERIFY(QDir(cli.path(QStringLiteral("生成的数据库"))).isEmpty());
}

// The tests only start processes and need no windows, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestCliConventions)

#include "tst_cliconventions.moc"
