/*
 * Tests a grid of text cells whose refresh labels the header row and column and rewrites data
 * cells as clamped numbers, and whose counts can be driven through TableCounts. Cells keep any
 * text exactly and survive shrinking of the visible counts, so growing shows them again, while
 * rows from kStoredRows on are dropped by every operation. A randomized test mirrors each edit on
 * a map of strings and checks that the grid reads the same after every step. That check covers
 * setCell, writeCell, writeCells, readCells, moveRows, the size setters and refresh.
 */
#include "table/step_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "table/step_counts.h"
#include "table/value_rules.h"

namespace {

// A new table is 5 by 5 and blank until refresh. Refresh names the two time columns and the
// channels in row 0, numbers the steps from 1 in column 0, and turns every empty data cell into
// "0".
TEST(StepTable, FreshTableAfterFirstRefresh) {
    StepTable table;
    EXPECT_EQ(table.columnCount(), 5);
    EXPECT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.cell(1, 1), "");
    table.refresh();
    EXPECT_EQ(table.cell(0, 0), "");
    EXPECT_EQ(table.cell(1, 0), "Haltezeit");
    EXPECT_EQ(table.cell(2, 0), "Dimmzeit");
    EXPECT_EQ(table.cell(3, 0), "Kanal 1");
    EXPECT_EQ(table.cell(4, 0), "Kanal 2");
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(table.cell(0, r), "Schritt " + std::to_string(r));
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(table.cell(c, r), "0") << c << ',' << r;
    }
    EXPECT_EQ(table.cell(5, 1), "") << "outside the dimensions nothing is written";
    EXPECT_EQ(table.cell(0, 5), "");
}

// setCell stores the text untouched, even when it looks like a header or a signed or zero-padded
// number.
TEST(StepTable, CellsKeepAnyTextExactly) {
    StepTable table;
    for (const char* text : {"abc", " 7", "007", "-0", "Schritt 01", "Kanal 3", "Schritt -2",
                             "Haltezeit", "Kanal", "ä€", "255"}) {
        table.setCell(3, 2, text);
        EXPECT_EQ(table.cell(3, 2), text);
    }
    // Column 700 lies past any column count, yet a cell there on the last kept row still stores
    // and clears; readCell gives 0 because "far" is not a number.
    constexpr int kLastRow = StepTable::kStoredRows - 1;
    table.setCell(700, kLastRow, "far");
    EXPECT_EQ(table.cell(700, kLastRow), "far");
    EXPECT_EQ(table.readCell(700, kLastRow), 0);
    table.setCell(700, kLastRow, "");
    EXPECT_EQ(table.cell(700, kLastRow), "");
}

// The row just past step 1000 is the last any operation reaches; the rows after it are not kept.
TEST(StepTable, RowsPastTheRowAfterTheLastStepAreNotKept) {
    StepTable table;
    constexpr int kLastRow = StepTable::kStoredRows - 1;
    // kStoredRows is 1002, so rows 0 through 1001 are kept: the header row, 1000 steps and one row
    // after them.
    ASSERT_EQ(kLastRow, 1001);
    const std::vector<std::int32_t> values(600, 300);
    // Every kind of write aims at the last kept row and at two rows past it; only the first of
    // these may be stored.
    for (const int row : {kLastRow, kLastRow + 1, 90000}) {
        table.setCell(3, row, "text");
        table.setCell(600, row, "far");
        table.writeCell(4, row, 7);
        table.writeCells(10, row, values);
    }
    // The bound is 2 * 1001 * kDenseCols * 8 bytes, so the writes to row 90000 cannot have grown
    // storage out to that row.
    EXPECT_LT(table.memoryBytes(), std::size_t(2 * kLastRow * StepTable::kDenseCols * 8));
    // Rows 1000..1002 move to 1001..1003: the empty row 1000 lands in 1001, and nothing lands past
    // it.
    table.moveRows(kLastRow - 1, 3, kLastRow);
    EXPECT_EQ(table.cell(3, kLastRow), "") << "the row before it moved down into it";
    table.setCell(3, kLastRow, "text");
    table.setColumnCount(700);
    table.setRowCount(100000);
    table.refresh();
    // The retyped "text" reads as 0. Column 600 was last written by writeCells with 300, after
    // "far", and refresh clamps that to "255".
    EXPECT_EQ(table.cell(3, kLastRow), "0");
    EXPECT_EQ(table.cell(600, kLastRow), "255");
    EXPECT_EQ(table.cell(0, kLastRow), "Schritt 1001");
    // Nothing written to rows 1002 or 90000 can be read back, either as text or as a number.
    for (const int row : {kLastRow + 1, 90000}) {
        for (const int col : {0, 3, 4, 10, 600}) {
            EXPECT_EQ(table.cell(col, row), "") << col << ',' << row;
            EXPECT_EQ(table.readCell(col, row), 0);
        }
    }
}

