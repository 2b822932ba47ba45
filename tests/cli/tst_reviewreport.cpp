// veredo-cli report --pdf/--odt: the review report read back by readers we did not write
// (pdftotext, pdfinfo, LibreOffice headless) against the check database it was made from.

#include "clifolder.h"
#include "connection.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Runs a program; its standard output, or a null text when it failed.
QString run(const QString& program, const QStringList& arguments, const QString& folder = {}) {
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(180000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Text as a reader extracts it: compatibility forms (a radical's code for a shared glyph)
// folded to their ideographs, white space collapsed.
QString folded(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC)
        .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

QString money(double value) {
    return QLocale(QLocale::English).toString(value, 'f', 2);
}

QList<QList<QVariant>> rows(const QString& database, const QString& sql) {
    Connection connection;
    QStringList fields;
    QList<QList<QVariant>> result;
    if (connection.open(database, Connection::Mode::ReadOnly))
        connection.query(sql, fields, result);
    return result;
}

// The number of findings the questions must cover: the data rows of the finding tabs as the
// report lists them (控制价对比 with a reference), and the pairs marked 报价雷同.
int expectedQuestions(const CliFolder& cli, const QString& database) {
    const CliRun list = cli.report({database, QStringLiteral("--tolerance=0")});
    int count = 0;
    for (const QString& line : list.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() == 3 &&
            QStringList{QStringLiteral("综合单价检查"), QStringLiteral("主材设备检查"),
                        QStringLiteral("措施费检查"), QStringLiteral("计算检查"),
                        QStringLiteral("横向对比"), QStringLiteral("控制价对比")}
                .contains(fields[1]))
            count += fields[2].toInt();
    }
    count += rows(cli.path(database),
                  QStringLiteral("SELECT COUNT(*) FROM 雷同分析结果 WHERE 检查结果 LIKE '%雷同%'"))
                 .value(0)
                 .value(0)
                 .toInt();
    return count;
}

// What a check against the control price adds to the document: every 报价浮动率 with its
// amounts to the cent, the control price's row of 总价表, and the findings of 控制价对比 —
// their amounts, one question each (the numbering is checked by the caller) and their tallies.
void checkReference(const QString& database, const QString& text, const QString& kind) {
    const auto rates =
        rows(database, QStringLiteral("SELECT 投标报价, 控制价, 报价浮动率 FROM 报价浮动率"));
    QVERIFY(!rates.isEmpty());
    for (const auto& rate : rates) {
        const QString line = money(rate.value(0).toDouble()) + u' ' +
                             money(rate.value(1).toDouble()) + u' ' +
                             QString::number(rate.value(2).toDouble(), 'f', 2);
        QVERIFY2(text.contains(line), qPrintable(kind + u' ' + line));
    }
    const auto control =
        rows(database, QStringLiteral("SELECT 含税总计, 报价浮动率 FROM 总价表查询合计查询 "
                                      "WHERE 投标文件 = '招标控制价'"));
    QCOMPARE(control.size(), 1);
    QVERIFY2(text.contains(QStringLiteral("招标控制价 ") + money(control[0].value(0).toDouble())),
             qPrintable(kind));
    for (const auto& bid :
         rows(database,
              QStringLiteral("SELECT 含税总计, 与均价偏差百分比, 报价浮动率 FROM 总价表查询")))
        QVERIFY2(text.contains(money(bid.value(0).toDouble()) + u' ' +
                               QString::number(bid.value(1).toDouble(), 'f', 2) + u' ' +
                               QString::number(bid.value(2).toDouble(), 'f', 2)),
                 qPrintable(kind + u' ' + money(bid.value(0).toDouble())));
    const qsizetype from = text.indexOf(QStringLiteral("8 需投标人澄清的问题"));
    const qsizetype to = text.indexOf(QStringLiteral("9 审定情况统计"));
    QVERIFY(from > 0 && to > from);
    const QString questions = text.mid(from, to - from);
    // Each finding's item; the bid's price and the control price of those above it.
    for (const auto& finding : rows(database, QStringLiteral("SELECT 项目编码, 单价, 控制价单价, "
                                                             "检查结果 FROM 控制价对比结果"))) {
        if (!finding.value(0).toString().isEmpty())
            QVERIFY2(questions.contains(finding.value(0).toString()),
                     qPrintable(kind + u' ' + finding.value(0).toString()));
        for (const int c : {1, 2})
            if (finding.value(3).toString().endsWith(QStringLiteral("超控制价")))
                QVERIFY2(questions.contains(money(finding.value(c).toDouble())),
                         qPrintable(kind + u' ' + money(finding.value(c).toDouble())));
    }
    // Tallies: every kind counted as the database has it, all not yet judged.
    for (const auto& tally : rows(database, QStringLiteral("SELECT 检查结果, COUNT(*) FROM "
                                                           "控制价对比结果 GROUP BY 检查结果"))) {
        const QString line = QStringLiteral(" %1 0 0 0 %2 %2 ")
                                 .arg(tally.value(0).toString())
                                 .arg(tally.value(1).toInt());
        QVERIFY2(text.mid(to).contains(line), qPrintable(kind + line));
    }
}

} // namespace

class TestReviewReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void documentsMatchTheDatabase_data();
    void documentsMatchTheDatabase();
    void unwritableTargetLeavesNothing();

private:
    CliFolder m_cli;
};

