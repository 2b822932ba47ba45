/*
 * Shows chart views on a scrolling page: a hint label above a two-column grid, with a stretch
 * below that keeps the content at the top. showCharts replaces every view on each call. views()
 * finds the views again from the grid, so the grid and m_selectedRow are the only record of what
 * is shown.
 */
#include "chartstab.h"

#include "chartview.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

ChartsTab::ChartsTab(FileDialogs& dialogs, Prompter& prompter, QWidget* parent)
    : QScrollArea(parent), m_dialogs(dialogs), m_prompter(prompter) {
    setObjectName(QStringLiteral("图表页"));
    setWidgetResizable(true);
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Base);
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_column->setSpacing(12);
    m_hint = new QLabel(page);
    m_hint->setWordWrap(true);
    m_column->addWidget(m_hint);
    m_grid = new QGridLayout;
    m_grid->setSpacing(12);
    m_column->addLayout(m_grid);
    m_column->addStretch(1);
    setWidget(page);
}

void ChartsTab::showCharts(std::optional<Chart> selectedRow, std::vector<Chart> charts) {
    // The views are collected before any is deleted; deleting a widget takes it out of the grid.
    // m_selectedRow is reset because it was one of them.
    for (ChartView* view : views())
        delete view;
    m_selectedRow = nullptr;
    auto make = [&](Chart chart) {
        auto* view = new ChartView(std::move(chart), m_dialogs, m_prompter);
        view->setFolder(m_folder);
        return view;
    };
    // The selected row's chart across the top, the others two by two below it.
    int row = 0;
    if (selectedRow && !selectedRow->isEmpty()) {
        m_selectedRow = make(std::move(*selectedRow));
        m_grid->addWidget(m_selectedRow, row++, 0, 1, 2);
    }
    int placed = 0;
    for (Chart& chart : charts)
        if (!chart.isEmpty()) {
            // For example, with a selected chart row is 1, so the non-empty charts go to (1,0),
            // (1,1), (2,0). Empty charts leave no gap because placed counts only charts that are
            // shown.
            m_grid->addWidget(make(std::move(chart)), row + placed / 2, placed % 2);
            ++placed;
        }
    // The hint explains an empty page, is blank when a selected row's chart is shown, and
    // otherwise tells how to get one.
    m_hint->setText(views().empty()
                        ? QStringLiteral("没有可以画成图表的数据。")
                        : (m_selectedRow
                               ? QString()
                               : QStringLiteral("在“综合单价检查”或“横向对比”中选中一行，"
                                                "此处先画出该清单项目在各投标文件中的单价。")));
    m_hint->setVisible(!m_hint->text().isEmpty());
}

std::vector<ChartView*> ChartsTab::views() const {
    std::vector<ChartView*> out;
    for (int i = 0; i < m_grid->count(); ++i)
        if (auto* view = qobject_cast<ChartView*>(m_grid->itemAt(i)->widget()))
            out.push_back(view);
    return out;
}
