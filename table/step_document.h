#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/cell_block.h"
#include "table/channel_shift.h"
#include "table/chase_pattern.h"
#include "table/colour_fill.h"
#include "table/colour_sweep.h"
#include "table/edit_history.h"
#include "table/fixture_patterns.h"
#include "table/show_setup.h"
#include "table/step_counts.h"
#include "table/step_table.h"
#include "table/table_change.h"

class PastedCells;
class RandomSource;

// What an undo or a redo changed, and the step it took back or did again.
struct HistoryChange {
    TableChange change;
    EditKind kind = EditKind::Typing;
    // The cell the step acted on; -1 where it named none (the current cell stays).
    int col = -1;
    int row = -1;
};

// What a paste did: the changes in the order they happened (the counts growing, then the cells),
// and whether part of the pasted block lay past the most steps or channels and was left out.
struct PasteResult {
    enum class Outcome { Pasted, Nothing, TooLarge };
    Outcome outcome = Outcome::Nothing;
    std::vector<TableChange> changes;
    bool leftOut = false;
};

enum class StepMove { Up, Down };

// A step's hold and dim time in tenths of a second.
struct StepTime {
    int hold = 0;
    int dim = 0;
    friend bool operator==(const StepTime&, const StepTime&) = default;
};

// Clipboard text longer than this is refused.
inline constexpr std::size_t kMaxPasteBytes = std::size_t(16) << 20;
// A ramp needs its two ends and at least one cell between them.
inline constexpr int kMinRampCells = 3;

// The animation being edited: the one owner of the step table and of both counts. Every change
// goes through one of its operations, and every operation returns what it changed, so that a view
// can show exactly that and the change can be taken back. Steps are table rows (1 is the first
// step); nothing here knows about a window.
//
// Every change is a step of the history and can be undone and redone exactly. Each operation is
// one step. Typing into one cell is one step until another cell is typed into or the refresh that
// leaving the cell runs; the counts a user sets one after the other are one step. Any other
// operation (one that finds nothing to act on as well), a refresh, an undo, a redo and endVisit()
// end those two. A refresh outside a step belongs to
// the step last done, which after an undo is the step before the undone one: it brings into the
// limits what that step, or the undo, left. A refresh that changes something drops the steps that
// could be redone, as a new step does: each was recorded from the state before the refresh and
// would bring it back. What changes nothing (a text typed over itself, a colour filled in again, a
// refresh with nothing to do) is no step and keeps the steps that can be redone.
//
// The document announces what it changed: after every operation, undo and redo that ran, the
// listener hears the change it returns (a paste each of its changes in order, an undo or a redo
// its table change), with the step already in the history; then the history listener hears that
// the steps to undo and redo may be others, as it does after endVisit() and clearHistory(). An
// operation that finds nothing to act on (an empty block, a ramp too short) announces no change;
// the history listener hears of the step it ended.
// What a listener throws comes out of the call that announced; the document has changed by then
// and stays whole.
class StepDocument {
public:
    // Fills a table and sets the counts, or throws and changes nothing.
    using Loader = std::function<void(StepTable&, StepCounts&)>;
    using Listener = std::function<void(const TableChange&)>;
    using HistoryListener = std::function<void()>;

    StepDocument();
    StepDocument(const StepDocument&) = delete;
    StepDocument& operator=(const StepDocument&) = delete;

    [[nodiscard]] const StepTable& table() const noexcept { return table_; }
    [[nodiscard]] int steps() const noexcept { return counts_.steps(); }
    [[nodiscard]] int channels() const noexcept { return counts_.channels(); }
    [[nodiscard]] Dimensions dimensions() const noexcept { return {steps(), channels()}; }
    [[nodiscard]] const ShowSetup& setup() const noexcept { return setup_; }
    [[nodiscard]] const Patch& patch() const noexcept { return setup_.patch; }
    [[nodiscard]] const std::string& music() const noexcept { return setup_.music; }

    // One listener of each kind; an empty one hears nothing.
    void setListener(Listener listener) { listener_ = std::move(listener); }
    void setHistoryListener(HistoryListener listener) { historyListener_ = std::move(listener); }

    TableChange setCell(int col, int row, std::string_view text);
    // A count the user sets: the table takes it and is refreshed, even when it is the same.
    TableChange setSteps(int steps);
    TableChange setChannels(int channels);
    TableChange refresh();

    TableChange shiftChannels(int step, ShiftDirection direction, ShiftKind kind);
    // Copies step `from` over row `to` (which may be the row past the last step) and refreshes.
    TableChange copyStep(int from, int to);
    TableChange insertStep(int step);
    TableChange deleteStep(int step);
    // Red, green, blue, ... into every channel of the step. Needs kMinFillChannels channels.
    TableChange fillColour(int step, Rgb colour);
    TableChange generateSequence(int lit, int changes, RandomSource& random);
    // The two patterns over steps 1 ... N, as generateChase and generateColourSweep write them.
    TableChange generateChase(const Chase& chase);
    TableChange generateColourSweep(const ColourSweep& sweep);
    // The same two patterns over the patch's fixtures, as generateFixtureChase and
    // generateFixtureSweep write them.
    TableChange generateFixtureChase(const FixtureChase& chase);
    TableChange generateFixtureSweep(const ColourSweep& sweep);
    // `kind` names the step: a file loaded, or a session taken back from its recovery file.
    // The patch and the music stay.
    TableChange load(const Loader& loader, EditKind kind = EditKind::Load);
    // The same, with the patch and the music that come with the steps, in the same step.
    TableChange load(const Loader& loader, EditKind kind, ShowSetup setup);
    // The patch and the music, each change one step; the same again is none. The patch is taken
    // as it is: whoever builds it keeps its fixtures apart and within the channels.
    TableChange setPatch(Patch patch);
    TableChange setMusic(std::string path);
    // The table as a new program shows it: kInitialSteps steps of kInitialChannels channels,
    // refreshed, and no cell kept outside them; no patch and no music.
    TableChange startNew();
    // Writes a received DMX frame into the step: slot i into channel i, for every channel of the
    // count. Slots past the count that are not 0 first grow the count to the highest of them (at
    // most kMaxChannels).
    TableChange takeFrame(int step, std::span<const std::uint8_t> slots);
    // Inserts a step after `step` as insertStep does and writes the frame into it as takeFrame.
    TableChange takeFrameAsNewStep(int step, std::span<const std::uint8_t> slots);

