#include "channel_shift.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "step_counts.h"
#include "step_table.h"

namespace {

using Texts = std::vector<std::string>;

constexpr int kStep = 2;

struct RotateCase {
    ShiftDirection direction;
    ShiftKind kind;
    Texts before;
    Texts after;
};

// Every cell of rows 0 to RowCount and columns 0 to ColCount, so that a cell just outside the
// dimensions counts too.
Texts snapshot(const TStepTable& table) {
    Texts texts;
    for (int r = 0; r <= table.RowCount(); ++r)
        for (int c = 0; c <= table.ColCount(); ++c) texts.push_back(table.Cells(c, r));
    return texts;
}

Texts channelsOf(const TStepTable& table, int step) {
    Texts texts;
    for (int c = 3; c < table.ColCount(); ++c) texts.push_back(table.Cells(c, step));
    return texts;
}

class RotateTest : public testing::TestWithParam<RotateCase> {};

TEST_P(RotateTest, MovesTheChannelTextsOfOneStepOnly) {
    const RotateCase& rc = GetParam();
    TStepTable table;
    TableCounts counts(table);
    counts.setChannels(int(rc.before.size()));
    applyCounts(table, counts);
    table.setCells(1, kStep, "abc");
    table.setCells(2, kStep, "70000");
    table.setCells(table.ColCount(), kStep, "retained");
    for (int c = 3; c < table.ColCount(); ++c) {
        table.setCells(c, kStep, rc.before[std::size_t(c - 3)]);
        table.setCells(c, kStep + 1, "9");
    }
    Texts expected = snapshot(table);
    for (std::size_t i = 0; i < rc.after.size(); ++i)
        expected[std::size_t(kStep * (table.ColCount() + 1) + 3) + i] = rc.after[i];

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
    TStepTable table;
    applyCounts(table, TableCounts(table));
    table.setCells(3, 1, "abc");
    table.setCells(4, 1, "300");
    shiftChannels(table, 1, ShiftDirection::Right, ShiftKind::Rotate);
    EXPECT_EQ(channelsOf(table, 1), (Texts{"300", "abc"}));
    table.refresh();
    EXPECT_EQ(channelsOf(table, 1), (Texts{"255", "0"}));
}

}  // namespace
