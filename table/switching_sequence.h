#pragma once

class StepCounts;
class RandomSource;
class StepTable;

inline constexpr int kMinSwitching = 1;
inline constexpr int kMaxSwitching = 100;

// The number of lit channels that generation uses with `channels` channels: `lit` when it is
// below the channel count, otherwise channels - 1 but at least 1.
[[nodiscard]] int fittedLitCount(int lit, int channels);

// Replaces the table with a looping random on/off sequence over the counts' channels: in every
// step `lit` channels at 255 and the rest at 0, `changes` lit channels exchanged per step, then a
// closing phase back to the first pattern. Every step takes the hold and dim texts of step 1 as
// they stand once the count is set. Expects `lit` already fitted (fittedLitCount); while every
// channel is lit (one channel) there is nothing to exchange and the exchanges are skipped.
// Throws std::invalid_argument when `lit` or `changes` is below 1. No refresh follows.
void generateSequence(StepTable& table, StepCounts& counts, int lit, int changes,
                      RandomSource& random);
