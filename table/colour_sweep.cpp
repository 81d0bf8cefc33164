#include "colour_sweep.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "generated_steps.h"
#include "step_counts.h"
#include "step_limits.h"

namespace {

constexpr std::int64_t kFullCircle = 360;
constexpr std::int64_t kSector = 60;
constexpr int kComponents = 3;

// brightness x share / whole, rounded half up.
[[nodiscard]] std::int32_t scaled(std::int32_t brightness, std::int64_t share, std::int64_t whole) {
    return static_cast<std::int32_t>((2 * brightness * share + whole) / (2 * whole));
}

}  // namespace

Rgb hueColour(std::int64_t numerator, std::int64_t denominator, std::int32_t brightness) {
    const std::int64_t sectorSize = kSector * denominator;
    const std::int64_t sector = numerator / sectorSize;
    const std::int64_t into = numerator % sectorSize;
    const auto full = static_cast<std::uint8_t>(brightness);
    const auto rising = static_cast<std::uint8_t>(scaled(brightness, into, sectorSize));
    const auto falling =
        static_cast<std::uint8_t>(scaled(brightness, sectorSize - into, sectorSize));
    switch (sector) {
        case 0:
            return {full, rising, 0};
        case 1:
            return {falling, full, 0};
        case 2:
            return {0, full, rising};
        case 3:
            return {0, falling, full};
        case 4:
            return {rising, 0, full};
        default:
            return {full, 0, falling};
    }
}

void sweepStep(const ColourSweep& sweep, int step, std::span<std::int32_t> values) {
    std::fill(values.begin(), values.end(), 0);
    const std::int64_t n = sweep.steps;
    const std::int64_t circle = kFullCircle * n;
    const std::size_t lamps = values.size() / kComponents;
    for (std::size_t f = 0; f < lamps; ++f) {
        const std::int64_t hue =
            (kFullCircle * (step - 1) + n * std::int64_t(f) * sweep.offset) % circle;
        const Rgb colour = hueColour(hue, n, sweep.brightness);
        values[kComponents * f] = colour.red;
        values[kComponents * f + 1] = colour.green;
        values[kComponents * f + 2] = colour.blue;
    }
}

void generateColourSweep(StepTable& table, StepCounts& counts, const ColourSweep& sweep) {
    if (counts.channels() < kMinFillChannels || sweep.steps < kMinSweepSteps ||
        sweep.steps > kMaxSteps || sweep.offset < 0 || sweep.offset > kMaxSweepOffset ||
        sweep.brightness < 0 || sweep.brightness > kMaxBrightness)
        throw std::invalid_argument(
            "generateColourSweep: too few channels or a setting out of range");
    writeGeneratedSteps(
        table, counts, sweep.steps,
        [&sweep](int step, std::span<std::int32_t> values) { sweepStep(sweep, step, values); });
}
