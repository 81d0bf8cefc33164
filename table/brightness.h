#pragma once

#include <algorithm>
#include <cstdint>

#include "step_limits.h"

// How bright a channel whose cell reads `value` is shown: the value limited to 0 ... 255, so a
// text the refresh has not brought into its limits yet shows the value it will get.
[[nodiscard]] constexpr std::uint8_t shownBrightness(std::int32_t value) noexcept {
    return static_cast<std::uint8_t>(std::clamp<std::int32_t>(value, 0, kMaxBrightness));
}
