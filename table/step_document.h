#pragma once

#include <functional>
#include <string_view>

#include "channel_shift.h"
#include "colour_fill.h"
#include "step_counts.h"
#include "step_table.h"
#include "table_change.h"

class RandomSource;

// The animation being edited: the one owner of the step table and of both counts. Every change
// goes through one of its operations, and every operation returns what it changed, so that a view
// can show exactly that and the change can be taken back. Steps are table rows (1 is the first
// step); nothing here knows about a window.
class StepDocument {
public:
    // Fills a table and sets the counts, or throws and changes nothing.
    using Loader = std::function<void(StepTable&, StepCounts&)>;

    StepDocument();
    StepDocument(const StepDocument&) = delete;
    StepDocument& operator=(const StepDocument&) = delete;

    [[nodiscard]] const StepTable& table() const noexcept { return table_; }
    [[nodiscard]] int steps() const noexcept { return counts_.steps(); }
    [[nodiscard]] int channels() const noexcept { return counts_.channels(); }
    [[nodiscard]] Dimensions dimensions() const noexcept { return {steps(), channels()}; }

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
    TableChange load(const Loader& loader);

private:
    [[nodiscard]] TableChange changeOfCount(Dimensions before);
    [[nodiscard]] TableChange cellsOfRows(IndexSpan rows, IndexSpan columns) const;
    [[nodiscard]] TableChange replaced(Dimensions before) const;
    [[nodiscard]] IndexSpan allValueColumns() const noexcept;
    [[nodiscard]] IndexSpan channelColumns(int channels) const noexcept;

    StepTable table_;
    TableCounts counts_{table_};
};
