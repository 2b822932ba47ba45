/*
 * Builds chart descriptions from the report workbook's grids and paints them with QPainter, either
 * into images or into SVG and PNG files. The builders find columns by field name through
 * fieldColumn() and turn rows into a Chart of categories, series values, reference lines and bar
 * notes. A missing sheet or column yields an empty chart. paintChart() draws the title and then
 * dispatches on Chart::Kind to one painter, which lays out its axis, bars, dots or cells and
 * returns the rectangles it drew as ChartGeometry. save() writes through SafeFile and returns an
 * error text, or an empty string on success.
 */
#include "reportcharts.h"

#include "reportbook.h"
#include "reportgrid.h"
#include "safefile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

QString money(double value) {
    return ReportGrid::formatNumber(value, 2, true);
}

// The row of 总价表 (and the series of a chart) that holds the control price.
const QString ControlRow = QStringLiteral("招标控制价");

const QColor BarColour(0x3a, 0x6e, 0xa5);
const QColor MeanColour(0xd0, 0x80, 0x00);
const QColor ControlColour(0xc0, 0x20, 0x20);
const QColor AxisColour(0x60, 0x60, 0x60);
const QColor FlagColour(0xd0, 0x00, 0x00);

// Series colours of grouped bars: distinct hues, repeated after twelve.
QColor seriesColour(int i) {
    static const QColor colours[] = {
        QColor(0x3a, 0x6e, 0xa5), QColor(0xe0, 0x8a, 0x2c), QColor(0x4f, 0x9d, 0x5a),
        QColor(0xc2, 0x4b, 0x4b), QColor(0x8a, 0x6b, 0xb8), QColor(0x8c, 0x6a, 0x4f),
        QColor(0xd9, 0x7a, 0xb5), QColor(0x7f, 0x7f, 0x7f), QColor(0xb5, 0xb5, 0x2e),
        QColor(0x2e, 0xb5, 0xc2), QColor(0x1f, 0x3f, 0x7f), QColor(0x9f, 0x4f, 0x1f)};
    return colours[i % 12];
}

// A series' colour: the control price's in its own, the bidders' as without it.
QColor seriesColourOf(const Chart& chart, int s) {
    if (s == chart.referenceSeries)
        return ControlColour;
    // The reference series is left out of the palette count, so bidders keep the same colours with
    // or without a control series. With referenceSeries 0, series 1 takes seriesColour(0).
    return seriesColour(chart.referenceSeries >= 0 && s > chart.referenceSeries ? s - 1 : s);
}

// A "nice" step for an axis from 0 to top with about five ticks.
double niceStep(double top) {
    if (top <= 0)
        return 1;
    const double raw = top / 5;
    // For top 730: raw is 146 and the magnitude is 10^2 = 100. The first multiple not below 146 is
    // 2 × 100, so the step is 200.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * magnitude)
            return m * magnitude;
    return 10 * magnitude;
}

QString axisText(double value) {
    const double a = std::fabs(value);
    // Large values are shortened with the 亿 or 万 unit and keep one decimal only below ten units.
    // 32000 becomes 3.2 with 万, 250000 becomes 25 with 万, and a fraction below ten such as 2.5
    // keeps two decimals.
    if (a >= 1e8)
        return ReportGrid::formatNumber(value / 1e8, a >= 1e9 ? 0 : 1) + QStringLiteral("亿");
    if (a >= 1e4)
        return ReportGrid::formatNumber(value / 1e4, a >= 1e5 ? 0 : 1) + QStringLiteral("万");
    return ReportGrid::formatNumber(value, a < 10 && value != std::floor(value) ? 2 : 0);
}

