/*
 * Runs each edit of the animation as one history step. beginStep() opens an EditStep whose record
 * the table fills while recording. closeStep() files the step in the history when it recorded
 * something or changed the setup, and announced() then tells both listeners. Each operation builds
 * a TableChange of the rows, columns, labels and cells it touched, merging the refreshes the
 * counts gathered. Typing into one cell and setting one count keep their step open across calls,
 * while other operations close it first. Undo and redo replay the history on the table, then read
 * the counts and the setup back from what the step holds.
 */
#include "table/step_document.h"

#include <algorithm>
#include <array>
#include <memory>

#include "table/step_limits.h"
#include "table/step_rows.h"
#include "table/switching_sequence.h"

namespace {

// A span of rows before `row` stays; from `row` on it moves down by one.
[[nodiscard]] IndexSpan pushedDown(IndexSpan span, int row) {
    // An empty span stays empty; otherwise each end at or past `row` moves, so {2, 5} with row 4
    // becomes {2, 6}.
    if (span.empty()) return span;
    return {span.first >= row ? span.first + 1 : span.first,
            span.last >= row ? span.last + 1 : span.last};
}

}  // namespace

StepDocument::StepDocument() = default;

void StepDocument::beginStep(EditKind kind, int col, int row) {
    // Closing first ends a step under way, such as typing, so two operations never share a record.
    closeStep();
    open_.emplace(EditStep{kind, col, row, {}});
    open_->records.emplace_back();
    // The table records into the open step's last record; closeStep() stops it before the step is
    // moved out.
    table_.startRecording(open_->records.back());
}

void StepDocument::closeStep() {
    if (!open_) return;
    table_.stopRecording();
    EditStep step = std::move(*open_);
    open_.reset();
    // A step that recorded nothing and left the setup alone is not pushed into the history.
    if (!step.records.back().empty() || step.setup) history_.push(std::move(step));
}

TableChange StepDocument::nothingToDo() {
    endVisit();
    return {};
}

void StepDocument::endVisit() {
    // With no step under way, the history listener hears nothing.
    if (!open_) return;
    closeStep();
    historyChanged();
}

TableChange StepDocument::announced(TableChange change) {
    // The table listener hears first and the history listener second; done() has already closed
    // the step by then.
    if (listener_) listener_(change);
    historyChanged();
    return change;
}

void StepDocument::historyChanged() {
    if (historyListener_) historyListener_();
}

IndexSpan StepDocument::allValueColumns() const noexcept {
    // From the hold column to the last column, covering every value column for the current channel
    // count.
    return {kHoldCol, table_.columnCount() - 1};
}

IndexSpan StepDocument::channelColumns(int channels) const noexcept {
    return {kFirstChannelCol, kFirstChannelCol + channels - 1};
}

TableChange StepDocument::cellsOfRows(IndexSpan rows, IndexSpan columns) const {
    TableChange change;
    change.includeCells(rows, columns);
    // A change of cells only keeps the dimensions, so before and after are both the current ones.
    change.before = change.after = dimensions();
    return change;
}

TableChange StepDocument::replaced(Dimensions before) const {
    TableChange change;
    // Only the shape and the two dimensions are set; no cells are listed.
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
    // Steps are checked before channels. Growing from 10 to 12 steps gives rows inserted at row 11
    // with count 2, because row 0 is the header.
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
        // before.channels + kExtraCols is the first column past the old last channel column.
        change.at = before.channels + kExtraCols;
        change.count = change.after.channels - before.channels;
    } else if (change.after.channels < before.channels) {
        change.shape = TableChange::Shape::ColumnsRemoved;
        change.at = change.after.channels + kExtraCols;
        change.count = before.channels - change.after.channels;
    }
    // The refresh that setting the count ran may have changed cells too, so those cells join the
    // shape change.
    change.includeCells(counts_.takeRefreshed());
    return change;
}

