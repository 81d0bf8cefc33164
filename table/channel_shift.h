#pragma once

class StepTable;

enum class ShiftDirection { Right, Left };
// What happens to the value pushed off the far end: a shift drops it and keeps the value at the
// near end, a rotation brings it round to the near end.
enum class ShiftKind { Shift, Rotate };

// Moves the channel texts of one step a place to the right or left. The time columns never move
// and nothing is refreshed.
void shiftChannels(StepTable& table, int step, ShiftDirection direction, ShiftKind kind);
