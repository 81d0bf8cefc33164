/*
 * A Qt table model over a TStepTable, whose row 0 and column 0 hold the headers, so the model's
 * counts are the table's minus one. rows_ and cols_ are cached counts that sync() brings in line
 * with the table: it emits inserts or removals, then a change of every cell and header. Cells show
 * the table's number where there is one, else its text. Channel columns also get a background tint
 * from their brightness.
 */
#include "step_table_model.h"

#include <QBrush>
#include <algorithm>

#include "brightness.h"
#include "cell_tint.h"
#include "step_limits.h"
#include "step_table.h"

StepTableModel::StepTableModel(TStepTable& table, QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      rows_(std::max(0, table.RowCount() - 1)),
      cols_(std::max(0, table.ColCount() - 1)) {}

int StepTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int StepTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QString StepTableModel::cellText(int col, int row) const {
    std::int32_t value;
    // A cell holding a number is shown through QString::number; any other cell shows its raw text.
    if (table_.numberAt(col, row, value)) return QString::number(value);
    return QString::fromStdString(table_.Cells(col, row));
}

QVariant StepTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Only columns from kFirstChannelCol on get a tint.
    if (role == Qt::BackgroundRole && tableColumn(index) >= kFirstChannelCol) {
        return QBrush(
            cellTint(shownBrightness(table_.readCell(tableColumn(index), tableRow(index)))));
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return cellText(tableColumn(index), tableRow(index));
}

bool StepTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const QString text = value.toString();
    // Entering the text already shown changes nothing and emits nothing, yet reports success.
    if (cellText(tableColumn(index), tableRow(index)) == text) return true;
    table_.setCells(tableColumn(index), tableRow(index), text.toStdString());
    // BackgroundRole is included because the new value can change the tint.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole});
    return true;
}

Qt::ItemFlags StepTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant StepTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0) return {};
    // Horizontal section s reads table row 0 at column s+1; vertical section s reads column 0 at
    // row s+1.
    return orientation == Qt::Horizontal ? cellText(section + 1, 0) : cellText(0, section + 1);
}

void StepTableModel::syncRows() {
    const int rows = std::max(0, table_.RowCount() - 1);
    if (rows > rows_) {
        // With rows_ 8 and a table of 11 rows, rows is 10 and rows 8..9 are inserted.
        beginInsertRows({}, rows_, rows - 1);
        // The count changes between begin and end, so views see the new count when the end signal
        // arrives.
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        // With rows_ 10 and a new count of 6, rows 6..9 are removed.
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
}

void StepTableModel::syncColumns() {
    const int cols = std::max(0, table_.ColCount() - 1);
    if (cols > cols_) {
        beginInsertColumns({}, cols_, cols - 1);
        cols_ = cols;
        endInsertColumns();
    } else if (cols < cols_) {
        beginRemoveColumns({}, cols, cols_ - 1);
        cols_ = cols;
        endRemoveColumns();
    }
}

void StepTableModel::sync() {
    syncRows();
    syncColumns();
    // Any cell may have changed, so the whole range is announced. It is skipped when empty,
    // because index(−1, …) would be invalid.
    if (rows_ > 0 && cols_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1),
                         {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole});
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }
}