// One refresh check: the text put into a column of row 2 and the text expected after refresh.
struct RefreshCase {
    int col;
    const char* text;
    const char* refreshed;
};

// Refresh rewrites each data cell as the decimal of readValue, clamped from above only. Channel
// columns 3 and up clamp to 255, and time columns 1 and 2 clamp to 65535. Negatives pass
// unchanged, and unreadable or out-of-range text becomes "0". For example "$1FF" reads as 511 and
// becomes "255".
TEST(StepTable, RefreshClampsUpperLimitsOnly) {
    const RefreshCase cases[] = {
        {3, "300", "255"},       {1, "70000", "65535"},
        {1, "300", "300"},       {2, "65536", "65535"},
        {3, "-5", "-5"},         {1, "-5", "-5"},
        {3, "  7", "7"},         {3, "+7", "7"},
        {3, "007", "7"},         {3, "7 ", "0"},
        {3, "abc", "0"},         {3, "$1F", "31"},
        {4, "0x10", "16"},       {3, "12345678901", "0"},
        {1, "12345678901", "0"}, {3, "", "0"},
        {4, "Schritt 2", "0"},   {3, "-2147483648", "-2147483648"},
        {3, "255", "255"},       {3, "$1FF", "255"},
        {1, " 70000", "65535"},  {2, "0x10000", "65535"},
        {4, "+300", "255"},      {4, " 256", "255"},
    };
    // All cases reuse row 2 of one table, and each refresh runs before the next case's text is
    // set.
    StepTable table;
    for (const auto& c : cases) {
        table.setCell(c.col, 2, c.text);
        table.refresh();
        EXPECT_EQ(table.cell(c.col, 2), c.refreshed) << c.text << " in column " << c.col;
    }
}

// Wider than the dense block of cells, the refresh takes its general path; it clamps the same.
TEST(StepTable, RefreshOfAWideTableClampsEveryColumn) {
    const RefreshCase cases[] = {
        {550, "300", "255"}, {550, "$1FF", "255"},  {512, "256", "255"},
        {511, "300", "255"}, {1, "70000", "65535"}, {2, " 70000", "65535"},
        {600, "-5", "-5"},   {600, "abc", "0"},     {3, "255", "255"},
    };
    StepTable table;
    table.setColumnCount(601);
    table.setRowCount(4);
    for (const auto& c : cases) {
        table.setCell(c.col, 3, c.text);
        table.refresh();
        EXPECT_EQ(table.cell(c.col, 3), c.refreshed) << c.text << " in column " << c.col;
    }
    // Column 600 carries "Kanal 598" because the channels start at column 3.
    EXPECT_EQ(table.cell(600, 0), "Kanal 598");
}

