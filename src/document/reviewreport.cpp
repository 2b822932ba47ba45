/*
 * Builds a tender review report from the checked workbook (ReportBook) and the check database,
 * then writes it as ODT and/or PDF. Findings are gathered from the check tabs through the
 * FindingSource table, and Questions writes their clarification questions only when they are
 * needed. readFacts reads project, bid and control-price data from the database and leaves
 * callbacks that keep the connection open for later per-item price queries. build puts together a
 * cover and nine numbered sections of Blocks: paragraphs, subheadings, tables and charts.
 * textDocument renders them into one QTextDocument for ODT, while write lays out the cover and
 * each section as separate documents so each can take its own orientation, counts all pages first,
 * then paints them with "page n of total" footers.
 */
#include "reviewreport.h"

#include "connection.h"
#include "reportbook.h"
#include "reportcharts.h"
#include "reportgrid.h"
#include "safefile.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace ReviewReport {

namespace {

// Grid access by field name: the reports are read by what their columns are called.
class Rows {
public:
    // The grid is looked up once by its caption. A missing tab leaves m_grid null, and then every
    // accessor returns zero, an empty string or false, so callers can read tabs that may be absent
    // without checking first.
    Rows(const ReportBook& book, const QString& caption) : m_grid(book.find(caption)) {}
    bool exists() const { return m_grid != nullptr; }
    // Counts data rows only. Every index i taken by the accessors below is a data-row index,
    // shifted by ReportGrid::FirstDataRow to reach the grid row.
    int count() const { return m_grid ? m_grid->dataRowCount() : 0; }
    QString text(int i, const QString& field) const {
        const int c = column(field);
        // A column of 0 stands for a field the grid lacks, so the text is empty rather than read
        // from column 0.
        return c ? m_grid->text(ReportGrid::FirstDataRow + i, c) : QString();
    }
    double number(int i, const QString& field) const {
        const int c = column(field);
        // A missing field reads as 0.0, which cannot be told apart from a real zero here; has() is
        // what separates the two.
        return c ? m_grid->number(ReportGrid::FirstDataRow + i, c) : 0.0;
    }
    bool has(int i, const QString& field) const {
        const int c = column(field);
        // True only when the field exists and the cell is not empty. money and plain rely on it so
        // that an empty cell stays blank in the report instead of showing 0.00.
        return c && !m_grid->isEmpty(ReportGrid::FirstDataRow + i, c);
    }
    // The amount as the grid holds it, with 2 decimals and separators; empty for an empty cell.
    QString money(int i, const QString& field) const {
        // The number is formatted again from its value, so what is shown depends on formatNumber
        // and not on the cell's own text.
        return has(i, field) ? ReportGrid::formatNumber(number(i, field), 2, true) : QString();
    }
    QString plain(int i, const QString& field, int decimals) const {
        // Like money but with a caller-chosen number of decimals and without the separator flag:
        // quantities use 2 or 3 decimals and counts use 0.
        return has(i, field) ? ReportGrid::formatNumber(number(i, field), decimals) : QString();
    }
    // The reviewer's verdict on the row: the tab's column 审查结论, which the load adds when the
    // check database holds verdicts; 未审 without one.
    Verdict verdict(int i) const {
        // The cell is trimmed so that stray spaces do not turn a verdict into Unreviewed. Any
        // other text, an empty cell or a tab without the column all give Unreviewed.
        const QString text = this->text(i, QStringLiteral("审查结论")).trimmed();
        if (text == QStringLiteral("确认"))
            return Verdict::Confirmed;
        if (text == QStringLiteral("排除"))
            return Verdict::Excluded;
        if (text == QStringLiteral("需澄清"))
            return Verdict::NeedsClarification;
        return Verdict::Unreviewed;
    }

private:
    // Field-to-column lookups are cached, misses included (stored as 0), so each field is resolved
    // once per Rows however many rows are read. The cache is mutable because the lookup happens
    // inside const accessors.
    int column(const QString& field) const {
        auto found = m_columns.constFind(field);
        if (found != m_columns.constEnd())
            return *found;
        const int c = m_grid ? ReportCharts::fieldColumn(*m_grid, field) : 0;
        m_columns.insert(field, c);
        return c;
    }
    // Not owned: it points into the book, which must outlive this Rows.
    const ReportGrid* m_grid;
    // Keyed by field name; values are grid columns, with 0 for a field the grid does not have.
    mutable QHash<QString, int> m_columns;
};

// Counterpart of Rows::money for computed values such as sums and amounts, always with 2 decimals
// and separators.
QString money(double value) {
    return ReportGrid::formatNumber(value, 2, true);
}

// Every bidder name shown or used as a key goes through ReportCharts::bidderName. That keeps table
// cells, questions and the grouping in section 8 in the same form.
QString bidOf(const QString& fileName) {
    return ReportCharts::bidderName(fileName);
}

QString unitOf(const QString& fileName) {
    // Returns everything after the first backslash: "A\B\C" gives "B\C". A name without a
    // backslash gives an empty string, which where() turns into no prefix.
    return fileName.section(u'\\', 1);
}

// Captions of the tabs that the sections and finding sources read. The captions also serve as
// finding kinds and as parts of finding ids.
const QString UnitPriceTab = QStringLiteral("综合单价检查");
const QString MaterialTab = QStringLiteral("主材设备检查");
const QString MeasureTab = QStringLiteral("措施费检查");
const QString ArithmeticTab = QStringLiteral("计算检查");
const QString ComparisonTab = QStringLiteral("横向对比");
const QString IdenticalTab = QStringLiteral("雷同分析");
const QString ReferenceTab = QStringLiteral("控制价对比");
// The 检查结果 value of 横向对比 rows about deviating prices. Section 5 lists these rows and section 4
// leaves them out.
const QString DeviationResult = QStringLiteral("单价偏离均价");

QString itemText(const QString& code, const QString& name) {
    // Without a code the item is just the quoted name; with one it reads 清单项目 <code>“name”.
    if (code.isEmpty())
        return QStringLiteral("“") + name + QStringLiteral("”");
    return QStringLiteral("清单项目 ") + code + QStringLiteral("“") + name + QStringLiteral("”");
}

QString where(const QString& unit) {
    // An empty unit gives no prefix, so the sentence starts with the item itself.
    return unit.isEmpty() ? QString() : QStringLiteral("在") + unit + QStringLiteral("中，");
}

QString unitPriceQuestion(const Rows& rows, int i) {
    // Two kinds of 综合单价检查 finding are told apart by the result text. One containing 为0 asks why
    // the item is unpriced; any other result is taken to mean a price that differs from a
    // same-named item in the same bid.
    const QString result = rows.text(i, QStringLiteral("检查结果"));
    QString question = where(unitOf(rows.text(i, QStringLiteral("文件名称")))) +
                       itemText(rows.text(i, QStringLiteral("项目编码")),
                                rows.text(i, QStringLiteral("项目名称"))) +
                       QStringLiteral("（") + rows.text(i, QStringLiteral("计量单位")) +
                       QStringLiteral("）综合单价为 ") + rows.money(i, QStringLiteral("单价")) +
                       QStringLiteral(" 元，工程量 ") + rows.plain(i, QStringLiteral("工程量"), 2);
    if (result.contains(QStringLiteral("为0")))
        return question +
               QStringLiteral("：请说明该项目未报价的原因，其费用是否已含在其他项目中。");
    return question +
           QStringLiteral("，与本投标文件中同名项目的综合单价不同：请说明单价不同的原因，"
                          "并确认应执行的单价。");
}

QString materialQuestion(const Rows& rows, int i) {
    const QString result = rows.text(i, QStringLiteral("检查结果"));
    QString question = where(unitOf(rows.text(i, QStringLiteral("文件名称")))) +
                       QStringLiteral("主材“") + rows.text(i, QStringLiteral("材料名称")) +
                       QStringLiteral("”单价 ") + rows.money(i, QStringLiteral("单价")) +
                       QStringLiteral(" 元、数量 ") + rows.plain(i, QStringLiteral("数量"), 2);
    // The tests run in order, so a result that mentions both an empty unit and 为0 gets only the
    // unit question. Anything matching neither is read as a price differing within the bid.
    if (result.contains(QStringLiteral("单位为空")))
        return question + QStringLiteral("，未填写单位：请补充计量单位。");
    if (result.contains(QStringLiteral("为0")))
        return question + QStringLiteral("，单价为 0：请说明该材料的费用计入何处。");
    return question +
           QStringLiteral("，与本投标文件中同一材料的单价不同：请说明原因并确认应执行的单价。");
}

QString measureQuestion(const Rows& rows, int i) {
    // mid(4) cuts the first four characters of itemText's 清单项目 prefix, so the sentence reads 措施项目
    // followed by the code and quoted name. The amount quoted is the row's 合价, not a unit price.
    return where(unitOf(rows.text(i, QStringLiteral("文件名称")))) + QStringLiteral("措施项目") +
           itemText(rows.text(i, QStringLiteral("项目编码")),
                    rows.text(i, QStringLiteral("项目名称")))
               .mid(4) +
           QStringLiteral("报价为 ") + rows.money(i, QStringLiteral("合价")) +
           QStringLiteral(" 元：请说明该费用是否已含在其他项目中或不予计取。");
}

QString arithmeticQuestion(const Rows& rows, int i) {
    const QString unit = where(unitOf(rows.text(i, QStringLiteral("文件名称"))));
    // A row with a 单价 is an item whose 合价 differs from 单价 × 工程量, with the quantity shown at 3
    // decimals. A row without one is a total that differs from the sum of its parts.
    if (rows.has(i, QStringLiteral("单价")))
        return unit +
               itemText(rows.text(i, QStringLiteral("项目编码")),
                        rows.text(i, QStringLiteral("项目名称"))) +
               QStringLiteral("单价 ") + rows.money(i, QStringLiteral("单价")) +
               QStringLiteral(" 元 × 工程量 ") + rows.plain(i, QStringLiteral("工程量"), 3) +
               QStringLiteral(" 应为 ") + rows.money(i, QStringLiteral("计算合价")) +
               QStringLiteral(" 元，报为 ") + rows.money(i, QStringLiteral("合价")) +
               QStringLiteral(" 元：请确认以哪一个金额为准。");
    return unit + QStringLiteral("“") + rows.text(i, QStringLiteral("项目名称")) +
           QStringLiteral("”报为 ") + rows.money(i, QStringLiteral("合价")) +
           QStringLiteral(" 元，各项相加为 ") + rows.money(i, QStringLiteral("计算合价")) +
           QStringLiteral(" 元：请说明差额的来由。");
}

QString comparisonQuestion(const Rows& rows, int i) {
    const QString result = rows.text(i, QStringLiteral("检查结果"));
    const QString note = rows.text(i, QStringLiteral("说明"));
    // Here the unit project comes from the 单位工程 column rather than from the file name as in the
    // single-bid tabs.
    const QString question = where(rows.text(i, QStringLiteral("单位工程"))) +
                             itemText(rows.text(i, QStringLiteral("项目编码")),
                                      rows.text(i, QStringLiteral("项目名称")));
    // Exact results 缺项, 增项 and DeviationResult get their own wording. Any other result mentioning
    // 工程量 asks about the quantity, and everything else quotes the result and note as they stand.
    if (result == QStringLiteral("缺项"))
        return question + QStringLiteral("未报（") + note +
               QStringLiteral("）：请说明是否漏项，其费用计入何处。");
    if (result == QStringLiteral("增项"))
        return question + QStringLiteral("只有本投标人列出（") + note +
               QStringLiteral("），工程量 ") + rows.plain(i, QStringLiteral("工程量"), 2) +
               QStringLiteral("、单价 ") + rows.money(i, QStringLiteral("单价")) +
               QStringLiteral(" 元：请说明列项的依据。");
    if (result == DeviationResult)
        return question + QStringLiteral("单价 ") + rows.money(i, QStringLiteral("单价")) +
               QStringLiteral(" 元，其他投标人均价 ") + rows.money(i, QStringLiteral("平均单价")) +
               QStringLiteral(" 元，偏差 ") + rows.plain(i, QStringLiteral("偏差百分比"), 2) +
               QStringLiteral("%：请说明该单价的组成。");
    if (result.contains(QStringLiteral("工程量")))
        return question + QStringLiteral("工程量为 ") + rows.plain(i, QStringLiteral("工程量"), 2) +
               QStringLiteral("，") + note + QStringLiteral("：请说明工程量的依据。");
    return question + QStringLiteral("：") + result + QStringLiteral("（") + note +
           QStringLiteral("）：请说明原因。");
}

QString identicalQuestion(const Rows& rows, int i) {
    // The question is put to a pair of bids, so both names open the sentence and both bidders are
    // asked to answer.
    QString question =
        bidOf(rows.text(i, QStringLiteral("投标文件一"))) + QStringLiteral(" 与 ") +
        bidOf(rows.text(i, QStringLiteral("投标文件二"))) + QStringLiteral(" 共同报价的 ") +
        rows.plain(i, QStringLiteral("共同项数"), 0) + QStringLiteral(" 项中有 ") +
        rows.plain(i, QStringLiteral("相同单价项数"), 0) + QStringLiteral(" 项单价相同（") +
        rows.plain(i, QStringLiteral("相同单价比例"), 2) + QStringLiteral("%）");
    // The identical-error clause is added only for a positive count, so an empty or zero 相同错误数
    // leaves it out.
    if (rows.number(i, QStringLiteral("相同错误数")) > 0)
        question += QStringLiteral("，相同错误 ") + rows.plain(i, QStringLiteral("相同错误数"), 0) +
                    QStringLiteral(" 处");
    return question + QStringLiteral("：请两家分别说明报价的编制过程。");
}

// A finding against the control price: the row of 控制价对比 as one question, by its kind.
QString referenceQuestion(const Rows& rows, int i) {
    const QString result = rows.text(i, QStringLiteral("检查结果"));
    const QString note = rows.text(i, QStringLiteral("说明"));
    const QString unit = rows.text(i, QStringLiteral("单位工程"));
    // item is computed for every row but unused by the two whole-total branches, which name the
    // unit project or the bid instead.
    const QString item = where(unit) + itemText(rows.text(i, QStringLiteral("项目编码")),
                                                rows.text(i, QStringLiteral("项目名称")));
    // Built for every row; only the three above-control kinds quote it.
    const QString excess = QStringLiteral("（超出 ") +
                           rows.plain(i, QStringLiteral("超出比例"), 2) + QStringLiteral("%）");
    // 漏项 needs a code to use this wording. A 漏项 row without one falls through to the generic
    // branches at the end.
    if (result == QStringLiteral("漏项") && rows.has(i, QStringLiteral("项目编码")))
        return item + QStringLiteral("在招标清单中工程量为 ") +
               rows.plain(i, QStringLiteral("招标工程量"), 2) +
               QStringLiteral("，投标文件未报：请说明是否漏项，其费用计入何处。");
    if (result == QStringLiteral("增项"))
        return item + QStringLiteral("招标清单中没有，工程量 ") +
               rows.plain(i, QStringLiteral("工程量"), 2) + QStringLiteral("、单价 ") +
               rows.money(i, QStringLiteral("单价")) + QStringLiteral(" 元：请说明列项的依据。");
    if (result == QStringLiteral("工程量不符"))
        return item + QStringLiteral("工程量为 ") + rows.plain(i, QStringLiteral("工程量"), 2) +
               QStringLiteral("，招标工程量为 ") + rows.plain(i, QStringLiteral("招标工程量"), 2) +
               QStringLiteral("：请说明工程量与招标清单不同的原因。");
    if (result == QStringLiteral("单价超控制价"))
        return item + QStringLiteral("综合单价 ") + rows.money(i, QStringLiteral("单价")) +
               QStringLiteral(" 元，高于控制价单价 ") +
               rows.money(i, QStringLiteral("控制价单价")) + QStringLiteral(" 元") + excess +
               QStringLiteral("：请说明该单价的组成。");
    // For unit-project and bid totals, the 单价 and 控制价单价 columns hold the two totals rather than
    // unit prices.
    if (result == QStringLiteral("单位工程总价超控制价"))
        return QStringLiteral("单位工程“") + unit + QStringLiteral("”含税总计 ") +
               rows.money(i, QStringLiteral("单价")) + QStringLiteral(" 元，高于控制价 ") +
               rows.money(i, QStringLiteral("控制价单价")) + QStringLiteral(" 元") + excess +
               QStringLiteral("：请说明报价高于控制价的原因。");
    if (result == QStringLiteral("总价超控制价"))
        return QStringLiteral("投标总价 ") + rows.money(i, QStringLiteral("单价")) +
               QStringLiteral(" 元，高于招标控制价 ") +
               rows.money(i, QStringLiteral("控制价单价")) + QStringLiteral(" 元") + excess +
               QStringLiteral("，按规定应否决其投标：请确认投标总价。");
    // A row with a name but no code is still worded as an item. A row with neither falls to the
    // next branch, which speaks of the unit project or the bid as a whole.
    if (!rows.has(i, QStringLiteral("项目编码")) &&
        !rows.text(i, QStringLiteral("项目名称")).isEmpty())
        return item + QStringLiteral("：") + result + QStringLiteral("（") + note +
               QStringLiteral("）：请说明与招标清单不同的原因。");
    if (!rows.has(i, QStringLiteral("项目编码")))
        return where(unit) + result + QStringLiteral("（") + note +
               QStringLiteral("）：请说明与招标文件不同的原因。");
    return item + QStringLiteral("：") + result + QStringLiteral("（") + note +
           QStringLiteral("）：请说明与招标清单不同的原因，并确认按招标清单报价。");
}

// Where the findings are: a tab, how its rows name the bid, their kind and their question.
struct FindingSource {
    // Caption of the tab read. It is also the prefix of each finding id and part of the key that
    // verdictSection counts by.
    QString tab;
    // Fixed kind for every row of the tab. An empty kind means each row's own 检查结果 is used, which
    // is how the two comparison tabs keep their many kinds apart.
    QString kind; // empty: the row's 检查结果
    // Gives the name of the bid, or pair, a row belongs to. Section 8 groups questions by this
    // value.
    std::function<QString(const Rows&, int)> bid;
    // Called with the source's cached Rows and a data-row index.
    QString (*question)(const Rows&, int);
    // An empty function keeps every row. When set, it is applied before a row becomes a finding.
    std::function<bool(const Rows&, int)> keep; // empty: every row
};

std::function<QString(const Rows&, int)> bidIn(const QString& field) {
    // The field is captured by value, so the returned function does not depend on the argument's
    // lifetime.
    return [field](const Rows& rows, int i) { return bidOf(rows.text(i, field)); };
}

const std::vector<FindingSource>& findingSources() {
    // Built on the first call and kept for the rest of the run. Found::source indexes into this
    // list, and its order is the order in which findings are collected, so it is also the order of
    // questions within each bidder.
    static const std::vector<FindingSource> sources = {
        {UnitPriceTab, UnitPriceTab, bidIn(QStringLiteral("文件名称")), unitPriceQuestion, {}},
        {MaterialTab, MaterialTab, bidIn(QStringLiteral("文件名称")), materialQuestion, {}},
        {MeasureTab, MeasureTab, bidIn(QStringLiteral("文件名称")), measureQuestion, {}},
        {ArithmeticTab, ArithmeticTab, bidIn(QStringLiteral("文件名称")), arithmeticQuestion, {}},
        {ComparisonTab, QString(), bidIn(QStringLiteral("投标文件")), comparisonQuestion, {}},
        {IdenticalTab, QStringLiteral("报价雷同"),
         [](const Rows& rows, int i) -> QString {
             // A pair's findings are filed under both names joined with 、, so questions about a
             // pair form their own group in section 8 after the single bids.
             return bidOf(rows.text(i, QStringLiteral("投标文件一"))) + QStringLiteral("、") +
                    bidOf(rows.text(i, QStringLiteral("投标文件二")));
         },
         identicalQuestion,
         [](const Rows& rows, int i) {
             // Only rows whose result mentions 雷同 become findings. Unflagged pairs and any other
             // rows of the tab produce none.
             return rows.text(i, QStringLiteral("检查结果")).contains(QStringLiteral("雷同"));
         }},
        {ReferenceTab, QString(), bidIn(QStringLiteral("投标文件")), referenceQuestion, {}},
    };
    return sources;
}

// A finding without its question, and where it was found: the largest tenders have tens of
// thousands of findings and the document asks about a few thousand, so a question is written
// only when it is asked.
struct Found {
    // Holds id, bid, kind and verdict, with the question left empty until Questions writes it.
    Finding finding;
    // Index of the source the finding came from, used to get the question function and the tab's
    // caption.
    size_t source = 0; // in findingSources()
    // Data-row index within the source's tab, passed back to the question function.
    int row = 0;
};

// Walks each source's tab once, in source order and then row order. A tab that does not exist has
// no rows and adds nothing.
std::vector<Found> collect(const ReportBook& book) {
    std::vector<Found> out;
    const auto& sources = findingSources();
    for (size_t s = 0; s < sources.size(); ++s) {
        const FindingSource& source = sources[s];
        const Rows rows(book, source.tab);
        // The id is the tab caption, a slash and the data-row index, e.g. 计算检查/0 for the first
        // row. The kind is the fixed kind or the row's result, and the verdict is read from the
        // row.
        for (int i = 0; i < rows.count(); ++i)
            if (!source.keep || source.keep(rows, i))
                out.push_back({{source.tab + u'/' + QString::number(i), source.bid(rows, i),
                                source.kind.isEmpty() ? rows.text(i, QStringLiteral("检查结果"))
                                                      : source.kind,
                                QString(), rows.verdict(i)},
                               s,
                               i});
    }
    return out;
}

// Writes the questions of found findings, reading each tab by its fields once.
class Questions {
public:
    // Keeps a reference to the book, so it must not outlive the book.
    explicit Questions(const ReportBook& book) : m_book(book) {}
    QString of(const Found& found) {
        const FindingSource& source = findingSources()[found.source];
        // One Rows per source, created on the first question about that tab. Column lookups are
        // then shared by all questions from the same tab.
        std::unique_ptr<Rows>& rows = m_rows[found.source];
        if (!rows)
            rows = std::make_unique<Rows>(m_book, source.tab);
        // found.row must belong to the same book the Questions was made with, since it indexes
        // that book's tab.
        return source.question(*rows, found.row);
    }

private:
    const ReportBook& m_book;
    std::map<size_t, std::unique_ptr<Rows>> m_rows;
};

} // namespace

