/*
 * Advances a 32-bit linear congruential state and scales each draw into a range, and also gives a
 * seed taken from a clock.
 */
#include "table/random_source.h"

#include <chrono>

namespace {

constexpr std::uint32_t kMultiplier = 134775813u;
constexpr std::uint32_t kIncrement = 1u;
constexpr int kHalfBits = 32;

}  // namespace

std::uint32_t RandomSource::rnd(std::uint32_t m) noexcept {
    state_ = state_ * kMultiplier + kIncrement;
    // For example, state 2^31 and m 10 give (2^31 * 10) >> 32 = 5.
    return static_cast<std::uint32_t>((std::uint64_t{state_} * m) >> kHalfBits);
}

std::uint32_t RandomSource::clockSeed() noexcept {
    using Clock = std::chrono::steady_clock;
    return static_cast<std::uint32_t>(Clock::now().time_since_epoch().count());
}
