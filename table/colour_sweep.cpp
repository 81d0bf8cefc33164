/*
 * Works out hue colours with integers only, so every component is rounded exactly. hueColour takes
 * any denominator. SweepColours fixes it at the sweep's step count, which puts every hue on a
 * whole unit: the circle is 360 × steps units, a sector 60 × steps, and each lamp offset × steps
 * units on. generateColourSweep checks the settings, builds one SweepColours and lets
 * writeGeneratedSteps call fill for each step; sweepStep builds a new one on each call.
 */
#include "table/colour_sweep.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "table/generated_steps.h"
#include "table/step_counts.h"
#include "table/step_limits.h"

namespace {

constexpr std::int64_t kFullCircle = 360;
constexpr std::int64_t kSector = 60;
constexpr int kComponents = 3;

// brightness x share / whole, rounded half up.
[[nodiscard]] std::int32_t scaled(std::int32_t brightness, std::int64_t share, std::int64_t whole) {
    // Brightness 255 with share 1 of 2 gives (510 + 2) / 4 = 128, so 127.5 rounds up.
    return static_cast<std::int32_t>((2 * brightness * share + whole) / (2 * whole));
}

// The standard HSV conversion at full saturation in one sector of 60 degrees: the full
// component, the one rising through the sector and the one falling.
[[nodiscard]] Rgb inSector(std::int64_t sector, std::uint8_t full, std::uint8_t rising,
                           std::uint8_t falling) {
    // Sector 0 runs from red towards yellow, and each later sector covers the next 60 degrees; the
    // default case is sector 5.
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

// The colours of one sweep, fast: the rising and falling components of every hue within a
// sector come from one table of brightness x share / sector, made once; the hues of the lamps of
// a step follow one another by adding the offset.
class SweepColours {
public:
    // With 12 steps the circle is 4320 units and a sector 720; offset 90 gives a lamp step of
    // 1080. circle_ is declared before lampStep_, so it is set when the modulo uses it.
    explicit SweepColours(const ColourSweep& sweep)
        : circle_(std::int32_t(kFullCircle) * sweep.steps),
          sectorSize_(std::int32_t(kSector) * sweep.steps),
          lampStep_(std::int32_t(std::int64_t(sweep.steps) * sweep.offset % circle_)),
          brightness_(static_cast<std::uint8_t>(sweep.brightness)),
          ramp_(std::size_t(sectorSize_) + 1) {
        // sectorSize_ + 1 entries, so both into and sectorSize_ - into index within the ramp.
        for (std::int32_t i = 0; i <= sectorSize_; ++i)
            ramp_[std::size_t(i)] =
                static_cast<std::uint8_t>(scaled(sweep.brightness, i, sectorSize_));
    }

    void fill(int step, std::span<std::int32_t> values) const {
        std::fill(values.begin(), values.end(), 0);
        // The first lamp's hue is (step - 1) / steps of the circle: with 12 steps, step 4 gives
        // 1080 units, 90 degrees.
        std::int32_t hue = std::int32_t(kFullCircle) * (step - 1) % circle_;
        // Channels after the last whole lamp stay 0.
        const std::size_t lamps = values.size() / kComponents;
        for (std::size_t f = 0; f < lamps; ++f) {
            const Rgb colour = at(hue);
            values[kComponents * f] = colour.red;
            values[kComponents * f + 1] = colour.green;
            values[kComponents * f + 2] = colour.blue;
            hue += lampStep_;
            // hue and lampStep_ are both below circle_, so one subtraction brings the hue back
            // into the circle.
            if (hue >= circle_) hue -= circle_;
        }
    }

private:
    [[nodiscard]] Rgb at(std::int32_t hue) const {
        // A hue below circle_ gives a sector from 0 to 5.
        const std::int32_t sector = hue / sectorSize_;
        const std::int32_t into = hue - sector * sectorSize_;
        const std::uint8_t rising = ramp_[std::size_t(into)];
        const std::uint8_t falling = ramp_[std::size_t(sectorSize_ - into)];
        return inSector(sector, brightness_, rising, falling);
    }

    std::int32_t circle_;
    std::int32_t sectorSize_;
    std::int32_t lampStep_;
    std::uint8_t brightness_;
    std::vector<std::uint8_t> ramp_;
};

}  // namespace

Rgb hueColour(std::int64_t numerator, std::int64_t denominator, std::int32_t brightness) {
    // Hue 90 over 1: sector 1, 30 into it, falling and rising both (15300 + 60) / 120 = 128,
    // giving {128, 255, 0}.
    const std::int64_t sectorSize = kSector * denominator;
    const std::int64_t sector = numerator / sectorSize;
    const std::int64_t into = numerator % sectorSize;
    return inSector(sector, static_cast<std::uint8_t>(brightness),
                    static_cast<std::uint8_t>(scaled(brightness, into, sectorSize)),
                    static_cast<std::uint8_t>(scaled(brightness, sectorSize - into, sectorSize)));
}

void sweepStep(const ColourSweep& sweep, int step, std::span<std::int32_t> values) {
    // Builds the ramp table on every call.
    SweepColours(sweep).fill(step, values);
}

void generateColourSweep(StepTable& table, StepCounts& counts, const ColourSweep& sweep) {
    if (counts.channels() < kMinFillChannels || sweep.steps < kMinSweepSteps ||
        sweep.steps > kMaxSteps || sweep.offset < 0 || sweep.offset > kMaxSweepOffset ||
        sweep.brightness < 0 || sweep.brightness > kMaxBrightness)
        throw std::invalid_argument(
            "generateColourSweep: too few channels or a setting out of range");
    // Built once and captured by reference; it lives until writeGeneratedSteps returns.
    const SweepColours colours(sweep);
    writeGeneratedSteps(
        table, counts, sweep.steps,
        [&colours](int step, std::span<std::int32_t> values) { colours.fill(step, values); });
}
