#pragma once

#include <cstdint>

inline constexpr int kMinSteps = 1;
inline constexpr int kMaxSteps = 1000;
inline constexpr int kMinChannels = 1;
inline constexpr int kMaxChannels = 504;
inline constexpr int kInitialSteps = 4;
inline constexpr int kInitialChannels = 2;

// Column layout: 0 labels, 1 hold time, 2 dim time, 3 onwards one column per channel.
inline constexpr int kHoldCol = 1;
inline constexpr int kDimCol = 2;
inline constexpr int kFirstChannelCol = 3;
inline constexpr int kExtraCols = kFirstChannelCol;

inline constexpr std::int32_t kMaxTime = 65535;
inline constexpr std::int32_t kMaxBrightness = 255;