// The words are the same ones Rows::verdict reads, so a verdict written into a tab reads back as
// the same value.
QString verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Confirmed:
        return QStringLiteral("确认");
    case Verdict::Excluded:
        return QStringLiteral("排除");
    case Verdict::NeedsClarification:
        return QStringLiteral("需澄清");
    case Verdict::Unreviewed:
        break;
    }
    return QStringLiteral("未审");
}

// Unlike build, this writes the question of every finding. Each question uses the tab's verdict
// only to build text; when verdictOf is given, it then replaces every verdict after the questions
// are written. An empty function keeps the verdicts from the tabs.
std::vector<Finding> findings(const ReportBook& book,
                              const std::function<Verdict(const Finding&)>& verdictOf) {
    Questions questions(book);
    std::vector<Finding> out;
    for (Found& found : collect(book)) {
        found.finding.question = questions.of(found);
        out.push_back(std::move(found.finding));
    }
    if (verdictOf)
        for (Finding& finding : out)
            finding.verdict = verdictOf(finding);
    return out;
}

bool isOpen(const Finding& finding) {
    // Open findings still need an answer. Only these get a question in section 8; Confirmed and
    // Excluded ones are counted in section 9 only.
    return finding.verdict == Verdict::Unreviewed || finding.verdict == Verdict::NeedsClarification;
}

