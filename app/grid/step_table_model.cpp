/*
 * Presents a StepDocument's table to Qt views, with the table's row 0 and column 0 shown as header
 * labels instead of cells. The document calls apply() through the listener set in the constructor.
 * apply first reshapes the model with begin/end insert, remove or reset calls, then announces the
 * touched cells and headers, then emits the setup and document signals. While a row insert or
 * remove is being announced, movedFrom_ and rowShift_ make data() and the vertical headers read
 * the table's new rows in place of the model's old ones. Edits from a view reach the document
 * through setData and come back as a change like any other.
 */
#include "app/grid/step_table_model.h"

#include <QBrush>
#include <QPoint>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/grid/cell_tint.h"
#include "fixtures/role_labels.h"
#include "table/step_document.h"
#include "table/step_limits.h"
#include "table/value_rules.h"

namespace {

// The tint of a channel cell follows its value, so a changed cell repaints its background too.
const QList<int> kCellRoles{Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole};

// Qt hashes a model index as (row << 4) + column + its id, and keeps the persistent indexes
// (those of the cells an accessibility client has read) in a hash of them. With the id 0 the cells
// of a wide table share few hash values: 20 000 read cells made each lookup pass thousands of
// others, and removing rows or closing the window took minutes. The id makes the hash a mixed
// number of the cell (splitmix64), distinct for every cell of the table.
quintptr spreadId(int row, int column) {
    // Row and column fill separate 32-bit halves, so each cell with a column below 2^32 starts
    // from its own 64-bit value; row 3, column 5 gives 3·2^32 + 5.
    constexpr std::uint64_t kColumnStride = std::uint64_t(1) << 32;
    std::uint64_t x = std::uint64_t(row) * kColumnStride + std::uint64_t(column);
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;
    // Qt adds (row << 4) + column to the id, so subtracting that here leaves the mixed value x as
    // the index's hash.
    return quintptr(x - ((std::uint64_t(row) << 4) + std::uint64_t(column)));
}

}  // namespace

// The model's sizes are the table's minus its header row and column, clamped at 0, so an empty
// table gives an empty model.
StepTableModel::StepTableModel(StepDocument& document, QObject* parent)
    : QAbstractTableModel(parent),
      document_(document),
      rows_(std::max(0, document.table().rowCount() - 1)),
      cols_(std::max(0, document.table().columnCount() - 1)) {
    // Every change the document announces reaches apply() from here on; the destructor clears the
    // listener so the document never calls into a destroyed model.
    document_.setListener([this](const TableChange& change) { apply(change); });
}

StepTableModel::~StepTableModel() { document_.setListener({}); }

QModelIndex StepTableModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent)) return {};
    return createIndex(row, column, spreadId(row, column));
}

int StepTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int StepTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

int StepTableModel::tableRowOf(int modelRow) const {
    // Outside an insert or remove rowShift_ is 0 and this equals stepOfRow. Inserting 2 rows at
    // model row 4: while the views still see the old rows, model row 5 reads step 6 + 2 = 8, where
    // that row's content now lies in the table.
    return stepOfRow(modelRow) + (modelRow >= movedFrom_ ? rowShift_ : 0);
}

QString StepTableModel::cellText(int col, int row) const {
    const StepTable& table = document_.table();
    std::int32_t value;
    if (table.numberAt(col, row, value)) return QString::number(value);
    return QString::fromStdString(table.cell(col, row));
}

QVariant StepTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = tableColumn(index);
    const int row = tableRowOf(index.row());
    // Only channel columns get a tint, from cellTint of channelValue of the raw cell; other
    // columns fall through and return nothing for BackgroundRole.
    if (role == Qt::BackgroundRole && col >= kFirstChannelCol)
        return QBrush(cellTint(channelValue(document_.table().readCell(col, row))));
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return cellText(col, row);
}

bool StepTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const QString text = value.toString();
    // An edit that leaves the shown text unchanged makes no document call, so no change is
    // announced.
    if (cellText(tableColumn(index), tableRow(index)) == text) return true;
    const auto type = [&] {
        document_.setCell(tableColumn(index), tableRow(index), text.toStdString());
    };
    if (guard_) {
        guard_(type);
    } else {
        type();
    }
    return true;
}

Qt::ItemFlags StepTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool StepTableModel::hasPatch() const { return !document_.patch().empty(); }