QFont chartFont(qreal pointSize, bool bold = false) {
    QFont font(ReportCharts::fontFamily());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// The title at the top; returns the area below it.
QRectF drawTitle(QPainter& painter, const QRectF& area, const QString& title) {
    painter.setFont(chartFont(11, true));
    painter.setPen(Qt::black);
    // The title band is 1.6 line heights tall; everything below it is returned as the chart body.
    const qreal h = QFontMetricsF(painter.font()).height() * 1.6;
    painter.drawText(QRectF(area.left(), area.top(), area.width(), h), Qt::AlignCenter, title);
    return area.adjusted(0, h, 0, 0);
}

// Value axis from 0 (or below, for negative values) to the top; returns the y of a value.
struct ValueAxis {
    double low = 0;
    double high = 1;
    QRectF plot;
    // Maps low to the plot's bottom and high to its top linearly. drawValueAxis guarantees high >
    // low, so there is never a division by zero.
    double y(double v) const { return plot.bottom() - (v - low) / (high - low) * plot.height(); }
};

// minimumStep keeps the ticks of counts on whole numbers.
ValueAxis drawValueAxis(QPainter& painter, const QRectF& plot, double low, double high,
                        bool fromZero, double minimumStep = 0) {
    ValueAxis axis;
    axis.plot = plot;
    // Lowering low to zero makes bars grow from zero; a negative low is kept so negative values
    // still fit.
    if (fromZero)
        low = std::min(0.0, low);
    double step = niceStep(std::max(high - low, 1e-9));
    if (!fromZero) {
        // A floating axis is padded by 15% of the range or 2% of |high|, whichever is larger, so
        // equal values still span a range. The step is then recomputed over the padded range.
        // Totals passed as 900000..1200000 pad by 45000 to 855000..1245000, giving a step of
        // 100000.
        const double pad = std::max((high - low) * 0.15, std::fabs(high) * 0.02 + 1e-9);
        low -= pad;
        high += pad;
        step = niceStep(high - low);
    }
    // Charts of counts pass minimumStep 1, which keeps ticks off fractions such as 0.5.
    step = std::max(step, minimumStep);
    axis.low = std::floor(low / step) * step;
    // Both ends snap to whole steps, with 8% headroom above the top for the labels over bars.
    // Continuing the example, low becomes 800000 and 1245000 × 1.08 rounds up to 1400000.
    axis.high = std::ceil(high * 1.08 / step) * step;
    if (axis.high <= axis.low)
        axis.high = axis.low + step;
    painter.setFont(chartFont(7.5));
    const QFontMetricsF metrics(painter.font());
    // The half-step tolerance keeps the top tick from being lost to floating-point accumulation.
    for (double v = axis.low; v <= axis.high + step / 2; v += step) {
        const double y = axis.y(v);
        painter.setPen(QPen(QColor(0xe4, 0xe4, 0xe4), 0));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(AxisColour);
        painter.drawText(QRectF(plot.left() - 70, y - metrics.height() / 2, 66, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, axisText(v));
    }
    painter.setPen(QPen(AxisColour, 0));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    // The baseline is drawn at zero, or at the axis bottom when the axis starts above zero.
    painter.drawLine(QPointF(plot.left(), axis.y(std::max(0.0, axis.low))),
                     QPointF(plot.right(), axis.y(std::max(0.0, axis.low))));
    return axis;
}

void drawLines(QPainter& painter, const ValueAxis& axis, const std::vector<Chart::Line>& lines,
               ChartGeometry& geometry) {
    painter.setFont(chartFont(7.5));
    const QFontMetricsF metrics(painter.font());
    std::vector<QRectF> labels; // placed so far: a label near another goes to the other side
    for (const Chart::Line& line : lines) {
        const double y = axis.y(line.value);
        // geometry.lines receives one y per line, in the order of chart.lines.
        geometry.lines.push_back(y);
        painter.setPen(QPen(line.colour, 1.4, Qt::DashLine));
        painter.drawLine(QPointF(axis.plot.left(), y), QPointF(axis.plot.right(), y));
        painter.setPen(line.colour);
        const QString text = line.label + QStringLiteral(" ") + money(line.value);
        const qreal width = metrics.horizontalAdvance(text) + 4;
        QRectF label(axis.plot.right() - width - 4, y + 1, width, metrics.height());
        const auto overlaps = [&labels](const QRectF& r) {
            return std::any_of(labels.begin(), labels.end(),
                               [&r](const QRectF& other) { return other.intersects(r); });
        };
        // A label that overlaps an earlier one moves from under its line to above it.
        if (overlaps(label))
            label.moveBottom(y - 1);
        // If the label still overlaps, it is pushed left of the last placed label with a 6-pixel
        // gap.
        if (overlaps(label))
            label.moveRight(std::min(labels.back().left(), label.right()) - 6);
        labels.push_back(label);
        // A mostly opaque white backing keeps the label readable over bars and grid lines.
        painter.fillRect(label, QColor(255, 255, 255, 220));
        painter.drawText(label.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    }
}

// Category labels under the plot, shortened to the space they have, turned when crowded.
void drawCategoryLabels(QPainter& painter, const QRectF& plot, const QStringList& labels,
                        qreal slot) {
    painter.setFont(chartFont(7.5));
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(painter.font());
    // Turning is decided for all labels together: if any label is wider than its slot minus 4,
    // every label is turned.
    const bool turned = std::any_of(labels.begin(), labels.end(), [&](const QString& l) {
        return metrics.horizontalAdvance(l) > slot - 4;
    });
    for (int i = 0; i < labels.size(); ++i) {
        const qreal x = plot.left() + slot * (i + 0.5);
        if (!turned) {
            painter.drawText(QRectF(x - slot / 2, plot.bottom() + 3, slot, metrics.height()),
                             Qt::AlignHCenter | Qt::AlignTop, labels[i]);
            continue;
        }
        // Turned labels are elided to 110 pixels. Each is drawn ending at its anchor, so after the
        // -40° turn it hangs down and to the left from under the slot's centre.
        const QString text = metrics.elidedText(labels[i], Qt::ElideRight, 110);
        painter.save();
        painter.translate(x + metrics.height() / 3, plot.bottom() + 4);
        painter.rotate(-40);
        painter.drawText(QPointF(-metrics.horizontalAdvance(text), 0), text);
        painter.restore();
    }
}

// Space below the plot for the category labels.
qreal labelSpace(const QStringList& labels, qreal width) {
    const QFontMetricsF metrics(chartFont(7.5));
    const qreal slot = labels.isEmpty() ? width : width / labels.size();
    qreal widest = 0;
    for (const QString& l : labels)
        widest = std::max(widest, metrics.horizontalAdvance(l));
    if (widest <= slot - 4)
        return metrics.height() + 6;
    // This must follow drawCategoryLabels' rules: the same font, the same slot-minus-4 test and
    // the same 110 cap. The factor 0.65 is about the sine of the 40° turn, the height a turned
    // label of that width takes.
    return std::min<qreal>(widest, 110) * 0.65 + metrics.height() + 6;
}

ChartGeometry paintBars(QPainter& painter, const QRectF& area, const Chart& chart) {
    ChartGeometry geometry;
    const std::vector<double>& values =
        chart.values.empty() ? std::vector<double>{} : chart.values[0];
    const int n = static_cast<int>(values.size());
    const qreal below = labelSpace(chart.categories, area.width() - 80);
    // The 76 pixels on the left hold the tick labels (66 wide plus a gap); the 34 on top leave
    // room for amounts over the tallest bar.
    const QRectF plot = area.adjusted(76, 34, -8, -below);
    double low = values.empty() ? 0 : values[0], high = low;
    for (const double v : values) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Reference lines only raise high, so a control price above every bid still lies under the
    // axis top.
    for (const Chart::Line& line : chart.lines)
        high = std::max(high, line.value);
    // Totals lie close together: the axis starts near the lowest so their differences show
    // (the amounts are written on the bars).
    const ValueAxis axis = drawValueAxis(painter, plot, low > 0 ? low * 0.9 : low, high, low <= 0,
                                         chart.decimals == 0 ? 1 : 0);
    // Each category gets an equal slot. With no values, the whole width is one slot and no bars
    // are drawn.
    const qreal slot = n > 0 ? plot.width() / n : plot.width();
    painter.setFont(chartFont(n > 12 ? 6 : 7));
    const QFontMetricsF metrics(painter.font());
    for (int i = 0; i < n; ++i) {
        // A bar fills the middle 70% of its slot, leaving 15% on each side.
        const qreal x = plot.left() + slot * i + slot * 0.15;
        // Bars rise from zero, or from the axis bottom when a truncated axis starts above zero.
        // The 0.5 minimum height keeps a bar at the base visible.
        const double base = std::max(axis.low, 0.0);
        const qreal top = axis.y(std::max(values[i], base));
        const qreal bottom = axis.y(std::min(values[i], base));
        const QRectF bar(x, top, slot * 0.7, std::max<qreal>(bottom - top, 0.5));
        painter.fillRect(bar, BarColour);
        geometry.bars.push_back(bar);
        // The amount over the bar (turned when the bars are narrow) and a note under it.
        const QString amount = ReportGrid::formatNumber(values[i], chart.decimals, true);
        QString text = amount;
        if (i < chart.barNotes.size() && !chart.barNotes[i].isEmpty())
            text += QStringLiteral("\n") + chart.barNotes[i];
        painter.setPen(Qt::black);
        // Only the amount's width decides the layout. When it does not fit, the whole text is
        // turned and its line break replaced by two spaces, so the note follows on one line.
        if (metrics.horizontalAdvance(amount) <= slot) {
            const qreal h = metrics.height() * (text.contains(u'\n') ? 2 : 1);
            painter.drawText(QRectF(x - slot * 0.15, top - h - 2, slot, h),
                             Qt::AlignHCenter | Qt::AlignBottom, text);
        } else {
            painter.save();
            // Shifting by half the ascent centres the turned text on the bar.
            painter.translate(bar.center().x() + metrics.ascent() / 2, top - 3);
            painter.rotate(-90);
            painter.drawText(QPointF(0, 0), text.replace(u'\n', QStringLiteral("  ")));
            painter.restore();
        }
    }
    // Lines are drawn after the bars so they lie on top.
    drawLines(painter, axis, chart.lines, geometry);
    drawCategoryLabels(painter, plot, chart.categories, slot);
    return geometry;
}

ChartGeometry paintGroupedBars(QPainter& painter, const QRectF& area, const Chart& chart) {
    ChartGeometry geometry;
    const int groups = static_cast<int>(chart.categories.size());
    const int series = static_cast<int>(chart.values.size());
    // The legend: one swatch per series, in rows across the top.
    painter.setFont(chartFont(7));
    const QFontMetricsF metrics(painter.font());
    // Legend swatches flow from the plot's left edge and wrap to a new row when the next one would
    // pass the area's right edge.
    qreal x = area.left() + 76, y = area.top();
    for (int s = 0; s < series; ++s) {
        const QString name = s < chart.series.size() ? chart.series[s] : QString();
        const qreal w = metrics.horizontalAdvance(name) + 22;
        // The first swatch may wrap at once when its name is wider than the row; a long name still
        // gets a row of its own.
        if (x + w > area.right()) {
            x = area.left() + 76;
            y += metrics.height() + 2;
        }
        painter.fillRect(QRectF(x, y + 2, 10, metrics.height() - 4), seriesColourOf(chart, s));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 13, y + metrics.ascent()), name);
        x += w;
    }
    // The height of the legend rows sets where the plot begins.
    const qreal legend = y + metrics.height() + 6 - area.top();
    const qreal below = labelSpace(chart.categories, area.width() - 80);
    const QRectF plot = area.adjusted(76, legend, -8, -below);
    // Starting both ends at zero keeps zero on the axis. NaN cells leave high and low unchanged,
    // because std::max and std::min return their first argument when the comparison with NaN is
    // false.
    double high = 0, low = 0;
    for (const auto& values : chart.values)
        for (const double v : values) {
            high = std::max(high, v);
            low = std::min(low, v);
        }
    const ValueAxis axis = drawValueAxis(painter, plot, low, high, true);
    const qreal slot = groups > 0 ? plot.width() / groups : plot.width();
    // The series share 80% of each slot evenly, with 10% margins on both sides. A 100-pixel slot
    // with four series gives bars 20 pixels wide.
    const qreal width = series > 0 ? slot * 0.8 / series : 0;
    for (int g = 0; g < groups; ++g)
        for (int s = 0; s < series; ++s) {
            // unitProjectTotals gives every series exactly one value per category, so the index by
            // group stays in range.
            const double v = chart.values[s][g];
            // A NaN cell draws no bar and adds nothing to geometry, so geometry.bars can hold
            // fewer than groups × series rectangles.
            if (std::isnan(v))
                continue;
            const qreal top = axis.y(std::max(v, 0.0));
            const QRectF bar(plot.left() + slot * g + slot * 0.1 + width * s, top, width,
                             std::max<qreal>(axis.y(std::min(v, 0.0)) - top, 0.5));
            painter.fillRect(bar, seriesColourOf(chart, s));
            geometry.bars.push_back(bar);
        }
    drawCategoryLabels(painter, plot, chart.categories, slot);
    return geometry;
}

QColor heatColour(double share) {
    if (share < 0)
        return QColor(0xf2, 0xf2, 0xf2);
    // A negative share marks a pair with no row and is painted grey. Otherwise 0 to 100 fades from
    // white to red: 50 gives t = 0.5 and the colour (255, 155, 147).
    const double t = std::clamp(share / 100.0, 0.0, 1.0);
    // White to deep red.
    return QColor(255, static_cast<int>(255 - 200 * t), static_cast<int>(255 - 215 * t));
}

ChartGeometry paintHeatMap(QPainter& painter, const QRectF& area, const Chart& chart) {
    ChartGeometry geometry;
    const int n = static_cast<int>(chart.names.size());
    if (n == 0)
        return geometry;
    painter.setFont(chartFont(n > 12 ? 6 : 7.5));
    const QFontMetricsF metrics(painter.font());
    qreal widest = 0;
    for (const QString& name : chart.names)
        widest = std::max(widest, metrics.horizontalAdvance(name));
    // The name column is the widest name plus 8 pixels, capped at 30% of the area.
    const qreal labels = std::min<qreal>(widest + 8, area.width() * 0.3);
    // Cells are square and sized to fit both ways. Across, 60 pixels are left for the scale; down,
    // the name column's width is left for the turned column names.
    const qreal side = std::min((area.width() - labels - 60) / n, (area.height() - labels) / n);
    const QPointF origin(area.left() + labels, area.top() + 4);
    for (int i = 0; i < n; ++i) {
        // Row names on the left, column names turned over the bottom.
        painter.setPen(Qt::black);
        // Each name is elided once and used both as the row label and as the turned column label.
        const QString name = metrics.elidedText(chart.names[i], Qt::ElideRight, labels - 6);
        painter.drawText(QRectF(area.left(), origin.y() + side * i, labels - 6, side),
                         Qt::AlignRight | Qt::AlignVCenter, name);
        painter.save();
        painter.translate(origin.x() + side * (i + 0.5) + metrics.ascent() / 2,
                          origin.y() + side * n + 4);
        painter.rotate(-90);
        painter.drawText(QPointF(-metrics.horizontalAdvance(name), 0), name);
        painter.restore();
        for (int j = 0; j < n; ++j) {
            const double share = chart.cells[i][j];
            const QRectF cell(origin.x() + side * j, origin.y() + side * i, side, side);
            painter.fillRect(cell, heatColour(share));
            painter.setPen(QPen(Qt::white, 1));
            painter.drawRect(cell);
            // Percentages are drawn only when "100%" fits a cell, so either every cell shows its
            // number or none does.
            if (share >= 0 && metrics.horizontalAdvance(QStringLiteral("100%")) < side - 2) {
                // White text is used on cells above 60%, where the red is dark.
                painter.setPen(share > 60 ? Qt::white : Qt::black);
                painter.drawText(cell, Qt::AlignCenter,
                                 ReportGrid::formatNumber(share, 0) + QStringLiteral("%"));
            }
        }
    }
    // Flagged pairs outlined, in both halves of the square.
    painter.setPen(QPen(FlagColour, std::max<qreal>(2, side / 14)));
    painter.setBrush(Qt::NoBrush);
    // Flagged pairs are stored once with i < j; both mirrored cells are outlined, so
    // geometry.outlined gets two cells per pair.
    for (const auto& [i, j] : chart.flagged)
        for (const auto& [r, c] : {std::pair{i, j}, std::pair{j, i}}) {
            const QRectF cell(origin.x() + side * c, origin.y() + side * r, side, side);
            const QRectF outline = cell.adjusted(1.5, 1.5, -1.5, -1.5);
            painter.drawRect(outline);
            geometry.outlined.push_back(cell);
        }
    // The scale beside the square.
    const QRectF scale(origin.x() + side * n + 16, origin.y(), 12, side * n);
    // The scale has 50 bands from the bottom up. Band k is coloured as share 2k + 1, the middle of
    // its 2% range.
    for (int k = 0; k < 50; ++k)
        painter.fillRect(QRectF(scale.left(), scale.bottom() - scale.height() * (k + 1) / 50,
                                scale.width(), scale.height() / 50 + 0.5),
                         heatColour(k * 2 + 1));
    painter.setPen(Qt::black);
    painter.drawText(QPointF(scale.right() + 3, scale.top() + metrics.ascent()),
                     QStringLiteral("100%"));
    painter.drawText(QPointF(scale.right() + 3, scale.bottom()), QStringLiteral("0%"));
    return geometry;
}

ChartGeometry paintDots(QPainter& painter, const QRectF& area, const Chart& chart) {
    ChartGeometry geometry;
    const std::vector<double>& values =
        chart.values.empty() ? std::vector<double>{} : chart.values[0];
    const int n = static_cast<int>(values.size());
    const qreal below = labelSpace(chart.categories, area.width() - 80);
    const QRectF plot = area.adjusted(76, 20, -8, -below);
    double low = values.empty() ? 0 : values[0], high = low;
    for (const double v : values) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Unlike the bars, a dot chart's floating axis takes the lines in at both ends, so a control
    // price below every bid still shows.
    for (const Chart::Line& line : chart.lines) {
        low = std::min(low, line.value);
        high = std::max(high, line.value);
    }
    // fromZero is false, so the axis is padded around the prices instead of starting at zero.
    const ValueAxis axis = drawValueAxis(painter, plot, low, high, false);
    const qreal slot = n > 0 ? plot.width() / n : plot.width();
    // Lines are drawn first so the dots and their amounts lie on top.
    drawLines(painter, axis, chart.lines, geometry);
    painter.setFont(chartFont(7));
    for (int i = 0; i < n; ++i) {
        // Dots sit at slot centres, and their 9-pixel rectangles go into geometry.bars.
        const QPointF centre(plot.left() + slot * (i + 0.5), axis.y(values[i]));
        const QRectF dot(centre.x() - 4.5, centre.y() - 4.5, 9, 9);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(BarColour);
        painter.drawEllipse(dot);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(centre.x() - slot / 2, dot.top() - 14, slot, 13),
                         Qt::AlignHCenter | Qt::AlignBottom, money(values[i]));
        geometry.bars.push_back(dot);
    }
    painter.setBrush(Qt::NoBrush);
    drawCategoryLabels(painter, plot, chart.categories, slot);
    return geometry;
}

} // namespace