namespace {

// The rows (文件名称, 单价) of a bill item in a table of priced bills, in the order given; none
// when the table cannot be read.
QList<QList<QVariant>> itemRows(Connection& connection, const QString& table, const QString& code,
                                const char* order) {
    QStringList fields;
    QList<QList<QVariant>> rows;
    // The code is quoted into the SQL with each single quote doubled. Table and order are inserted
    // as given, and both callers in this file pass fixed names.
    const QString sql =
        QStringLiteral("SELECT 文件名称, 单价 FROM %1 WHERE 项目编码 = '%2' ORDER BY %3")
            .arg(table, QString(code).replace(u'\'', QStringLiteral("''")),
                 QString::fromUtf8(order));
    // A failed query clears any partial rows, so the caller simply sees no rows.
    if (!connection.query(sql, fields, rows))
        rows.clear();
    return rows;
}

} // namespace

// Every part is optional. A database that cannot be opened gives default Facts with no callbacks,
// and a failing query leaves its part empty while the others are still read.
Facts readFacts(const QString& database) {
    Facts facts;
    // Shared, so the controlPrice and itemPrices lambdas keep the connection open after readFacts
    // returns. The Facts then hold it for as long as they hold the callbacks.
    auto connection = std::make_shared<Connection>();
    if (!connection->open(database, Connection::Mode::ReadOnly))
        return facts;
    QStringList fields;
    QList<QList<QVariant>> rows;
    if (connection->query(QStringLiteral("SELECT 项目名称, 建设单位, 文件名称 FROM 工程项目简介表"),
                          fields, rows))
        for (const QList<QVariant>& row : std::as_const(rows)) {
            // Project and tenderer come from the first row that has them. Bids keep the order they
            // are first seen in, without duplicates or empty names.
            if (facts.project.isEmpty())
                facts.project = row.value(0).toString();
            if (facts.tenderer.isEmpty())
                facts.tenderer = row.value(1).toString();
            const QString bid = row.value(2).toString();
            if (!bid.isEmpty() && !facts.bids.contains(bid))
                facts.bids << bid;
        }
    rows.clear();
    if (connection->query(QStringLiteral("SELECT 工程名称 FROM 专业工程列表"), fields, rows))
        for (const QList<QVariant>& row : std::as_const(rows)) {
            const QString name = row.value(0).toString();
            if (!name.isEmpty() && !facts.unitProjects.contains(name))
                facts.unitProjects << name;
        }
    // fields and rows are reused by every query, so rows is cleared before each one.
    rows.clear();
    // A check against a reference records the roles of its files; the reference's own rows
    // are kept apart in the tables named 控制价_.
    if (connection->query(QStringLiteral("SELECT 文件名称 FROM 文件角色 WHERE 角色 = '招标控制价'"),
                          fields, rows) &&
        !rows.isEmpty()) {
        // The reference is named after the first file recorded with the 招标控制价 role.
        ReportCharts::Reference reference;
        reference.name = rows.first().value(0).toString();
        rows.clear();
        // total() and rowid are SQLite's: the unit totals are summed as floating point, and
        // ordering by min(rowid) keeps unit projects in the order they first appear. The reference
        // total is the sum of these unit totals.
        if (connection->query(
                QStringLiteral("SELECT 专业工程, total(含税总计) FROM 控制价_总价汇总表 "
                               "GROUP BY 专业工程 ORDER BY min(rowid)"),
                fields, rows))
            for (const QList<QVariant>& row : std::as_const(rows)) {
                reference.units.emplace_back(row.value(0).toString(), row.value(1).toDouble());
                reference.total += reference.units.back().second;
            }
        // Set whenever a file carries the role, even if the totals query fails and the units stay
        // empty.
        facts.hasReference = true;
        facts.reference = std::move(reference);
        rows.clear();
        // A null 报价浮动率 becomes nullopt, so section 2 shows an empty cell instead of 0.00.
        if (connection->query(
                QStringLiteral("SELECT 投标文件, 单位工程, 投标报价, 控制价, 报价浮动率 "
                               "FROM 报价浮动率 ORDER BY 次序"),
                fields, rows))
            for (const QList<QVariant>& row : std::as_const(rows))
                facts.floatRates.push_back({row.value(0).toString(), row.value(1).toString(),
                                            row.value(2).toDouble(), row.value(3).toDouble(),
                                            row.value(4).isNull()
                                                ? std::nullopt
                                                : std::optional<double>(row.value(4).toDouble())});
        // Both sides are compared through unitProjectKey. The first row in rowid order with a
        // non-null price wins; with no such row, or a failed query, the result is nullopt.
        facts.controlPrice = [connection](const QString& unitProject,
                                          const QString& code) -> std::optional<double> {
            // The key of the requested unit project is computed once, outside the row loop.
            const QString unit = ReportCharts::unitProjectKey(unitProject);
            for (const QList<QVariant>& row :
                 itemRows(*connection, QStringLiteral("控制价_清单计价表"), code, "rowid"))
                if (ReportCharts::unitProjectKey(unitOf(row.value(0).toString())) == unit &&
                    !row.value(1).isNull())
                    return row.value(1).toDouble();
            return std::nullopt;
        };
    }
    // Unlike controlPrice, the unit project is compared exactly as given with unitOf of the file
    // name. The bid is the text before the first backslash. Rows are ordered by 文件名称, so the
    // prices come out in file-name order.
    facts.itemPrices = [connection](const QString& unitProject, const QString& code) {
        std::vector<std::pair<QString, double>> prices;
        for (const QList<QVariant>& row :
             itemRows(*connection, QStringLiteral("清单计价表"), code, "文件名称")) {
            // Files of other unit projects are skipped, so each list holds one unit project's
            // prices.
            const QString file = row.value(0).toString();
            if (unitOf(file) != unitProject)
                continue;
            const QString bid = file.section(u'\\', 0, 0);
            // One price per bid: the first row of the item in it.
            if (std::none_of(prices.begin(), prices.end(),
                             [&](const auto& p) { return p.first == bid; }))
                prices.emplace_back(bid, row.value(1).toDouble());
        }
        return prices;
    };
    return facts;
}

