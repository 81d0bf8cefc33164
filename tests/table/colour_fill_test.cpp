/*
 * Checks the single-step colour tools. fillColour writes an Rgb into one step as red, green, blue
 * repeated over the given number of channels, and touches no other cell and runs no refresh.
 * startColour reads a colour back from the first three channel cells of a step, keeping the low
 * byte of whatever number each cell reads as.
 */
#include "table/colour_fill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/step_counts.h"
#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

using Texts = std::vector<std::string>;

// A middle step, so the steps on both sides of it can be checked untouched.
constexpr int kStep = 2;

struct FillCase {
    int channels;
    Rgb colour;
    Texts after;
};

class FillTest : public testing::TestWithParam<FillCase> {};

TEST_P(FillTest, RepeatsRedGreenBlueOverTheChannelsOfOneStep) {
    const FillCase& fc = GetParam();
    StepTable table;
    TableCounts counts(table);
    counts.setChannels(fc.channels);
    applyCounts(table, counts);
    table.setCell(1, kStep, "abc");
    table.setCell(2, kStep, "12");
    // Every channel cell of the step reads x, so a channel the fill skipped would show.
    for (int c = kFirstChannelCol; c < table.columnCount(); ++c) table.setCell(c, kStep, "x");
    // columnCount() lies past the range the loops cover, so this cell is outside the channels and
    // must survive the fill.
    table.setCell(table.columnCount(), kStep, "retained");

    fillColour(table, kStep, fc.channels, fc.colour);

    Texts channels;
    for (int c = kFirstChannelCol; c < table.columnCount(); ++c)
        channels.push_back(table.cell(c, kStep));
    EXPECT_EQ(channels, fc.after);
    EXPECT_EQ(table.cell(1, kStep), "abc") << "no refresh, times unchanged";
    EXPECT_EQ(table.cell(2, kStep), "12");
    EXPECT_EQ(table.cell(table.columnCount(), kStep), "retained");
    for (int r : {kStep - 1, kStep + 1})
        for (int c = kFirstChannelCol; c < table.columnCount(); ++c)
            EXPECT_EQ(table.cell(c, r), "0");
}

// Five channels end after green and seven after red: the pattern restarts every third channel and
// is cut at the count.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillTest,
    testing::Values(FillCase{3, {10, 20, 30}, {"10", "20", "30"}},
                    FillCase{5, {10, 20, 30}, {"10", "20", "30", "10", "20"}},
                    FillCase{7, {255, 0, 7}, {"255", "0", "7", "255", "0", "7", "255"}}));

struct StartCase {
    Texts channels;
    Rgb colour;
};

TEST(StartColour, TakesTheLowByteOfEachReadValue) {
    // As read: 300 keeps 300 - 256 = 44, and -1 and -2 give 255 and 254. A $ prefix reads hex, so
    // $1F is 31. Leading spaces are skipped, but 255 with a trailing space gives 0. Empty, abc,
    // 256 and -256 all end as 0, and 511 gives 255.
    const StartCase cases[] = {
        {{"300", "-1", "abc"}, {44, 255, 0}},
        {{"$1F", "  7", "256"}, {31, 7, 0}},
        {{"", "255 ", "-256"}, {0, 0, 0}},
        {{"0x12345678", "-2", "511"}, {0x78, 254, 255}},
    };
    for (const auto& sc : cases) {
        StepTable table;
        for (int i = 0; i < 3; ++i) table.setCell(3 + i, kStep, sc.channels[std::size_t(i)]);
        EXPECT_EQ(startColour(table, kStep), sc.colour) << sc.channels[0];
    }
}

}  // namespace
