/*
 * Tests the free functions that insert, delete and copy step rows in a StepTable along with its
 * TableCounts. Each row is stamped with an id in every column, so idAt can tell which original
 * step a row now holds, and visibleSteps lists the rows inside the count. Rows past the table are
 * stamped too. This shows that a move carries the retained rows below the count along with the
 * visible ones, and that labels stay unchanged until a refresh.
 */
#include "table/step_rows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "table/step_counts.h"
#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

using Steps = std::vector<int>;

constexpr int kChannels = 2;
constexpr int kUnmarked = -1;

// The cell texts that identify marked step `id` in column c; they survive a refresh.
std::string marker(int id, int col) {
    // Columns before kFirstChannelCol get id * 1000 + col, and channel columns get id * 10 + col,
    // so step 4 reads 4001 in column 1. idAt recovers the id by dividing column 1 by 1000.
    return std::to_string(col < kFirstChannelCol ? id * 1000 + col : id * 10 + col);
}

class StepRowsTest : public testing::Test {
protected:
    void markSteps(int steps) {
        counts.setSteps(steps);
        counts.setChannels(kChannels);
        applyCounts(table, counts);
        for (int r = 1; r <= steps; ++r) mark(r, r);
    }

    void mark(int row, int id) {
        for (int c = 1; c < table.columnCount(); ++c) table.setCell(c, row, marker(id, c));
    }

    // A row counts as step id only if every column from 1 matches that id's marker. Any other row,
    // such as an empty one, yields kUnmarked.
    [[nodiscard]] int idAt(int row) const {
        const int id = table.readCell(1, row) / 1000;
        for (int c = 1; c < table.columnCount(); ++c)
            if (table.cell(c, row) != marker(id, c)) return kUnmarked;
        return id;
    }

    [[nodiscard]] Steps visibleSteps() const {
        Steps ids;
        for (int r = 1; r < table.rowCount(); ++r) ids.push_back(idAt(r));
        return ids;
    }

    StepTable table;
    // counts is built from table, so it must be declared after table to see a constructed table.
    TableCounts counts{table};
};

enum class Op { Insert, Delete };

struct MoveCase {
    Op op;
    int step;
    Steps after;
    Steps retained;  // the two rows just past the table afterwards
};

void PrintTo(const MoveCase& mc, std::ostream* os) {
    *os << (mc.op == Op::Insert ? "insert at " : "delete ") << mc.step;
}

class InsertDeleteTest : public StepRowsTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(InsertDeleteTest, MovesTheLaterStepsAndChangesTheCount) {
    const MoveCase& mc = GetParam();
    markSteps(4);
    // Rows 5 and 6 lie past the four steps, so they are retained but not shown.
    mark(5, 5);
    mark(6, 6);
    if (mc.op == Op::Insert) {
        insertStep(table, counts, mc.step);
    } else {
        deleteStep(table, counts, mc.step);
    }
    EXPECT_EQ(counts.steps(), int(mc.after.size()));
    EXPECT_EQ(table.rowCount(), int(mc.after.size()) + 1);
    EXPECT_EQ(visibleSteps(), mc.after);
    const int past = table.rowCount();
    EXPECT_EQ((Steps{idAt(past), idAt(past + 1)}), mc.retained)
        << "the row past the table moves with the others";
}

// Insert moves the old row 5 down to row 6, just past the table, and leaves row 7 unmarked. Delete
// moves it up to row 4, and a copy of it remains in row 5.
INSTANTIATE_TEST_SUITE_P(Cases, InsertDeleteTest,
                         testing::Values(MoveCase{Op::Insert, 3, {1, 2, 3, 3, 4}, {5, kUnmarked}},
                                         MoveCase{Op::Insert, 2, {1, 2, 2, 3, 4}, {5, kUnmarked}},
                                         MoveCase{Op::Insert, 1, {1, 1, 2, 3, 4}, {5, kUnmarked}},
                                         MoveCase{Op::Insert, 4, {1, 2, 3, 4, 4}, {5, kUnmarked}},
                                         MoveCase{Op::Delete, 3, {1, 2, 4}, {5, 5}},
                                         MoveCase{Op::Delete, 1, {2, 3, 4}, {5, 5}},
                                         MoveCase{Op::Delete, 4, {1, 2, 3}, {5, 5}}));

TEST_F(StepRowsTest, AfterInsertTheLabelsBelowRepeatTheRowAboveUntilARefresh) {
    markSteps(4);
    insertStep(table, counts, 3);
    EXPECT_EQ(table.cell(0, 3), "Schritt 3");
    EXPECT_EQ(table.cell(0, 4), "Schritt 3");
    EXPECT_EQ(table.cell(0, 5), "Schritt 4");
    table.refresh();
    EXPECT_EQ(table.cell(0, 4), "Schritt 4");
    EXPECT_EQ(table.cell(0, 5), "Schritt 5");
}

