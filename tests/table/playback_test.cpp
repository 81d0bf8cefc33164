/*
 * Tests how a step table plays as light over time. Playback reads each step's hold and dim times
 * in tenths of a second and its channel values. It gives the position, a step and milliseconds
 * into it, and the faded values at any millisecond, looping over its period. PlaybackLoop plays a
 * span of steps at a tempo in ticks, turns clock milliseconds into ticks on a frame grid, and maps
 * ticks to file time, back, and between loops. PlaybackRun keeps the position across tempo
 * changes, and a step without time lasts one frame at each tempo tested.
 */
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

// One frame of the clock: the length of a step without time and the grid on which loops advance.
constexpr PlaybackMillis kFrame = 25;

struct StepTexts {
    std::string hold;
    std::string dim;
    std::vector<std::string> channels;
};

// Sets the step count and the channel count first, the latter from the first step, so each step is
// given as many channel texts as the first; rows start at 1.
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
    // Prefilled with 7 so a channel that valuesAt leaves unwritten shows as 7 instead of passing
    // as 0.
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

// A millisecond of playback, the step and milliseconds into it expected then, and the values
// shown.
struct TimeCase {
    PlaybackMillis t;
    PlaybackPosition position;
    Values values;
};

TEST_F(SmallAnimation, FadesOverTheDimTimeThenHoldsAndLoops) {
    const Playback playback(table_, 3, 2, kFrame);
    // 2525 ms: 1000 + 1500 + one 25 ms frame.
    EXPECT_EQ(playback.period(), 1000 + 1500 + kFrame);
    // Fades round a half toward the target: at 1250 ms, a quarter into step 2's fade, channel 2 is
    // 0 + 50 / 4 = 12.5 and shows 13, and at 1999 ms 199.9 and 49.95 show as 200 and 50. Time -1
    // counts back to the period's last millisecond. At 2525 the loop wraps to step 1, whose dim of
    // 0 shows its values at once.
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
    // A dim of 0.4 s makes step 1 fade from step 3, the last step, so at 0 ms the values are still
    // step 3's and at 200 ms they are halfway, 50 and 127.
    table_.setCell(kDimCol, 1, "4");
    const Playback playback(table_, 3, 2, kFrame);
    EXPECT_EQ(valuesAt(playback, 0), (Values{0, 255}));
    EXPECT_EQ(valuesAt(playback, 200), (Values{50, 127}));
    EXPECT_EQ(valuesAt(playback, 400), (Values{100, 0}));
    EXPECT_EQ(valuesAt(playback, playback.period() + 200), (Values{50, 127}));
}

TEST_F(SmallAnimation, CountsLimitWhatIsPlayed) {
    // Only 2 steps and 1 channel play: the period drops step 3's frame and the output has one
    // value.
    const Playback twoSteps(table_, 2, 1, kFrame);
    EXPECT_EQ(twoSteps.period(), 2500);
    EXPECT_EQ(twoSteps.positionAt(2500), (PlaybackPosition{1, 0}));
    EXPECT_EQ(valuesAt(twoSteps, 1500), (Values{150}));
}

// Music time is the file's time: a moment of the music maps to the moment of the loop that shows
// it and back, steps without time passed over, at any tempo.
TEST_F(SmallAnimation, FileTimesMapToTheLoopAndBack) {
    // Step 2 has no time and takes no file time, so step 3 starts at 1000 ms and step 4 at 2500.
    put(table_, {{"10", "0", {"1", "0"}},
                 {"0", "0", {"2", "0"}},
                 {"5", "10", {"3", "0"}},
                 {"4", "0", {"4", "0"}}});
    const Playback playback(table_, 4, 2, kFrame);
    EXPECT_EQ(playback.fileStart(3), 1000);
    EXPECT_EQ(playback.fileStart(4), 2500);
    for (int tempo : {50, 100, 250}) {
        // The span 2 to 4 is 0 + 1500 + 400 = 1900 ms of file time at every tempo; step 2's frame
        // gets none, so no file time lands in step 2, and 1900 is the next pass's 0.
        const PlaybackLoop loop(playback, {2, 4}, tempo, kFrame);
        EXPECT_EQ(loop.fileLength(), 1900);
        for (PlaybackMillis time : {0, 1, 1499, 1500, 1899}) {
            const PlaybackTicks t = loop.atFileTime(time);
            EXPECT_EQ(loop.fileTimeAt(t), time) << tempo << " " << time;
            EXPECT_NE(loop.positionAt(t).step, 2) << tempo << " " << time;
        }
        EXPECT_EQ(loop.atFileTime(1900), loop.atFileTime(0));
    }
}

