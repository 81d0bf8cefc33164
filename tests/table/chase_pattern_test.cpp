/*
 * Checks the chase pattern in three ways. chaseSteps counts the steps of a Chase, chaseStep writes
 * one step's values into a buffer holding the channels asked for, and generateChase writes every
 * step into a StepTable and moves its TableCounts. The cases read a Chase as first channel, last
 * channel, width of the lit run, value and direction. generateChase must refuse a Chase it cannot
 * write with std::invalid_argument and leave the table exactly as it was.
 */
#include "table/chase_pattern.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "table_test_support.h"

namespace {

using Values = std::vector<std::int32_t>;

// One parameterised case: the Chase, how many channel values the buffer holds, the step count
// chaseSteps must give, and the steps whose whole buffer is checked.
struct ChaseCase {
    const char* name;
    Chase chase;
    int channels;  // values asked for
    // Expected result of chaseSteps for the chase.
    int steps;
    // Each listed step with its values, channel 1 first.
    std::vector<std::pair<int, Values>> shown;
};

class ChaseStepTest : public testing::TestWithParam<ChaseCase> {};

TEST_P(ChaseStepTest, LightsTheRunOfTheStep) {
    const ChaseCase& c = GetParam();
    EXPECT_EQ(chaseSteps(c.chase), c.steps);
    for (const auto& [step, expected] : c.shown) {
        // The buffer starts at -1 so a channel chaseStep left unwritten would show. Every expected
        // value is 0 or the chase's value, so each channel asked for must be written, dark ones
        // included.
        Values values(std::size_t(c.channels), -1);
        chaseStep(c.chase, step, values);
        EXPECT_EQ(values, expected) << "step " << step;
    }
}

constexpr auto R = ChaseDirection::Right;
constexpr auto L = ChaseDirection::Left;
constexpr auto B = ChaseDirection::BackAndForth;

// Worked from the cases: over channels 2 to 5 with width 2, step 4 starts on channel 5 and its
// second lamp wraps to channel 2. Left runs Right's steps in reverse, so its step 1 is Right's
// step 4, lighting channels 4 and 1. BackAndForth over n channels takes 2n - 2 steps, 6 for four
// channels and 2 for two, because neither end is lit twice in a row. One channel is one step
// either way.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChaseStepTest,
    testing::Values(
        ChaseCase{"RightFromTheFirstChannel",
                  {1, 4, 1, 255, R},
                  4,
                  4,
                  {{1, {255, 0, 0, 0}}, {2, {0, 255, 0, 0}}, {4, {0, 0, 0, 255}}}},
        ChaseCase{"WidthWrapsRoundToTheFirstChannel",
                  {2, 5, 2, 9, R},
                  6,
                  4,
                  {{1, {0, 9, 9, 0, 0, 0}}, {3, {0, 0, 0, 9, 9, 0}}, {4, {0, 9, 0, 0, 9, 0}}}},
        ChaseCase{"WidthOfEveryChannelLightsThemAll",
                  {2, 4, 3, 7, R},
                  5,
                  3,
                  {{1, {0, 7, 7, 7, 0}}, {3, {0, 7, 7, 7, 0}}}},
        ChaseCase{"LeftIsRightReversed",
                  {1, 4, 2, 255, L},
                  4,
                  4,
                  {{1, {255, 0, 0, 255}}, {2, {0, 0, 255, 255}}, {4, {255, 255, 0, 0}}}},
        ChaseCase{"BackAndForthSkipsBothEndsOnTheWayBack",
                  {1, 4, 1, 1, B},
                  4,
                  6,
                  {{1, {1, 0, 0, 0}}, {4, {0, 0, 0, 1}}, {5, {0, 0, 1, 0}}, {6, {0, 1, 0, 0}}}},
        ChaseCase{"BackAndForthOverTwoChannels",
                  {3, 4, 1, 255, B},
                  4,
                  2,
                  {{1, {0, 0, 255, 0}}, {2, {0, 0, 0, 255}}}},
        ChaseCase{"SingleChannelIsOneStep", {3, 3, 1, 255, R}, 4, 1, {{1, {0, 0, 255, 0}}}},
        ChaseCase{"SingleChannelThereAndBackIsOneStep", {1, 1, 1, 255, B}, 2, 1, {{1, {255, 0}}}},
        ChaseCase{"LastChannelOfTheTable",
                  {1, 504, 1, 255, L},
                  504,
                  504,
                  {{1,
                    [] {
                        // Left over all 504 channels with width 1 starts on the last channel,
                        // index 503.
                        Values v(504, 0);
                        v[503] = 255;
                        return v;
                    }()}}},
        ChaseCase{"ThereAndBackOver504IsCutAt1000",
                  {1, 504, 1, 255, B},
                  504,
                  1000,
                  {{1000,
                    [] {
                        // step 1000 of 1006 is rightward step 2 * 504 - 1000 = 8
                        Values v(504, 0);
                        v[7] = 255;
                        return v;
                    }()}}},
        ChaseCase{"ChannelsPastTheAskedOnesAreLeftOut",
                  {1, 6, 2, 255, R},
                  3,
                  6,
                  {{3, {0, 0, 255}}, {6, {255, 0, 0}}}}),
    [](const testing::TestParamInfo<ChaseCase>& info) { return std::string(info.param.name); });