TableChange StepDocument::setCell(int col, int row, std::string_view text) {
    // Typing on in the same cell keeps its step open; another cell or another kind of step starts
    // a new one.
    if (!open_ || open_->kind != EditKind::Typing || open_->col != col || open_->row != row)
        beginStep(EditKind::Typing, col, row);
    table_.setCell(col, row, text);
    TableChange change = cellsOfRows({row, row}, {col, col});
    // Column 0 holds the step labels and row 0 the channel labels, so those edits are also
    // reported as label changes.
    if (col == 0) change.stepLabels.include(row);
    if (row == 0) change.channelLabels = true;
    return announced(change);
}

TableChange StepDocument::setSteps(int steps) {
    // Count changes of the same kind share one step until something else closes it.
    if (!open_ || open_->kind != EditKind::StepCount) beginStep(EditKind::StepCount, -1, -1);
    const Dimensions before = dimensions();
    counts_.setSteps(steps);
    // TableCounts skips the refresh for a count that comes out unchanged after clamping, so it
    // runs here instead.
    if (dimensions() == before) counts_.refreshTable();
    return announced(changeOfCount(before));
}

TableChange StepDocument::setChannels(int channels) {
    if (!open_ || open_->kind != EditKind::ChannelCount) beginStep(EditKind::ChannelCount, -1, -1);
    const Dimensions before = dimensions();
    counts_.setChannels(channels);
    if (dimensions() == before) counts_.refreshTable();
    return announced(changeOfCount(before));
}

TableChange StepDocument::refresh() {
    TableChange change;
    // Inside a step the refresh joins it and ends it. Outside one, its record goes through
    // amendLast to the step last done in the history.
    if (open_) {
        change = table_.refresh();
        closeStep();
    } else {
        EditRecord refreshed;
        table_.startRecording(refreshed);
        change = table_.refresh();
        table_.stopRecording();
        history_.amendLast(std::move(refreshed));
    }
    // The change is reported with the current dimensions on both sides.
    change.before = change.after = dimensions();
    return announced(change);
}

TableChange StepDocument::shiftChannels(int step, ShiftDirection direction, ShiftKind kind) {
    const bool right = direction == ShiftDirection::Right;
    const EditKind edit = kind == ShiftKind::Rotate
                              ? (right ? EditKind::RotateRight : EditKind::RotateLeft)
                              : (right ? EditKind::ShiftRight : EditKind::ShiftLeft);
    // Step opens the history step when it is built and closes it in its destructor, so a throw
    // from the table operation still closes what was recorded.
    Step recorded(*this, edit, -1, step);
    ::shiftChannels(table_, step, direction, kind);
    // Only the channel columns of that one row are reported.
    return recorded.done(cellsOfRows({step, step}, {kFirstChannelCol, table_.columnCount() - 1}));
}

TableChange StepDocument::copyStep(int from, int to) {
    Step recorded(*this, EditKind::Copy, -1, to);
    const Dimensions before = dimensions();
    ::copyStep(table_, from, to);
    TableChange change = cellsOfRows({to, to}, allValueColumns());
    change.stepLabels.include(to);
    // The refresh may change other cells, so its change is merged. `before` is reset because
    // cellsOfRows gave the dimensions after the copy.
    change.includeCells(table_.refresh());
    change.before = before;
    return recorded.done(change);
}

TableChange StepDocument::insertStep(int step) {
    Step recorded(*this, EditKind::Insert, -1, step);
    const Dimensions before = dimensions();
    ::insertStep(table_, counts_, step);
    return recorded.done(insertedAfter(step, before));
}

TableChange StepDocument::insertedAfter(int step, Dimensions before) {
    const TableChange refreshed = counts_.takeRefreshed();
    TableChange change;
    change.before = before;
    change.after = dimensions();
    // When the count grew, pushedDown moves the refreshed rows and labels at or past the new row
    // down by one. For example, inserting after step 3 makes row 4 new, and a refreshed span {4,
    // 6} becomes {5, 7}.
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
    Step recorded(*this, EditKind::Delete, -1, step);
    const Dimensions before = dimensions();
    ::deleteStep(table_, counts_, step);
    TableChange change;
    change.before = before;
    change.after = dimensions();
    // When the count fell, row `step` is reported removed. When it stayed the same, the rows from
    // `step` to the old last step are redrawn instead.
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
    return recorded.done(change);
}

