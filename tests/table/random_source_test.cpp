/*
 * Checks RandomSource against values worked out by hand from its congruential step. It also checks
 * that draws below 504 reach every value, and that the clock seed changes after a short wait.
 */
#include "table/random_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

struct Draw {
    std::uint32_t m;
    std::uint32_t state;
    std::uint32_t value;
};

struct SequenceCase {
    std::uint32_t seed;
    std::vector<Draw> draws;
};

// Worked out by hand from state * 134775813 + 1 (mod 2^32) and (state * m) >> 32.
TEST(RandomSource, FollowsTheCongruentialFormula) {
    // Each draw advances the state first and then scales the new state. From seed 0 the state
    // becomes 1, and (1 * 10) >> 32 gives 0. With m = 4294967295 the result is state - 1, and an m
    // of 0 or 1 always yields 0.
    const SequenceCase cases[] = {
        {0u,
         {{10, 1u, 0},
          {10, 134775814u, 0},
          {1000, 3698175007u, 861},
          {1000, 870078620u, 202},
          {504, 1172187917u, 137}}},
        {12345u,
         {{504, 1655067934u, 194},
          {504, 1242767767u, 145},
          {504, 342459380u, 40},
          {4294967295u, 2377737157u, 2377737156u},
          {1, 2721613530u, 0},
          {0, 1467157059u, 0}}},
        {0xFFFFFFFFu, {{100, 4160191484u, 96}}},
    };
    for (const auto& sc : cases) {
        RandomSource random(sc.seed);
        for (const auto& d : sc.draws) {
            EXPECT_EQ(random.rnd(d.m), d.value) << "seed " << sc.seed << " m " << d.m;
            EXPECT_EQ(random.state(), d.state) << "seed " << sc.seed << " m " << d.m;
        }
    }
}

// The switching sequence waits for a dark channel; that only ends if every channel comes up.
TEST(RandomSource, ReachesEveryValueBelowTheLargestChannelCount) {
    constexpr std::uint32_t kChannels = 504;
    RandomSource random(12345u);
    std::vector<bool> seen(kChannels, false);
    std::uint32_t missing = kChannels;
    // The cap of 100000 draws keeps the loop from running forever if the generator skips a value.
    // The loop ends early once no value is missing.
    for (int i = 0; i < 100000 && missing > 0; ++i) {
        const std::uint32_t v = random.rnd(kChannels);
        ASSERT_LT(v, kChannels);
        if (!seen[v]) {
            seen[v] = true;
            --missing;
        }
    }
    EXPECT_EQ(missing, 0u);
}

TEST(RandomSource, ClockSeedMovesWithTime) {
    const std::uint32_t first = RandomSource::clockSeed();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(RandomSource::clockSeed(), first);
}

}  // namespace
