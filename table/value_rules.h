#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "table/step_limits.h"

// How a cell's text becomes a whole number and back.
//
// Reading: leading blanks, an optional sign, then decimal digits or hexadecimal digits after
// "$", "x", "X", "0x" or "0X", and nothing after the last digit. Anything else, and any number
// outside the signed 32-bit range, reads as 0.
[[nodiscard]] std::int32_t readValue(std::string_view text) noexcept;

// Decimal digits without leading zeros, "-" before a negative number.
[[nodiscard]] std::string writeValue(std::int32_t value);

// Writes into buf (at least 12 chars) and returns the number of chars written.
std::size_t writeValueTo(char* buf, std::int32_t value) noexcept;

// The number whose written text is exactly `text`, if there is one.
[[nodiscard]] std::optional<std::int32_t> canonicalValue(std::string_view text) noexcept;

// The value a cell stands for, wherever it is shown, played, sent or saved: its read value
// within the refresh's limits, kept in the low bits the animation file stores. Negative values,
// which the refresh leaves alone, thus stand for what the file will play: -5 in a channel is 251.
[[nodiscard]] constexpr std::uint8_t channelValue(std::int32_t read) noexcept {
    return static_cast<std::uint8_t>(read > kMaxBrightness ? kMaxBrightness : read);
}
[[nodiscard]] constexpr std::uint16_t timeValue(std::int32_t read) noexcept {
    return static_cast<std::uint16_t>(read > kMaxTime ? kMaxTime : read);
}