TEST(PlaybackTest, EveryStepWithoutTimeShowsForOneFrame) {
    StepTable table;
    put(table, {{"0", "0", {"1"}}, {"0", "0", {"2"}}, {"0", "0", {"3"}}});
    const Playback playback(table, 3, 1, kFrame);
    // Three untimed steps make 75 ms; sampling the middle of each frame over 7 frames goes through
    // the loop more than twice.
    EXPECT_EQ(playback.period(), 3 * kFrame);
    for (int frame = 0; frame < 7; ++frame)
        EXPECT_EQ(valuesAt(playback, frame * kFrame + kFrame / 2), (Values{frame % 3 + 1}));
}

// Unrefreshed text plays as the refresh will write it, and a negative value as the file stores it.
TEST(PlaybackTest, PlaysEachCellAsTheValueItStandsFor) {
    StepTable table;
    // Cells that cannot be read play as 0, as "abc" and "7 " do, while " 0x20" plays as 32; 300 is
    // held at 255 and -5 plays as its 8-bit form, 251.
    put(table, {{"$A", " 10", {"300", "-5", "abc", " 0x20", "7 "}},
                {"-3", "70000", {"0", "0", "0", "0", "0"}}});
    const Playback playback(table, 2, 5, kFrame);
    EXPECT_EQ(playback.stepStart(2), 2000);
    // Step 2's -3 counts as its 16-bit form, 65533 tenths, and 70000 is held at 65535.
    EXPECT_EQ(playback.period(), 2000 + (65533 + 65535) * kMillisPerTenth);
    EXPECT_EQ(valuesAt(playback, 1000), (Values{255, 251, 0, 32, 0}));
}

TEST(PlaybackTest, FadesDownAsExactlyAsUp) {
    StepTable table;
    // Step 2 fades over 300 ms from {255, 0} to {0, 255}, starting at 100 ms; in each case the two
    // channels add to 255, since at 250 ms 127.5 rounds down to 127 falling and up to 128 rising.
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
        // Every tenth row has no time and lasts a frame, the fallback the length takes when both
        // times are 0; row 1 holds 37 and dims 11 tenths, 4800 ms.
        const int hold = row % 10 == 0 ? 0 : row * 37 % 613;
        const int dim = row % 10 == 0 ? 0 : row * 11 % 97;
        table.writeCell(kHoldCol, row, hold);
        table.writeCell(kDimCol, row, dim);
        // row % 256 lets the output name the step, checked at the last one.
        table.writeCell(kFirstChannelCol, row, row % 256);
        lengths.push_back(hold + dim > 0 ? (hold + dim) * kMillisPerTenth : kFrame);
    }
    const Playback playback(table, kMaxSteps, 1, kFrame);
    PlaybackMillis start = 0;
    // Summing the lengths in order over ten passes checks each step's start to the millisecond, so
    // no rounding can build up from pass to pass.
    for (int n = 0; n < 10 * kMaxSteps; ++n) {
        const int step = n % kMaxSteps + 1;
        ASSERT_EQ(playback.positionAt(start), (PlaybackPosition{step, 0})) << "step number " << n;
        start += lengths[std::size_t(step) - 1];
    }
    EXPECT_EQ(playback.positionAt(start), (PlaybackPosition{1, 0}));
    // The last row has no time, so the millisecond before the end is the last of its one frame.
    EXPECT_EQ(playback.positionAt(start - 1), (PlaybackPosition{kMaxSteps, kFrame - 1}));
    EXPECT_EQ(valuesAt(playback, start - 1), (Values{kMaxSteps % 256}));
}

