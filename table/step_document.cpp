#include "step_document.h"

#include <algorithm>

#include "step_limits.h"
#include "step_rows.h"
#include "switching_sequence.h"

namespace {

// A span of rows before `row` stays; from `row` on it moves down by one.
[[nodiscard]] IndexSpan pushedDown(IndexSpan span, int row) {
    if (span.empty()) return span;
    return {span.first >= row ? span.first + 1 : span.first,
            span.last >= row ? span.last + 1 : span.last};
}

}  // namespace

StepDocument::StepDocument() = default;

IndexSpan StepDocument::allValueColumns() const noexcept {
    return {kHoldCol, table_.columnCount() - 1};
}

IndexSpan StepDocument::channelColumns(int channels) const noexcept {
    return {kFirstChannelCol, kFirstChannelCol + channels - 1};
}

TableChange StepDocument::cellsOfRows(IndexSpan rows, IndexSpan columns) const {
    TableChange change;
    change.includeCells(rows, columns);
    change.before = change.after = dimensions();
    return change;
}

TableChange StepDocument::replaced(Dimensions before) const {
    TableChange change;
    change.shape = TableChange::Shape::Replaced;
    change.before = before;
    change.after = dimensions();
    return change;
}

// A change of one count: rows or columns added or dropped at the end, then the refresh.
TableChange StepDocument::changeOfCount(Dimensions before) {
    TableChange change;
    change.before = before;
    change.after = dimensions();
    if (change.after.steps > before.steps) {
        change.shape = TableChange::Shape::RowsInserted;
        change.at = before.steps + 1;
        change.count = change.after.steps - before.steps;
    } else if (change.after.steps < before.steps) {
        change.shape = TableChange::Shape::RowsRemoved;
        change.at = change.after.steps + 1;
        change.count = before.steps - change.after.steps;
    } else if (change.after.channels > before.channels) {
        change.shape = TableChange::Shape::ColumnsInserted;
        change.at = before.channels + kExtraCols;
        change.count = change.after.channels - before.channels;
    } else if (change.after.channels < before.channels) {
        change.shape = TableChange::Shape::ColumnsRemoved;
        change.at = change.after.channels + kExtraCols;
        change.count = before.channels - change.after.channels;
    }
    change.includeCells(counts_.takeRefreshed());
    return change;
}

TableChange StepDocument::setCell(int col, int row, std::string_view text) {
    table_.setCell(col, row, text);
    TableChange change = cellsOfRows({row, row}, {col, col});
    if (col == 0) change.stepLabels.include(row);
    if (row == 0) change.channelLabels = true;
    return change;
}

TableChange StepDocument::setSteps(int steps) {
    const Dimensions before = dimensions();
    counts_.setSteps(steps);
    if (dimensions() == before) counts_.refreshTable();
    return changeOfCount(before);
}

TableChange StepDocument::setChannels(int channels) {
    const Dimensions before = dimensions();
    counts_.setChannels(channels);
    if (dimensions() == before) counts_.refreshTable();
    return changeOfCount(before);
}

TableChange StepDocument::refresh() {
    TableChange change = table_.refresh();
    change.before = change.after = dimensions();
    return change;
}

TableChange StepDocument::shiftChannels(int step, ShiftDirection direction, ShiftKind kind) {
    ::shiftChannels(table_, step, direction, kind);
    return cellsOfRows({step, step}, {kFirstChannelCol, table_.columnCount() - 1});
}

TableChange StepDocument::copyStep(int from, int to) {
    const Dimensions before = dimensions();
    ::copyStep(table_, from, to);
    TableChange change = cellsOfRows({to, to}, allValueColumns());
    change.stepLabels.include(to);
    change.includeCells(table_.refresh());
    change.before = before;
    return change;
}

TableChange StepDocument::insertStep(int step) {
    const Dimensions before = dimensions();
    ::insertStep(table_, counts_, step);
    const TableChange refreshed = counts_.takeRefreshed();
    TableChange change;
    change.before = before;
    change.after = dimensions();
    if (change.after.steps > before.steps) {
        change.shape = TableChange::Shape::RowsInserted;
        change.at = step + 1;
        change.count = 1;
        change.includeCells(pushedDown(refreshed.rows, change.at), refreshed.columns);
        change.stepLabels = pushedDown(refreshed.stepLabels, change.at);
        change.channelLabels = refreshed.channelLabels;
    } else {
        // At the most steps the last one moves out of sight into the retained rows.
        const IndexSpan moved{step + 1, before.steps};
        change.includeCells(moved, allValueColumns());
        change.stepLabels = moved;
    }
    return change;
}

TableChange StepDocument::deleteStep(int step) {
    const Dimensions before = dimensions();
    ::deleteStep(table_, counts_, step);
    TableChange change;
    change.before = before;
    change.after = dimensions();
    if (change.after.steps < before.steps) {
        change.shape = TableChange::Shape::RowsRemoved;
        change.at = step;
        change.count = 1;
    } else {
        const IndexSpan moved{step, before.steps};
        change.includeCells(moved, allValueColumns());
        change.stepLabels = moved;
    }
    change.includeCells(counts_.takeRefreshed());
    return change;
}

TableChange StepDocument::fillColour(int step, Rgb colour) {
    ::fillColour(table_, step, channels(), colour);
    return cellsOfRows({step, step}, channelColumns(channels()));
}

TableChange StepDocument::generateSequence(int lit, int changes, RandomSource& random) {
    const Dimensions before = dimensions();
    ::generateSequence(table_, counts_, lit, changes, random);
    counts_.takeRefreshed();
    return replaced(before);
}

TableChange StepDocument::load(const Loader& loader) {
    const Dimensions before = dimensions();
    loader(table_, counts_);
    counts_.takeRefreshed();
    return replaced(before);
}
