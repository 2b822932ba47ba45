/*
 * Paints one Chart with ReportCharts::paintChart inside a 6-pixel margin and keeps the geometry it
 * returns for geometry(). The popup menu leads to saveAs, which asks FileDialogs for a path, saves
 * through ReportCharts::save and tells the prompter about a failure.
 */
#include "chartview.h"

#include "filedialogs.h"
#include "prompter.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

ChartView::ChartView(Chart chart, FileDialogs& dialogs, Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_chart(std::move(chart)), m_dialogs(dialogs), m_prompter(prompter) {
    setMinimumSize(360, 360);
    // The width follows the grid column; the height stays at sizeHint's 360.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("右键可将图表保存为 PNG 或 SVG 图片"));
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    // Refreshed on every paint; before the first paint geometry() is default-constructed.
    m_geometry = ReportCharts::paintChart(painter, QRectF(rect()).adjusted(6, 6, -6, -6), m_chart);
}

void ChartView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* png = menu.addAction(QStringLiteral("保存为 PNG 图片…"));
    QAction* svg = menu.addAction(QStringLiteral("保存为 SVG 图片…"));
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == png)
        saveAs(QStringLiteral("png"));
    else if (chosen == svg)
        saveAs(QStringLiteral("svg"));
}

QString ChartView::saveAs(const QString& format) {
    const bool svg = format == QStringLiteral("svg");
    const QString path = m_dialogs.saveFile(this, QStringLiteral("保存图表"),
                                            svg ? QStringLiteral("SVG图片(*.svg)")
                                                : QStringLiteral("PNG图片(*.png)"),
                                            m_folder, format);
    if (path.isEmpty())
        return {};
    // The picture has the size shown, at least a readable one.
    const QSize size = this->size().expandedTo(QSize(640, 360));
    // A non-empty string from save is the reason it failed; empty means the file was written.
    if (const QString reason = ReportCharts::save(m_chart, path, size); !reason.isEmpty()) {
        m_prompter.tell(PromptIcon::Error, QStringLiteral("错误提示"),
                        QStringLiteral("图表没有保存：") + reason);
        return {};
    }
    return path;
}