namespace {

// A default Block is a paragraph; these helpers set the type and the one payload each type uses.
Block paragraph(const QString& text) {
    Block block;
    block.text = text;
    return block;
}

Block subheading(const QString& text) {
    Block block;
    block.type = Block::Type::Subheading;
    block.text = text;
    return block;
}

Block tableBlock(Table table) {
    Block block;
    block.type = Block::Type::Table;
    block.table = std::move(table);
    return block;
}

// The chart's title is kept as the block text, and widthMm is used again in writeSection to size
// the image on the page.
Block chartBlock(const Chart& chart, double widthMm, double heightMm) {
    Block block;
    block.type = Block::Type::Chart;
    block.text = chart.title;
    block.widthMm = widthMm;
    // 96 pixels per inch on the page, drawn at twice that for print.
    const QSize size(qRound(widthMm / 25.4 * 96), qRound(heightMm / 25.4 * 96));
    // For a 170 × 95 mm chart the size is 643 × 359 pixels, which renderImage draws with the
    // factor 2.0.
    block.image = ReportCharts::renderImage(chart, size, 2.0);
    return block;
}

// The sentence under a table cut to its first rows.
QString moreRowsText(int more, const QString& tab) {
    // Names the workbook tab so the reader knows where the rest of the rows are.
    return QStringLiteral("另有 %1 行未列出，见导出的分析表工作簿“%2”页。").arg(more).arg(tab);
}

void addTable(Section& section, Table table, const QString& tab) {
    // moreRows is read before the table is moved into the block.
    const int more = table.moreRows;
    // A single wide table turns the whole section landscape in the PDF.
    if (table.wide())
        section.landscape = true;
    section.blocks.push_back(tableBlock(std::move(table)));
    if (more > 0)
        section.blocks.push_back(paragraph(moreRowsText(more, tab)));
}

// The rows of a tab as a table of the given fields (money fields with 2 decimals), the first
// `limit` rows, or those `pick` chooses.
Table gridTable(const ReportBook& book, const QString& tab, const QStringList& fields,
                const QStringList& headers, const QStringList& moneyFields, int limit,
                const std::function<bool(const Rows&, int)>& pick = {}) {
    // Only money fields are flagged numeric, which right-aligns them. Callers flip other columns
    // afterwards when they hold numbers.
    Table table;
    table.headers = headers;
    for (const QString& f : fields)
        table.numeric.push_back(moneyFields.contains(f));
    const Rows rows(book, tab);
    int taken = 0;
    // pick filters first and the limit applies only to picked rows. For example, limit 20 with 25
    // picked rows gives 20 table rows and moreRows 5; rows that pick rejects are not counted at
    // all.
    for (int i = 0; i < rows.count(); ++i) {
        if (pick && !pick(rows, i))
            continue;
        if (taken++ >= limit) {
            ++table.moreRows;
            continue;
        }
        QStringList row;
        for (const QString& f : fields) {
            // Money fields are formatted, fields named 文件名称 or starting with 投标文件 are shown as
            // bidder names, and everything else is the cell's text.
            if (moneyFields.contains(f))
                row << rows.money(i, f);
            else if (f == QStringLiteral("文件名称") || f == QStringLiteral("投标文件") ||
                     f.startsWith(QStringLiteral("投标文件")))
                row << bidOf(rows.text(i, f));
            else
                row << rows.text(i, f);
        }
        // Rows are added in tab order, so the table keeps the order of the workbook.
        table.rows.push_back(row);
    }
    return table;
}

// The bid list comes from the database. When it is empty, the names come from 总价表 rows that carry
// a 报价排名, taken as raw text without bidOf.
Section overviewSection(const ReportBook& book, const Facts& facts) {
    Section section;
    section.heading = QStringLiteral("1 概况");
    QStringList bids = facts.bids;
    if (bids.isEmpty()) {
        const Rows totals(book, QStringLiteral("总价表"));
        for (int i = 0; i < totals.count(); ++i)
            if (totals.has(i, QStringLiteral("报价排名")))
                bids << totals.text(i, QStringLiteral("投标文件"));
    }
    section.blocks.push_back(
        paragraph(QStringLiteral("本次清标共审查投标文件 %1 份，单位工程 %2 个：%3。")
                      .arg(bids.size())
                      .arg(facts.unitProjects.size())
                      .arg(facts.unitProjects.join(QStringLiteral("、")))));
    // Three cases: a reference with its name and total, a reference flag without totals, or no
    // reference, which also states that the control-price comparison is absent.
    if (facts.reference)
        section.blocks.push_back(paragraph(
            QStringLiteral("招标控制价（参照文件）为“%1”，含税总计 %2 元；各投标文件与它对比的"
                           "结果见第 2、4、5 节。")
                .arg(facts.reference->name, money(facts.reference->total))));
    else
        section.blocks.push_back(paragraph(
            facts.hasReference ? QStringLiteral("已导入招标控制价作为参照。")
                               : QStringLiteral("未导入招标控制价，本报告不含与控制价的对比。")));
    // Each bid is numbered from 1 in list order, and the number column is right-aligned.
    Table table;
    table.headers = {QStringLiteral("序号"), QStringLiteral("投标文件")};
    table.numeric = {true, false};
    for (int i = 0; i < bids.size(); ++i)
        table.rows.push_back({QString::number(i + 1), bids[i]});
    section.blocks.push_back(tableBlock(table));
    return section;
}

Section totalsSection(const ReportBook& book, const Facts& facts) {
    Section section;
    section.heading = QStringLiteral("2 投标总价对比");
    const Rows rows(book, QStringLiteral("总价表"));
    struct Bid {
        int row;
        double rank;
    };
    std::vector<Bid> bids;
    // Only rows with a rank count as bids here. The stable sort by rank keeps rows with equal
    // ranks in tab order.
    for (int i = 0; i < rows.count(); ++i)
        if (rows.has(i, QStringLiteral("报价排名")))
            bids.push_back({i, rows.number(i, QStringLiteral("报价排名"))});
    std::stable_sort(bids.begin(), bids.end(),
                     [](const Bid& a, const Bid& b) { return a.rank < b.rank; });
    // A check against a reference adds 报价浮动率 to 总价表 and its row 招标控制价.
    const bool rates =
        rows.exists() && ReportCharts::fieldColumn(*book.find(QStringLiteral("总价表")),
                                                   QStringLiteral("报价浮动率"));
    // rates calls book.find only when the tab exists, because rows.exists() short-circuits. When
    // true it adds a fifth column and the formula note below the table.
    Table table;
    table.headers = {QStringLiteral("排名"), QStringLiteral("投标人"),
                     QStringLiteral("含税总计（元）"), QStringLiteral("与均价偏差（%）")};
    table.numeric = {true, false, true, true};
    if (rates) {
        table.headers << QStringLiteral("报价浮动率（%）");
        table.numeric.push_back(true);
    }
    // Builds both ranked and unranked rows, so both have the same columns.
    auto row = [&](int i, const QString& rank, const QString& name) {
        QStringList cells{rank, name, rows.money(i, QStringLiteral("含税总计")),
                          rows.plain(i, QStringLiteral("与均价偏差百分比"), 2)};
        if (rates)
            cells << rows.plain(i, QStringLiteral("报价浮动率"), 2);
        table.rows.push_back(cells);
    };
    for (const Bid& bid : bids)
        row(bid.row, rows.plain(bid.row, QStringLiteral("报价排名"), 0),
            bidOf(rows.text(bid.row, QStringLiteral("投标文件"))));
    // Rows with a total but no rank, such as the control-price row, follow the ranked bids with an
    // empty rank and their raw name.
    for (int i = 0; i < rows.count(); ++i)
        if (!rows.has(i, QStringLiteral("报价排名")) && rows.has(i, QStringLiteral("含税总计")))
            row(i, QString(), rows.text(i, QStringLiteral("投标文件")));
    section.blocks.push_back(tableBlock(table));
    if (rates)
        section.blocks.push_back(
            paragraph(QStringLiteral("报价浮动率 =（1 − 投标报价 ÷ 招标控制价）× 100%，"
                                     "为负数时投标报价高于招标控制价。")));
    // Each chart is added only when ReportCharts returns a non-empty one.
    const Chart totals = ReportCharts::totals(book, facts.reference);
    if (!totals.isEmpty())
        section.blocks.push_back(chartBlock(totals, 170, 95));
    if (!facts.floatRates.empty()) {
        section.blocks.push_back(subheading(QStringLiteral("各单位工程报价浮动率")));
        Table units;
        units.headers = {QStringLiteral("投标人"), QStringLiteral("单位工程"),
                         QStringLiteral("投标报价（元）"), QStringLiteral("招标控制价（元）"),
                         QStringLiteral("报价浮动率（%）")};
        units.numeric = {false, false, true, true, true};
        // An empty unit marks a bid's overall figure and is shown as 合计.
        for (const Facts::FloatRate& rate : facts.floatRates)
            units.rows.push_back({bidOf(rate.bid),
                                  rate.unit.isEmpty() ? QStringLiteral("合计") : rate.unit,
                                  money(rate.bidTotal), money(rate.referenceTotal),
                                  rate.rate ? ReportGrid::formatNumber(*rate.rate, 2) : QString()});
        section.blocks.push_back(tableBlock(units));
    }
    const Chart projects = ReportCharts::unitProjectTotals(book, facts.reference);
    if (!projects.isEmpty())
        section.blocks.push_back(chartBlock(projects, 170, 95));
    return section;
}

Section arithmeticSection(const ReportBook& book, const Options& options) {
    Section section;
    section.heading = QStringLiteral("3 计算检查");
    const Rows rows(book, ArithmeticTab);
    // The count is the number of rows in the tab, one per mismatch.
    section.blocks.push_back(
        paragraph(QStringLiteral("合价与单价 × 工程量不符（超出小数位允许的误差）的项目共 %1 处。")
                      .arg(rows.count())));
    // No per-bid lines and no table when there are no mismatches.
    if (rows.count() == 0)
        return section;
    // The difference each bid's total would change by when its 合价 are corrected.
    QMap<QString, double> byBid;
    QStringList order;
    // Each difference is rounded to cents before it is added. For example, 计算合价 1234.565 becomes
    // 123457 and 合价 1234.50 becomes 123450, so 7 cents are added and the bid's line shows 0.07.
    for (int i = 0; i < rows.count(); ++i) {
        const QString bid = bidOf(rows.text(i, QStringLiteral("文件名称")));
        if (!byBid.contains(bid))
            order << bid;
        // In cents, so that the sum equals the rows' differences to the cent.
        byBid[bid] += std::llround(rows.number(i, QStringLiteral("计算合价")) * 100) -
                      std::llround(rows.number(i, QStringLiteral("合价")) * 100);
    }
    // Bids come in the order they first appear in the tab, not in the sorted order of the QMap.
    for (const QString& bid : std::as_const(order))
        section.blocks.push_back(paragraph(
            QStringLiteral("%1：合价更正后总价变化 %2 元。").arg(bid, money(byBid[bid] / 100.0))));
    // The fields are mapped in order to the headers, with 计算合价 shown as the corrected amount.
    Table table =
        gridTable(book, ArithmeticTab,
                  {QStringLiteral("文件名称"), QStringLiteral("项目编码"),
                   QStringLiteral("项目名称"), QStringLiteral("工程量"), QStringLiteral("单价"),
                   QStringLiteral("合价"), QStringLiteral("计算合价"), QStringLiteral("差额")},
                  {QStringLiteral("投标人"), QStringLiteral("项目编码"), QStringLiteral("项目名称"),
                   QStringLiteral("工程量"), QStringLiteral("单价"), QStringLiteral("报价合价"),
                   QStringLiteral("更正合价"), QStringLiteral("差额")},
                  {QStringLiteral("单价"), QStringLiteral("合价"), QStringLiteral("计算合价"),
                   QStringLiteral("差额")},
                  options.firstRows);
    // Column 3 is 工程量; it is right-aligned like the money columns but keeps its cell text.
    table.numeric[3] = true;
    addTable(section, std::move(table), ArithmeticTab);
    return section;
}

// The kinds of 控制价对比 about prices above the control price (section 5); its other kinds
// compare the bills with the tender bill (section 4).
bool isAboveControl(const QString& result) {
    // The suffix covers the three kinds referenceQuestion words: 单价超控制价, 单位工程总价超控制价 and 总价超控制价.
    return result.endsWith(QStringLiteral("超控制价"));
}

// The rows of 控制价对比 the pick keeps, counted by kind in the catalogue's order: "漏项 1 处，…".
std::pair<int, QString> countByKind(const ReportBook& book,
                                    const std::function<bool(const QString&)>& pick) {
    // Counts the kinds pick keeps, then orders them by the catalogue. For counts {增项: 3, 漏项: 1}
    // and a catalogue listing 漏项 before 增项, the result is total 4 with "漏项 1 处，增项 3 处".
    const Rows rows(book, ReferenceTab);
    QMap<QString, int> counts;
    for (int i = 0; i < rows.count(); ++i)
        if (const QString result = rows.text(i, QStringLiteral("检查结果")); pick(result))
            ++counts[result];
    QStringList order;
    const Rows catalogue(book, QStringLiteral("目录"));
    for (int i = 0; i < catalogue.count(); ++i)
        if (catalogue.text(i, QStringLiteral("报表位置")) == ReferenceTab)
            order << catalogue.text(i, QStringLiteral("检查项目"));
    // Kinds missing from the catalogue are added after it, in the QMap's key order.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (!order.contains(it.key()))
            order << it.key();
    QStringList parts;
    int total = 0;
    for (const QString& kind : std::as_const(order))
        if (counts.value(kind) > 0) {
            parts << QStringLiteral("%1 %2 处").arg(kind).arg(counts.value(kind));
            total += counts.value(kind);
        }
    return {total, parts.join(QStringLiteral("，"))};
}

// The bill items of a tab that compares a bid's bill with another (the majority's or the
// tender bill): the bid's quantity beside the other's, the rows `pick` keeps.
Table billTable(const ReportBook& book, const QString& tab, const QString& otherQuantity, int limit,
                const std::function<bool(const Rows&, int)>& pick) {
    // otherQuantity serves as both field and header. There are no money fields, so only quantities
    // are compared here.
    return gridTable(
        book, tab,
        {QStringLiteral("单位工程"), QStringLiteral("项目编码"), QStringLiteral("项目名称"),
         QStringLiteral("计量单位"), QStringLiteral("投标文件"), QStringLiteral("工程量"),
         otherQuantity, QStringLiteral("检查结果"), QStringLiteral("说明")},
        {QStringLiteral("单位工程"), QStringLiteral("项目编码"), QStringLiteral("项目名称"),
         QStringLiteral("单位"), QStringLiteral("投标人"), QStringLiteral("工程量"), otherQuantity,
         QStringLiteral("检查结果"), QStringLiteral("说明")},
        {}, limit, pick);
}

// The bills against the majority of the bidders (横向对比 without the deviating prices); with a
// reference only when there are such rows.
void addMajorityComparison(Section& section, const ReportBook& book, const Options& options,
                           bool withReference) {
    // Counts every result except DeviationResult. The parts below follow the QMap's key order, not
    // the catalogue's.
    const Rows rows(book, ComparisonTab);
    QMap<QString, int> counts;
    for (int i = 0; i < rows.count(); ++i)
        if (rows.text(i, QStringLiteral("检查结果")) != DeviationResult)
            ++counts[rows.text(i, QStringLiteral("检查结果"))];
    QStringList parts;
    int total = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        parts << QStringLiteral("%1 %2 处").arg(it.key()).arg(it.value());
        total += it.value();
    }
    // Alongside a reference, the subsection appears only when there is something to show. Without
    // one, a paragraph is written even when the count is zero.
    if (withReference) {
        if (total == 0)
            return;
        section.blocks.push_back(subheading(QStringLiteral("与多数投标人对比")));
    }
    section.blocks.push_back(paragraph(
        total == 0 ? QStringLiteral("各投标文件的清单与多数投标人一致（或投标文件少于三份）。")
                   : QStringLiteral("与多数投标人的清单不同之处共 %1 处：%2。")
                         .arg(total)
                         .arg(parts.join(QStringLiteral("，")))));
    if (total == 0)
        return;
    addTable(section,
             billTable(book, ComparisonTab, QStringLiteral("多数工程量"), options.firstRows,
                       [](const Rows& r, int i) {
                           return r.text(i, QStringLiteral("检查结果")) != DeviationResult;
                       }),
             ComparisonTab);
}