// Step 1 holds 1 s; step 2 fades 1 s and holds 0.5 s; step 3 has no time; step 4 fades and holds
// 0.2 s each.
class LoopAnimation : public testing::Test {
protected:
    // Static so it can fill table_ inside playback_'s initializer; this needs table_ declared
    // before playback_, since members are built in declaration order.
    static const StepTable& filled(StepTable& table) {
        put(table, {{"10", "0", {"100", "0"}},
                    {"5", "10", {"200", "50"}},
                    {"0", "0", {"0", "255"}},
                    {"2", "2", {"40", "40"}}});
        return table;
    }
    Values valuesAt(const PlaybackLoop& loop, PlaybackTicks t) const {
        std::vector<std::uint8_t> out(2, 7);
        loop.valuesAt(t, out);
        return Values(out.begin(), out.end());
    }
    StepTable table_;
    // The four steps play for 1000 + 1500 + 25 + 400 ms.
    const Playback playback_{filled(table_), 4, 2, kFrame};
};

// Ticks per millisecond of table time; loop positions are counted in ticks.
constexpr PlaybackTicks kMs = kTicksPerMilli;

struct TickCase {
    PlaybackTicks t;
    PlaybackPosition position;
    Values values;
};

// Steps 2 to 4 in a loop: step 2 fades from step 4, the span's last, not from step 1.
TEST_F(LoopAnimation, ASpanLoopsFromItsLastStepToItsFirst) {
    // Step 2 fades from step 4's {40, 40}: halfway, at 500 ms, it is 40 + 160 / 2 = 120 and 40 +
    // 10 / 2 = 45. Step 4 halfway through its 200 ms fade from {0, 255} gives 20 and 147.5, shown
    // as 147.
    const PlaybackLoop loop(playback_, {2, 4}, kNormalTempo, kFrame);
    EXPECT_EQ(loop.length(), (1500 + kFrame + 400) * kMs);
    EXPECT_EQ(loop.fileLength(), 1900);
    const TickCase cases[] = {
        {0, {2, 0}, {40, 40}},
        {500 * kMs, {2, 500}, {120, 45}},
        {1500 * kMs - 1, {2, 1499}, {200, 50}},
        {1500 * kMs, {3, 0}, {0, 255}},
        {(1500 + kFrame) * kMs - 1, {3, kFrame - 1}, {0, 255}},
        {(1500 + kFrame) * kMs, {4, 0}, {0, 255}},
        {(1600 + kFrame) * kMs, {4, 100}, {20, 147}},
        {(1900 + kFrame) * kMs - 1, {4, 399}, {40, 40}},
        {(1900 + kFrame) * kMs, {2, 0}, {40, 40}},
        {(1900 + kFrame) * kMs * 7 + 500 * kMs, {2, 500}, {120, 45}},
        {-1, {4, 399}, {40, 40}},
    };
    for (const TickCase& c : cases) {
        EXPECT_EQ(loop.positionAt(c.t), c.position) << "t = " << c.t;
        EXPECT_EQ(valuesAt(loop, c.t), c.values) << "t = " << c.t;
    }
}

// Over every step the loop plays what the playback plays, tick for millisecond.
TEST_F(LoopAnimation, TheWholeSpanAtNormalTempoIsThePlayback) {
    const PlaybackLoop loop(playback_, {1, 4}, kNormalTempo, kFrame);
    EXPECT_EQ(loop.length(), playback_.period() * kMs);
    // Starting at -30 ms and running two periods compares negative times and the wrap too.
    for (PlaybackMillis t = -30; t < 2 * playback_.period(); t += 5) {
        ASSERT_EQ(loop.positionAt(t * kMs), playback_.positionAt(t)) << "t = " << t;
        std::vector<std::uint8_t> expected(2);
        playback_.valuesAt(t, expected);
        ASSERT_EQ(valuesAt(loop, t * kMs), Values(expected.begin(), expected.end()));
    }
}

// A tempo in percent, a span, the clock time, and where the loop must be then.
struct ClockCase {
    int tempo;
    StepSpan span;
    std::int64_t elapsed;  // clock milliseconds since the start of the span's first step
    PlaybackPosition position;
};