    // Operations on a block of value cells; the block is cut to the visible value cells. Each is
    // one step, recorded under `kind` where it has one.
    [[nodiscard]] std::string blockText(CellBlock block) const;
    [[nodiscard]] std::string blockHtml(CellBlock block) const;
    // Every cell of the block set to 0: Clear, or Cut after a copy.
    TableChange clearBlock(CellBlock block, EditKind kind = EditKind::Clear);
    // `text` into every cell of the block, then the refresh.
    TableChange setBlock(CellBlock block, std::string_view text);
    // Clipboard text with its top left at the selection's top left, the counts grown to hold it,
    // then the refresh. A selection larger than the block that is a whole multiple of it both
    // ways (a single value in any selection) is filled with the block repeated.
    PasteResult paste(CellBlock selection, std::string_view text);
    // Each column (each step across its channels) becomes the straight line between its two ends.
    // Changes nothing with fewer than kMinRampCells steps (channels).
    TableChange rampSteps(CellBlock block);
    TableChange rampChannels(CellBlock block);
    // The block's steps one place up or down, the step displaced going to the other end. Nothing
    // happens at the first (last) step.
    TableChange moveSteps(CellBlock block, StepMove move);

    // Every fixture with a channel among the block's columns shows the colour in every step of the
    // block, through its roles as fixtureColourValues gives them, its dimmer at full; its channels
    // past the channel count stay. Nothing happens when no fixture has a channel in the block.
    TableChange setFixtureColour(CellBlock block, Rgb colour);

    // The hold and dim times of the steps from `firstStep` on, one after the other, as one step
    // of the history under `kind` (a drag in the timeline, taps, steps put on the beat), then the
    // refresh. Steps past the count are left out.
    TableChange setTimes(int firstStep, std::span<const StepTime> times,
                         EditKind kind = EditKind::Times);

    // Ends the step of typing into a cell, or of setting a count, that is under way.
    void endVisit();
    // The step an undo would take back, the one under way first; the step a redo would do again.
    [[nodiscard]] const EditStep* nextUndo() const noexcept {
        return open_ ? &*open_ : history_.nextUndo();
    }
    [[nodiscard]] const EditStep* nextRedo() const noexcept {
        return open_ ? nullptr : history_.nextRedo();
    }
    // Forgets every step: what the document holds now is where undo stops.
    void clearHistory();
    // Nothing changes when there is nothing to undo or redo.
    HistoryChange undo();
    HistoryChange redo();
    // What the history holds, for the benchmarks.
    [[nodiscard]] std::size_t historyBytes() const noexcept { return history_.bytes(); }
    [[nodiscard]] std::size_t historySteps() const noexcept { return history_.size(); }

private:
    [[nodiscard]] TableChange changeOfCount(Dimensions before);
    // An operation that found nothing to act on: it ends the step under way all the same.
    TableChange nothingToDo();
    [[nodiscard]] TableChange cellsOfRows(IndexSpan rows, IndexSpan columns) const;
    [[nodiscard]] TableChange replaced(Dimensions before) const;
    [[nodiscard]] IndexSpan allValueColumns() const noexcept;
    [[nodiscard]] IndexSpan channelColumns(int channels) const noexcept;
    [[nodiscard]] TableChange insertedAfter(int step, Dimensions before);
    // Grows the channel count for the slots; true when it grew.
    bool growChannelsFor(std::span<const std::uint8_t> slots);
    void writeFrame(int step, std::span<const std::uint8_t> slots);
    [[nodiscard]] CellBlock visiblePart(CellBlock block) const noexcept;
    void writeBlock(const CellBlock& block, std::string_view text);
    [[nodiscard]] TableChange blockChange(const CellBlock& block) const;
    TableChange writtenAndRefreshed(const CellBlock& block, const std::function<void()>& write);
    PasteResult pasteBlock(CellBlock selection, std::string_view text);
    void writeRepeated(const PastedCells& pasted, const CellBlock& selection);

    // One operation as one step of the history, from construction to done() or destruction.
    class Step {
    public:
        Step(StepDocument& document, EditKind kind, int col, int row) : document_(document) {
            document_.beginStep(kind, col, row);
        }
        ~Step() { document_.closeStep(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;
        // Ends the step and announces its change.
        TableChange done(TableChange change) {
            document_.closeStep();
            return document_.announced(std::move(change));
        }

    private:
        StepDocument& document_;
    };
    enum class Direction { Back, Forward };
    void beginStep(EditKind kind, int col, int row);
    // Puts the step under way into the history, telling nobody.
    void closeStep();
    TableChange announced(TableChange change);
    void historyChanged();
    HistoryChange moveInHistory(Direction direction);
    TableChange changeSetup(EditKind kind, ShowSetup setup);
    // Records the setup's change in the step under way.
    void takeSetup(ShowSetup setup);

    StepTable table_;
    TableCounts counts_{table_};
    ShowSetup setup_;
    EditHistory history_;
    std::optional<EditStep> open_;
    Listener listener_;
    HistoryListener historyListener_;
};
