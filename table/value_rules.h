#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
