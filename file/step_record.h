#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t kRecordSize = 512;
inline constexpr std::size_t kRecordChannels = 504;
inline constexpr std::uint8_t kFirstMark = 0x10;
inline constexpr std::uint8_t kLastMark = 0x20;

// One step of an animation file: 512 bytes, little-endian. HoldTime at 0, DimTime at 2, Marks at
// 4, three reserved bytes (written 0, never read), then one byte per channel from offset 8.
struct StepRecord {
    std::uint16_t HoldTime = 0;
    std::uint16_t DimTime = 0;
    std::uint8_t Marks = 0;
    std::array<std::uint8_t, kRecordChannels> Channels{};

    void encode(std::span<std::uint8_t, kRecordSize> out) const noexcept;
    [[nodiscard]] static StepRecord decode(std::span<const std::uint8_t, kRecordSize> in) noexcept;
};