Section billsSection(const ReportBook& book, const Options& options) {
    Section section;
    // The presence of the 控制价对比 tab decides whether the bills are compared with the tender bill or
    // only with the majority of bidders.
    if (!Rows(book, ReferenceTab).exists()) {
        section.heading = QStringLiteral("4 清单与多数投标人对比");
        addMajorityComparison(section, book, options, false);
        return section;
    }
    // Against a reference the bills are compared with the tender bill it holds.
    section.heading = QStringLiteral("4 清单与招标清单对比");
    // Section 4 takes every kind that section 5 does not, so each 控制价对比 row is reported in exactly
    // one of the two.
    const auto notAbove = [](const QString& result) { return !isAboveControl(result); };
    const auto [total, parts] = countByKind(book, notAbove);
    section.blocks.push_back(
        paragraph(total == 0 ? QStringLiteral("各投标文件的清单与招标清单（招标控制价）一致。")
                             : QStringLiteral("与招标清单（招标控制价）不同之处共 %1 处：%2。")
                                   .arg(total)
                                   .arg(parts)));
    if (total > 0) {
        Table table = billTable(book, ReferenceTab, QStringLiteral("招标工程量"), options.firstRows,
                                [notAbove](const Rows& r, int i) {
                                    return notAbove(r.text(i, QStringLiteral("检查结果")));
                                });
        // Columns 5 and 6 are 工程量 and 招标工程量. They are reformatted to 2 decimals, and empty cells
        // stay empty.
        for (QStringList& row : table.rows)
            for (const int c : {5, 6})
                if (!row[c].isEmpty())
                    row[c] = ReportGrid::formatNumber(row[c].toDouble(), 2);
        table.numeric[5] = table.numeric[6] = true;
        addTable(section, std::move(table), ReferenceTab);
    }
    // The majority comparison still follows the tender-bill comparison under its own subheading.
    addMajorityComparison(section, book, options, true);
    return section;
}

// The item's prices in every bid as a chart for the document, with the control price when the
// reference has the item.
std::optional<Block> itemPriceChart(const Facts& facts, const QString& unit, const QString& code,
                                    const QString& name) {
    // No chart when the database gave no price callback, or when no bid priced the item in that
    // unit project.
    if (!facts.itemPrices)
        return std::nullopt;
    const auto prices = facts.itemPrices(unit, code);
    if (prices.empty())
        return std::nullopt;
    // The control price is added only when the callback exists and finds the item.
    const std::optional<double> control =
        facts.controlPrice ? facts.controlPrice(unit, code) : std::nullopt;
    return chartBlock(ReportCharts::itemPrices(unit + QStringLiteral(" ") + code +
                                                   QStringLiteral(" ") + name +
                                                   QStringLiteral(" 各投标人单价（元）"),
                                               prices, control),
                      150, 60);
}