TEST_F(LoopAnimation, TheTempoScalesTimedStepsButNotTheFrameOfAStepWithoutTime) {
    // played() moves only on whole 25 ms clock frames: at 400 %, 374 ms counts as 350, times four
    // 1400 ms into step 2; at 25 %, 5999 counts as 5975, a quarter of which is 1493. Step 3 takes
    // one clock frame at each tempo here.
    const ClockCase cases[] = {
        // 400 %: step 2's 1.5 s last 375 ms, step 3 one frame, step 4's 0.4 s 100 ms.
        {400, {2, 4}, 374, {2, 1400}},
        {400, {2, 4}, 375, {3, 0}},
        {400, {2, 4}, 399, {3, 0}},
        {400, {2, 4}, 400, {4, 0}},
        {400, {2, 4}, 499, {4, 300}},
        {400, {2, 4}, 500, {2, 0}},
        // 25 %: four times as long, step 3 still one frame.
        {25, {2, 4}, 5999, {2, 1493}},
        {25, {2, 4}, 6000, {3, 0}},
        {25, {2, 4}, 6024, {3, 0}},
        {25, {2, 4}, 6025, {4, 0}},
        {25, {2, 4}, 6025 + 1599, {4, 393}},
        {25, {2, 4}, 6025 + 1600, {2, 0}},
        // 200 %: a step of 1.0 s is over after 500 ms.
        {200, {1, 4}, 499, {1, 950}},
        {200, {1, 4}, 500, {2, 0}},
        // A span of one step.
        {200, {3, 3}, 0, {3, 0}},
        {200, {3, 3}, 25, {3, 0}},
        {50, {1, 1}, 1999, {1, 987}},
        {50, {1, 1}, 2000, {1, 0}},
    };
    for (const ClockCase& c : cases) {
        // Each case builds its own loop, so elapsed counts from the start of the span's first
        // step.
        const PlaybackLoop loop(playback_, c.span, c.tempo, kFrame);
        EXPECT_EQ(loop.positionAt(loop.played(c.elapsed)), c.position)
            << c.tempo << " % after " << c.elapsed << " ms";
    }
}

// At any tempo, whether the frames of the clock fall in step with the steps or not, a step
// without time is shown in exactly one frame of every pass.
TEST_F(LoopAnimation, AStepWithoutTimeFallsOnOneFrameOfEveryPassAtAnyTempo) {
    constexpr int kPasses = 10;
    for (const int tempo : {25, 33, 99, 100, 150, 333, 400}) {
        const PlaybackLoop loop(playback_, {2, 4}, tempo, kFrame);
        int shown = 0;
        int previous = 0;
        // Advancing the clock a frame at a time, step 3 must show once per pass and never in two
        // frames running, including at uneven tempos such as 33 % and 333 %.
        for (std::int64_t now = 0; loop.played(now) < kPasses * loop.length(); now += kFrame) {
            const int step = loop.positionAt(loop.played(now)).step;
            if (step == 3) {
                ++shown;
                EXPECT_NE(previous, 3) << tempo << " %";
            }
            previous = step;
        }
        EXPECT_EQ(shown, kPasses) << tempo << " %";
    }
}

