#pragma once

#include <cstdint>
#include <span>

#include "table/colour_fill.h"

class StepCounts;
class StepTable;

inline constexpr int kMinSweepSteps = 2;
inline constexpr int kMaxSweepOffset = 359;

// Every RGB lamp (channels 1-3, 4-6, ...) running once round the colour circle in `steps` steps,
// each lamp `offset` degrees further on than the one before it, at full saturation.
struct ColourSweep {
    int steps = 12;
    int offset = 0;
    std::int32_t brightness = 255;
};

// The colour at hue `numerator` / `denominator` degrees (0 <= numerator < 360 * denominator),
// full saturation, value brightness / 255, by the standard HSV conversion; each component is
// 255 x its share rounded half up, computed exactly.
[[nodiscard]] Rgb hueColour(std::int64_t numerator, std::int64_t denominator,
                            std::int32_t brightness);

// Channels 1 ... values.size() of step `step` (1 ... steps): lamp f has the hue
// (360 (step - 1) / steps + (f - 1) offset) mod 360; channels past the last whole lamp are 0.
void sweepStep(const ColourSweep& sweep, int step, std::span<std::int32_t> values);

// Writes the sweep into steps 1 ... steps over the channel count, which stays: the step count
// becomes `steps`, each step gets the hold and dim texts of step 1 as they stand once the count is
// set. Throws std::invalid_argument with fewer than kMinFillChannels channels, a step count
// outside kMinSweepSteps ... kMaxSteps, an offset outside 0 ... kMaxSweepOffset or a brightness
// outside 0 ... 255. No refresh follows.
void generateColourSweep(StepTable& table, StepCounts& counts, const ColourSweep& sweep);