// The prices above the control price: the whole bids, unit projects and items of 控制价对比
// above it, and the charts of the ten items above it by the largest amount, whose unit
// project and code go into `charted`.
void addAboveControl(Section& section, const ReportBook& book, const Facts& facts,
                     const Options& options, QSet<QString>& charted) {
    // Lists whole bids, unit projects and items priced above the control price. Up to ten items
    // are also charted, and their keys go into charted.
    section.blocks.push_back(subheading(QStringLiteral("高于招标控制价的报价")));
    const auto [total, parts] = countByKind(book, isAboveControl);
    section.blocks.push_back(paragraph(
        total == 0 ? QStringLiteral("各投标报价均未超过招标控制价。")
                   : QStringLiteral("高于招标控制价的共 %1 处：%2。").arg(total).arg(parts)));
    if (total == 0)
        return;
    Table table = gridTable(
        book, ReferenceTab,
        {QStringLiteral("投标文件"), QStringLiteral("单位工程"), QStringLiteral("项目编码"),
         QStringLiteral("项目名称"), QStringLiteral("单价"), QStringLiteral("控制价单价"),
         QStringLiteral("超出比例"), QStringLiteral("检查结果")},
        {QStringLiteral("投标人"), QStringLiteral("单位工程"), QStringLiteral("项目编码"),
         QStringLiteral("项目名称"), QStringLiteral("报价（元）"), QStringLiteral("控制价（元）"),
         QStringLiteral("超出（%）"), QStringLiteral("检查结果")},
        {QStringLiteral("单价"), QStringLiteral("控制价单价")}, options.firstRows,
        [](const Rows& r, int i) { return isAboveControl(r.text(i, QStringLiteral("检查结果"))); });
    // Column 6 is 超出比例, reformatted to 2 decimals when not empty.
    for (QStringList& row : table.rows)
        if (!row[6].isEmpty())
            row[6] = ReportGrid::formatNumber(row[6].toDouble(), 2);
    table.numeric[6] = true;
    addTable(section, std::move(table), ReferenceTab);
    const Rows rows(book, ReferenceTab);
    std::vector<std::pair<int, double>> items; // row, amount
    // Only item rows count here, with amount = 单价 × 工程量. The stable descending sort keeps ties in
    // row order before the list is cut to ten.
    for (int i = 0; i < rows.count(); ++i)
        if (rows.text(i, QStringLiteral("检查结果")) == QStringLiteral("单价超控制价"))
            items.emplace_back(i, rows.number(i, QStringLiteral("单价")) *
                                      rows.number(i, QStringLiteral("工程量")));
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (items.size() > 10)
        items.resize(10);
    for (const auto& [i, amount] : items) {
        const QString unit = rows.text(i, QStringLiteral("单位工程"));
        const QString code = rows.text(i, QStringLiteral("项目编码"));
        if (auto chart =
                itemPriceChart(facts, unit, code, rows.text(i, QStringLiteral("项目名称")))) {
            section.blocks.push_back(std::move(*chart));
            // The key joins unit project and code with a newline. It is added only when a chart
            // was drawn, and section 5 uses it to avoid drawing the same item twice.
            charted.insert(unit + u'\n' + code);
        }
    }
}

Section pricesSection(const ReportBook& book, const Facts& facts, const Options& options) {
    Section section;
    section.heading = QStringLiteral("5 单价分析");
    QSet<QString> charted; // unit project and code of the items drawn above
    // With a reference, the above-control part comes first and the deviations follow under their
    // own subheading.
    if (Rows(book, ReferenceTab).exists()) {
        addAboveControl(section, book, facts, options, charted);
        section.blocks.push_back(subheading(QStringLiteral("偏离均价的单价")));
    }
    const Rows rows(book, ComparisonTab);
    struct Deviation {
        int row;
        double amount;
    };
    std::vector<Deviation> deviations;
    // Amount = 单价 × 工程量, used to rank deviations and shown in the last column.
    for (int i = 0; i < rows.count(); ++i)
        if (rows.text(i, QStringLiteral("检查结果")) == DeviationResult)
            deviations.push_back({i, rows.number(i, QStringLiteral("单价")) *
                                         rows.number(i, QStringLiteral("工程量"))});
    // The count covers all deviating rows; the table note about the largest ten appears only when
    // there are more than ten.
    section.blocks.push_back(
        paragraph(QStringLiteral("单价偏离其他投标人均价超过设定比例的项目共 %1 处%2。")
                      .arg(deviations.size())
                      .arg(deviations.size() > 10
                               ? QStringLiteral("，下列按金额（单价 × 工程量）最大的 10 处")
                               : QString())));
    if (deviations.empty())
        return section;
    // Stable descending sort: equal amounts keep tab order, then the list is cut to ten.
    std::stable_sort(deviations.begin(), deviations.end(),
                     [](const Deviation& a, const Deviation& b) { return a.amount > b.amount; });
    if (deviations.size() > 10)
        deviations.resize(10);
    Table table;
    table.headers = {QStringLiteral("单位工程"),  QStringLiteral("项目编码"),
                     QStringLiteral("项目名称"),  QStringLiteral("投标人"),
                     QStringLiteral("单价"),      QStringLiteral("平均单价"),
                     QStringLiteral("偏差（%）"), QStringLiteral("金额")};
    table.numeric = {false, false, false, false, true, true, true, true};
    for (const Deviation& d : deviations)
        table.rows.push_back({rows.text(d.row, QStringLiteral("单位工程")),
                              rows.text(d.row, QStringLiteral("项目编码")),
                              rows.text(d.row, QStringLiteral("项目名称")),
                              bidOf(rows.text(d.row, QStringLiteral("投标文件"))),
                              rows.money(d.row, QStringLiteral("单价")),
                              rows.money(d.row, QStringLiteral("平均单价")),
                              rows.plain(d.row, QStringLiteral("偏差百分比"), 2), money(d.amount)});
    addTable(section, std::move(table), ComparisonTab);
    // Items already charted among the above-control prices are skipped, so each item is drawn once
    // in this section.
    for (const Deviation& d : deviations) {
        const QString unit = rows.text(d.row, QStringLiteral("单位工程"));
        const QString code = rows.text(d.row, QStringLiteral("项目编码"));
        if (charted.contains(unit + u'\n' + code))
            continue; // drawn among the prices above the control price
        if (auto chart =
                itemPriceChart(facts, unit, code, rows.text(d.row, QStringLiteral("项目名称"))))
            section.blocks.push_back(std::move(*chart));
    }
    return section;
}

Section collusionSection(const ReportBook& book, const Options& options) {
    Section section;
    section.heading = QStringLiteral("6 报价雷同迹象");
    const Rows rows(book, IdenticalTab);
    int flagged = 0;
    int pairs = 0;
    // Rows without 共同项数 are the screens of the totals below the pairs.
    QStringList screens;
    for (int i = 0; i < rows.count(); ++i) {
        // Rows without 共同项数 are not pairs. Their two name cells and note become a 总价筛查 paragraph,
        // and the rest of the row is ignored.
        if (!rows.has(i, QStringLiteral("共同项数"))) {
            screens << rows.text(i, QStringLiteral("投标文件一")) + QStringLiteral(" ") +
                           rows.text(i, QStringLiteral("投标文件二")) + QStringLiteral("：") +
                           rows.text(i, QStringLiteral("说明"));
            continue;
        }
        ++pairs;
        // The bool adds 1 for each pair whose result mentions 雷同.
        flagged += rows.text(i, QStringLiteral("检查结果")).contains(QStringLiteral("雷同"));
    }
    section.blocks.push_back(paragraph(
        QStringLiteral("两两比较的投标文件共 %1 对，标记为报价雷同的 %2 对。以下为迹象与数据，"
                       "不是结论。")
            .arg(pairs)
            .arg(flagged)));
    for (const QString& screen : screens)
        section.blocks.push_back(paragraph(QStringLiteral("总价筛查 ") + screen));
    const Chart map = ReportCharts::identicalPriceMap(book);
    if (!map.isEmpty())
        section.blocks.push_back(chartBlock(map, 150, 120));
    // No table when no pair is flagged, but the counts, screens and map are still shown.
    if (flagged == 0)
        return section;
    addTable(
        section,
        gridTable(
            book, IdenticalTab,
            {QStringLiteral("投标文件一"), QStringLiteral("投标文件二"), QStringLiteral("共同项数"),
             QStringLiteral("相同单价项数"), QStringLiteral("相同单价比例"),
             QStringLiteral("相同错误数"), QStringLiteral("相同错误")},
            {QStringLiteral("投标人一"), QStringLiteral("投标人二"), QStringLiteral("共同项数"),
             QStringLiteral("相同单价项数"), QStringLiteral("相同单价比例（%）"),
             QStringLiteral("相同错误数"), QStringLiteral("相同错误")},
            {}, options.firstRows,
            [](const Rows& r, int i) {
                return r.text(i, QStringLiteral("检查结果")).contains(QStringLiteral("雷同"));
            }),
        IdenticalTab);
    // addTable may add a more-rows paragraph after the table, so the table is either the last
    // block or the one before it.
    Table& table = section.blocks.back().type == Block::Type::Table
                       ? section.blocks.back().table
                       : section.blocks[section.blocks.size() - 2].table;
    // Seven flags for the seven fields. Column 4, 相同单价比例, is reformatted to 2 decimals.
    table.numeric = {false, false, true, true, true, true, false};
    for (QStringList& row : table.rows)
        row[4] = ReportGrid::formatNumber(row[4].toDouble(), 2);
    return section;
}

Section checksSection(const ReportBook& book, const Options& options) {
    Section section;
    section.heading = QStringLiteral("7 投标文件内部检查");
    const Rows catalogue(book, QStringLiteral("目录"));
    Table counts;
    counts.headers = {QStringLiteral("序号"), QStringLiteral("检查项目"),
                      QStringLiteral("报表位置"), QStringLiteral("错误数量")};
    counts.numeric = {true, false, false, true};
    // Takes at most seven catalogue rows, and only rows that have an ID.
    for (int i = 0; i < catalogue.count() && counts.rows.size() < 7; ++i)
        if (catalogue.has(i, QStringLiteral("ID")))
            counts.rows.push_back({catalogue.text(i, QStringLiteral("ID")),
                                   catalogue.text(i, QStringLiteral("检查项目")),
                                   catalogue.text(i, QStringLiteral("报表位置")),
                                   catalogue.text(i, QStringLiteral("错误数量"))});
    section.blocks.push_back(tableBlock(counts));
    // Each of the three tabs shows at most 15 rows, even when firstRows is larger.
    const int limit = std::min(options.firstRows, 15);
    section.blocks.push_back(subheading(UnitPriceTab));
    addTable(
        section,
        gridTable(book, UnitPriceTab,
                  {QStringLiteral("文件名称"), QStringLiteral("项目编码"),
                   QStringLiteral("项目名称"), QStringLiteral("计量单位"), QStringLiteral("单价"),
                   QStringLiteral("工程量"), QStringLiteral("合价"), QStringLiteral("检查结果")},
                  {QStringLiteral("投标人"), QStringLiteral("项目编码"), QStringLiteral("项目名称"),
                   QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("工程量"),
                   QStringLiteral("合价"), QStringLiteral("检查结果")},
                  {QStringLiteral("单价"), QStringLiteral("合价")}, limit),
        UnitPriceTab);
    section.blocks.push_back(subheading(MaterialTab));
    addTable(section,
             gridTable(book, MaterialTab,
                       {QStringLiteral("文件名称"), QStringLiteral("材料名称"),
                        QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("数量"),
                        QStringLiteral("合价"), QStringLiteral("检查结果")},
                       {QStringLiteral("投标人"), QStringLiteral("材料名称"),
                        QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("数量"),
                        QStringLiteral("合价"), QStringLiteral("检查结果")},
                       {QStringLiteral("单价"), QStringLiteral("合价")}, limit),
             MaterialTab);
    section.blocks.push_back(subheading(MeasureTab));
    addTable(
        section,
        gridTable(book, MeasureTab,
                  {QStringLiteral("文件名称"), QStringLiteral("项目编码"),
                   QStringLiteral("项目名称"), QStringLiteral("合价"), QStringLiteral("检查结果")},
                  {QStringLiteral("投标人"), QStringLiteral("项目编码"), QStringLiteral("项目名称"),
                   QStringLiteral("合价"), QStringLiteral("检查结果")},
                  {QStringLiteral("合价")}, limit),
        MeasureTab);
    return section;
}