TableChange StepDocument::fillColour(int step, Rgb colour) {
    Step recorded(*this, EditKind::Fill, -1, step);
    ::fillColour(table_, step, channels(), colour);
    return recorded.done(cellsOfRows({step, step}, channelColumns(channels())));
}

TableChange StepDocument::generateSequence(int lit, int changes, RandomSource& random) {
    Step recorded(*this, EditKind::Generate, -1, -1);
    const Dimensions before = dimensions();
    ::generateSequence(table_, counts_, lit, changes, random);
    // The generated table is reported as a whole replacement, so the refreshes gathered along the
    // way are discarded.
    counts_.takeRefreshed();
    return recorded.done(replaced(before));
}

TableChange StepDocument::generateChase(const Chase& chase) {
    Step recorded(*this, EditKind::Chase, -1, -1);
    const Dimensions before = dimensions();
    ::generateChase(table_, counts_, chase);
    counts_.takeRefreshed();
    return recorded.done(replaced(before));
}

TableChange StepDocument::generateColourSweep(const ColourSweep& sweep) {
    Step recorded(*this, EditKind::ColourSweep, -1, -1);
    const Dimensions before = dimensions();
    ::generateColourSweep(table_, counts_, sweep);
    counts_.takeRefreshed();
    return recorded.done(replaced(before));
}

TableChange StepDocument::load(const Loader& loader, EditKind kind) {
    Step recorded(*this, kind, -1, -1);
    const Dimensions before = dimensions();
    // The loader writes into the table and the counts while the step records; if it throws, the
    // Step destructor closes the step.
    loader(table_, counts_);
    counts_.takeRefreshed();
    return recorded.done(replaced(before));
}

TableChange StepDocument::load(const Loader& loader, EditKind kind, ShowSetup setup) {
    Step recorded(*this, kind, -1, -1);
    const Dimensions before = dimensions();
    loader(table_, counts_);
    counts_.takeRefreshed();
    TableChange change = replaced(before);
    // The setup enters the same step only when it differs, so loading with the current patch and
    // music records no setup change.
    if (setup != setup_) {
        takeSetup(std::move(setup));
        change.setup = true;
    }
    return recorded.done(change);
}

TableChange StepDocument::setPatch(Patch patch) {
    ShowSetup setup = setup_;
    setup.patch = std::move(patch);
    return changeSetup(EditKind::Patch, std::move(setup));
}

TableChange StepDocument::setMusic(std::string path) {
    ShowSetup setup = setup_;
    setup.music = std::move(path);
    return changeSetup(EditKind::Music, std::move(setup));
}

TableChange StepDocument::changeSetup(EditKind kind, ShowSetup setup) {
    TableChange change;
    change.before = change.after = dimensions();
    // An unchanged setup is no step, but it still ends any step under way.
    if (setup == setup_) {
        endVisit();
        return change;
    }
    // The step must be open before takeSetup(), which writes into open_.
    Step recorded(*this, kind, -1, -1);
    takeSetup(std::move(setup));
    change.setup = true;
    return recorded.done(change);
}

void StepDocument::takeSetup(ShowSetup setup) {
    // Both setups are kept so that undo can put back `before` and redo can put back `after`.
    open_->setup = std::make_shared<const SetupChange>(SetupChange{setup_, setup});
    setup_ = std::move(setup);
}

TableChange StepDocument::startNew() {
    return load(
        [](StepTable& table, StepCounts& counts) {
            // Emptied after the counts, whose refreshes would leave labels past them.
            counts.setSteps(kInitialSteps);
            counts.setChannels(kInitialChannels);
            // Restoring a default-constructed table's snapshot replaces the contents; applyCounts
            // then gives the table the counts' dimensions and refreshes it.
            const StepTable fresh;
            table.restore(fresh.snapshot());
            applyCounts(table, counts);
        },
        EditKind::New, ShowSetup{});
}

bool StepDocument::growChannelsFor(std::span<const std::uint8_t> slots) {
    // Searches from the highest usable slot down to just above the current count, and the first
    // nonzero slot sets the count. With 8 channels and slots 9 and 12 nonzero, the count becomes
    // 12. Slots past kMaxChannels are ignored, and the count never shrinks here.
    const int usable = std::min(static_cast<int>(slots.size()), kMaxChannels);
    for (int channel = usable; channel > channels(); --channel) {
        if (slots[std::size_t(channel - 1)] != 0) {
            counts_.setChannels(channel);
            return true;
        }
    }
    return false;
}