void TestReviewReport::initTestCase() {
    const CliRun check = m_cli.command({QStringLiteral("check"), QStringLiteral("--out"),
                                        QStringLiteral("samples.mdb"),
                                        QStringLiteral(VEREDO_SOURCE_DIR "/samples")});
    QCOMPARE(check.exitCode, 0);
    // The planted tender: the samples with a second arithmetic error of a known amount and a
    // third pair marked 报价雷同 (the samples flag two: identical prices and a constant ratio).
    QVERIFY(QFile::copy(m_cli.path(QStringLiteral("samples.mdb")),
                        m_cli.path(QStringLiteral("planted.mdb"))));
    Connection connection;
    QVERIFY(connection.open(m_cli.path(QStringLiteral("planted.mdb"))));
    QVERIFY2(
        connection.execute(QStringLiteral(
            "INSERT INTO 计算检查结果 (投标文件, 单位工程, 文件名称, 项目编码, 项目名称, 计量单位, "
            "工程量, 单价, 合价, 检查结果, 计算合价, 差额, 允许误差, 次序) VALUES "
            "('投标3-恒泰建工股份有限公司.bsl', '综合楼建筑工程', "
            "'投标3-恒泰建工股份有限公司.bsl\\综合楼建筑工程', '010401001001', '砖基础', "
            "'m3', 12.5, 98765.43, 1234567.91, '计算错误', 1234567.88, 0.03, 0.01, 2)")),
        qPrintable(connection.lastError()));
    QVERIFY2(connection.execute(QStringLiteral(
                 "UPDATE 雷同分析结果 SET 检查结果 = '报价雷同', 相同错误数 = 2 WHERE 次序 = 3")),
             qPrintable(connection.lastError()));
    connection.close();
    // The samples checked against their control price.
    const CliRun reference = m_cli.command(
        {QStringLiteral("check"), QStringLiteral("--reference"),
         QStringLiteral(VEREDO_SOURCE_DIR "/samples/招标控制价/"
                                          "招标控制价-滨江新城第二幼儿园及综合楼新建工程.bsj"),
         QStringLiteral("--out"), QStringLiteral("reference.mdb"),
         QStringLiteral(VEREDO_SOURCE_DIR "/samples")});
    QCOMPARE(reference.exitCode, 0);
}

void TestReviewReport::documentsMatchTheDatabase_data() {
    QTest::addColumn<QString>("database");
    QTest::addColumn<QStringList>("planted"); // texts the planted findings must show
    QTest::newRow("samples") << QStringLiteral("samples.mdb") << QStringList();
    QTest::newRow("planted") << QStringLiteral("planted.mdb")
                             << QStringList{QStringLiteral("1,234,567.91"),
                                            QStringLiteral("1,234,567.88"),
                                            QStringLiteral("合价更正后总价变化 -0.03 元"),
                                            QStringLiteral("标记为报价雷同的 3 对"),
                                            QStringLiteral("相同错误 2 处")};
    QTest::newRow("reference")
        << QStringLiteral("reference.mdb")
        << QStringList{
               QStringLiteral("招标控制价:招标控制价-滨江新城第二幼儿园及综合楼新建工程.bsj"),
               QStringLiteral("4 清单与招标清单对比"), QStringLiteral("高于招标控制价的共 3 处")};
}

