#pragma once

#include <cstdint>

// A 32-bit linear congruential generator: state := state * 134775813 + 1 (mod 2^32), and a draw
// below m is the high half of the 64-bit product state * m.
class RandomSource {
public:
    explicit RandomSource(std::uint32_t seed) noexcept : state_(seed) {}
    // A uniform whole number from 0 to m - 1 (0 when m is 0).
    [[nodiscard]] std::uint32_t rnd(std::uint32_t m) noexcept;
    [[nodiscard]] std::uint32_t state() const noexcept { return state_; }

    // The low 32 bits of a high-resolution clock.
    [[nodiscard]] static std::uint32_t clockSeed() noexcept;

private:
    std::uint32_t state_;
};
