#pragma once

#include <cstdint>
#include <span>

class StepCounts;
class StepTable;

inline constexpr int kMinChaseWidth = 1;
inline constexpr int kMaxChaseWidth = 100;

enum class ChaseDirection { Right, Left, BackAndForth };

// A run of lit channels moving along channels first ... last (1-based, first <= last):
// `width` neighbours at `brightness`, every other channel 0.
struct Chase {
    int first = 1;
    int last = 1;
    int width = 1;
    std::int32_t brightness = 255;
    ChaseDirection direction = ChaseDirection::Right;

    // The number of channels the light runs along.
    [[nodiscard]] int span() const noexcept { return last - first + 1; }
};

// The number of steps: span() to the right or left, there and back without repeating either
// end (one step for a single channel), at most kMaxSteps.
[[nodiscard]] int chaseSteps(const Chase& chase);

// Channels 1 ... values.size() of step `step` (1 ... chaseSteps): to the right, step s lights
// first + ((s - 1 + j) mod span) for j = 0 ... width - 1; to the left the same steps come in
// reverse order; there and back runs to the right, then back through span - 1 down to 2.
// Channels past values.size() are left out.
void chaseStep(const Chase& chase, int step, std::span<std::int32_t> values);

// Writes the chase into steps 1 ... chaseSteps: the channel count becomes at least `last`, the
// step count the chase's steps; each step gets the hold and dim texts of step 1 as they stand
// once the counts are set, and every channel within the channel count its value. Throws
// std::invalid_argument unless 1 <= first <= last <= kMaxChannels, 1 <= width <= span() and
// 0 <= brightness <= 255. No refresh follows.
void generateChase(StepTable& table, StepCounts& counts, const Chase& chase);
