#pragma once

#include <algorithm>

// A run of rows or columns, first to last; empty when last < first.
struct IndexSpan {
    int first = 0;
    int last = -1;

    [[nodiscard]] bool empty() const noexcept { return last < first; }
    void include(int index) noexcept { include(IndexSpan{index, index}); }
    void include(IndexSpan other) noexcept {
        if (other.empty()) return;
        if (empty()) {
            *this = other;
            return;
        }
        first = std::min(first, other.first);
        last = std::max(last, other.last);
    }
    friend bool operator==(const IndexSpan&, const IndexSpan&) = default;
};

struct Dimensions {
    int steps = 0;
    int channels = 0;
    friend bool operator==(const Dimensions&, const Dimensions&) = default;
};

// What one operation of the document changed, in table coordinates (row 0 holds the channel
// labels, column 0 the step labels). First the shape: rows or columns inserted or removed at
// `at`, or the whole table replaced. Then the cells, in the coordinates after the shape change:
// the value cells of `rows` x `columns`, the step labels of `stepLabels`, and the channel labels
// when `channelLabels` is set. The counts before and after come with it, so that the change can be
// taken back.
struct TableChange {
    enum class Shape { Kept, RowsInserted, RowsRemoved, ColumnsInserted, ColumnsRemoved, Replaced };

    Shape shape = Shape::Kept;
    int at = 0;
    int count = 0;
    IndexSpan rows;
    IndexSpan columns;
    IndexSpan stepLabels;
    bool channelLabels = false;
    // The patch or the music changed.
    bool setup = false;
    Dimensions before;
    Dimensions after;

    [[nodiscard]] bool cellsChanged() const noexcept { return !rows.empty() && !columns.empty(); }
    [[nodiscard]] bool changesNothing() const noexcept {
        return shape == Shape::Kept && !cellsChanged() && stepLabels.empty() && !channelLabels &&
               !setup && before == after;
    }
    void includeCells(IndexSpan changedRows, IndexSpan changedColumns) noexcept {
        if (changedRows.empty() || changedColumns.empty()) return;
        rows.include(changedRows);
        columns.include(changedColumns);
    }
    // Adds the cells and labels of another change of the same shape.
    void includeCells(const TableChange& other) noexcept {
        includeCells(other.rows, other.columns);
        stepLabels.include(other.stepLabels);
        channelLabels = channelLabels || other.channelLabels;
        setup = setup || other.setup;
    }
};
