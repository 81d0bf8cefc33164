/*
 * Lays out chase steps: chaseSteps counts them, and rightwardStep maps each one to a step of a run
 * to the right. chaseStep lights channels from that step. generateChase checks the settings,
 * widens the channel count and hands chaseStep to writeGeneratedSteps for each step.
 */
#include "table/chase_pattern.h"

#include <algorithm>
#include <stdexcept>

#include "table/generated_steps.h"
#include "table/step_counts.h"
#include "table/step_limits.h"

namespace {

// The step of the run to the right that step `step` of the chase shows.
[[nodiscard]] int rightwardStep(const Chase& chase, int step) {
    const int m = chase.span();
    switch (chase.direction) {
        case ChaseDirection::Right:
            return step;
        case ChaseDirection::Left:
            // With span 4, steps 1 ... 4 show rightward steps 4, 3, 2, 1.
            return m + 1 - step;
        case ChaseDirection::BackAndForth:
            // With span 4, steps 1 ... 6 show 1, 2, 3, 4, 3, 2.
            return step <= m ? step : 2 * m - step;
    }
    return step;
}

}  // namespace

int chaseSteps(const Chase& chase) {
    const int m = chase.span();
    // A single channel makes 2m - 2 zero, hence at least one step.
    const int steps = chase.direction == ChaseDirection::BackAndForth ? std::max(1, 2 * m - 2) : m;
    return std::min(steps, kMaxSteps);
}

void chaseStep(const Chase& chase, int step, std::span<std::int32_t> values) {
    std::fill(values.begin(), values.end(), 0);
    const int m = chase.span();
    const int s = rightwardStep(chase, step);
    for (int j = 0; j < chase.width; ++j) {
        // The run wraps round: first 3, span 4, step 4 and width 2 light channels 6 and 3.
        const int channel = chase.first + (s - 1 + j) % m;
        // values is 0-based, so channel c lands at c - 1.
        if (channel <= int(values.size())) values[std::size_t(channel - 1)] = chase.brightness;
    }
}

void generateChase(StepTable& table, StepCounts& counts, const Chase& chase) {
    if (chase.first < kMinChannels || chase.last > kMaxChannels || chase.first > chase.last ||
        chase.width < kMinChaseWidth || chase.width > chase.span() || chase.brightness < 0 ||
        chase.brightness > kMaxBrightness)
        throw std::invalid_argument("generateChase: channels or width out of range");
    // The count only grows, so every lit channel is written.
    counts.setChannels(std::max(counts.channels(), chase.last));
    writeGeneratedSteps(
        table, counts, chaseSteps(chase),
        [&chase](int step, std::span<std::int32_t> values) { chaseStep(chase, step, values); });
}