// Questions shown per bidder or pair; the rest are counted in one sentence.
constexpr size_t QuestionsPerBidder = 200;

// Found pointers point into all, which must outlive the section's building. questions writes only
// the questions that are shown.
Section questionsSection(const std::vector<Found>& all, const Facts& facts, Questions& questions) {
    Section section;
    section.heading = QStringLiteral("8 需投标人澄清的问题");
    // The open findings of each bidder (or pair), in report order.
    QHash<QString, std::vector<const Found*>> byBid;
    QStringList others; // names that are no bid of the database, as they come
    size_t open = 0;
    // Open findings are grouped by Finding::bid, keeping collection order within each group.
    for (const Found& f : all)
        if (isOpen(f.finding)) {
            auto& mine = byBid[f.finding.bid];
            // Every name is recorded the first time it is seen, so others holds all names in
            // first-seen order.
            if (mine.empty())
                others << f.finding.bid;
            mine.push_back(&f);
            ++open;
        }
    section.blocks.push_back(paragraph(
        QStringLiteral("需澄清或尚未审定的发现共 %1 项，每项一问，请投标人书面答复。").arg(open)));
    // Bidders in import order, then pairs and any other names as they come.
    QStringList order;
    // Database bids go through bidOf so they match Finding::bid, which bidIn also builds with
    // bidOf. Names with no open findings are skipped below.
    for (const QString& bid : facts.bids)
        order << bidOf(bid);
    for (const QString& name : std::as_const(others))
        if (!order.contains(name))
            order << name;
    // Question numbers run on across all bidders, not from 1 per bidder.
    int number = 0;
    for (const QString& bid : std::as_const(order)) {
        const auto found = byBid.constFind(bid);
        if (found == byBid.constEnd())
            continue;
        const std::vector<const Found*>& mine = *found;
        section.blocks.push_back(subheading(bid + QStringLiteral("（%1 项）").arg(mine.size())));
        // A bidder with very many findings gets its first questions here and the rest in the
        // workbook, so the document stays readable on the largest tenders.
        const size_t shown = std::min(mine.size(), QuestionsPerBidder);
        // Questions are written only here, for the first shown findings, which keeps large tenders
        // from writing tens of thousands of unused questions.
        for (size_t k = 0; k < shown; ++k)
            section.blocks.push_back(
                paragraph(QStringLiteral("问题 %1：").arg(++number) + questions.of(*mine[k])));
        if (mine.size() > shown)
            section.blocks.push_back(paragraph(
                QStringLiteral("另有 %1 项同样需要澄清，未在此列出，见导出的分析表工作簿。")
                    .arg(mine.size() - shown)));
    }
    return section;
}

Section verdictSection(const std::vector<Found>& all) {
    Section section;
    section.heading = QStringLiteral("9 审定情况统计");
    const std::vector<Verdict> verdicts = {Verdict::Confirmed, Verdict::Excluded,
                                           Verdict::NeedsClarification, Verdict::Unreviewed};
    // Counted per tab and kind: 横向对比 and 控制价对比 both know an 增项, which are not the same.
    QStringList kinds; // tab + "/" + kind, in the order they come
    QMap<QString, std::array<int, 4>> counts;
    QMap<QString, QStringList> tabsOfKind;
    for (const Found& found : all) {
        const Finding& f = found.finding;
        const QString& tab = findingSources()[found.source].tab;
        // Counts use tab and kind together, so the same kind from two tabs gets two rows.
        const QString key = tab + u'/' + f.kind;
        if (!kinds.contains(key))
            kinds << key;
        // Records which tabs each kind came from, so the label can name the tab only when a kind
        // is shared.
        if (!tabsOfKind[f.kind].contains(tab))
            tabsOfKind[f.kind] << tab;
        auto& c = counts[key];
        // The verdict's place in the list above picks its column.
        c[static_cast<size_t>(std::find(verdicts.begin(), verdicts.end(), f.verdict) -
                              verdicts.begin())]++;
    }
    Table table;
    table.headers = {QStringLiteral("发现类别")};
    for (Verdict v : verdicts)
        table.headers << verdictText(v);
    table.headers << QStringLiteral("合计");
    // Six flags: the kind label, four verdict columns and the total.
    table.numeric = {false, true, true, true, true, true};
    std::array<int, 4> sum{};
    for (const QString& key : std::as_const(kinds)) {
        // section(u'/', 1) takes everything after the first slash, so a kind containing a slash
        // stays whole.
        const QString kind = key.section(u'/', 1);
        // Example: 增项 found in both 横向对比 and 控制价对比 is labelled 增项（横向对比） and 增项（控制价对比）.
        QStringList row{tabsOfKind[kind].size() > 1
                            ? kind + QStringLiteral("（") + key.section(u'/', 0, 0) +
                                  QStringLiteral("）")
                            : kind};
        const auto& c = counts[key];
        for (size_t k = 0; k < 4; ++k) {
            row << QString::number(c[k]);
            sum[k] += c[k];
        }
        row << QString::number(c[0] + c[1] + c[2] + c[3]);
        table.rows.push_back(row);
    }
    // The last row sums each verdict column over all kinds.
    QStringList total{QStringLiteral("合计")};
    for (size_t k = 0; k < 4; ++k)
        total << QString::number(sum[k]);
    total << QString::number(sum[0] + sum[1] + sum[2] + sum[3]);
    table.rows.push_back(total);
    // Counts every finding, closed ones included, unlike section 8.
    section.blocks.push_back(paragraph(QStringLiteral("发现共 %1 项。").arg(all.size())));
    section.blocks.push_back(tableBlock(table));
    return section;
}

} // namespace

Content build(const ReportBook& book, const Facts& facts, const Options& options) {
    Content content;
    content.cover.title = QStringLiteral("清标报告");
    content.cover.lines = {
        QStringLiteral("工程名称：") + facts.project,
        QStringLiteral("招标人：") + facts.tenderer,
    };
    // The reference line appears on the cover only when the reference was read.
    if (facts.reference)
        content.cover.lines << QStringLiteral("招标控制价：") + facts.reference->name;
    content.cover.lines << QStringList{
        QStringLiteral("报告日期：") + options.date.toString(QStringLiteral("yyyy年M月d日")),
        QStringLiteral("审查人：") + options.reviewer,
        QStringLiteral("程序版本：") + options.programVersion,
    };
    // Collected once and shared by sections 8 and 9. questions stays empty until section 8 asks
    // for the questions it shows.
    const std::vector<Found> all = collect(book);
    Questions questions(book);
    // Sections are added in their numbered order, 1 to 9, whether or not a section has content.
    content.sections.push_back(overviewSection(book, facts));
    content.sections.push_back(totalsSection(book, facts));
    content.sections.push_back(arithmeticSection(book, options));
    content.sections.push_back(billsSection(book, options));
    content.sections.push_back(pricesSection(book, facts, options));
    content.sections.push_back(collusionSection(book, options));
    content.sections.push_back(checksSection(book, options));
    content.sections.push_back(questionsSection(all, facts, questions));
    content.sections.push_back(verdictSection(all));
    return content;
}

