#pragma once

#include <cstdint>

class StepTable;

inline constexpr int kMinFillChannels = 3;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour a step shows now: the low 8 bits of the read values of its channels 1 to 3.
[[nodiscard]] Rgb startColour(const StepTable& table, int step);

// Writes red, green, blue, red, ... into channels 1 to `channels` of the step. No refresh follows.
void fillColour(StepTable& table, int step, int channels, Rgb colour);
