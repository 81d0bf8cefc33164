#include "table/playback.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "table/step_counts.h"
#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

using Values = std::vector<int>;

constexpr PlaybackMillis kFrame = 25;

struct StepTexts {
    std::string hold;
    std::string dim;
    std::vector<std::string> channels;
};

void put(StepTable& table, const std::vector<StepTexts>& steps) {
    TableCounts counts(table);
    counts.setSteps(int(steps.size()));
    counts.setChannels(int(steps.front().channels.size()));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int row = int(i) + 1;
        table.setCell(kHoldCol, row, steps[i].hold);
        table.setCell(kDimCol, row, steps[i].dim);
        for (std::size_t c = 0; c < steps[i].channels.size(); ++c)
            table.setCell(kFirstChannelCol + int(c), row, steps[i].channels[c]);
    }
}

Values valuesAt(const Playback& playback, PlaybackMillis t) {
    std::vector<std::uint8_t> out(std::size_t(playback.channels()), 7);
    playback.valuesAt(t, out);
    return Values(out.begin(), out.end());
}

// Step 1 holds 1 s; step 2 fades 1 s and holds 0.5 s; step 3 has no time and lasts one frame.
class SmallAnimation : public testing::Test {
protected:
    void SetUp() override {
        put(table_,
            {{"10", "0", {"100", "0"}}, {"5", "10", {"200", "50"}}, {"0", "0", {"0", "255"}}});
    }
    StepTable table_;
};

struct TimeCase {
    PlaybackMillis t;
    PlaybackPosition position;
    Values values;
};

TEST_F(SmallAnimation, FadesOverTheDimTimeThenHoldsAndLoops) {
    const Playback playback(table_, 3, 2, kFrame);
    EXPECT_EQ(playback.period(), 1000 + 1500 + kFrame);
    const TimeCase cases[] = {
        {0, {1, 0}, {100, 0}},        {999, {1, 999}, {100, 0}},
        {1000, {2, 0}, {100, 0}},     {1250, {2, 250}, {125, 13}},
        {1500, {2, 500}, {150, 25}},  {1999, {2, 999}, {200, 50}},
        {2000, {2, 1000}, {200, 50}}, {2499, {2, 1499}, {200, 50}},
        {2500, {3, 0}, {0, 255}},     {2524, {3, 24}, {0, 255}},
        {2525, {1, 0}, {100, 0}},     {2525 + 1500, {2, 500}, {150, 25}},
        {-1, {3, 24}, {0, 255}},
    };
    for (const TimeCase& c : cases) {
        EXPECT_EQ(playback.positionAt(c.t), c.position) << "t = " << c.t;
        EXPECT_EQ(valuesAt(playback, c.t), c.values) << "t = " << c.t;
    }
}

TEST_F(SmallAnimation, StepOneFadesFromTheLastStepAfterTheWrap) {
    table_.setCell(kDimCol, 1, "4");
    const Playback playback(table_, 3, 2, kFrame);
    EXPECT_EQ(valuesAt(playback, 0), (Values{0, 255}));
    EXPECT_EQ(valuesAt(playback, 200), (Values{50, 127}));
    EXPECT_EQ(valuesAt(playback, 400), (Values{100, 0}));
    EXPECT_EQ(valuesAt(playback, playback.period() + 200), (Values{50, 127}));
}

TEST_F(SmallAnimation, CountsLimitWhatIsPlayed) {
    const Playback twoSteps(table_, 2, 1, kFrame);
    EXPECT_EQ(twoSteps.period(), 2500);
    EXPECT_EQ(twoSteps.positionAt(2500), (PlaybackPosition{1, 0}));
    EXPECT_EQ(valuesAt(twoSteps, 1500), (Values{150}));
}

TEST(PlaybackTest, EveryStepWithoutTimeShowsForOneFrame) {
    StepTable table;
    put(table, {{"0", "0", {"1"}}, {"0", "0", {"2"}}, {"0", "0", {"3"}}});
    const Playback playback(table, 3, 1, kFrame);
    EXPECT_EQ(playback.period(), 3 * kFrame);
    for (int frame = 0; frame < 7; ++frame)
        EXPECT_EQ(valuesAt(playback, frame * kFrame + kFrame / 2), (Values{frame % 3 + 1}));
}

// Unrefreshed text plays as the refresh will write it, and a negative value as the file stores it.
TEST(PlaybackTest, PlaysEachCellAsTheValueItStandsFor) {
    StepTable table;
    put(table, {{"$A", " 10", {"300", "-5", "abc", " 0x20", "7 "}},
                {"-3", "70000", {"0", "0", "0", "0", "0"}}});
    const Playback playback(table, 2, 5, kFrame);
    EXPECT_EQ(playback.stepStart(2), 2000);
    EXPECT_EQ(playback.period(), 2000 + (65533 + 65535) * kMillisPerTenth);
    EXPECT_EQ(valuesAt(playback, 1000), (Values{255, 251, 0, 32, 0}));
}

TEST(PlaybackTest, FadesDownAsExactlyAsUp) {
    StepTable table;
    put(table, {{"1", "0", {"255", "0"}}, {"0", "3", {"0", "255"}}});
    const Playback playback(table, 2, 2, kFrame);
    EXPECT_EQ(valuesAt(playback, 100), (Values{255, 0}));
    EXPECT_EQ(valuesAt(playback, 200), (Values{170, 85}));
    EXPECT_EQ(valuesAt(playback, 250), (Values{127, 128}));
    EXPECT_EQ(valuesAt(playback, 399), (Values{1, 254}));
}

// Ten passes through 1000 steps of assorted times, a tenth of them without time: every step
// starts exactly where the sum of the durations before it says, and the end is step 1 again.
TEST(PlaybackTest, TenThousandStepsEndExactly) {
    StepTable table;
    TableCounts counts(table);
    counts.setSteps(kMaxSteps);
    counts.setChannels(1);
    std::vector<PlaybackMillis> lengths;
    for (int row = 1; row <= kMaxSteps; ++row) {
        const int hold = row % 10 == 0 ? 0 : row * 37 % 613;
        const int dim = row % 10 == 0 ? 0 : row * 11 % 97;
        table.writeCell(kHoldCol, row, hold);
        table.writeCell(kDimCol, row, dim);
        table.writeCell(kFirstChannelCol, row, row % 256);
        lengths.push_back(hold + dim > 0 ? (hold + dim) * kMillisPerTenth : kFrame);
    }
    const Playback playback(table, kMaxSteps, 1, kFrame);
    PlaybackMillis start = 0;
    for (int n = 0; n < 10 * kMaxSteps; ++n) {
        const int step = n % kMaxSteps + 1;
        ASSERT_EQ(playback.positionAt(start), (PlaybackPosition{step, 0})) << "step number " << n;
        start += lengths[std::size_t(step) - 1];
    }
    EXPECT_EQ(playback.positionAt(start), (PlaybackPosition{1, 0}));
    EXPECT_EQ(playback.positionAt(start - 1), (PlaybackPosition{kMaxSteps, kFrame - 1}));
    EXPECT_EQ(valuesAt(playback, start - 1), (Values{kMaxSteps % 256}));
}

}  // namespace