TEST_F(LoopAnimation, TheFileTimeCountsTheSpanAtNormalTempo) {
    // At 400 % ticks still count timed steps at their own length: 1500 ms of ticks starts step 3.
    // Its frame spans kFrame * 400 ticks and adds no file time, so file time stays 1500 through
    // it, and parts of a millisecond are dropped, as 1499 ms and 99 ticks show.
    const PlaybackLoop loop(playback_, {2, 4}, 400, kFrame);
    const struct {
        PlaybackTicks t;
        PlaybackMillis fileTime;
    } cases[] = {
        {0, 0},
        {1499 * kMs + 99, 1499},
        {1500 * kMs, 1500},
        {1500 * kMs + kFrame * 400 - 1, 1500},
        {1500 * kMs + kFrame * 400, 1500},
        {1500 * kMs + kFrame * 400 + 399 * kMs, 1899},
        {loop.length(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(loop.fileTimeAt(c.t), c.fileTime) << "t = " << c.t;
    EXPECT_EQ(loop.fileLength(), 1900);
    // A span of only the step without time has no file time at all.
    EXPECT_EQ(PlaybackLoop(playback_, {3, 3}, 100, kFrame).fileLength(), 0);
}

TEST_F(LoopAnimation, TheSameMomentInAnotherLoopIsTheSameStepAsFarIn) {
    const PlaybackLoop normal(playback_, {1, 4}, kNormalTempo, kFrame);
    const PlaybackLoop fast(playback_, {1, 4}, kMaxTempo, kFrame);
    const PlaybackLoop span(playback_, {2, 4}, kMinTempo, kFrame);
    // In the fast loop step 3's frame ends at 2600 ms of ticks, not 2525, so 2675 ms of ticks is
    // 75 ms into step 4; ticks past a pass wrap first. Step 2 starts at 1000 ms in the full loop,
    // so 2400 ms is 1400 ms into it in the span.
    const struct {
        const PlaybackLoop& from;
        const PlaybackLoop& to;
        PlaybackTicks t;
        PlaybackPosition position;
    } cases[] = {
        {normal, fast, 1500 * kMs, {2, 500}},
        // Halfway through the frame of step 3 stays halfway through it.
        {normal, fast, (2500 * kMs) + kFrame * kMs / 2, {3, kFrame * 2}},
        {fast, normal, fast.length() + 2675 * kMs, {4, 75}},
        {normal, span, 2400 * kMs, {2, 1400}},
        // Step 1 is not in the span: the span starts over.
        {normal, span, 999 * kMs, {2, 0}},
        {span, normal, 0, {2, 0}},
    };
    for (const auto& c : cases) {
        // Each move must land inside the target loop, from 0 up to but not including its length.
        const PlaybackTicks moved = c.to.sameMoment(c.from, c.t);
        EXPECT_EQ(c.to.positionAt(moved), c.position) << "t = " << c.t;
        EXPECT_GE(moved, 0);
        EXPECT_LT(moved, c.to.length());
    }
}

// Changing the tempo while playing keeps the position, and the frames go on at the new tempo
// on the clock's frame grid.
TEST_F(LoopAnimation, ATempoChangeMidPlayDoesNotJump) {
    const PlaybackLoop normal(playback_, {1, 4}, kNormalTempo, kFrame);
    const PlaybackLoop twice(playback_, {1, 4}, 200, kFrame);
    const PlaybackLoop quarter(playback_, {1, 4}, kMinTempo, kFrame);
    PlaybackRun run;
    // The run starts at step 2's first tick with the clock at 10000 ms; its frame grid stays at
    // 10000 plus multiples of 25 ms through each tempo change.
    run.start(normal.stepStart(2), 10'000);
    ASSERT_EQ(normal.positionAt(run.at(normal, 10'510)), (PlaybackPosition{2, 500}));
    // The switch keeps the position 500 ms into step 2; at double tempo nothing moves until the
    // next clock frame at 10525, which adds 25 × 2 = 50 ms.
    run.carryOn(normal, twice, 10'510);
    EXPECT_EQ(twice.positionAt(run.at(twice, 10'510)), (PlaybackPosition{2, 500}));
    EXPECT_EQ(twice.positionAt(run.at(twice, 10'524)), (PlaybackPosition{2, 500}));
    EXPECT_EQ(twice.positionAt(run.at(twice, 10'525)), (PlaybackPosition{2, 550}));
    EXPECT_EQ(twice.positionAt(run.at(twice, 10'990)), (PlaybackPosition{2, 1450}));
    // From 1450 at a quarter tempo: 11174 counts as 11150, 175 ms past the 10975 frame, a quarter
    // of which is 43, giving 1493; at 11175 step 2's 1500 ms are over and step 3 shows for one
    // frame, until 11200.
    run.carryOn(twice, quarter, 10'990);
    EXPECT_EQ(quarter.positionAt(run.at(quarter, 10'990)), (PlaybackPosition{2, 1450}));
    EXPECT_EQ(quarter.positionAt(run.at(quarter, 11'174)), (PlaybackPosition{2, 1493}));
    EXPECT_EQ(quarter.positionAt(run.at(quarter, 11'175)), (PlaybackPosition{3, 0}));
    EXPECT_EQ(quarter.positionAt(run.at(quarter, 11'199)), (PlaybackPosition{3, 0}));
    EXPECT_EQ(quarter.positionAt(run.at(quarter, 11'200)), (PlaybackPosition{4, 0}));
}
}  // namespace
