#pragma once

#include "outcome.h"
#include "reportcharts.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Progress;
class ReportBook;
class QTextDocument;

// The review report (清标报告): one document built from a check database and its report tabs
// as loaded, written as PDF (A4, CJK fonts embedded, page numbers, table headings repeated on
// every page, wide tables on landscape pages) and as ODT for editing.
namespace ReviewReport {

// A verdict on one finding. Without a verdict every finding is 未审 (not yet judged).
enum class Verdict { Unreviewed, Confirmed, Excluded, NeedsClarification };
QString verdictText(Verdict verdict);

// One finding of the reports: which bid, what kind, the sentence of its question.
struct Finding {
    QString key;      // stable within the database: tab, bid, item, row
    QString bid;      // the bidder's short name; two names joined by "、" for a pair
    QString kind;     // the check or analysis that found it
    QString question; // one plain sentence: the item, the values, what to explain
    Verdict verdict = Verdict::Unreviewed;
};

// Every finding of the report tabs in report order (the checks inside each bid, 计算检查,
// 横向对比, 雷同分析, 控制价对比), each with its question and verdict. verdictOf gives a finding's
// verdict; without it the verdict is the one the row shows in 审查结论 (the load adds that column
// when the check database holds verdicts), else 未审.
std::vector<Finding> findings(const ReportBook& book,
                              const std::function<Verdict(const Finding&)>& verdictOf = {});
// The findings the bidders are asked about: those marked 需澄清, and those not yet judged.
bool isOpen(const Finding& finding);

// One table of the document: headings, the rows shown and how many more rows the workbook has.
struct Table {
    QStringList headers;
    std::vector<QStringList> rows;
    std::vector<bool> numeric; // per column: right-aligned
    int moreRows = 0;
    bool wide() const { return headers.size() > 7; }
};

// A block of a section, in order.
struct Block {
    enum class Type { Paragraph, Subheading, Table, Chart };
    Type type = Type::Paragraph;
    QString text;
    Table table;
    QImage image; // a chart at twice its size on the page
    double widthMm = 0;
};

struct Section {
    QString heading;
    bool landscape = false; // its tables are wide: laid out on landscape pages
    std::vector<Block> blocks;
};

struct Cover {
    QString title;
    QStringList lines; // project, tenderer, date, reviewer, program version
};

struct Content {
    Cover cover;
    std::vector<Section> sections;
};

struct Options {
    QString reviewer;
    QDate date;
    QString programVersion;
    int firstRows = 30; // rows of a long table shown in the document
};

// The facts of the check database the tabs do not hold: project and tenderer from
// 工程项目简介表, the bids and the unit projects, and the bill items' unit prices for the
// price charts. A database that cannot be read gives empty facts.
struct Facts {
    QString project;
    QString tenderer;
    QStringList bids;         // file names in import order
    QStringList unitProjects; // names, in the order they first appear
    bool hasReference = false;
    // The reference (the tenderer's control price) when the check was made against one: its
    // file name, its total and its unit projects' totals.
    std::optional<ReportCharts::Reference> reference;
    // 报价浮动率 of every bid and of its unit projects the reference has (unit '' for the bid).
    struct FloatRate {
        QString bid;
        QString unit;
        double bidTotal = 0;
        double referenceTotal = 0;
        std::optional<double> rate;
    };
    std::vector<FloatRate> floatRates;
    // The unit price of an item in every bid that prices it: bid file -> price.
    std::function<std::vector<std::pair<QString, double>>(const QString& unitProject,
                                                          const QString& code)>
        itemPrices;
    // The reference's unit price of an item (the unit project under a bid's name for it);
    // none without a reference or when it does not have the item.
    std::function<std::optional<double>(const QString& unitProject, const QString& code)>
        controlPrice;
};
Facts readFacts(const QString& database);

// The content of the report.
Content build(const ReportBook& book, const Facts& facts, const Options& options);

// The document as QTextDocument, landscape sections included (the ODT form).
std::unique_ptr<QTextDocument> textDocument(const Content& content);

struct WriteResult {
    Outcome outcome;
    int pages = 0; // of the PDF
};
// Writes the PDF and/or the ODT (an empty path skips one) through safe files.
WriteResult write(const Content& content, const QString& pdfPath, const QString& odtPath);

// readFacts + build + write for one check database loaded into the book.
WriteResult writeReport(const ReportBook& book, const QString& database, const Options& options,
                        const QString& pdfPath, const QString& odtPath);

} // namespace ReviewReport