// Shrinking a count hides cells without erasing them, and growing it again refreshes them. So 120
// in column 12 returns as "255", and "abc" returns as "0".
TEST(StepTable, RetainedCellsShowAgainWhenTheTableGrows) {
    StepTable table;
    TableCounts counts(table);
    counts.setChannels(10);
    for (int c = 5; c <= 12; ++c) table.setCell(c, 1, std::to_string(c * 10));
    table.setCell(12, 2, "abc");
    // Two channels give 2 + 3 = 5 columns: the step column, two time columns and two channels.
    counts.setChannels(2);
    EXPECT_EQ(table.columnCount(), 5);
    counts.setChannels(10);
    for (int c = 5; c <= 12; ++c)
        EXPECT_EQ(table.cell(c, 1), std::to_string(std::min(c * 10, 255)));
    EXPECT_EQ(table.cell(12, 2), "0");

    counts.setSteps(5);
    for (int r = 3; r <= 5; ++r) table.setCell(1, r, std::to_string(r));
    counts.setSteps(2);
    EXPECT_EQ(table.cell(1, 4), "4") << "cells outside are not touched";
    // The row header written while there were five steps is left in place as well.
    EXPECT_EQ(table.cell(0, 4), "Schritt 4");
    counts.setSteps(5);
    // The restored values 3 to 5 lie below 65535, so the refresh on growing leaves them as they
    // were.
    for (int r = 3; r <= 5; ++r) EXPECT_EQ(table.cell(1, r), std::to_string(r));
}

// TableCounts resizes and refreshes only on a real change, so setting the default of 4 steps
// leaves "300". 5000 steps clamp to 1000, which means 1001 rows and a refresh. Channels clamp to
// at least 1 (4 columns) and at most 504 (507 columns).
TEST(StepCounts, ClampAndResizeOnlyOnChange) {
    StepTable table;
    TableCounts counts(table);
    table.setCell(3, 1, "300");
    counts.setSteps(4);
    EXPECT_EQ(table.cell(3, 1), "300") << "no change, no refresh";
    counts.setSteps(5000);
    EXPECT_EQ(counts.steps(), 1000);
    EXPECT_EQ(table.rowCount(), 1001);
    EXPECT_EQ(table.cell(3, 1), "255");
    counts.setChannels(0);
    EXPECT_EQ(counts.channels(), 1);
    EXPECT_EQ(table.columnCount(), 4);
    counts.setChannels(9999);
    EXPECT_EQ(table.columnCount(), 507);
}

// moveRows acts as a row-by-row copy in the order that never reads an overwritten row, and it
// touches only columns below columnCount. Source rows keep their text wherever nothing is copied
// over them.
TEST(StepTable, MoveRowsCopiesVisibleColumnsOnlyLikeOneRowAtATime) {
    StepTable table;
    table.setColumnCount(4);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 6; ++c)
            table.setCell(c, r, "t" + std::to_string(c) + "_" + std::to_string(r));
    // Row 2 is the first source and is not overwritten, so it still holds its own text after the
    // move.
    table.moveRows(2, 3, 3);  // rows 2..4 down by one, as an insert does
    EXPECT_EQ(table.cell(0, 2), "t0_2");
    EXPECT_EQ(table.cell(0, 3), "t0_2");
    EXPECT_EQ(table.cell(3, 5), "t3_4");
    EXPECT_EQ(table.cell(4, 5), "t4_5") << "columns past columnCount stay";
    // Rows 3..5 move up to 2..4, and row 5 keeps the copy of row 4 it received above.
    table.moveRows(3, 3, 2);  // and back up, as a delete does
    EXPECT_EQ(table.cell(1, 2), "t1_2");
    EXPECT_EQ(table.cell(1, 4), "t1_4");
    EXPECT_EQ(table.cell(1, 5), "t1_4");
    // copyRow also copies only the visible columns, so column 5 of row 1 keeps "t5_1".
    table.copyRow(7, 1);
    EXPECT_EQ(table.cell(2, 1), "t2_7");
    EXPECT_EQ(table.cell(5, 1), "t5_1");
}

