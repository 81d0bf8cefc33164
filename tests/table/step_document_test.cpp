/*
 * Checks how StepDocument describes each edit as a TableChange. A change carries its shape (kept,
 * rows or columns inserted or removed, replaced), where it happens and how many rows or columns it
 * covers, and the dimensions before and after. It also names the rows, columns and step labels a
 * view must redraw. The Document helper starts every test from a table that a refresh leaves
 * alone, so any rows reported come from the edit itself. Further cases cover DMX frames, starting
 * a new animation with undo and redo, and loads that throw.
 */
#include "table/step_document.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "table/random_source.h"
#include "table/step_limits.h"

namespace {

using Shape = TableChange::Shape;

constexpr IndexSpan kNoRows{};

// A document of `steps` steps and `channels` channels whose cells all hold numbers in range, so
// that a refresh finds nothing to change.
struct Document {
    StepDocument doc;

    Document(int steps, int channels) {
        doc.setSteps(steps);
        doc.setChannels(channels);
        // Each cell gets its row number, up to the last table column. The closing refresh brings
        // any value over a limit into range, so later refreshes find nothing to change.
        for (int r = 1; r <= steps; ++r)
            for (int c = kHoldCol; c < channels + kExtraCols; ++c)
                doc.setCell(c, r, std::to_string(r));
        doc.refresh();
    }
    [[nodiscard]] std::string cell(int col, int row) const { return doc.table().cell(col, row); }
};

TEST(StepDocument, CountsSizeTheTable) {
    Document d(6, 4);
    // One header row sits above the six steps, and the four channel columns come with three other
    // columns.
    EXPECT_EQ(d.doc.table().rowCount(), 7);
    EXPECT_EQ(d.doc.table().columnCount(), 7);
    EXPECT_EQ(d.doc.dimensions(), (Dimensions{6, 4}));
}

struct CountCase {
    const char* name;
    int steps;
    int channels;
    Shape shape;
    int at;
    int count;
};

class CountChangeTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountChangeTest, NamesTheRowsOrColumnsAtTheEnd) {
    const CountCase& cc = GetParam();
    Document d(5, 3);
    // Only the steps cases move the step count away from 5. The channel cases go through
    // setChannels.
    const TableChange change =
        cc.steps != 5 ? d.doc.setSteps(cc.steps) : d.doc.setChannels(cc.channels);
    EXPECT_EQ(change.shape, cc.shape);
    EXPECT_EQ(change.at, cc.at);
    EXPECT_EQ(change.count, cc.count);
    EXPECT_EQ(change.before, (Dimensions{5, 3}));
    EXPECT_EQ(change.after, (Dimensions{cc.steps, cc.channels}));
}

