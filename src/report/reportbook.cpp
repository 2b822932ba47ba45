#include "reportbook.h"

#include "reportlayout.h"

ReportBook::ReportBook() {
    // The designed first tab; its caption is not the catalogue's, so nothing can be saved
    // before a CheckDatabase has been shown.
    m_tabs.push_back({QStringLiteral("报表"), std::make_unique<ReportGrid>()});
}

ReportGrid& ReportBook::addTab(const QString& caption) {
    m_tabs.push_back({caption, std::make_unique<ReportGrid>()});
    return *m_tabs.back().grid;
}

void ReportBook::removeTab(int tab) {
    if (tab <= 0 || tab >= tabCount())
        return;
    m_tabs.erase(m_tabs.begin() + tab);
}

ReportGrid* ReportBook::find(const QString& caption) {
    for (Tab& tab : m_tabs)
        if (tab.caption == caption)
            return tab.grid.get();
    return nullptr;
}

const ReportGrid* ReportBook::find(const QString& caption) const {
    return const_cast<ReportBook*>(this)->find(caption);
}

bool ReportBook::holdsReports() const {
    return caption(0) == ReportLayout::catalogueCaption();
}
