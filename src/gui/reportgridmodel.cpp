/*
 * Serves a ReportGrid's cells to Qt views by reading the grid on every request, mapping model rows
 * and columns to grid ones with gridRow and gridColumn. Edits go through setData into the grid and
 * are reported through the onEdited callback. Header texts join grid row 0 with the field name,
 * which setHeaderBreak can split. Changes made to the grid elsewhere reach views only through
 * reload or cellsChanged.
 */
#include "reportgridmodel.h"

#include "findingverdicts.h"

#include "reportgrid.h"

#include <QColor>

Qt::Alignment ReportGridModel::alignment(ReportGrid::Align align) {
    switch (align) {
    case ReportGrid::Align::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case ReportGrid::Align::Centre:
        return Qt::AlignCenter;
    case ReportGrid::Align::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    }
    // Reached only for a value outside the three enumerators, which falls back to left.
    return Qt::AlignLeft | Qt::AlignVCenter;
}

ReportGridModel::ReportGridModel(ReportGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid) {}

void ReportGridModel::setHeaderBreak(int c, int characters) {
    // Column 0 has no model column, so only 1 to ColumnCount - 1 are accepted, and an unchanged
    // break emits nothing.
    if (c < 1 || c >= ReportGrid::ColumnCount ||
        m_headerBreaks[static_cast<size_t>(c)] == characters)
        return;
    m_headerBreaks[static_cast<size_t>(c)] = characters;
    // Grid column c is header section c - 1.
    emit headerDataChanged(Qt::Horizontal, c - 1, c - 1);
}

void ReportGridModel::reload() {
    // Nothing is reset in between: the model holds no cells, so the pair only makes views drop and
    // re-read rows, columns and headers.
    beginResetModel();
    endResetModel();
}

void ReportGridModel::cellsChanged(int firstRow, int lastRow) {
    // Converts grid rows back to model rows, e.g. grid rows 5..7 are model rows 3..5, across all
    // columns.
    emit dataChanged(index(firstRow - 2, 0), index(lastRow - 2, columnCount() - 1));
}

int ReportGridModel::rowCount(const QModelIndex& parent) const {
    // Rows before FirstDataRow are not shown as rows; row 0 gives the horizontal header its first
    // line instead.
    return parent.isValid() ? 0 : m_grid.rowCount() - ReportGrid::FirstDataRow;
}

int ReportGridModel::columnCount(const QModelIndex& parent) const {
    // Grid columns 1 to lastColumn, so lastColumn model columns.
    return parent.isValid() ? 0 : m_grid.lastColumn();
}

QVariant ReportGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = gridRow(index.row());
    const int c = gridColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return m_grid.displayText(row, c);
    case Qt::EditRole:
        // Editing starts from the stored text, which may differ from the displayed one.
        return m_grid.text(row, c);
    case Qt::ToolTipRole: {
        const QString shown = m_grid.displayText(row, c);
        // There is no tooltip when the cell is empty, when no isCut callback is set, or when the
        // text fits.
        if (!shown.isEmpty() && m_isCut && m_isCut(index.column(), shown))
            return shown;
        return {};
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(m_grid.column(c).align));
    case Qt::ForegroundRole: {
        const std::uint32_t rgb = m_grid.colour(row, c);
        // Returning no value leaves the view's default text colour.
        if (rgb == ReportGrid::NoColour)
            return {};
        return QColor::fromRgb(static_cast<QRgb>(rgb));
    }
    default:
        return {};
    }
}

bool ReportGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Checking flags here also rejects spare rows, verdict columns and a read-only model.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = gridRow(index.row());
    const int c = gridColumn(index.column());
    const QString before = m_grid.text(row, c);
    // setText may refuse the value, and then nothing is signalled.
    if (!m_grid.setText(row, c, value.toString()))
        return false;
    // Compared with the text the grid holds afterwards, so an accepted edit that leaves the text
    // as it was returns true without dataChanged or onEdited.
    if (m_grid.text(row, c) != before) {
        emit dataChanged(index, index);
        if (m_onEdited)
            m_onEdited();
    }
    return true;
}

Qt::ItemFlags ReportGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The verdict columns change only through the verdict commands, which write the database.
    if (!m_readOnly && index.row() < m_grid.dataRowCount() &&
        !FindingVerdicts::isVerdictField(m_grid.fieldName(gridColumn(index.column()))))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        const int c = gridColumn(section);
        if (role == Qt::DisplayRole) {
            QString name = m_grid.fieldName(c);
            // A break at 0, or at or past the name's end, leaves one line; e.g. break 3 turns
            // "ABCDEF" into "ABC" over "DEF".
            if (const int at = m_headerBreaks[static_cast<size_t>(c)]; at > 0 && at < name.size())
                name.insert(at, u'\n');
            return QString(m_grid.text(0, c) + u'\n' + name);
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    if (role == Qt::DisplayRole)
        return gridRow(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}
