#pragma once

class TStepTable;

// Moves the channel texts of one step a place to the right or left. A shift keeps the value at
// the near end and drops the one at the far end; with wrap the dropped value comes round to the
// other end. The time columns never move and nothing is refreshed.
void rotate(TStepTable& table, int step, bool right, bool wrap);