// counts is built from table, so table must stay declared first, since members are built in
// declaration order.
struct Generated {
    StepTable table;
    TableCounts counts{table};
};

// The counts change first, and their refresh brings the times of step 1 into their limits before
// every step takes them.
TEST(GenerateChase, WritesEveryStepWholeAndSetsTheCounts) {
    Generated g;
    // Fewer channels and more steps than the chase needs, so generateChase must raise the channels
    // to 5, the chase's last channel, and lower the steps to its 4.
    g.counts.setChannels(3);
    g.counts.setSteps(8);
    g.table.setCell(kHoldCol, 1, "abc");
    g.table.setCell(kDimCol, 1, "70000");
    // Rows 1 to 8 and the first 8 channel columns hold 99, so any cell past the new counts that
    // the generation touched would lose it.
    for (int r = 1; r <= 8; ++r)
        for (int c = kFirstChannelCol; c < kFirstChannelCol + 8; ++c) g.table.writeCell(c, r, 99);
    // A chase over channels 2 to 5 with width 1 gives four steps, each lighting one channel with
    // 200.
    generateChase(g.table, g.counts, {2, 5, 1, 200, R});
    EXPECT_EQ(g.counts.channels(), 5);
    EXPECT_EQ(g.counts.steps(), 4);
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(g.table.cell(kHoldCol, r), "0");
        EXPECT_EQ(g.table.cell(kDimCol, r), "65535");
    }
    EXPECT_EQ(channelsOf(g.table, 1), (Texts{"0", "200", "0", "0", "0"}));
    EXPECT_EQ(channelsOf(g.table, 4), (Texts{"0", "0", "0", "0", "200"}));
    // Past the channel count and past the last step the cells are kept.
    EXPECT_EQ(g.table.cell(kFirstChannelCol + 5, 1), "99");
    EXPECT_EQ(g.table.cell(kFirstChannelCol, 5), "99");
}

// A channel count above the chase's last channel is kept. The channels past the chase are written
// as 0, as step 3 shows for channels 4 to 10.
TEST(GenerateChase, KeepsALargerChannelCount) {
    Generated g;
    g.counts.setChannels(10);
    generateChase(g.table, g.counts, {1, 3, 1, 255, R});
    EXPECT_EQ(g.counts.channels(), 10);
    EXPECT_EQ(channelsOf(g.table, 3), (Texts{"0", "0", "255", "0", "0", "0", "0", "0", "0", "0"}));
}

TEST(GenerateChase, RefusesWhatItCannotWrite) {
    // In order: first channel past the last, a width wider than the four channels of the run,
    // width 0, channel 0, a last channel past 504 and a value past 255.
    for (const Chase& chase :
         {Chase{5, 4, 1, 255, R}, Chase{1, 4, 5, 255, R}, Chase{1, 4, 0, 255, R},
          Chase{0, 4, 1, 255, R}, Chase{1, 505, 1, 255, R}, Chase{1, 4, 1, 256, R}}) {
        Generated g;
        g.counts.setChannels(4);
        const Texts before = snapshot(g.table);
        EXPECT_THROW(generateChase(g.table, g.counts, chase), std::invalid_argument);
        // A refused chase throws before it writes anything.
        EXPECT_EQ(snapshot(g.table), before);
    }
}

}  // namespace