// Starting from 5 steps and 3 channels: 8 steps insert rows 6 to 8, 2 steps remove rows 3 to 5, 7
// channels insert columns 6 to 9, and 1 channel removes columns 4 and 5.
INSTANTIATE_TEST_SUITE_P(
    Counts, CountChangeTest,
    testing::Values(CountCase{"more steps", 8, 3, Shape::RowsInserted, 6, 3},
                    CountCase{"fewer steps", 2, 3, Shape::RowsRemoved, 3, 3},
                    CountCase{"more channels", 5, 7, Shape::ColumnsInserted, 6, 4},
                    CountCase{"fewer channels", 5, 1, Shape::ColumnsRemoved, 4, 2}),
    [](const auto& info) {
        // Spaces become underscores because gtest parameter names may hold only letters, digits
        // and underscores.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(StepDocument, ACountSetToItsValueStillRefreshesAndSaysWhatItChanged) {
    Document d(4, 2);
    d.doc.setCell(3, 2, "300");
    d.doc.setCell(4, 3, "abc");
    // The count is unchanged, so the shape stays Kept. The refresh still holds 300 to 255 and
    // turns "abc" into "0", and only rows 2 and 3 are named.
    const TableChange change = d.doc.setSteps(4);
    EXPECT_EQ(change.shape, Shape::Kept);
    EXPECT_EQ(change.rows, (IndexSpan{2, 3}));
    EXPECT_EQ(d.cell(3, 2), "255");
    EXPECT_EQ(d.cell(4, 3), "0");
    // The refresh above already settled every cell, so an unchanged channel count reports nothing.
    EXPECT_TRUE(d.doc.setChannels(2).changesNothing());
}

TEST(StepDocument, RefreshReportsOnlyWhatItChanged) {
    Document d(10, 5);
    EXPECT_TRUE(d.doc.refresh().changesNothing());
    // Column 1 holds a time, and 70000 is out of range. Only row 7 changes, and no label needs
    // redrawing.
    d.doc.setCell(1, 7, "70000");
    const TableChange change = d.doc.refresh();
    EXPECT_EQ(change.rows, (IndexSpan{7, 7}));
    EXPECT_TRUE(change.stepLabels.empty());
    EXPECT_FALSE(change.channelLabels);
}

TEST(StepDocument, InsertNamesTheRowBelowTheStep) {
    for (const int step : {2, 5}) {
        SCOPED_TRACE(step);
        Document d(5, 2);
        const TableChange change = d.doc.insertStep(step);
        EXPECT_EQ(change.shape, Shape::RowsInserted);
        EXPECT_EQ(change.at, step + 1);
        EXPECT_EQ(change.count, 1);
        // The new sixth row was refreshed before the move pushed it past the last step.
        EXPECT_EQ(change.rows, (IndexSpan{7, 7}));
        EXPECT_EQ(change.stepLabels, (IndexSpan{7, 7}));
        EXPECT_EQ(change.after.steps, 6);
        // The new step at step + 1 is a copy of the step it was inserted after, and the later
        // steps move down one row.
        EXPECT_EQ(d.cell(3, step), std::to_string(step));
        EXPECT_EQ(d.cell(3, step + 1), std::to_string(step));
        if (step + 2 <= 6) {
            EXPECT_EQ(d.cell(3, step + 2), std::to_string(step + 1));
        }
        EXPECT_EQ(d.cell(3, 7), "0");
        EXPECT_EQ(d.cell(0, 7), "Schritt 6");
    }
}

TEST(StepDocument, InsertAtTheMostStepsChangesTheRowsBelow) {
    Document d(kMaxSteps, 1);
    // The count cannot grow past kMaxSteps, so the shape stays Kept. Rows from the inserted row
    // 999 to the last step are rewritten and relabelled instead.
    const TableChange change = d.doc.insertStep(998);
    EXPECT_EQ(change.shape, Shape::Kept);
    EXPECT_EQ(change.rows, (IndexSpan{999, kMaxSteps}));
    EXPECT_EQ(change.stepLabels, (IndexSpan{999, kMaxSteps}));
}

using Slots = std::array<std::uint8_t, 512>;

Slots slotsOf(std::initializer_list<std::pair<int, std::uint8_t>> values) {
    Slots slots{};
    // Slot numbers count from 1, so slot n goes to index n - 1. Every slot not listed stays 0.
    for (const auto& [slot, value] : values) slots[std::size_t(slot - 1)] = value;
    return slots;
}

TEST(StepDocument, ADmxFrameFillsTheStepsChannelsAndGrowsTheCountToItsLastValue) {
    struct Case {
        const char* name;
        Slots slots;
        int channels;  // after
        Shape shape;
    };
    // The last case sets slots 504 and 512, yet the channel count stops at kMaxChannels.
    const Case cases[] = {
        {"within the count", slotsOf({{1, 10}, {2, 20}, {3, 30}}), 3, Shape::Kept},
        {"grows to the last slot that is not 0", slotsOf({{1, 7}, {6, 60}}), 6,
         Shape::ColumnsInserted},
        {"zeros past the count leave it", slotsOf({{2, 5}}), 3, Shape::Kept},
        {"at most the channels a step has", slotsOf({{504, 1}, {512, 9}}), kMaxChannels,
         Shape::ColumnsInserted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d(4, 3);
        // The frame goes into step 2 only. Its channel c lands in column c + kExtraCols - 1.
        const TableChange change = d.doc.takeFrame(2, c.slots);
        EXPECT_EQ(change.shape, c.shape);
        EXPECT_EQ(change.after, (Dimensions{4, c.channels}));
        // A grown count also brings the new columns of the other steps into their limits.
        EXPECT_LE(change.rows.first, 2);
        EXPECT_GE(change.rows.last, 2);
        EXPECT_EQ(change.columns.last, c.channels + kExtraCols - 1);
        for (int channel = 1; channel <= c.channels; ++channel)
            EXPECT_EQ(d.cell(channel + kExtraCols - 1, 2),
                      std::to_string(c.slots[std::size_t(channel - 1)]))
                << "channel " << channel;
        EXPECT_EQ(d.cell(kHoldCol, 2), "2") << "the times stay";
        EXPECT_EQ(d.cell(kFirstChannelCol, 1), "1") << "other steps stay";
        EXPECT_EQ(d.cell(kFirstChannelCol, 3), "3");
    }
}

TEST(StepDocument, ADmxFrameAsANewStepGoesBelowTheCurrentOne) {
    Document d(4, 2);
    // Step 2 is current, so the frame becomes step 3 with the times of step 2, and the count grows
    // to 5.
    TableChange change = d.doc.takeFrameAsNewStep(2, slotsOf({{1, 10}, {2, 20}}));
    EXPECT_EQ(change.shape, Shape::RowsInserted);
    EXPECT_EQ(change.at, 3);
    EXPECT_EQ(change.after, (Dimensions{5, 2}));
    EXPECT_EQ(d.cell(kHoldCol, 3), "2") << "the times of the step it was inserted after";
    EXPECT_EQ(d.cell(kFirstChannelCol, 3), "10");
    EXPECT_EQ(d.cell(kFirstChannelCol + 1, 3), "20");
    EXPECT_EQ(d.cell(kFirstChannelCol, 2), "2") << "the current step stays";
    EXPECT_EQ(d.cell(kFirstChannelCol, 4), "3") << "the later steps move down";

    // Inserting after step 5 adds step 6, and slot 4 raises the channels from 2 to 4. Slot 1 is 0,
    // so channel 1 of the new step reads "0".
    change = d.doc.takeFrameAsNewStep(5, slotsOf({{4, 40}}));
    EXPECT_EQ(change.shape, Shape::Replaced) << "both rows and columns changed";
    EXPECT_EQ(change.after, (Dimensions{6, 4}));
    EXPECT_EQ(d.cell(kFirstChannelCol + 3, 6), "40");
    EXPECT_EQ(d.cell(kFirstChannelCol, 6), "0");
}

TEST(StepDocument, DeleteNamesTheRemovedRowAndTheRelabelledOnes) {
    Document d(5, 2);
    // Removing step 2 of 5 relabels rows 2 to 4, which now hold the steps that moved up, and
    // refreshes no row.
    const TableChange change = d.doc.deleteStep(2);
    EXPECT_EQ(change.shape, Shape::RowsRemoved);
    EXPECT_EQ(change.at, 2);
    EXPECT_EQ(change.count, 1);
    EXPECT_EQ(change.rows, kNoRows);
    EXPECT_EQ(change.stepLabels, (IndexSpan{2, 4}));
    EXPECT_EQ(d.cell(3, 2), "3");

    Document one(1, 2);
    // The count stays at one, so deleting the only step keeps the shape and refreshes row 1
    // instead.
    const TableChange last = one.doc.deleteStep(1);
    EXPECT_EQ(last.shape, Shape::Kept);
    EXPECT_EQ(last.rows, (IndexSpan{1, 1}));
}

TEST(StepDocument, RowOperationsNameTheirRowAndColumns) {
    Document d(4, 5);
    struct Case {
        const char* name;
        TableChange change;
        IndexSpan rows;
        IndexSpan columns;
    };
    // The array initialiser runs these edits in order on the same document. Channel edits name the
    // five channel columns 3 to 7. The copy names every column from 1 because the times are copied
    // too. A cell edit names just its own cell.
    const Case cases[] = {
        {"shift", d.doc.shiftChannels(2, ShiftDirection::Right, ShiftKind::Shift), {2, 2}, {3, 7}},
        {"rotate", d.doc.shiftChannels(3, ShiftDirection::Left, ShiftKind::Rotate), {3, 3}, {3, 7}},
        {"fill", d.doc.fillColour(4, Rgb{1, 2, 3}), {4, 4}, {3, 7}},
        {"copy", d.doc.copyStep(1, 2), {2, 2}, {1, 7}},
        {"cell", d.doc.setCell(5, 3, "9"), {3, 3}, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.change.shape, Shape::Kept);
        EXPECT_EQ(c.change.rows, c.rows);
        EXPECT_EQ(c.change.columns, c.columns);
        EXPECT_EQ(c.change.before, c.change.after);
    }
}

TEST(StepDocument, GenerationAndLoadReplaceEverything) {
    Document d(4, 6);
    RandomSource random(7);
    // Generation rebuilds the whole table, so it reports Replaced with whatever dimensions it
    // leaves behind.
    const TableChange generated = d.doc.generateSequence(2, 1, random);
    EXPECT_EQ(generated.shape, Shape::Replaced);
    EXPECT_EQ(generated.before, (Dimensions{4, 6}));
    EXPECT_EQ(generated.after, d.doc.dimensions());

    const TableChange loaded = d.doc.load([](StepTable& table, StepCounts& counts) {
        table.setCell(3, 1, "12");
        counts.setSteps(2);
        counts.setChannels(1);
    });
    EXPECT_EQ(loaded.shape, Shape::Replaced);
    EXPECT_EQ(loaded.after, (Dimensions{2, 1}));
    EXPECT_EQ(d.doc.table().rowCount(), 3);
    EXPECT_EQ(d.doc.table().columnCount(), 4);
}

// Every cell of the first rows and columns, the retained ones included, and two far away.
std::vector<std::string> cellsOf(const StepDocument& doc) {
    // The 25 by 41 block reaches past the counts used below, and the two far cells lie outside any
    // view. This way, cells kept beyond the counts are compared too.
    std::vector<std::string> cells;
    for (int r = 0; r <= 24; ++r)
        for (int c = 0; c <= 40; ++c) cells.push_back(doc.table().cell(c, r));
    cells.push_back(doc.table().cell(600, 3));
    cells.push_back(doc.table().cell(5, kMaxSteps));
    return cells;
}

TEST(StepDocument, NewGivesTheTableOfAFirstStartAsOneStepThatUndoTakesBack) {
    StepDocument started;
    // This document, set to the initial counts, is the reference that startNew must match cell for
    // cell.
    started.setSteps(kInitialSteps);
    started.setChannels(kInitialChannels);

    Document d(20, 30);
    d.doc.setCell(7, 3, "abc");
    // These cells lie past the counts after the shrink below, so they are kept but not shown.
    d.doc.setCell(600, 3, "far right");
    d.doc.setCell(5, kMaxSteps, "low");
    d.doc.setSteps(6);
    d.doc.setChannels(3);
    d.doc.setCell(4, 2, "300");
    // The snapshot is taken after the shrink, with the far retained cells and the "300" as typed.
    const auto before = cellsOf(d.doc);
    ASSERT_NE(d.cell(9, 12), "0");

    const TableChange made = d.doc.startNew();
    EXPECT_EQ(made.shape, Shape::Replaced);
    EXPECT_EQ(made.before, (Dimensions{6, 3}));
    EXPECT_EQ(made.after, (Dimensions{kInitialSteps, kInitialChannels}));
    // The comparison covers the retained cells too, so this shows that startNew leaves none of the
    // old animation behind.
    EXPECT_EQ(cellsOf(d.doc), cellsOf(started));
    // Growing again shows no cell of the old animation.
    d.doc.setChannels(30);
    d.doc.setSteps(20);
    EXPECT_EQ(d.cell(9, 12), "0");
    // These two undos take back setSteps and setChannels, which leaves the New step next.
    d.doc.undo();
    d.doc.undo();
    ASSERT_NE(d.doc.nextUndo(), nullptr);
    EXPECT_EQ(d.doc.nextUndo()->kind, EditKind::New);

    d.doc.undo();
    EXPECT_EQ(d.doc.dimensions(), (Dimensions{6, 3}));
    EXPECT_EQ(cellsOf(d.doc), before);
    d.doc.redo();
    EXPECT_EQ(cellsOf(d.doc), cellsOf(started));
}

TEST(StepDocument, NewOnAFreshTableIsNoStep) {
    StepDocument doc;
    doc.setSteps(kInitialSteps);
    doc.setChannels(kInitialChannels);
    // The history is cleared and the table already looks as startNew would make it, so startNew
    // records nothing.
    doc.clearHistory();
    doc.startNew();
    EXPECT_EQ(doc.nextUndo(), nullptr);
}

TEST(StepDocument, AFailedLoadPassesTheErrorOn) {
    Document d(4, 2);
    EXPECT_THROW(
        d.doc.load([](StepTable&, StepCounts&) { throw std::runtime_error("unreadable"); }),
        std::runtime_error);
    EXPECT_EQ(d.doc.dimensions(), (Dimensions{4, 2}));
}

}  // namespace