QVariant StepTableModel::channelHeaderData(int section, int role) const {
    // A section whose table column is kFirstChannelCol is channel 1, the next section channel 2.
    const int channel = tableColumnOf(section) - kFirstChannelCol + 1;
    const Patch& patch = document_.patch();
    const int index = patch.indexAt(channel);
    if (role == kFixtureIndexRole) return index;
    // A channel outside every fixture gets an empty line for kFixtureLineRole and no value for the
    // other roles.
    if (index < 0) return role == kFixtureLineRole ? QVariant(QString()) : QVariant();
    const Fixture& fixture = patch.fixtures()[std::size_t(index)];
    if (role == kFixtureSectionsRole) {
        // The fixture's first channel sits in table column fixture.start + kFirstChannelCol - 1;
        // the point spans its channelCount sections from there.
        const int first = columnOfTableColumn(fixture.start + kFirstChannelCol - 1);
        return QPoint(first, first + fixture.channelCount() - 1);
    }
    const ChannelRole channelRole = fixture.channels[std::size_t(channel - fixture.start)].role;
    const QString line = QString::fromStdString(fixture.name) + QStringLiteral(" / ") +
                         QString::fromUtf8(roleLabel(channelRole));
    if (role == kFixtureLineRole) return line;
    return cellText(tableColumnOf(section), 0) + QStringLiteral(", ") + line;
}

QVariant StepTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section < 0) return {};
    // These roles exist only for horizontal headers; columns before kFirstChannelCol return
    // nothing for them.
    if (orientation == Qt::Horizontal &&
        (role == kFixtureLineRole || role == kFixtureIndexRole || role == kFixtureSectionsRole ||
         role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)) {
        if (tableColumnOf(section) < kFirstChannelCol) return {};
        return channelHeaderData(section, role);
    }
    if (role != Qt::DisplayRole) return {};
    // Column labels come from table row 0, row labels from table column 0; the vertical side goes
    // through tableRowOf so it follows an insert or remove in progress.
    return orientation == Qt::Horizontal ? cellText(tableColumnOf(section), 0)
                                         : cellText(0, tableRowOf(section));
}

void StepTableModel::apply(const TableChange& change) {
    // The shape goes first, so rows_ and cols_ already match the table when announceCells clamps
    // to them and builds indexes.
    applyShape(change);
    announceCells(change);
    // A setup change can alter any channel header, so all horizontal sections are announced before
    // setupChanged.
    if (change.setup) {
        if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
        emit setupChanged();
    }
    emit documentChanged(change);
}

void StepTableModel::showWholeTable() { reset(); }

void StepTableModel::applyShape(const TableChange& change) {
    switch (change.shape) {
        case TableChange::Shape::Kept:
            break;
        case TableChange::Shape::RowsInserted:
            insertRows(rowOfStep(change.at), change.count);
            break;
        case TableChange::Shape::RowsRemoved:
            removeRows(rowOfStep(change.at), change.count);
            break;
        case TableChange::Shape::ColumnsInserted:
            insertColumns(columnOfTableColumn(change.at), change.count);
            break;
        case TableChange::Shape::ColumnsRemoved:
            removeColumns(columnOfTableColumn(change.at), change.count);
            break;
        case TableChange::Shape::Replaced:
            reset();
            break;
    }
}

void StepTableModel::insertRows(int first, int count) {
    // The shift is set before beginInsertRows because views may read rows while it is announced,
    // and cleared before endInsertRows, when model and table rows match again.
    movedFrom_ = first;
    rowShift_ = count;
    beginInsertRows({}, first, first + count - 1);
    rows_ += count;
    rowShift_ = 0;
    endInsertRows();
}

void StepTableModel::removeRows(int first, int count) {
    movedFrom_ = first;
    // Removing 2 rows at model row 4: old model row 6 (step 7) reads step 7 - 2 = 5, where the
    // table now holds it.
    rowShift_ = -count;
    beginRemoveRows({}, first, first + count - 1);
    rows_ -= count;
    rowShift_ = 0;
    endRemoveRows();
}

void StepTableModel::insertColumns(int first, int count) {
    beginInsertColumns({}, first, first + count - 1);
    cols_ += count;
    endInsertColumns();
}

void StepTableModel::removeColumns(int first, int count) {
    beginRemoveColumns({}, first, first + count - 1);
    cols_ -= count;
    endRemoveColumns();
}

void StepTableModel::reset() {
    beginResetModel();
    rows_ = std::max(0, document_.table().rowCount() - 1);
    cols_ = std::max(0, document_.table().columnCount() - 1);
    endResetModel();
}

void StepTableModel::announceCells(const TableChange& change) {
    // A replacement has already reset the model, and an empty model has no index to announce.
    if (change.shape == TableChange::Shape::Replaced || rows_ == 0 || cols_ == 0) return;
    // Table rows and columns are model ones shifted alike.
    const auto modelSpan = [](IndexSpan span, int size) {
        return IndexSpan{std::max(rowOfStep(span.first), 0),
                         std::min(rowOfStep(span.last), size - 1)};
    };
    if (change.cellsChanged()) {
        const IndexSpan rows = modelSpan(change.rows, rows_);
        const IndexSpan columns = modelSpan(change.columns, cols_);
        if (!rows.empty() && !columns.empty())
            emit dataChanged(index(rows.first, columns.first), index(rows.last, columns.last),
                             kCellRoles);
    }
    if (const IndexSpan labels = modelSpan(change.stepLabels, rows_); !labels.empty())
        emit headerDataChanged(Qt::Vertical, labels.first, labels.last);
    if (change.channelLabels) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
}