// Random edits applied to the table and to a map of plain strings must read the same.
TEST(StepTable, BehavesLikeAPlainStringGrid) {
    // A fixed seed makes all 20000 steps the same on every run.
    std::mt19937 rng(12345);
    StepTable table;
    std::map<std::pair<int, int>, std::string> plain;
    // A cell absent from the model reads as empty, as an unwritten table cell does.
    const auto get = [&](int c, int r) {
        const auto it = plain.find({c, r});
        return it == plain.end() ? std::string() : it->second;
    };
    const char* texts[] = {"",          "0",       "17",    "300", "-5",        "abc", " 7",
                           "Schritt 3", "Kanal 9", "70000", "$1F", "Haltezeit", "-0"};
    const int cols = 12, rows = 14;
    for (int step = 0; step < 20000; ++step) {
        // The op draw splits the work: 55% setCell, 15% writeCell, 10% moveRows, 4% block write or
        // read, 4% resize and 12% refresh.
        const int op = int(rng() % 100);
        const int c = int(rng() % cols), r = int(rng() % rows);
        if (op < 55) {
            const std::string text = texts[rng() % std::size(texts)];
            table.setCell(c, r, text);
            plain[{c, r}] = text;
        } else if (op < 70) {
            // The values run from -100 to 499, so some exceed 255 and exercise clamping.
            const int v = int(rng() % 600) - 100;
            table.writeCell(c, r, v);
            plain[{c, r}] = std::to_string(v);
        } else if (op < 80) {
            // first and dst lie in 1..6 and count in 1..4, so every moved row stays below the
            // model's 14 rows.
            const int first = int(rng() % 6) + 1, count = int(rng() % 4) + 1,
                      dst = int(rng() % 6) + 1;
            table.moveRows(first, count, dst);
            auto moved = plain;
            const auto copyRow = [&](int from, int to) {
                // The model copies columns from 0 up to the current columnCount, so the step
                // header column moves too.
                for (int k = 0; k < table.columnCount(); ++k) moved[{k, to}] = get(k, from);
            };
            // one row at a time, in the order that never reads an overwritten row
            if (dst > first) {
                for (int i = count - 1; i >= 0; --i) {
                    copyRow(first + i, dst + i);
                    plain = moved;
                }
            } else {
                for (int i = 0; i < count; ++i) {
                    copyRow(first + i, dst + i);
                    plain = moved;
                }
            }
        } else if (op < 84) {
            // count is chosen so that first + count never passes the 12 modelled columns.
            const int first = int(rng() % cols), count = int(rng() % (cols - first)) + 1;
            std::vector<std::int32_t> values(static_cast<std::size_t>(count));
            if (rng() % 2) {
                for (auto& v : values) v = std::int32_t(rng() % 600) - 100;
                table.writeCells(first, r, values);
                for (int i = 0; i < count; ++i)
                    plain[{first + i, r}] = std::to_string(values[std::size_t(i)]);
            } else {
                // readCells must give readValue of each cell's stored text.
                table.readCells(first, r, values);
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(values[std::size_t(i)], readValue(get(first + i, r)));
            }
        } else if (op < 88) {
            // Random counts shrink and grow the visible area, and the model changes nothing
            // because no cell is erased.
            table.setColumnCount(int(rng() % cols) + 1);
            table.setRowCount(int(rng() % rows) + 1);
        } else {
            table.refresh();
            for (int k = 1; k < table.columnCount(); ++k)
                plain[{k, 0}] = k == 1   ? "Haltezeit"
                                : k == 2 ? "Dimmzeit"
                                         : "Kanal " + std::to_string(k - 2);
            for (int k = 1; k < table.rowCount(); ++k)
                plain[{0, k}] = "Schritt " + std::to_string(k);
            // The model clamps from above only, with the same limits as the table's refresh, and
            // leaves hidden cells as they are.
            for (int cc = 1; cc < table.columnCount(); ++cc)
                for (int rr = 1; rr < table.rowCount(); ++rr)
                    plain[{cc, rr}] =
                        writeValue(std::min(readValue(get(cc, rr)), cc >= 3 ? 255 : 65535));
        }
        ASSERT_EQ(table.cell(c, r), get(c, r)) << "after step " << step;
    }
    // The final sweep compares every modelled cell both as text and as a number.
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            ASSERT_EQ(table.cell(c, r), get(c, r)) << c << ',' << r;
            ASSERT_EQ(table.readCell(c, r), readValue(get(c, r)));
        }
}

// Negative indices throw std::out_of_range for both reading and writing.
TEST(StepTable, NegativeIndicesAreRefused) {
    StepTable table;
    EXPECT_THROW((void)table.cell(-1, 0), std::out_of_range);
    EXPECT_THROW(table.setCell(0, -1, "x"), std::out_of_range);
}

}  // namespace
