#pragma once

#include <cstdint>
#include <functional>
#include <span>

class StepCounts;
class StepTable;

// The values of channels 1 ... values.size() of one step (1-based).
using StepValues = std::function<void(int step, std::span<std::int32_t> values)>;

// Sets the step count to `steps`, then writes steps 1 ... steps whole: the hold and dim texts
// of step 1 as they stand once the count is set, and every channel within the channel count.
void writeGeneratedSteps(StepTable& table, StepCounts& counts, int steps, const StepValues& values);