namespace {

// Font family set on every text format, on each document's default font and on the PDF footer.
const QString Family = QStringLiteral("Noto Sans CJK SC");

// Each run of text carries its own family, size and weight instead of relying on the document
// default.
QTextCharFormat textFormat(qreal points, bool bold = false) {
    QTextCharFormat format;
    format.setFontFamilies({Family});
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// One header row, which the layout can repeat when a table spans pages. Borders are collapsed and
// the table spans the full text width.
void writeTable(QTextCursor& cursor, const Table& table) {
    const int columns = static_cast<int>(table.headers.size());
    // One row for the headers plus one per data row.
    const int rows = static_cast<int>(table.rows.size()) + 1;
    QTextTableFormat format;
    format.setHeaderRowCount(1);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorder(0.5);
    format.setBorderCollapse(true);
    format.setBorderBrush(QColor(0x80, 0x80, 0x80));
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextTable* t = cursor.insertTable(rows, columns, format);
    const QTextCharFormat head = textFormat(8, true);
    const QTextCharFormat body = textFormat(8);
    QTextBlockFormat left, right, centre;
    right.setAlignment(Qt::AlignRight);
    centre.setAlignment(Qt::AlignCenter);
    QTextCharFormat headCell;
    headCell.setBackground(QColor(0xe8, 0xee, 0xf4));
    // Header cells are shaded, centred and bold.
    for (int c = 0; c < columns; ++c) {
        QTextTableCell cell = t->cellAt(0, c);
        cell.setFormat(headCell);
        QTextCursor at = cell.firstCursorPosition();
        at.setBlockFormat(centre);
        at.insertText(table.headers[c], head);
    }
    for (int r = 1; r < rows; ++r) {
        const QStringList& row = table.rows[static_cast<size_t>(r - 1)];
        // A row shorter than the headers leaves its trailing cells empty, and a longer one is cut
        // at the header count.
        for (int c = 0; c < columns && c < row.size(); ++c) {
            QTextCursor at = t->cellAt(r, c).firstCursorPosition();
            // Columns without a numeric flag, or beyond the flag list, stay left-aligned.
            const bool numeric = c < static_cast<int>(table.numeric.size()) && table.numeric[c];
            if (numeric)
                at.setBlockFormat(right);
            at.insertText(row[c], body);
        }
    }
    // Moves the cursor out of the table, so the next insertBlock goes after it rather than into
    // its last cell.
    cursor.movePosition(QTextCursor::End);
}

// pageBreak is used only for the single ODT document. imageNumber is shared across calls, so image
// resource names stay unique in each document.
void writeSection(QTextCursor& cursor, QTextDocument& document, const Section& section,
                  bool pageBreak, int& imageNumber) {
    QTextBlockFormat heading;
    heading.setTopMargin(6);
    heading.setBottomMargin(6);
    heading.setHeadingLevel(1);
    if (pageBreak)
        heading.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(heading);
    // Headings are level 1 and subheadings level 2, which writers can use for an outline.
    cursor.insertText(section.heading, textFormat(14, true));
    QTextBlockFormat text;
    text.setTopMargin(2);
    text.setBottomMargin(2);
    text.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
    for (const Block& block : section.blocks) {
        switch (block.type) {
        case Block::Type::Paragraph:
            cursor.insertBlock(text);
            cursor.insertText(block.text, textFormat(10));
            break;
        case Block::Type::Subheading: {
            QTextBlockFormat sub = text;
            sub.setTopMargin(8);
            sub.setHeadingLevel(2);
            cursor.insertBlock(sub);
            cursor.insertText(block.text, textFormat(11, true));
            break;
        }
        case Block::Type::Table:
            // A spacing block precedes each table, which is then inserted at the cursor.
            cursor.insertBlock(text);
            writeTable(cursor, block.table);
            break;
        case Block::Type::Chart: {
            QTextBlockFormat centred = text;
            centred.setAlignment(Qt::AlignCenter);
            cursor.insertBlock(centred);
            // Names run chart1.png, chart2.png and so on, and register the image under that name.
            const QString name = QStringLiteral("chart%1.png").arg(++imageNumber);
            document.addResource(QTextDocument::ImageResource, QUrl(name), block.image);
            QTextImageFormat image;
            image.setName(name);
            // Same 96 pixels per inch as chartBlock. The height follows the image's aspect ratio,
            // and max(1, …) avoids dividing by a zero width.
            image.setWidth(block.widthMm / 25.4 * 96);
            image.setHeight(block.widthMm / 25.4 * 96 * block.image.height() /
                            std::max(1, block.image.width()));
            cursor.insertImage(image);
            break;
        }
        }
    }
}

void writeCover(QTextCursor& cursor, const Cover& cover) {
    QTextBlockFormat title;
    title.setAlignment(Qt::AlignCenter);
    title.setTopMargin(180);
    title.setBottomMargin(60);
    // Sets the format of the first block instead of inserting one, so no empty block comes before
    // the title.
    cursor.setBlockFormat(title);
    cursor.insertText(cover.title, textFormat(28, true));
    QTextBlockFormat line;
    line.setAlignment(Qt::AlignCenter);
    line.setTopMargin(8);
    for (const QString& text : cover.lines) {
        cursor.insertBlock(line);
        cursor.insertText(text, textFormat(13));
    }
}

std::unique_ptr<QTextDocument> newDocument() {
    auto document = std::make_unique<QTextDocument>();
    QFont font(Family);
    font.setPointSizeF(10);
    document->setDefaultFont(font);
    // The margin is 0 because page margins come from the QPageLayout in write.
    document->setDocumentMargin(0);
    return document;
}

// A part of the PDF: the cover, or a run of sections of one orientation.
struct Part {
    std::unique_ptr<QTextDocument> document;
    // Orientation of every page of the part.
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Filled in after layout so the total is known before any page is painted.
    int pages = 0;
};

} // namespace

// For ODT: one document with each section starting on a new page.
std::unique_ptr<QTextDocument> textDocument(const Content& content) {
    auto document = newDocument();
    QTextCursor cursor(document.get());
    writeCover(cursor, content.cover);
    int images = 0;
    for (const Section& section : content.sections)
        writeSection(cursor, *document, section, true, images);
    return document;
}

// The ODT is written first, and a failure there returns before any PDF is started. With both paths
// empty, nothing is written and the default result is returned.
WriteResult write(const Content& content, const QString& pdfPath, const QString& odtPath) {
    WriteResult result;
    // Sets an error outcome and returns a copy of the result, so every early return carries the
    // message.
    auto failed = [&result](const QString& text) {
        result.outcome =
            Outcome::failed(Notice{PromptIcon::Error, QStringLiteral("错误提示"), text});
        return result;
    };
    if (!odtPath.isEmpty()) {
        SafeFile file(odtPath);
        // The writer writes into the SafeFile's device, and commit is called only after the writer
        // succeeds.
        if (!file.open())
            return failed(QStringLiteral("无法写入报告：") + file.errorText());
        const auto document = textDocument(content);
        QTextDocumentWriter writer(file.device(), "odf");
        if (!writer.write(document.get()))
            return failed(QStringLiteral("无法写入报告：") + odtPath);
        if (!file.commit())
            return failed(QStringLiteral("无法写入报告：") + file.errorText());
    }
    if (pdfPath.isEmpty())
        return result;
    SafeFile file(pdfPath);
    if (!file.open())
        return failed(QStringLiteral("无法写入报告：") + file.errorText());
    QPdfWriter writer(file.device());
    // 300 dots per inch; the pixel sizes of the page layouts below follow it.
    writer.setResolution(300);
    writer.setTitle(content.cover.title);
    writer.setCreator(QStringLiteral("Veredo 标书检查"));
    // Left, top, right and bottom, with the larger bottom margin leaving room for the footer.
    const QMarginsF margins(18, 18, 18, 22); // millimetres; the page number sits below
    auto layoutFor = [&](QPageLayout::Orientation orientation) {
        return QPageLayout(QPageSize(QPageSize::A4), orientation, margins, QPageLayout::Millimeter);
    };
    // The cover and each run of sections with one orientation are laid out apart, so that a
    // wide table gets landscape pages; pages are counted before any is drawn.
    std::vector<Part> parts;
    {
        // The cover is its own part, always portrait.
        Part cover;
        cover.document = newDocument();
        QTextCursor cursor(cover.document.get());
        writeCover(cursor, content.cover);
        parts.push_back(std::move(cover));
    }
    int images = 0;
    // Each section becomes its own part, so each starts on a new page with the orientation its
    // tables asked for.
    for (const Section& section : content.sections) {
        const auto orientation = section.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        Part part;
        part.document = newDocument();
        part.orientation = orientation;
        QTextCursor cursor(part.document.get());
        cursor.movePosition(QTextCursor::End);
        // No page break is needed, since every part begins on its own page.
        writeSection(cursor, *part.document, section, false, images);
        parts.push_back(std::move(part));
    }
    int total = 0;
    // The writer is set as each document's paint device so text is measured at its resolution. The
    // page size is the layout's paint rect, so pageCount gives printed pages.
    for (Part& part : parts) {
        const QPageLayout layout = layoutFor(part.orientation);
        const QRect paint = layout.paintRectPixels(writer.resolution());
        part.document->documentLayout()->setPaintDevice(&writer);
        part.document->setPageSize(QSizeF(paint.size()));
        part.pages = part.document->pageCount();
        total += part.pages;
    }
    // The first part's layout is set before painter.begin, since begin opens the first page.
    writer.setPageLayout(layoutFor(parts.front().orientation));
    QPainter painter;
    if (!painter.begin(&writer))
        return failed(QStringLiteral("无法写入报告：") + pdfPath);
    int page = 0;
    QFont footer(Family);
    footer.setPointSizeF(9);
    for (Part& part : parts) {
        const QPageLayout layout = layoutFor(part.orientation);
        const QRect paint = layout.paintRectPixels(writer.resolution());
        const QRect full = layout.fullRectPixels(writer.resolution());
        for (int p = 0; p < part.pages; ++p) {
            if (page > 0) {
                // Later pages set their part's layout before newPage, so each page takes its
                // part's orientation.
                writer.setPageLayout(layout);
                writer.newPage();
            }
            ++page;
            painter.save();
            // Page p of a part is the slice from p·H to (p+1)·H of the laid-out document, where H
            // is the paint height. Translating and clipping draw only that slice.
            const QRectF view(0, p * paint.height(), paint.width(), paint.height());
            painter.translate(0, -view.top());
            painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            part.document->documentLayout()->draw(&painter, context);
            // The painter is restored before the footer, so the footer is drawn in page
            // coordinates without the translation or clip.
            painter.restore();
            painter.setFont(footer);
            painter.setPen(QColor(0x40, 0x40, 0x40));
            // below is the space from the paint rect's bottom to the page edge, less the top
            // margin. The footer sits in a strip below the text area.
            const qreal below = full.height() - paint.bottom() - paint.top();
            painter.drawText(QRectF(0, paint.height() + below * 0.2, paint.width(), below * 0.5),
                             Qt::AlignCenter,
                             QStringLiteral("第 %1 页  共 %2 页").arg(page).arg(total));
        }
    }
    // The painter is ended before commit so the PDF is complete when it is committed.
    painter.end();
    if (!file.commit())
        return failed(QStringLiteral("无法写入报告：") + file.errorText());
    // The page count includes the cover; it is set only when the PDF is written.
    result.pages = total;
    return result;
}

WriteResult writeReport(const ReportBook& book, const QString& database, const Options& options,
                        const QString& pdfPath, const QString& odtPath) {
    // Reads the facts, builds the content and writes the files in one call. A database that cannot
    // be opened still gives a report built from the book alone.
    return write(build(book, readFacts(database), options), pdfPath, odtPath);
}

} // namespace ReviewReport
