#include "table/colour_sweep.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "table_test_support.h"

namespace {

using Values = std::vector<std::int32_t>;

struct HueCase {
    const char* name;
    // The hue is kept as a fraction so hues like 360 / 7 stay exact.
    std::int64_t numerator;
    std::int64_t denominator;
    std::int32_t brightness;
    Rgb colour;
};

class HueColourTest : public testing::TestWithParam<HueCase> {};

TEST_P(HueColourTest, IsTheStandardConversionRoundedHalfUp) {
    const HueCase& c = GetParam();
    EXPECT_EQ(hueColour(c.numerator, c.denominator, c.brightness), c.colour);
}

// Worked: hue 30 gives green 255 * 30 / 60 = 127.5, which rounds to 128, and hue 15 gives 63.75,
// which rounds to 64. 2099 / 70 is just under 30 degrees, so green at brightness 1 is just under
// 0.5 and rounds to 0. 360 / 7 is about 51.43 degrees, giving 218.57 and so 219. Hue 359 leaves
// blue at 255 * 1 / 60 = 4.25, so 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, HueColourTest,
    testing::Values(
        HueCase{"Red", 0, 1, 255, {255, 0, 0}}, HueCase{"Yellow", 60, 1, 255, {255, 255, 0}},
        HueCase{"Green", 120, 1, 255, {0, 255, 0}}, HueCase{"Cyan", 180, 1, 255, {0, 255, 255}},
        HueCase{"Blue", 240, 1, 255, {0, 0, 255}}, HueCase{"Magenta", 300, 1, 255, {255, 0, 255}},
        HueCase{"HalfOf255RoundsUp", 30, 1, 255, {255, 128, 0}},
        HueCase{"FallingHalfRoundsUpToo", 90, 1, 255, {128, 255, 0}},
        HueCase{"QuarterRoundsDown", 15, 1, 255, {255, 64, 0}},
        HueCase{"HalfOfOneIsOne", 210, 1, 1, {0, 1, 1}},
        HueCase{"JustBelowHalfOfOneIsZero", 2099, 70, 1, {1, 0, 0}},
        HueCase{"SeventhOfTheCircle", 360, 7, 255, {255, 219, 0}},
        HueCase{"LastHueBeforeRed", 359, 1, 255, {255, 0, 4}},
        HueCase{"BrightnessScalesEveryComponent", 60, 1, 100, {100, 100, 0}}),
    [](const testing::TestParamInfo<HueCase>& info) { return std::string(info.param.name); });

