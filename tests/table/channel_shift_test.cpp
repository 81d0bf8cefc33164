/*
 * Tests shiftChannels, which moves the channel texts of one step by one place. Shift repeats the
 * edge value into the cell it leaves empty, while Rotate wraps the value that falls off to the
 * other end. The parameterized test fills step 2 and also marks the hold and dim cells, the next
 * step and the cell just past the channels. It then requires the whole snapshot to match, apart
 * from step 2's channel cells. With one channel, every variant leaves the value in place. Texts
 * move as they are and change only at the next refresh.
 */
#include "table/channel_shift.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/step_counts.h"
#include "table/step_table.h"
#include "table_test_support.h"

namespace {

// A middle step, so that the rows above and below it are in the snapshot to prove they stay the
// same.
constexpr int kStep = 2;

struct RotateCase {
    ShiftDirection direction;
    ShiftKind kind;
    Texts before;
    Texts after;
};

class RotateTest : public testing::TestWithParam<RotateCase> {};

TEST_P(RotateTest, MovesTheChannelTextsOfOneStepOnly) {
    const RotateCase& rc = GetParam();
    StepTable table;
    TableCounts counts(table);
    counts.setChannels(int(rc.before.size()));
    // The counts are applied before any cell is written, so that columnCount() already reflects
    // the case's channel number.
    applyCounts(table, counts);
    table.setCell(1, kStep, "abc");
    table.setCell(2, kStep, "70000");
    // columnCount() is one past the last channel column, so this cell lies just outside the
    // channels and must keep its text.
    table.setCell(table.columnCount(), kStep, "retained");
    for (int c = 3; c < table.columnCount(); ++c) {
        table.setCell(c, kStep, rc.before[std::size_t(c - 3)]);
        table.setCell(c, kStep + 1, "9");
    }
    Texts expected = snapshot(table);
    // Channel 1 of step 2 sits at row 2 times columnCount()+1 cells per row, plus 3 for the name,
    // hold and dim columns.
    for (std::size_t i = 0; i < rc.after.size(); ++i)
        expected[std::size_t(kStep * (table.columnCount() + 1) + 3) + i] = rc.after[i];

    shiftChannels(table, kStep, rc.direction, rc.kind);

    EXPECT_EQ(channelsOf(table, kStep), rc.after);
    EXPECT_EQ(snapshot(table), expected) << "only the channels of the step change";
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, RotateTest,
    testing::Values(RotateCase{ShiftDirection::Right,
                               ShiftKind::Shift,
                               {"1", "abc", " 3", "4"},
                               {"1", "1", "abc", " 3"}},
                    RotateCase{ShiftDirection::Right,
                               ShiftKind::Rotate,
                               {"1", "abc", " 3", "4"},
                               {"4", "1", "abc", " 3"}},
                    RotateCase{ShiftDirection::Left,
                               ShiftKind::Shift,
                               {"1", "abc", " 3", "4"},
                               {"abc", " 3", "4", "4"}},
                    RotateCase{ShiftDirection::Left,
                               ShiftKind::Rotate,
                               {"1", "abc", " 3", "4"},
                               {"abc", " 3", "4", "1"}},
                    RotateCase{ShiftDirection::Right, ShiftKind::Shift, {"10", "20"}, {"10", "10"}},
                    RotateCase{
                        ShiftDirection::Right, ShiftKind::Rotate, {"10", "20"}, {"20", "10"}},
                    RotateCase{ShiftDirection::Left, ShiftKind::Shift, {"10", "20"}, {"20", "20"}},
                    RotateCase{ShiftDirection::Left, ShiftKind::Rotate, {"10", "20"}, {"20", "10"}},
                    RotateCase{ShiftDirection::Right, ShiftKind::Shift, {"7"}, {"7"}},
                    RotateCase{ShiftDirection::Right, ShiftKind::Rotate, {"7"}, {"7"}},
                    RotateCase{ShiftDirection::Left, ShiftKind::Shift, {"7"}, {"7"}},
                    RotateCase{ShiftDirection::Left, ShiftKind::Rotate, {"7"}, {"7"}}));

TEST(Rotate, UnrefreshedTextBecomesZeroOnlyAtTheNextRefresh) {
    StepTable table;
    // The default counts give this table two channels, so Rotate right simply swaps them.
    applyCounts(table, TableCounts(table));
    table.setCell(3, 1, "abc");
    table.setCell(4, 1, "300");
    shiftChannels(table, 1, ShiftDirection::Right, ShiftKind::Rotate);
    EXPECT_EQ(channelsOf(table, 1), (Texts{"300", "abc"}));
    // Only refresh turns 300 into the channel cap of 255 and abc into 0.
    table.refresh();
    EXPECT_EQ(channelsOf(table, 1), (Texts{"255", "0"}));
}

}  // namespace