TEST_F(StepRowsTest, InsertAtTheLastCountPushesTheLastStepIntoTheRetainedRow) {
    // The count is already at its most, so it stays at 1000, and the old last step lands in row
    // 1001, one past the table.
    markSteps(1000);
    insertStep(table, counts, 998);
    EXPECT_EQ(counts.steps(), 1000);
    EXPECT_EQ(table.rowCount(), 1001);
    EXPECT_EQ(idAt(997), 997);
    EXPECT_EQ(idAt(998), 998);
    EXPECT_EQ(idAt(999), 998);
    EXPECT_EQ(idAt(1000), 999);
    EXPECT_EQ(idAt(1001), 1000);
}

TEST_F(StepRowsTest, DeletingTheOnlyStepTakesTheNeverUsedRowBelowWithoutRefresh) {
    counts.setSteps(1);
    mark(1, 1);
    // The count stays at 1, and the empty row 2 moves up. Row 1 is then blank in every column,
    // label included, until the refresh fills in "0" and "Schritt 1".
    deleteStep(table, counts, 1);
    EXPECT_EQ(counts.steps(), 1);
    EXPECT_EQ(table.rowCount(), 2);
    for (int c = 0; c < table.columnCount(); ++c) EXPECT_EQ(table.cell(c, 1), "") << c;
    table.refresh();
    EXPECT_EQ(table.cell(1, 1), "0");
    EXPECT_EQ(table.cell(0, 1), "Schritt 1");
}

TEST_F(StepRowsTest, DeletingTheOnlyStepShowsTheRetainedStepBelow) {
    markSteps(2);
    counts.setSteps(1);
    // Row 2 is retained after the count drops to 1, and the delete brings it up together with its
    // old label.
    deleteStep(table, counts, 1);
    EXPECT_EQ(counts.steps(), 1);
    EXPECT_EQ(idAt(1), 2);
    EXPECT_EQ(table.cell(0, 1), "Schritt 2") << "no refresh follows";
}

struct CopyCase {
    int src;
    int dst;
    Steps after;
};

class CopyTest : public StepRowsTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyTest, CopiesBetweenRowsInsideTheTableAndOneRowPast) {
    const CopyCase& cc = GetParam();
    markSteps(4);
    mark(5, 5);
    // Column columnCount lies just past the table. The last check shows that the copy leaves this
    // column alone in the destination.
    table.setCell(table.columnCount(), cc.src, "beyond");
    copyStep(table, cc.src, cc.dst);
    EXPECT_EQ(visibleSteps(), cc.after);
    EXPECT_EQ(counts.steps(), 4);
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(table.cell(0, r), "Schritt " + std::to_string(r));
    EXPECT_EQ(table.cell(table.columnCount(), cc.dst), "") << "columns past the table stay";
}

// Copies act only between rows 1 and one past the last step. A destination of 0, a destination two
// past, or a source two past changes nothing visible, while row 5 can be both read and written.
INSTANTIATE_TEST_SUITE_P(Cases, CopyTest,
                         testing::Values(CopyCase{2, 3, {1, 2, 2, 4}}, CopyCase{2, 1, {2, 2, 3, 4}},
                                         CopyCase{1, 0, {1, 2, 3, 4}}, CopyCase{4, 5, {1, 2, 3, 4}},
                                         CopyCase{5, 4, {1, 2, 3, 5}}, CopyCase{6, 4, {1, 2, 3, 4}},
                                         CopyCase{3, 6, {1, 2, 3, 4}}));

TEST_F(StepRowsTest, CopyDownFromTheLastStepShowsWhenTheCountGrows) {
    markSteps(4);
    // The copy lands in the retained row 5, so it shows only once the count grows to 5, which also
    // gives it its own label.
    copyStep(table, 4, 5);
    EXPECT_EQ(visibleSteps(), (Steps{1, 2, 3, 4}));
    counts.setSteps(5);
    EXPECT_EQ(table.cell(1, 5), marker(4, 1));
    EXPECT_EQ(table.cell(4, 5), marker(4, 4));
    EXPECT_EQ(table.cell(0, 5), "Schritt 5");
}

TEST_F(StepRowsTest, CopyUpFromTheFirstStepLeavesTheHeaderRow) {
    markSteps(4);
    table.setCell(3, 1, "abc");
    // Row 0 is the header, so the copy leaves it alone. The refresh still runs and turns the "abc"
    // in row 1 into "0".
    copyStep(table, 1, 0);
    EXPECT_EQ(table.cell(1, 0), "Haltezeit");
    EXPECT_EQ(table.cell(0, 0), "");
    EXPECT_EQ(table.cell(3, 1), "0") << "the refresh runs in every case";
}

}  // namespace