void StepDocument::writeFrame(int step, std::span<const std::uint8_t> slots) {
    std::array<std::int32_t, kMaxChannels> values{};
    // Only min(channels, slots) values are written: with 10 channels and a 6-slot frame, channels
    // 7 to 10 keep their values.
    const std::size_t count = std::min(std::size_t(channels()), slots.size());
    std::copy_n(slots.begin(), count, values.begin());
    table_.writeCells(kFirstChannelCol, step, std::span(values).first(count));
}

TableChange StepDocument::takeFrame(int step, std::span<const std::uint8_t> slots) {
    Step recorded(*this, EditKind::DmxTake, -1, step);
    const Dimensions before = dimensions();
    // The count grows before changeOfCount runs, so the new columns are reported, and the frame is
    // written afterwards so the new channels receive it.
    growChannelsFor(slots);
    TableChange change = changeOfCount(before);
    writeFrame(step, slots);
    change.includeCells({step, step}, channelColumns(channels()));
    return recorded.done(change);
}

TableChange StepDocument::takeFrameAsNewStep(int step, std::span<const std::uint8_t> slots) {
    // The step names row step + 1, the row the frame lands in.
    Step recorded(*this, EditKind::DmxTake, -1, step + 1);
    const Dimensions before = dimensions();
    ::insertStep(table_, counts_, step);
    TableChange change = insertedAfter(step, before);
    // A single shape cannot describe new rows and new columns together, so the whole table is
    // reported as replaced and the refreshes gathered while growing are dropped.
    if (growChannelsFor(slots)) {
        // Rows and columns both changed shape.
        counts_.takeRefreshed();
        change = replaced(before);
    }
    writeFrame(step + 1, slots);
    // Past the last step the new step lies in the retained rows, which no view shows.
    if (step + 1 <= steps()) change.includeCells({step + 1, step + 1}, channelColumns(channels()));
    return recorded.done(change);
}

void StepDocument::clearHistory() {
    // Closing first files any step under way, so that step is cleared too.
    closeStep();
    history_.clear();
    historyChanged();
}

HistoryChange StepDocument::undo() {
    HistoryChange moved = moveInHistory(Direction::Back);
    // The change is announced even when nothing moved; it then lists nothing and has equal
    // dimensions.
    announced(moved.change);
    return moved;
}

HistoryChange StepDocument::redo() {
    HistoryChange moved = moveInHistory(Direction::Forward);
    announced(moved.change);
    return moved;
}

HistoryChange StepDocument::moveInHistory(Direction direction) {
    // A step under way is filed first, so an undo takes that step back rather than the one before
    // it.
    closeStep();
    const Dimensions before = dimensions();
    const EditStep* step =
        direction == Direction::Back ? history_.undo(table_) : history_.redo(table_);
    HistoryChange moved;
    moved.change.before = moved.change.after = before;
    if (!step) return moved;
    // Undo and redo restore the table's dimensions directly, so the counts are read back from the
    // table.
    counts_.followTable();
    moved.kind = step->kind;
    moved.col = step->col;
    moved.row = step->row;
    if (step->setup)
        setup_ = direction == Direction::Back ? step->setup->before : step->setup->after;
    IndexSpan rows;
    bool reshapes = false;
    // The rows are the union of all the step's records, and any record that reshapes the table
    // makes the whole change a replacement.
    for (const auto& record : step->records) {
        rows.include(record.rows());
        reshapes = reshapes || record.reshapes();
    }
    if (reshapes) {
        moved.change = replaced(before);
    } else {
        moved.change =
            cellsOfRows({std::max(rows.first, 1), std::min(rows.last, steps())}, allValueColumns());
        moved.change.stepLabels = moved.change.rows;
        moved.change.channelLabels = !rows.empty() && rows.first == 0;
    }
    moved.change.setup = step->setup != nullptr;
    return moved;
}
