// The findings of the review report take the reviewer's verdict from the row's 审查结论 cell:
// a finding marked 确认 or 排除 is no longer a question, 需澄清 and an empty cell are.

#include "reportbook.h"
#include "reportlayout.h"
#include "reviewreport.h"

#include <QTest>

using ReviewReport::Verdict;

// Registers Verdict with Qt's meta-type system so that it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(ReviewReport::Verdict)

class TestReviewFindings : public QObject {
    Q_OBJECT
private slots:
    void verdictComesFromTheRow_data();
    void verdictComesFromTheRow();
};

// Five rows: one without the 审查结论 column, and four with it holding empty, 确认, 排除 or 需澄清. Only 确认
// and 排除 expect the finding to be closed.
void TestReviewFindings::verdictComesFromTheRow_data() {
    QTest::addColumn<bool>("verdictColumn");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<bool>("open");
    QTest::newRow("database without verdicts") << false << QString() << Verdict::Unreviewed << true;
    QTest::newRow("not yet judged") << true << QString() << Verdict::Unreviewed << true;
    QTest::newRow("确认") << true << QStringLiteral("确认") << Verdict::Confirmed << false;
    QTest::newRow("排除") << true << QStringLiteral("排除") << Verdict::Excluded << false;
    QTest::newRow("需澄清") << true << QStringLiteral("需澄清") << Verdict::NeedsClarification
                            << true;
}

void TestReviewFindings::verdictComesFromTheRow() {
    QFETCH(bool, verdictColumn);
    QFETCH(QString, cell);
    QFETCH(Verdict, verdict);
    QFETCH(bool, open);
    ReportBook book;
    BuildReportTabs(book);
    // The 雷同分析 tab is taken from the tabs that BuildReportTabs set up on the fresh book.
    ReportGrid& grid = *book.find(QStringLiteral("雷同分析"));
    QStringList fields = {QStringLiteral("投标文件一"), QStringLiteral("投标文件二"),
                          QStringLiteral("检查结果"), QStringLiteral("共同项数")};
    if (verdictColumn)
        fields << QStringLiteral("审查结论");
    // Grid columns are counted from 1, so with the verdict column 审查结论 lands in column 5.
    for (int c = 0; c < fields.size(); ++c) {
        grid.setFieldName(c + 1, fields[c]);
        grid.column(c + 1).kind = ReportGrid::Kind::Text;
    }
    const int row = grid.appendRows(1);
    grid.setText(row, 1, QStringLiteral("投标1.bsj"));
    grid.setText(row, 2, QStringLiteral("投标2.bsj"));
    grid.setText(row, 3, QStringLiteral("报价雷同"));
    // This comes after the loop, which made every column Text, so it turns column 4 back into a
    // number before the count 20 is written.
    grid.column(4).kind = ReportGrid::Kind::Number;
    grid.setNumber(row, 4, 20);
    // Without the verdict column, no cell is written, and the verdict has to default to
    // Unreviewed.
    if (verdictColumn)
        grid.setText(row, 5, cell);

    const std::vector<ReviewReport::Finding> found = ReviewReport::findings(book);
    // The single appended row must give exactly one finding.
    QCOMPARE(found.size(), 1u);
    QCOMPARE(found[0].verdict, verdict);
    QCOMPARE(ReviewReport::isOpen(found[0]), open);
}

QTEST_GUILESS_MAIN(TestReviewFindings)
#include "tst_reviewfindings.moc"