TEST(SweepStep, SixStepsGoThroughTheSixHues) {
    // Six steps turn the hue 60 degrees a step, so step s lands on 60 * (s - 1).
    const ColourSweep sweep{6, 0, 255};
    const Values expected[] = {{255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                               {0, 255, 255}, {0, 0, 255},   {255, 0, 255}};
    for (int s = 1; s <= 6; ++s) {
        // Starting at -1 shows any channel sweepStep left unwritten.
        Values values(3, -1);
        sweepStep(sweep, s, values);
        EXPECT_EQ(values, expected[s - 1]) << "step " << s;
    }
}

struct SweepCase {
    const char* name;
    ColourSweep sweep;
    int step;
    Values values;
};

class SweepStepTest : public testing::TestWithParam<SweepCase> {};

TEST_P(SweepStepTest, GivesEachLampItsHue) {
    const SweepCase& c = GetParam();
    Values values(c.values.size(), -1);
    sweepStep(c.sweep, c.step, values);
    EXPECT_EQ(values, c.values);
}

// Worked: with offset 300, step 2 starts lamp 1 at 60 degrees and lamp 2 at 360, which wraps to
// red. Eight channels hold two whole lamps, and channels 7 and 8 are written 0. Step 1000 of 1000
// sits at 359.64 degrees, leaving blue at 255 * 0.36 / 60 = 1.53, so 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepStepTest,
    testing::Values(
        SweepCase{"OffsetMovesEachLampOn", {6, 120, 255}, 1, {255, 0, 0, 0, 255, 0, 0, 0, 255}},
        SweepCase{"OffsetWrapsRoundTheCircle", {6, 300, 255}, 2, {255, 255, 0, 255, 0, 0}},
        SweepCase{"LargestOffset", {2, 359, 255}, 1, {255, 0, 0, 255, 0, 4}},
        SweepCase{"ChannelsPastTheLastLampAreZero", {6, 0, 255}, 3, {0, 255, 0, 0, 255, 0, 0, 0}},
        SweepCase{"StepsInBetweenTheSixHues", {12, 0, 255}, 2, {255, 128, 0}},
        SweepCase{"LastOfAThousandSteps", {1000, 0, 255}, 1000, {255, 0, 2}},
        SweepCase{"Dimmed", {6, 0, 1}, 4, {0, 1, 1}}),
    [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

// Every lamp of every step against the hue the rule gives it, worked out on its own.
TEST(SweepStep, EveryLampHasTheHueOfTheRule) {
    for (const ColourSweep sweep : {ColourSweep{7, 13, 200}, ColourSweep{1000, 359, 255},
                                    ColourSweep{2, 0, 1}, ColourSweep{360, 1, 128}}) {
        const std::int64_t n = sweep.steps;
        for (int s = 1; s <= sweep.steps; ++s) {
            // A buffer of kMaxChannels values, so every lamp that fits is checked, up to
            // kMaxChannels / 3 of them.
            Values values(kMaxChannels, -1);
            sweepStep(sweep, s, values);
            for (std::int64_t f = 1; f <= kMaxChannels / 3; ++f) {
                // The rule is scaled by n to stay whole: lamp f of step s sits at 360 * (s - 1) /
                // n + (f - 1) * offset degrees, modulo 360. For 7 steps, offset 13, step 2 and
                // lamp 2 this gives (360 + 7 * 13) % 2520 = 451, so 451 / 7 degrees.
                const std::int64_t hue = (360 * (s - 1) + n * (f - 1) * sweep.offset) % (360 * n);
                const Rgb colour = hueColour(hue, n, sweep.brightness);
                const std::size_t at = std::size_t(3 * (f - 1));
                ASSERT_EQ((Values{values[at], values[at + 1], values[at + 2]}),
                          (Values{colour.red, colour.green, colour.blue}))
                    << "steps " << n << ", step " << s << ", lamp " << f;
            }
        }
    }
}

// table is declared before counts, which is built from it.
struct Generated {
    StepTable table;
    TableCounts counts{table};
};

// With the step count already where the sweep puts it, no refresh runs first, so the times of
// step 1 are copied as the text they are.
TEST(GenerateColourSweep, WritesEveryStepWholeAndKeepsTheChannelCount) {
    Generated g;
    // Five channels hold one whole lamp, so channels 4 and 5 are written 0 and the channel count
    // stays at 5.
    g.counts.setChannels(5);
    g.counts.setSteps(6);
    g.table.setCell(kHoldCol, 1, "12");
    g.table.setCell(kDimCol, 1, "x");
    // Seven rows and six channel columns hold 77. Channel 6 and step 7 lie past the counts and
    // must keep it.
    for (int r = 1; r <= 7; ++r)
        for (int c = kFirstChannelCol; c < kFirstChannelCol + 6; ++c) g.table.writeCell(c, r, 77);
    generateColourSweep(g.table, g.counts, {6, 0, 255});
    EXPECT_EQ(g.counts.steps(), 6);
    EXPECT_EQ(g.counts.channels(), 5);
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(g.table.cell(kHoldCol, r), "12");
        EXPECT_EQ(g.table.cell(kDimCol, r), "x");
    }
    // Step 2 is yellow, at 60 degrees.
    EXPECT_EQ(channelsOf(g.table, 2), (Texts{"255", "255", "0", "0", "0"}));
    EXPECT_EQ(g.table.cell(kFirstChannelCol + 5, 2), "77");
    EXPECT_EQ(g.table.cell(kFirstChannelCol, 7), "77");
}

TEST(GenerateColourSweep, RefusesWhatItCannotWrite) {
    struct Refused {
        int channels;
        ColourSweep sweep;
    };
    // In order: two channels hold no whole lamp, then one step, 1001 steps, offsets of 360 and -1,
    // and brightness 256.
    for (const Refused& r :
         {Refused{2, {12, 0, 255}}, Refused{3, {1, 0, 255}}, Refused{3, {1001, 0, 255}},
          Refused{3, {12, 360, 255}}, Refused{3, {12, -1, 255}}, Refused{3, {12, 0, 256}}}) {
        Generated g;
        g.counts.setChannels(r.channels);
        const Texts before = snapshot(g.table);
        EXPECT_THROW(generateColourSweep(g.table, g.counts, r.sweep), std::invalid_argument);
        EXPECT_EQ(snapshot(g.table), before);
        // A refusal also leaves the channel count as it was.
        EXPECT_EQ(g.counts.channels(), r.channels);
    }
}

}  // namespace
