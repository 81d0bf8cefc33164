#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "table/edit_record.h"
#include "table/show_setup.h"

class StepTable;

// What the user did in one undoable step.
enum class EditKind : std::uint8_t {
    Typing,
    StepCount,
    ChannelCount,
    ShiftRight,
    ShiftLeft,
    RotateRight,
    RotateLeft,
    Copy,
    Insert,
    Delete,
    Fill,
    Generate,
    Chase,
    ColourSweep,
    Load,
    Restore,
    DmxTake,
    Cut,
    Paste,
    Clear,
    SetValues,
    RampSteps,
    RampChannels,
    MoveStepsUp,
    MoveStepsDown,
    Patch,
    Music,
    Times,
    Tapped,
    OnBeat,
    New,
    FixtureColour,
};

struct SetupChange {
    ShowSetup before;
    ShowSetup after;
};

// One undoable step: its kind, the cell the user acted on, and every change it made, in order.
struct EditStep {
    EditKind kind = EditKind::Typing;
    int col = 1;
    int row = 1;
    std::vector<EditRecord> records;
    // The patch and the music before and after the step, where it changed them.
    std::shared_ptr<const SetupChange> setup = nullptr;

    [[nodiscard]] std::size_t bytes() const noexcept;
};

// The steps that can be undone, then those that can be redone. Keeps at most `stepLimit` steps
// and as many as fit in `byteLimit` bytes; the oldest go first, though the newest step is always
// kept.
class EditHistory {
public:
    static constexpr std::size_t kByteLimit = std::size_t(64) << 20;
    static constexpr std::size_t kStepLimit = 1000;

    explicit EditHistory(std::size_t byteLimit = kByteLimit, std::size_t stepLimit = kStepLimit);

    // Adds a step done just now; whatever could be redone is gone.
    void push(EditStep step);
    // Adds changes to the step last done: a refresh of what that step, or an undo, left
    // unrefreshed. With nothing to undo the changes are the new starting point and are not kept.
    // Changes drop whatever could be redone, as a new step does; no changes keep it.
    void amendLast(EditRecord record);

    [[nodiscard]] const EditStep* nextUndo() const noexcept;
    [[nodiscard]] const EditStep* nextRedo() const noexcept;
    // Takes back the step last done, or does again the step last undone; returns it, or nullptr
    // when there is none.
    const EditStep* undo(StepTable& table);
    const EditStep* redo(StepTable& table);

    void clear() noexcept;
    [[nodiscard]] std::size_t size() const noexcept { return steps_.size(); }
    [[nodiscard]] std::size_t bytes() const noexcept { return bytes_; }

private:
    void dropRedo();
    void dropOldest();

    std::size_t byteLimit_;
    std::size_t stepLimit_;
    std::deque<EditStep> steps_;
    std::size_t done_ = 0;  // steps_[0 .. done_) can be undone, the rest redone
    std::size_t bytes_ = 0;
};
