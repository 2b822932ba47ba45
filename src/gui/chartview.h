#pragma once

#include "reportcharts.h"

#include <QWidget>

class FileDialogs;
class Prompter;

// One chart of the reports on screen, painted by the same painter as the document's charts.
// Its popup menu saves the chart as a PNG or SVG picture of the size shown.
class ChartView : public QWidget {
    Q_OBJECT
public:
    ChartView(Chart chart, FileDialogs& dialogs, Prompter& prompter, QWidget* parent = nullptr);

    const Chart& chart() const { return m_chart; }
    // What the last paint drew (the bars or dots, the outlined cells).
    const ChartGeometry& geometry() const { return m_geometry; }

    // Asks for a file (in the given format: "png" or "svg") and saves the chart there; a
    // failure is told. The path written, empty when cancelled or failed.
    QString saveAs(const QString& format);

    // Where the save dialog starts.
    void setFolder(const QString& folder) { m_folder = folder; }

    QSize sizeHint() const override { return {560, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Chart m_chart;
    ChartGeometry m_geometry;
    FileDialogs& m_dialogs;
    Prompter& m_prompter;
    QString m_folder;
};