void TestReviewReport::documentsMatchTheDatabase() {
    QFETCH(QString, database);
    QFETCH(QStringList, planted);
    const QString name = database.section(u'.', 0, 0);
    const CliRun report = m_cli.report({database, QStringLiteral("--tolerance=0"),
                                        QStringLiteral("--pdf"), name + QStringLiteral(".pdf"),
                                        QStringLiteral("--odt"), name + QStringLiteral(".odt"),
                                        QStringLiteral("--reviewer"), QStringLiteral("张工")});
    QCOMPARE(report.exitCode, 0);

    const QString pdf = m_cli.path(name + QStringLiteral(".pdf"));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QStringLiteral("A4")), qPrintable(info));
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    QVERIFY2(fonts.contains(QStringLiteral("CJK")), qPrintable(fonts));
    for (const QString& line : fonts.split(u'\n').mid(2, -1))
        if (!line.trimmed().isEmpty())
            QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line)); // embedded
    const int pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();

    // LibreOffice converts the ODT to plain text in a folder of its own.
    const QString odtText = [&] {
        const QString out = m_cli.path(name + QStringLiteral("-odt"));
        run(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + m_cli.path(QStringLiteral("lo")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
             QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), out,
             m_cli.path(name + QStringLiteral(".odt"))});
        QFile file(out + u'/' + name + QStringLiteral(".txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    QVERIFY2(!odtText.isEmpty(), "LibreOffice did not convert the ODT");

    const int questions = expectedQuestions(m_cli, database);
    QVERIFY(questions > 0);
    const QString path = m_cli.path(database);
    const auto totals = rows(path, QStringLiteral("SELECT 投标文件, 含税总计 FROM 总价表查询"));
    QCOMPARE(totals.size(), 3);
    const QString reference =
        rows(path, QStringLiteral("SELECT 文件名称 FROM 文件角色 WHERE 角色 = '招标控制价'"))
            .value(0)
            .value(0)
            .toString();
    const int arithmetic =
        rows(path, QStringLiteral("SELECT COUNT(*) FROM 计算检查结果")).value(0).value(0).toInt();

    const QList<std::pair<QString, QString>> documents = {
        {QStringLiteral("pdf"),
         folded(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}))},
        {QStringLiteral("odt"), folded(odtText)}};
    for (const auto& [kind, text] : documents) {
        QVERIFY2(!text.isEmpty(), qPrintable(kind));
        QVERIFY2(text.contains(QStringLiteral("清标报告")), qPrintable(kind));
        QVERIFY2(text.contains(QStringLiteral("工程名称:滨江新城第二幼儿园及综合楼新建工程")),
                 qPrintable(kind + text.left(400)));
        QVERIFY2(text.contains(QStringLiteral("审查人:张工")), qPrintable(kind));
        // Every bid's total to the cent, under its name.
        for (const auto& row : totals)
            QVERIFY2(text.contains(money(row.value(1).toDouble())),
                     qPrintable(kind + u' ' + row.value(0).toString()));
        QVERIFY2(text.contains(
                     QStringLiteral("不符(超出小数位允许的误差)的项目共 %1 处").arg(arithmetic)),
                 qPrintable(kind));
        // One question per open finding, numbered once each.
        QVERIFY2(text.contains(QStringLiteral("尚未审定的发现共 %1 项").arg(questions)),
                 qPrintable(kind));
        for (int q = 1; q <= questions; ++q)
            QCOMPARE(text.count(QStringLiteral("问题 %1:").arg(q)), 1);
        QCOMPARE(text.count(QStringLiteral("问题 %1:").arg(questions + 1)), 0);
        QVERIFY2(text.contains(QStringLiteral("发现共 %1 项").arg(questions)), qPrintable(kind));
        for (const QString& expected : planted)
            QVERIFY2(text.contains(expected), qPrintable(kind + u' ' + expected));
        if (!reference.isEmpty())
            checkReference(path, text, kind);
        else
            QVERIFY2(!text.contains(QStringLiteral("报价浮动率")), qPrintable(kind));
        if (kind == u"pdf")
            // "页" may come out as the radical of the same glyph (U+2EDA), which NFKC keeps.
            QVERIFY2(text.contains(QRegularExpression(
                         QStringLiteral("第 %1 [页\u2EDA] 共 %1 [页\u2EDA]").arg(pages))),
                     qPrintable(text.right(200)));
    }
}

void TestReviewReport::unwritableTargetLeavesNothing() {
    const CliRun report = m_cli.report({QStringLiteral("samples.mdb"), QStringLiteral("--pdf"),
                                        QStringLiteral("missing/folder/r.pdf")});
    QCOMPARE(report.exitCode, 1);
    QVERIFY(!report.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestReviewReport)
#include "tst_reviewreport.moc"
