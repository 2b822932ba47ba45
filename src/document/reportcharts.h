#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QPainter;
class ReportBook;
class ReportGrid;

// A chart of the reports as data, drawn by paintChart() alike on screen, in an image, in an
// SVG file and on a document's page. The data come from the report grids as shown (after the
// tolerance and any filter), so a chart always follows its tab.
struct Chart {
    enum class Kind {
        Bars,        // one bar per category (values[0]), ranked as given, labelled
        GroupedBars, // per category one bar per series side by side (values[series][category])
        HeatMap,     // a square of cells over names x names (cells), flagged pairs outlined
        Dots,        // one dot per category (values[0]) with the mean
    };
    struct Line {
        QString label;
        double value = 0;
        QColor colour;
    };
    Kind kind = Kind::Bars;
    QString title;
    QStringList categories;
    QStringList series;                      // GroupedBars: one name per series
    int referenceSeries = -1;                // GroupedBars: the control price's series
    std::vector<std::vector<double>> values; // [series][category]
    QStringList barNotes;                    // Bars: a second line under a bar's amount
    int decimals = 2;                        // Bars: decimals of the amounts written on bars
    std::vector<Line> lines;                 // Bars and Dots: mean, control price
    // HeatMap: the share (0..100) of a pair of names, -1 where no pair was analysed; the
    // matrix is symmetric and its diagonal is -1.
    QStringList names;
    std::vector<std::vector<double>> cells;
    std::vector<std::pair<int, int>> flagged; // (i, j) with i < j

    bool isEmpty() const;
};

// What paintChart drew, for callers that point at a part of it (and for tests).
struct ChartGeometry {
    std::vector<QRectF> bars;     // every bar or dot, in the order of the data
    std::vector<QRectF> outlined; // the outlined cells of a heat map (flagged pairs)
    std::vector<double> lines;    // the y of every line (mean, control price), in order
};

namespace ReportCharts {

// The grid column that holds the field (the reports are read by what their columns are
// called), or 0.
int fieldColumn(const ReportGrid& grid, const QString& field);

// A bidder's short name: the bid's file name without its folder and extension.
QString bidderName(const QString& bidFile);

// The figures of a reference (the tenderer's control price) beside the bids.
struct Reference {
    double total = 0; // 含税总计 of the reference
    QString name;     // its file name
    // 含税总计 per unit project, under the reference's names for them.
    std::vector<std::pair<QString, double>> units;
};

// A unit project's name as the analyses against the reference compare it: without the blanks
// around it, full-width characters as half-width.
QString unitProjectKey(const QString& name);

// The control price of 总价表 (its row 招标控制价, which a check against a reference adds),
// else the reference's total when one is given.
std::optional<double> controlTotal(const ReportBook& book,
                                   const std::optional<Reference>& reference = std::nullopt);

// The bids' totals (总价表) ranked from the lowest, each bar labelled with its amount and,
// with a control price, its 报价浮动率 ((1 − total ÷ control price) × 100, as 总价表 shows it
// when it has the column); lines for the mean and the control price. Empty when the book
// holds no totals.
Chart totals(const ReportBook& book, const std::optional<Reference>& reference = std::nullopt);
// Per unit project (总价明细表), every bid's 含税总计 side by side; bidders in a stable order;
// with a reference, its unit projects' control prices as the first series.
Chart unitProjectTotals(const ReportBook& book,
                        const std::optional<Reference>& reference = std::nullopt);
// Every pair of bids of 雷同分析: the share of identical prices; pairs marked 报价雷同
// outlined; bidders sorted by name so the order never depends on the rows shown.
Chart identicalPriceMap(const ReportBook& book);
// Per bidder, the rows of 综合单价检查 as shown (after the tolerance): every bid of 总价表,
// bidders sorted by name.
Chart unitPriceFindings(const ReportBook& book);
// One item's unit price in every bid as dots with the mean (and the control price).
Chart itemPrices(const QString& title, const std::vector<std::pair<QString, double>>& prices,
                 std::optional<double> controlPrice = std::nullopt);

// The charts of the 图表 tab, in order: the totals, the unit projects, the rows of
// 综合单价检查 per bidder, the heat map (the empty ones left out).
std::vector<Chart> overview(const ReportBook& book,
                            const std::optional<Reference>& reference = std::nullopt);

// The font the charts write with: a CJK sans-serif font.
QString fontFamily();

// Draws the chart into the rectangle.
ChartGeometry paintChart(QPainter& painter, const QRectF& area, const Chart& chart);
// The chart as an image of the given size in pixels (white background).
QImage renderImage(const Chart& chart, const QSize& size, qreal scale = 1.0);
// Writes the chart as a PNG or SVG file (by the name's ending) through a safe file; an empty
// text when written, else the reason.
QString save(const Chart& chart, const QString& path, const QSize& size = QSize(960, 540));

} // namespace ReportCharts
