/*
 * Moves a step's channel texts one column along by copying cell text. The text that ends up at the
 * far end is read before any copy overwrites it.
 */
#include "table/channel_shift.h"

#include <string>

#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

// Runs from the last column down, so each text is copied before its cell is overwritten.
void moveRight(StepTable& table, int step, int last) {
    for (int c = last; c > kFirstChannelCol; --c) table.setCell(c, step, table.cell(c - 1, step));
}

void moveLeft(StepTable& table, int step, int last) {
    for (int c = kFirstChannelCol; c < last; ++c) table.setCell(c, step, table.cell(c + 1, step));
}

}  // namespace

void shiftChannels(StepTable& table, int step, ShiftDirection direction, ShiftKind kind) {
    const int last = table.columnCount() - 1;
    // Without a channel column the saved text would come from a time column.
    if (last < kFirstChannelCol) return;
    const bool right = direction == ShiftDirection::Right;
    // With channels A B C, a right shift gives A A B and a right rotation C A B; a left rotation
    // gives B C A.
    const bool savesLast = right == (kind == ShiftKind::Rotate);
    const std::string saved = table.cell(savesLast ? last : kFirstChannelCol, step);
    if (right) {
        moveRight(table, step, last);
        table.setCell(kFirstChannelCol, step, saved);
    } else {
        moveLeft(table, step, last);
        table.setCell(last, step, saved);
    }
}
