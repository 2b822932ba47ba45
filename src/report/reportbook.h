#pragma once

#include "reportgrid.h"

#include <QString>

#include <memory>
#include <vector>

// The report tabs of one browser: a caption and a grid per tab, in tab order. Tab i (from 0)
// shows grid i; the first grid is the designed one and survives every rebuild.
class ReportBook {
public:
    ReportBook();

    int tabCount() const { return static_cast<int>(m_tabs.size()); }
    const QString& caption(int tab) const { return m_tabs[static_cast<size_t>(tab)].caption; }
    void setCaption(int tab, const QString& caption) {
        m_tabs[static_cast<size_t>(tab)].caption = caption;
    }
    ReportGrid& grid(int tab) { return *m_tabs[static_cast<size_t>(tab)].grid; }
    const ReportGrid& grid(int tab) const { return *m_tabs[static_cast<size_t>(tab)].grid; }

    // Adds a tab with a new grid at the end.
    ReportGrid& addTab(const QString& caption);
    // Removes the tab and destroys its grid; the first tab is never removed.
    void removeTab(int tab);

    // The grid of the tab with this caption, or null.
    ReportGrid* find(const QString& caption);
    const ReportGrid* find(const QString& caption) const;

    // True once a CheckDatabase can have been shown: the first tab reads "目录".
    bool holdsReports() const;

private:
    struct Tab {
        QString caption;
        std::unique_ptr<ReportGrid> grid;
    };
    std::vector<Tab> m_tabs;
};
