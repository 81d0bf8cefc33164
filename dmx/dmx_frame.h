#pragma once

#include <array>
#include <cstdint>

inline constexpr int kDmxSlots = 512;
inline constexpr int kMinUniverse = 1;
inline constexpr int kMaxUniverse = 32767;
inline constexpr int kInitialUniverse = 1;
inline constexpr int kMaxSlotValue = 255;

// One DMX512 frame: index 0 is slot 1, which carries channel 1.
using DmxFrame = std::array<std::uint8_t, kDmxSlots>;
