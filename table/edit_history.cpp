/*
 * Keeps edit steps in steps_, with done_ counting those applied. Steps before done_ can be undone
 * and the rest redone. bytes_ holds the sum of bytes() over steps_ and changes with every add and
 * removal. dropOldest trims from the front while either limit is passed. Undo hands a step's
 * records to the table in reverse, and redo in order.
 */
#include "table/edit_history.h"

#include <utility>

#include "table/step_table.h"

namespace {

// Near enough for the history's limit: a patch is small beside the cells.
[[nodiscard]] std::size_t bytesOf(const ShowSetup& setup) noexcept {
    std::size_t total = sizeof(ShowSetup) + setup.music.size();
    for (const auto& fixture : setup.patch.fixtures()) {
        total += sizeof(Fixture) + fixture.name.size() + fixture.manufacturer.size() +
                 fixture.model.size() + fixture.mode.size() +
                 fixture.channels.size() * sizeof(FixtureChannel) +
                 fixture.heads.size() * sizeof(std::vector<int>);
    }
    return total;
}

}  // namespace

std::size_t EditStep::bytes() const noexcept {
    std::size_t total = sizeof(EditStep);
    // A setup change counts both its before and its after setup.
    if (setup) total += sizeof(SetupChange) + bytesOf(setup->before) + bytesOf(setup->after);
    for (const auto& record : records) total += record.bytes();
    return total;
}

EditHistory::EditHistory(std::size_t byteLimit, std::size_t stepLimit)
    : byteLimit_(byteLimit), stepLimit_(stepLimit) {}

void EditHistory::push(EditStep step) {
    // A new step makes the steps after done_ unreachable, so they go first.
    dropRedo();
    bytes_ += step.bytes();
    steps_.push_back(std::move(step));
    done_ = steps_.size();
    // The newest step stays even when it alone passes the byte limit.
    dropOldest();
}

void EditHistory::amendLast(EditRecord record) {
    if (record.empty()) return;
    // A redo step was recorded from the state before this change: it would write that state back.
    dropRedo();
    // After dropRedo, done_ equals the number of steps, so steps_[done_ - 1] is the newest.
    if (done_ == 0) return;
    EditStep& last = steps_[done_ - 1];
    // The step grows, so its old size is taken out before its new size is added.
    bytes_ -= last.bytes();
    last.records.push_back(std::move(record));
    bytes_ += last.bytes();
    dropOldest();
}

void EditHistory::dropRedo() {
    while (steps_.size() > done_) {
        bytes_ -= steps_.back().bytes();
        steps_.pop_back();
    }
}

void EditHistory::dropOldest() {
    // Keeps at least one step; each step dropped from the front is one less that can be undone.
    while (steps_.size() > 1 && (steps_.size() > stepLimit_ || bytes_ > byteLimit_)) {
        bytes_ -= steps_.front().bytes();
        steps_.pop_front();
        if (done_ > 0) --done_;
    }
}

const EditStep* EditHistory::nextUndo() const noexcept {
    return done_ > 0 ? &steps_[done_ - 1] : nullptr;
}

const EditStep* EditHistory::nextRedo() const noexcept {
    return done_ < steps_.size() ? &steps_[done_] : nullptr;
}

const EditStep* EditHistory::undo(StepTable& table) {
    if (done_ == 0) return nullptr;
    const EditStep& step = steps_[--done_];
    // Later records are undone first, so each one meets the state it left behind.
    for (auto it = step.records.rbegin(); it != step.records.rend(); ++it) table.undo(*it);
    return &step;
}

const EditStep* EditHistory::redo(StepTable& table) {
    if (done_ == steps_.size()) return nullptr;
    const EditStep& step = steps_[done_++];
    for (const auto& record : step.records) table.redo(record);
    return &step;
}

void EditHistory::clear() noexcept {
    steps_.clear();
    done_ = 0;
    bytes_ = 0;
}
