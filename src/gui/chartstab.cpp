#include "chartstab.h"

#include "chartview.h"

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
    m_column->addStretch(1);
    setWidget(page);
}

void ChartsTab::showCharts(std::optional<Chart> selectedRow, std::vector<Chart> charts) {
    for (ChartView* view : views())
        delete view;
    m_selectedRow = nullptr;
    int at = 1; // below the hint, above the stretch
    auto add = [&](Chart chart) {
        auto* view = new ChartView(std::move(chart), m_dialogs, m_prompter);
        view->setFolder(m_folder);
        m_column->insertWidget(at++, view);
        return view;
    };
    if (selectedRow && !selectedRow->isEmpty())
        m_selectedRow = add(std::move(*selectedRow));
    for (Chart& chart : charts)
        if (!chart.isEmpty())
            add(std::move(chart));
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
    for (int i = 0; i < m_column->count(); ++i)
        if (auto* view = qobject_cast<ChartView*>(m_column->itemAt(i)->widget()))
            out.push_back(view);
    return out;
}