bool Chart::isEmpty() const {
    // A heat map needs two names to form a pair; other kinds need one category.
    if (kind == Kind::HeatMap)
        return names.size() < 2;
    return categories.isEmpty();
}

namespace ReportCharts {

int fieldColumn(const ReportGrid& grid, const QString& field) {
    // The scan starts at column 1. A return of 0 means not found, and callers test the result as a
    // boolean.
    for (int c = 1; c < ReportGrid::ColumnCount; ++c)
        if (grid.fieldName(c) == field)
            return c;
    return 0;
}

QString bidderName(const QString& bidFile) {
    // Only the text before the first backslash is used, and its last extension is dropped:
    // "bids/alpha.zip\\item" gives "alpha". A name such as ".hidden", with its only dot at
    // position 0, is kept whole.
    QString name = bidFile.section(u'\\', 0, 0);
    name = QFileInfo(name).fileName();
    const int dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString fontFamily() {
    return QStringLiteral("Noto Sans CJK SC");
}

QString unitProjectKey(const QString& name) {
    // NFKC folds full-width forms into ordinary ones (for example full-width digits into ASCII).
    // This lets a reference's unit name match the bids' name despite character width.
    return name.normalized(QString::NormalizationForm_KC).trimmed();
}

std::optional<double> controlTotal(const ReportBook& book,
                                   const std::optional<Reference>& reference) {
    // The 总价表 control row is preferred. A control row with an empty total is passed over, and the
    // search goes on.
    if (const ReportGrid* grid = book.find(QStringLiteral("总价表"))) {
        const int bidColumn = fieldColumn(*grid, QStringLiteral("投标文件"));
        const int totalColumn = fieldColumn(*grid, QStringLiteral("含税总计"));
        // Testing both columns in the loop condition skips the search when either column is
        // missing, falling through to the reference.
        for (int r = ReportGrid::FirstDataRow;
             bidColumn && totalColumn && r < ReportGrid::FirstDataRow + grid->dataRowCount(); ++r)
            if (grid->text(r, bidColumn) == ControlRow && !grid->isEmpty(r, totalColumn))
                return grid->number(r, totalColumn);
    }
    // Returns nullopt when neither source has a control price.
    if (reference)
        return reference->total;
    return std::nullopt;
}

Chart totals(const ReportBook& book, const std::optional<Reference>& reference) {
    Chart chart;
    chart.kind = Chart::Kind::Bars;
    chart.title = QStringLiteral("投标总价排名（含税总计，元）");
    const ReportGrid* grid = book.find(QStringLiteral("总价表"));
    if (!grid)
        return chart;
    const int bidColumn = fieldColumn(*grid, QStringLiteral("投标文件"));
    const int totalColumn = fieldColumn(*grid, QStringLiteral("含税总计"));
    const int rankColumn = fieldColumn(*grid, QStringLiteral("报价排名"));
    const int rateColumn = fieldColumn(*grid, QStringLiteral("报价浮动率"));
    // The rate column is optional; a missing rate column only means rates are computed from the
    // control price.
    if (!bidColumn || !totalColumn || !rankColumn)
        return chart;
    const std::optional<double> control = controlTotal(book, reference);
    struct Bid {
        QString name;
        double total;
        std::optional<double> rate;
    };
    std::vector<Bid> bids;
    for (int r = ReportGrid::FirstDataRow; r < ReportGrid::FirstDataRow + grid->dataRowCount();
         ++r) {
        // The rows of the bids carry a rank; the lowest, highest and mean rows do not.
        if (grid->isEmpty(r, rankColumn) || grid->isEmpty(r, totalColumn))
            continue;
        // Without a rate in the grid, the rate is (1 − total / control) × 100 rounded to two
        // decimals: a total of 950000 against 1000000 gives 5.00. A control price of zero gives no
        // rate.
        Bid bid{bidderName(grid->text(r, bidColumn)), grid->number(r, totalColumn), {}};
        // 报价浮动率 as 总价表 shows it, else from the control price the same way.
        if (rateColumn && !grid->isEmpty(r, rateColumn))
            bid.rate = grid->number(r, rateColumn);
        else if (control && *control != 0)
            bid.rate = std::round((1 - bid.total / *control) * 100 * 100) / 100;
        bids.push_back(bid);
    }
    // stable_sort keeps bids with equal totals in grid order.
    std::stable_sort(bids.begin(), bids.end(),
                     [](const Bid& a, const Bid& b) { return a.total < b.total; });
    chart.values.emplace_back();
    double sum = 0;
    for (const Bid& bid : bids) {
        chart.categories << bid.name;
        chart.values[0].push_back(bid.total);
        sum += bid.total;
        // Notes exist only when there is a control price, and then one per bar (possibly empty),
        // so barNotes stays aligned with categories.
        if (control)
            chart.barNotes << (bid.rate ? QStringLiteral("浮动率 ") +
                                              ReportGrid::formatNumber(*bid.rate, 2) +
                                              QStringLiteral("%")
                                        : QString());
    }
    // The mean line is placed before the control line, and drawLines places each label against the
    // ones already drawn.
    if (!bids.empty())
        chart.lines.push_back({QStringLiteral("平均报价"), sum / bids.size(), MeanColour});
    if (control)
        chart.lines.push_back({QStringLiteral("控制价"), *control, ControlColour});
    return chart;
}

Chart unitProjectTotals(const ReportBook& book, const std::optional<Reference>& reference) {
    Chart chart;
    chart.kind = Chart::Kind::GroupedBars;
    chart.title = QStringLiteral("各单位工程投标总价对比（含税总计，元）");
    const ReportGrid* grid = book.find(QStringLiteral("总价明细表"));
    if (!grid)
        return chart;
    const int fileColumn = fieldColumn(*grid, QStringLiteral("文件名称"));
    const int projectColumn = fieldColumn(*grid, QStringLiteral("专业工程"));
    const int totalColumn = fieldColumn(*grid, QStringLiteral("含税总计"));
    if (!fileColumn || !projectColumn || !totalColumn)
        return chart;
    // QMap orders bidders by name, so the bidder series come in that order after any control
    // series.
    QMap<QString, QMap<QString, double>> byBidder; // bidder -> project -> total
    for (int r = ReportGrid::FirstDataRow; r < ReportGrid::FirstDataRow + grid->dataRowCount();
         ++r) {
        const QString project = grid->text(r, projectColumn);
        const QString file = grid->text(r, fileColumn);
        if (project.isEmpty() || file.isEmpty())
            continue;
        // Projects keep the order of their first appearance in the grid.
        if (!chart.categories.contains(project))
            chart.categories << project;
        // Several rows for the same bidder and project are added together.
        byBidder[bidderName(file)][project] += grid->number(r, totalColumn);
    }
    // A control series is added only when the reference has units and at least one project was
    // found.
    if (reference && !reference->units.empty() && !chart.categories.isEmpty()) {
        // The control price of a unit project under the bids' name for it.
        std::vector<double> values;
        for (const QString& project : std::as_const(chart.categories)) {
            // A project with no matching unit stays NaN and draws no bar; when several units
            // match, the last one wins.
            double value = std::nan("");
            for (const auto& [unit, total] : reference->units)
                if (unitProjectKey(unit) == unitProjectKey(project))
                    value = total;
            values.push_back(value);
        }
        // The control series is index 0, which seriesColourOf paints in the control colour.
        chart.referenceSeries = 0;
        chart.series << ControlRow;
        chart.values.push_back(std::move(values));
    }
    for (auto it = byBidder.cbegin(); it != byBidder.cend(); ++it) {
        chart.series << it.key();
        std::vector<double> values;
        // A bidder without a project gets NaN there, keeping one value per category in every
        // series.
        for (const QString& project : std::as_const(chart.categories))
            values.push_back(it->contains(project) ? it->value(project) : std::nan(""));
        chart.values.push_back(std::move(values));
    }
    return chart;
}

Chart identicalPriceMap(const ReportBook& book) {
    Chart chart;
    chart.kind = Chart::Kind::HeatMap;
    chart.title = QStringLiteral("投标文件两两相同单价比例（%，红框为报价雷同）");
    const ReportGrid* grid = book.find(QStringLiteral("雷同分析"));
    if (!grid)
        return chart;
    const int first = fieldColumn(*grid, QStringLiteral("投标文件一"));
    const int second = fieldColumn(*grid, QStringLiteral("投标文件二"));
    const int share = fieldColumn(*grid, QStringLiteral("相同单价比例"));
    const int result = fieldColumn(*grid, QStringLiteral("检查结果"));
    // The screens of the totals below the pairs leave 共同项数 empty.
    const int common = fieldColumn(*grid, QStringLiteral("共同项数"));
    // The result and 共同项数 columns are optional; without 检查结果 no pair is flagged.
    if (!first || !second || !share)
        return chart;
    struct Pair {
        QString a, b;
        double share;
        bool flagged;
    };
    std::vector<Pair> pairs;
    QStringList names;
    for (int r = ReportGrid::FirstDataRow; r < ReportGrid::FirstDataRow + grid->dataRowCount();
         ++r) {
        const QString a = bidderName(grid->text(r, first));
        const QString b = bidderName(grid->text(r, second));
        // When the 共同项数 column exists, rows where it is empty are left out, as are rows missing
        // either name.
        if (a.isEmpty() || b.isEmpty() || (common && grid->isEmpty(r, common)))
            continue;
        // A pair is flagged when its result text contains 雷同.
        pairs.push_back({a, b, grid->number(r, share),
                         result && !grid->isEmpty(r, result) &&
                             grid->text(r, result).contains(QStringLiteral("雷同"))});
        names << a << b;
    }
    // Names are deduplicated and sorted, so a bidder's row and column index is its place in name
    // order.
    names.removeDuplicates();
    names.sort();
    chart.names = names;
    const int n = static_cast<int>(names.size());
    // Cells start at -1, so a pair without a row is painted grey.
    chart.cells.assign(n, std::vector<double>(n, -1));
    for (const Pair& pair : pairs) {
        int i = static_cast<int>(names.indexOf(pair.a));
        int j = static_cast<int>(names.indexOf(pair.b));
        // A pair whose two files belong to one bidder is skipped, so the diagonal stays -1.
        if (i == j)
            continue;
        // Both mirrored cells are written; a later row for the same pair overwrites an earlier
        // one.
        chart.cells[i][j] = chart.cells[j][i] = pair.share;
        if (pair.flagged)
            chart.flagged.emplace_back(std::min(i, j), std::max(i, j));
    }
    // Sorting makes the flagged list follow name order, not row order.
    std::sort(chart.flagged.begin(), chart.flagged.end());
    return chart;
}

Chart unitPriceFindings(const ReportBook& book) {
    Chart chart;
    chart.kind = Chart::Kind::Bars;
    chart.title = QStringLiteral("综合单价检查 各投标人条数");
    chart.decimals = 0;
    const ReportGrid* findings = book.find(QStringLiteral("综合单价检查"));
    if (!findings)
        return chart;
    QMap<QString, int> counts; // bidder -> rows
    // Every bid of 总价表 (its rows with a rank) has a bar, also without rows.
    if (const ReportGrid* totals = book.find(QStringLiteral("总价表"))) {
        const int bidColumn = fieldColumn(*totals, QStringLiteral("投标文件"));
        const int rankColumn = fieldColumn(*totals, QStringLiteral("报价排名"));
        // counts[...] without an increment inserts the bidder at zero. A missing bid or rank
        // column leaves the loop unrun, so only bidders with findings get bars.
        for (int r = ReportGrid::FirstDataRow;
             bidColumn && rankColumn && r < ReportGrid::FirstDataRow + totals->dataRowCount(); ++r)
            if (!totals->isEmpty(r, rankColumn))
                counts[bidderName(totals->text(r, bidColumn))];
    }
    const int fileColumn = fieldColumn(*findings, QStringLiteral("文件名称"));
    if (!fileColumn)
        return chart;
    // Each findings row with a file name counts once for its bidder.
    for (int r = ReportGrid::FirstDataRow; r < ReportGrid::FirstDataRow + findings->dataRowCount();
         ++r)
        if (const QString file = findings->text(r, fileColumn); !file.isEmpty())
            ++counts[bidderName(file)];
    chart.values.emplace_back();
    // QMap order puts the bars in bidder-name order, not in order of count.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        chart.categories << it.key();
        chart.values[0].push_back(it.value());
    }
    return chart;
}

// Categories keep the order of prices. An empty list gives an empty chart, which paintChart shows
// as 没有可显示的数据.
Chart itemPrices(const QString& title, const std::vector<std::pair<QString, double>>& prices,
                 std::optional<double> controlPrice) {
    Chart chart;
    chart.kind = Chart::Kind::Dots;
    chart.title = title;
    chart.values.emplace_back();
    double sum = 0;
    for (const auto& [bid, price] : prices) {
        chart.categories << bidderName(bid);
        chart.values[0].push_back(price);
        sum += price;
    }
    // The mean is taken over every price given.
    if (!prices.empty())
        chart.lines.push_back({QStringLiteral("平均单价"), sum / prices.size(), MeanColour});
    if (controlPrice)
        chart.lines.push_back({QStringLiteral("控制价"), *controlPrice, ControlColour});
    return chart;
}

std::vector<Chart> overview(const ReportBook& book, const std::optional<Reference>& reference) {
    std::vector<Chart> charts;
    // The order of the charts is fixed, and empty charts are dropped; itemPrices charts are not
    // part of this set.
    for (Chart chart : {totals(book, reference), unitProjectTotals(book, reference),
                        unitPriceFindings(book), identicalPriceMap(book)})
        if (!chart.isEmpty())
            charts.push_back(std::move(chart));
    return charts;
}

ChartGeometry paintChart(QPainter& painter, const QRectF& area, const Chart& chart) {
    // save() and restore() leave the caller's painter state as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF body = drawTitle(painter, area, chart.title);
    ChartGeometry geometry;
    // An empty chart keeps its title and gets a centred notice instead of a plot; its geometry
    // stays empty.
    if (chart.isEmpty()) {
        painter.setFont(chartFont(9));
        painter.setPen(AxisColour);
        painter.drawText(body, Qt::AlignCenter, QStringLiteral("没有可显示的数据"));
    } else {
        switch (chart.kind) {
        case Chart::Kind::Bars:
            geometry = paintBars(painter, body, chart);
            break;
        case Chart::Kind::GroupedBars:
            geometry = paintGroupedBars(painter, body, chart);
            break;
        case Chart::Kind::HeatMap:
            geometry = paintHeatMap(painter, body, chart);
            break;
        case Chart::Kind::Dots:
            geometry = paintDots(painter, body, chart);
            break;
        }
    }
    painter.restore();
    return geometry;
}

QImage renderImage(const Chart& chart, const QSize& size, qreal scale) {
    // The image holds size × scale pixels and carries scale as its device pixel ratio, so painting
    // uses logical coordinates. An 800 × 500 chart at 2.0 becomes 1600 × 1000 pixels.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Every chart keeps a 6-pixel white margin inside its size.
    paintChart(painter, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(6, 6, -6, -6), chart);
    return image;
}

QString save(const Chart& chart, const QString& path, const QSize& size) {
    SafeFile file(path);
    if (!file.open())
        return file.errorText();
    // The ".svg" extension is matched case-insensitively; any other path is written as PNG.
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator generator;
        generator.setOutputDevice(file.device());
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(chart.title);
        QPainter painter(&generator);
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        paintChart(painter, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(6, 6, -6, -6), chart);
        // end() must run before commit() so the generator's output is in the device when it is
        // flushed and renamed.
        painter.end();
    } else {
        const QImage image = renderImage(chart, size, 2.0);
        // Returning here lets the SafeFile destructor remove its temporary, so the target stays as
        // it was.
        if (!image.save(file.device(), "PNG"))
            return QStringLiteral("无法写入图片：") + path;
    }
    if (!file.commit())
        return file.errorText();
    // An empty string means the file was written and committed.
    return QString();
}

} // namespace ReportCharts
