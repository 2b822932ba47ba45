#pragma once

#include "reportgrid.h"

#include <QAbstractTableModel>

#include <array>
#include <functional>

// A table model over one report grid, without a copy of its cells. Model row i is grid row
// i + 2 (the data rows, then the 98 spare rows) and model column j is grid column j + 1; the
// column letters and field names are the horizontal header, the row numbers the vertical one.
// Data rows are editable unless the model is read-only; every accepted edit calls onEdited.
// A field name may be shown on two lines (setHeaderBreak); a cell whose text the view cuts
// (isCut) has the whole text as its tooltip.
class ReportGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportGridModel(ReportGrid& grid, QObject* parent = nullptr);

    ReportGrid& grid() const { return m_grid; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void setOnEdited(std::function<void()> onEdited) { m_onEdited = std::move(onEdited); }
    // The field name of grid column c shows its first `characters` on one line and the rest on
    // the next (0: one line).
    void setHeaderBreak(int c, int characters);
    int headerBreak(int c) const { return m_headerBreaks[static_cast<size_t>(c)]; }
    // Tells whether the view cuts a cell's shown text in a model column.
    void setIsCut(std::function<bool(int modelColumn, const QString& text)> isCut) {
        m_isCut = std::move(isCut);
    }

    // How the cells of a column with this alignment are drawn (vertically centred).
    static Qt::Alignment alignment(ReportGrid::Align align);

    static int gridRow(int modelRow) { return modelRow + 2; }
    static int gridColumn(int modelColumn) { return modelColumn + 1; }

    // The grid changed as a whole (rows added or removed): views read it again.
    void reload();
    // Cells of grid rows first..last changed.
    void cellsChanged(int firstRow, int lastRow);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ReportGrid& m_grid;
    bool m_readOnly = false;
    std::function<void()> m_onEdited;
    std::function<bool(int, const QString&)> m_isCut;
    std::array<int, ReportGrid::ColumnCount> m_headerBreaks{};
};
