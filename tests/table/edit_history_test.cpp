/*
 * Checks the undo history from end to end. The StepDocument cases show that each operation undoes
 * and redoes to the exact cells and counts, that typing in one cell and counts set in a row gather
 * into one step until a visit ends, and that what changes nothing records nothing and keeps the
 * redo. They also show that a refresh after an undo joins the step before it and drops the redo. A
 * seeded random oracle replays mixed sequences against a list of states, and the last tests use
 * EditHistory and EditRecord directly for the byte and step limits and for the size of a record.
 */
#include "table/edit_history.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "table/random_source.h"
#include "table/step_document.h"
#include "table/step_limits.h"
#include "table/step_table.h"
#include "table/switching_sequence.h"

namespace {

// Every cell of a region wider and longer than the counts the test sets, so that retained cells
// and unrefreshed text count, and both counts.
struct Snapshot {
    int steps = 0;
    int channels = 0;
    std::vector<std::string> cells;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Rows and columns start at 0, so column 0, where the step labels are, is compared too.
Snapshot snapshot(const StepDocument& document, int rows, int cols) {
    Snapshot s{document.steps(), document.channels(), {}};
    s.cells.reserve(std::size_t(rows) * std::size_t(cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) s.cells.push_back(document.table().cell(c, r));
    return s;
}

// A load of `records` steps whose channels are 0 but now and then a value, as the file loader
// fills the table.
StepDocument::Loader loaderOf(int records, int channels, std::mt19937& random) {
    return [records, channels, &random](StepTable& table, StepCounts& counts) {
        // Sets the full width before any row is written.
        table.setColumnCount(kMaxChannels + kExtraCols);
        table.setRowCount(2);
        // One value for each column from kHoldCol to the last column of the full width.
        std::vector<std::int32_t> values(kMaxChannels + kExtraCols - kHoldCol);
        for (int r = 1; r <= records; ++r) {
            // Three values in four are 0; the rest are a random byte.
            for (auto& v : values) v = random() % 4 ? 0 : std::int32_t(random() % 256);
            table.writeCells(kHoldCol, r, values);
        }
        // The counts are set after the rows, and then applyCounts fits the table to them.
        counts.setSteps(records);
        counts.setChannels(channels);
        applyCounts(table, counts);
    };
}

// A received DMX frame with values in the first slots, up to slot 10, and 0 beyond.
std::array<std::uint8_t, 512> frameFrom(std::mt19937& random) {
    std::array<std::uint8_t, 512> slots{};
    // Between 1 and 10 slots get values. Three in four of them take a random number cut to its low
    // byte by the uint8_t cast; the rest are 0.
    const int used = int(random() % 10) + 1;
    for (int i = 0; i < used; ++i)
        slots[std::size_t(i)] = std::uint8_t(random() % 4 ? random() : 0);
    return slots;
}

struct Operation {
    const char* name;
    std::function<void(StepDocument&)> run;
};

// The operations as the window runs them, each on the step given.
std::vector<Operation> operationsAt(int step, std::mt19937& random) {
    return {
        {"typing",
         [step](StepDocument& d) {
             // Two keystrokes in one cell, to be gathered into one step.
             d.setCell(kFirstChannelCol, step, "3");
             d.setCell(kFirstChannelCol, step, "300");
         }},
        {"typing and leaving",
         [step](StepDocument& d) {
             // A leading space and a value past the limit, so the refresh that follows has
             // something to change.
             d.setCell(kHoldCol, step, " 70000");
             d.refresh();
         }},
        {"step count", [](StepDocument& d) { d.setSteps(d.steps() + 3); }},
        {"fewer channels", [](StepDocument& d) { d.setChannels(1); }},
        {"shift",
         [step](StepDocument& d) {
             d.shiftChannels(step, ShiftDirection::Right, ShiftKind::Shift);
         }},
        {"rotate",
         [step](StepDocument& d) {
             d.shiftChannels(step, ShiftDirection::Left, ShiftKind::Rotate);
         }},
        {"copy down", [step](StepDocument& d) { d.copyStep(step, step + 1); }},
        {"copy up", [step](StepDocument& d) { d.copyStep(step, step - 1); }},
        {"insert", [step](StepDocument& d) { d.insertStep(step); }},
        {"delete", [step](StepDocument& d) { d.deleteStep(step); }},
        {"fill",
         [step](StepDocument& d) {
             d.fillColour(step, Rgb{9, 8, 7});
         }},
        {"take a DMX frame",
         [step, &random](StepDocument& d) { d.takeFrame(step, frameFrom(random)); }},
        {"take a DMX frame as a new step",
         [step, &random](StepDocument& d) { d.takeFrameAsNewStep(step, frameFrom(random)); }},
        {"generate",
         [&random](StepDocument& d) {
             RandomSource source{static_cast<std::uint32_t>(random())};
             d.generateSequence(fittedLitCount(int(random() % 3) + 1, d.channels()),
                                int(random() % 3) + 1, source);
         }},
        {"chase",
         [&random](StepDocument& d) {
             // first is 1 to 8, last is up to 5 past it, width runs from 1 to the length of the
             // run, value is 1 to 255 and any of the three directions can come up, so every chase
             // drawn is one that generateChase accepts.
             const int first = int(random() % 8) + 1;
             const int last = first + int(random() % 6);
             const int width = int(random() % std::uint32_t(last - first + 1)) + 1;
             d.generateChase({first, last, width, int(random() % 255) + 1,
                              static_cast<ChaseDirection>(random() % 3)});
         }},
        {"colour sweep",
         [&random](StepDocument& d) {
             // The window refuses a sweep over fewer than three channels.
             if (d.channels() < kMinFillChannels) return;
             // 2 to 21 steps, an offset of 0 to 359 and a brightness of 1 to 255, all inside what
             // generateColourSweep accepts.
             d.generateColourSweep(
                 {int(random() % 20) + 2, int(random() % 360), int(random() % 255) + 1});
         }},
        {"load",
         [&random](StepDocument& d) {
             // 1 to 12 records and 1 to 12 channels.
             d.load(loaderOf(int(random() % 12) + 1, int(random() % 12) + 1, random));
         }},
    };
}

class DocumentHistory : public testing::Test {
protected:
    // 24 rows and 12 columns reach past the 4 steps and 5 channels of the set-up, so cells outside
    // the counts are compared too.
    static constexpr int kRows = 24;
    static constexpr int kCols = 12;

    void SetUp() override {
        document.setSteps(4);
        document.setChannels(5);
        // Texts a refresh would change, left unrefreshed. endVisit closes the set-up typing so
        // that it is a step of its own.
        document.setCell(kFirstChannelCol, 2, "abc");
        document.setCell(kFirstChannelCol + 1, 3, "300");
        document.setCell(kDimCol, 3, "$1FF");
        document.endVisit();
    }

    [[nodiscard]] Snapshot now() const { return snapshot(document, kRows, kCols); }

    StepDocument document;
    std::mt19937 random{7};
};

TEST_F(DocumentHistory, EachOperationUndoesAndRedoesExactly) {
    const Snapshot start = now();
    for (const auto& op : operationsAt(2, random)) {
        SCOPED_TRACE(op.name);
        // The operations run one after another on the same document, and each is undone before the
        // next, so each starts from start.
        op.run(document);
        document.endVisit();
        const Snapshot after = now();
        // Every operation must change something at step 2, or the undo check would prove nothing.
        ASSERT_NE(after, start);
        const HistoryChange undone = document.undo();
        EXPECT_EQ(now(), start);
        EXPECT_FALSE(undone.change.changesNothing());
        document.redo();
        EXPECT_EQ(now(), after);
        // A second undo after the redo must land on start again.
        document.undo();
        EXPECT_EQ(now(), start);
    }
}

TEST_F(DocumentHistory, StepsAreNamedAndPointAtTheirCell) {
    struct Case {
        std::function<void(StepDocument&)> run;
        EditKind kind;
        int col;
        int row;
    };
    // col and row give the cell the undo points at, with -1 where the step has none. Counts and
    // whole-table generation point at no cell, copy points at its target step, and
    // takeFrameAsNewStep(2) points at step 3.
    const Case cases[] = {
        {[](StepDocument& d) { d.setCell(4, 3, "1"); }, EditKind::Typing, 4, 3},
        {[](StepDocument& d) { d.setSteps(9); }, EditKind::StepCount, -1, -1},
        {[](StepDocument& d) { d.setChannels(9); }, EditKind::ChannelCount, -1, -1},
        {[](StepDocument& d) { d.shiftChannels(3, ShiftDirection::Right, ShiftKind::Shift); },
         EditKind::ShiftRight, -1, 3},
        {[](StepDocument& d) { d.shiftChannels(3, ShiftDirection::Left, ShiftKind::Shift); },
         EditKind::ShiftLeft, -1, 3},
        {[](StepDocument& d) { d.shiftChannels(3, ShiftDirection::Right, ShiftKind::Rotate); },
         EditKind::RotateRight, -1, 3},
        {[](StepDocument& d) { d.shiftChannels(3, ShiftDirection::Left, ShiftKind::Rotate); },
         EditKind::RotateLeft, -1, 3},
        {[](StepDocument& d) { d.copyStep(3, 4); }, EditKind::Copy, -1, 4},
        {[](StepDocument& d) { d.insertStep(2); }, EditKind::Insert, -1, 2},
        {[](StepDocument& d) { d.deleteStep(2); }, EditKind::Delete, -1, 2},
        {[](StepDocument& d) {
             d.fillColour(3, Rgb{1, 2, 3});
         },
         EditKind::Fill, -1, 3},
        {[](StepDocument& d) {
             d.generateChase({2, 6, 2, 255, ChaseDirection::Left});
         },
         EditKind::Chase, -1, -1},
        {[](StepDocument& d) {
             d.generateColourSweep({12, 30, 255});
         },
         EditKind::ColourSweep, -1, -1},
        {[](StepDocument& d) {
             d.takeFrame(3, std::array<std::uint8_t, 512>{1, 2, 3});
         },
         EditKind::DmxTake, -1, 3},
        {[](StepDocument& d) { d.takeFrameAsNewStep(2, std::array<std::uint8_t, 512>{4}); },
         EditKind::DmxTake, -1, 3},
    };
    // Each case is undone, checked and redone, so the cases build on one another's results.
    for (const auto& c : cases) {
        c.run(document);
        document.endVisit();
        ASSERT_NE(document.nextUndo(), nullptr);
        EXPECT_EQ(document.nextUndo()->kind, c.kind);
        const HistoryChange undone = document.undo();
        EXPECT_EQ(undone.kind, c.kind);
        EXPECT_EQ(undone.col, c.col);
        EXPECT_EQ(undone.row, c.row);
        ASSERT_NE(document.nextRedo(), nullptr);
        EXPECT_EQ(document.nextRedo()->kind, c.kind);
        document.redo();
    }
}

TEST_F(DocumentHistory, TypingInOneCellAndCountsInARowAreOneStep) {
    const Snapshot start = now();
    // The set-up typing, which must be the next undo again at the end.
    const EditStep* setUp = document.nextUndo();
    // Three keystrokes in one cell and the refresh on leaving it, then three step counts.
    for (const char* text : {"1", "12", "123"}) document.setCell(5, 2, text);
    document.refresh();
    const Snapshot typed = now();
    for (int steps : {5, 6, 7}) document.setSteps(steps);
    document.endVisit();
    document.undo();
    EXPECT_EQ(now(), typed) << "the three counts went back together";
    document.undo();
    EXPECT_EQ(now(), start) << "the typing and its refresh went back together";
    EXPECT_EQ(document.nextUndo(), setUp);
}

// A refresh, and a command that finds nothing to act on, end the typing or the counts under way
// as every other command does: what comes after is a step of its own.
TEST_F(DocumentHistory, CommandsThatChangeNothingEndTheVisitUnderWay) {
    // Blocks give columns, then steps. Two adjacent steps or two adjacent channels leave a ramp
    // nothing between them, step 4 is the last of four, step 1 is the first, and step 9 lies
    // outside.
    const CellBlock twoSteps{{kHoldCol, kFirstChannelCol + 2}, {2, 3}};
    const CellBlock twoChannels{{kFirstChannelCol, kFirstChannelCol + 1}, {1, 4}};
    const CellBlock lastStep{{kHoldCol, kFirstChannelCol}, {4, 4}};
    const CellBlock firstStep{{kHoldCol, kFirstChannelCol}, {1, 1}};
    const CellBlock outside{{kFirstChannelCol, kFirstChannelCol}, {9, 9}};
    const Operation idle[] = {
        {"refresh", [](StepDocument& d) { d.refresh(); }},
        {"ramp over two steps", [&](StepDocument& d) { d.rampSteps(twoSteps); }},
        {"ramp over two channels", [&](StepDocument& d) { d.rampChannels(twoChannels); }},
        {"move the last step down",
         [&](StepDocument& d) { d.moveSteps(lastStep, StepMove::Down); }},
        {"move the first step up", [&](StepDocument& d) { d.moveSteps(firstStep, StepMove::Up); }},
        {"clear outside the table", [&](StepDocument& d) { d.clearBlock(outside); }},
        {"set outside the table", [&](StepDocument& d) { d.setBlock(outside, "7"); }},
        {"paste outside the table", [&](StepDocument& d) { d.paste(outside, "7"); }},
        {"paste nothing", [&](StepDocument& d) { d.paste(firstStep, ""); }},
        {"paste too much",
         [&](StepDocument& d) { d.paste(firstStep, std::string(kMaxPasteBytes + 1, '1')); }},
    };
    // Pairs of the same kind of edit, which would gather into one step if nothing between them
    // ended the visit.
    const Operation visits[][2] = {
        {{"channels", [](StepDocument& d) { d.setChannels(7); }},
         {"channels again", [](StepDocument& d) { d.setChannels(30); }}},
        {{"steps", [](StepDocument& d) { d.setSteps(6); }},
         {"steps again", [](StepDocument& d) { d.setSteps(9); }}},
        {{"typing", [](StepDocument& d) { d.setCell(kFirstChannelCol, 1, "1"); }},
         {"typing on", [](StepDocument& d) { d.setCell(kFirstChannelCol, 1, "12"); }}},
    };
    for (const Operation& between : idle) {
        for (const auto& [first, second] : visits) {
            SCOPED_TRACE(std::string(first.name) + ", " + between.name);
            // Each round starts with no visit under way.
            document.endVisit();
            first.run(document);
            between.run(document);
            const Snapshot afterFirst = now();
            second.run(document);
            // The second edit changes something, so an undo of it shows.
            ASSERT_NE(now(), afterFirst);
            document.undo();
            EXPECT_EQ(now(), afterFirst) << "the undo took back the second visit only";
            // Undo the first visit and clear the history, so the next round starts from the set-up
            // cells with no history.
            document.undo();
            document.clearHistory();
        }
    }
}

TEST_F(DocumentHistory, UndoWhileTypingEndsTheVisitFirst) {
    const Snapshot start = now();
    // No endVisit here: the typing is still under way.
    document.setCell(4, 2, "77");
    ASSERT_NE(document.nextUndo(), nullptr);
    EXPECT_EQ(document.nextUndo()->kind, EditKind::Typing) << "the visit under way comes first";
    EXPECT_EQ(document.nextRedo(), nullptr);
    const Snapshot typed = now();
    document.undo();
    EXPECT_EQ(now(), start);
    document.redo();
    EXPECT_EQ(now(), typed);
}

// Insert leaves the labels below it unrefreshed; the refresh that the next cell move runs belongs
// to the insert, so undoing the insert brings back the labels as they were.
TEST_F(DocumentHistory, RefreshAfterAStepBelongsToIt) {
    // The labels are made current first, so only the insert leaves them stale.
    document.refresh();
    const Snapshot start = now();
    document.insertStep(2);
    const Snapshot inserted = now();
    document.refresh();
    // The refresh changed the labels below the inserted step.
    ASSERT_NE(now(), inserted);
    document.undo();
    EXPECT_EQ(now(), start);
}

TEST_F(DocumentHistory, WhatChangesNothingIsNoStep) {
    // A refresh and endVisit leave nothing pending, so last is the set-up step.
    document.refresh();
    document.endVisit();
    const EditStep* last = document.nextUndo();
    // Each of these changes nothing: a second refresh, the step count already set, a copy to step
    // 0, and an empty text into an empty cell far past the steps.
    document.refresh();
    document.setSteps(document.steps());
    document.copyStep(1, 0);
    document.setCell(8, 30, "");
    document.endVisit();
    EXPECT_EQ(document.nextUndo(), last);
    // A loader that throws records no step.
    EXPECT_THROW(document.load([](StepTable&, StepCounts&) { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_EQ(document.nextUndo(), last) << "a failed load";
}

// A cell typed over with the text it holds, or an operation that finds everything as it leaves
// it, is no step, and what could be redone still can.
TEST_F(DocumentHistory, WhatLeavesEverythingAsItWasKeepsTheRedo) {
    document.setCell(10, 2, "abc");  // outside the counts, where the refresh leaves text
    // Column 600 lies far past the table's columns.
    document.setCell(600, 2, "far");
    document.refresh();
    document.endVisit();
    const Snapshot start = now();
    // A fill is done and undone, so there is a Fill step to redo while each case runs.
    document.fillColour(1, Rgb{1, 2, 3});
    const Snapshot filled = now();
    document.undo();
    const EditStep* last = document.nextUndo();
    const struct {
        const char* name;
        std::function<void(StepDocument&)> run;
    } cases[] = {
        {"text typed again", [](StepDocument& d) { d.setCell(10, 2, "abc"); }},
        {"text typed over and back",
         [](StepDocument& d) {
             d.setCell(10, 2, "x");
             d.setCell(10, 2, "abc");
         }},
        {"far text typed again", [](StepDocument& d) { d.setCell(600, 2, "far"); }},
        {"number typed again", [](StepDocument& d) { d.setCell(kHoldCol, 1, "0"); }},
        {"typed again and left",
         [](StepDocument& d) {
             d.setCell(kFirstChannelCol, 1, "0");
             d.refresh();
         }},
        {"colour it has",
         [](StepDocument& d) {
             d.fillColour(1, Rgb{0, 0, 0});
         }},
        {"shift of a dark step",
         [](StepDocument& d) { d.shiftChannels(1, ShiftDirection::Right, ShiftKind::Shift); }},
        {"copy over an equal step", [](StepDocument& d) { d.copyStep(4, 1); }},
    };
    // The cases run one after another, and each must leave the cells, the next undo and the Fill
    // redo unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run(document);
        document.endVisit();
        EXPECT_EQ(now(), start);
        EXPECT_EQ(document.nextUndo(), last);
        ASSERT_NE(document.nextRedo(), nullptr);
        EXPECT_EQ(document.nextRedo()->kind, EditKind::Fill);
    }
    // The redo kept through all the cases still gives the filled state.
    document.redo();
    EXPECT_EQ(now(), filled);
}

// Each undo gives exactly the state before the step it takes back, each redo exactly the state
// after it, with a refresh between the undo and the redo that changes what the undo left.
TEST(DocumentHistoryRefresh, ARefreshAfterAnUndoDropsTheRedo) {
    // 12 rows by 10 columns cover the steps and channels of both cases.
    constexpr int kRows = 12;
    constexpr int kCols = 10;
    const struct {
        const char* name;
        int channels;
        std::function<void(StepDocument&)> first;
        std::function<void(StepDocument&)> second;
    } cases[] = {
        // Insert leaves the labels below it to the next refresh.
        {"two inserts", 5, [](StepDocument& d) { d.insertStep(2); },
         [](StepDocument& d) { d.insertStep(2); }},
        // The typed 300 goes into its limit only on the refresh after the undo of the rotation.
        {"typing, then a rotation", 3,
         [](StepDocument& d) { d.setCell(kFirstChannelCol, 1, "300"); },
         [](StepDocument& d) { d.shiftChannels(1, ShiftDirection::Right, ShiftKind::Rotate); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepDocument document;
        document.setChannels(c.channels);
        document.refresh();
        // Refreshed and cleared, so start is the first state of the history.
        document.clearHistory();
        const Snapshot start = snapshot(document, kRows, kCols);
        c.first(document);
        const Snapshot first = snapshot(document, kRows, kCols);
        c.second(document);
        document.undo();
        ASSERT_EQ(snapshot(document, kRows, kCols), first);
        // In both cases the refresh finds work the undo left undone.
        ASSERT_FALSE(document.refresh().changesNothing());
        const Snapshot refreshed = snapshot(document, kRows, kCols);
        EXPECT_EQ(document.nextRedo(), nullptr);
        // No redo is left, so redo changes nothing and keeps the refreshed cells.
        EXPECT_TRUE(document.redo().change.changesNothing());
        EXPECT_EQ(snapshot(document, kRows, kCols), refreshed);
        // The undo takes back the first step together with the refresh after it.
        document.undo();
        EXPECT_EQ(snapshot(document, kRows, kCols), start);
        EXPECT_EQ(document.table().cell(0, 3), "Schritt 3");
        EXPECT_EQ(document.table().cell(kFirstChannelCol, 1), "0");
        // Redo restores the first step with its refresh, and nothing beyond it.
        document.redo();
        EXPECT_EQ(snapshot(document, kRows, kCols), refreshed);
        EXPECT_EQ(document.nextRedo(), nullptr);
    }
}

// The refresh after an undo belongs to the step before the undone one, so that undoing that step
// takes the refresh back with it.
TEST(DocumentHistoryRefresh, ARefreshAfterAnUndoBelongsToTheStepBefore) {
    StepDocument document;
    document.setSteps(4);
    document.setChannels(3);
    document.refresh();
    document.clearHistory();
    const auto labels = [&document] {
        std::vector<std::string> texts;
        for (int r = 1; r <= document.steps(); ++r) texts.push_back(document.table().cell(0, r));
        return texts;
    };
    // Insert at step 2, fill step 1, undo the fill, then refresh. The refresh fixes the labels the
    // insert left and joins the insert's step.
    document.insertStep(2);
    document.fillColour(1, Rgb{1, 2, 3});
    document.undo();
    document.refresh();
    const auto inserted = labels();
    document.undo();
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"Schritt 1", "Schritt 2", "Schritt 3", "Schritt 4"}));
    // The insert was the only step left.
    EXPECT_EQ(document.nextUndo(), nullptr);
    document.redo();
    EXPECT_EQ(labels(), inserted);
    EXPECT_EQ(inserted.back(), "Schritt 5");
    EXPECT_EQ(document.table().cell(kFirstChannelCol, 1), "0") << "the fill stays undone";
}

TEST(DocumentHistoryTyping, TwoRowsOfOneColumnAreTwoSteps) {
    StepDocument document;
    document.refresh();
    document.clearHistory();
    // The same column in different rows gives two visits and so two steps.
    document.setCell(3, 2, "5");
    document.setCell(3, 3, "6");
    document.endVisit();
    const HistoryChange undone = document.undo();
    EXPECT_EQ(document.table().cell(3, 2), "5");
    EXPECT_EQ(document.table().cell(3, 3), "0");
    EXPECT_EQ(undone.row, 3);
    EXPECT_EQ(undone.col, 3);
}

// Cells of the columns past the block are kept apart from the others, and so are their changes.
TEST(DocumentHistoryTyping, NearAndFarCellsUndoAndRedo) {
    // One column inside the dense block and one well past StepTable::kDenseCols.
    for (const int col : {5, StepTable::kDenseCols + 88}) {
        SCOPED_TRACE(col);
        StepTable table;
        // Recording straight on the table, then undo and redo by the record.
        EditRecord record;
        table.startRecording(record);
        table.setCell(col, 5, "far");
        table.stopRecording();
        table.undo(record);
        EXPECT_EQ(table.cell(col, 5), "");
        table.redo(record);
        EXPECT_EQ(table.cell(col, 5), "far");

        // The same through the document, with two keystrokes gathered into one step.
        StepDocument document;
        document.setCell(col, 1, "x");
        document.setCell(col, 1, "xy");
        document.endVisit();
        document.undo();
        EXPECT_EQ(document.table().cell(col, 1), "");
        document.redo();
        EXPECT_EQ(document.table().cell(col, 1), "xy");
    }
}

TEST(DocumentHistoryEnds, NothingToUndoOrRedoChangesNothing) {
    StepDocument document;
    document.setSteps(7);
    document.clearHistory();
    EXPECT_EQ(document.nextUndo(), nullptr);
    const HistoryChange none = document.undo();
    // Undo and redo with nothing to take give a change of nothing and leave the count at 7.
    EXPECT_TRUE(none.change.changesNothing());
    EXPECT_TRUE(document.redo().change.changesNothing());
    EXPECT_EQ(document.steps(), 7);
}

// Random sequences of every operation, of undos and redos, of refreshes between them and of texts
// typed over themselves. The model is the list of states the history passes and the place in it:
// a change adds a state after the place and drops those beyond, a refresh that changes something
// replaces the state at the place and drops those beyond, and what changes nothing leaves the list
// alone. Each undo and redo gives exactly the state next to the place; at the end everything is
// undone and redone once more.
TEST(DocumentHistoryOracle, RandomSequencesUndoAndRedoExactly) {
    constexpr int kRows = 160;
    constexpr int kCols = 18;
    // Numbers, text, values past the limits and a label's text, so the typing hits both cells a
    // refresh changes and cells it leaves.
    const char* texts[] = {"7", "300", "abc", " 7", "-5", "70000", "", "$1FF", "Schritt 3", "255"};
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        StepDocument document;
        document.refresh();
        std::mt19937 random(seed);
        const auto pick = [&](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(random);
        };
        const auto now = [&] { return snapshot(document, kRows, kCols); };
        // states holds the states the history passes, and at is the current place in it.
        std::vector<Snapshot> states{now()};
        std::size_t at = 0;
        // The next undo and redo as they were before the current action, set by begin.
        const EditStep* undoBefore = nullptr;
        const EditStep* redoBefore = nullptr;
        const auto begin = [&] {
            undoBefore = document.nextUndo();
            redoBefore = document.nextRedo();
        };
        // After a change of the user's: a new step exactly when something changed.
        const auto settle = [&] {
            document.endVisit();
            Snapshot state = now();
            // Nothing changed, so there is no new step and the redo is kept.
            if (state == states[at]) {
                ASSERT_EQ(document.nextUndo(), undoBefore) << "a step that changes nothing";
                ASSERT_EQ(document.nextRedo(), redoBefore) << "the redo is kept";
                return;
            }
            ASSERT_NE(document.nextUndo(), undoBefore);
            ASSERT_EQ(document.nextRedo(), nullptr);
            // A change drops the states past the place, adds the new one and moves onto it.
            states.resize(at + 1);
            states.push_back(std::move(state));
            ++at;
        };
        // After a refresh outside a step: it completes the state at the place.
        const auto settleRefresh = [&] {
            Snapshot state = now();
            if (state == states[at]) {
                ASSERT_EQ(document.nextRedo(), redoBefore);
                return;
            }
            // A refresh that changes something joins the current step, so the next undo stays the
            // same and the redo is dropped.
            ASSERT_EQ(document.nextUndo(), undoBefore);
            ASSERT_EQ(document.nextRedo(), nullptr);
            states.resize(at + 1);
            states[at] = std::move(state);
        };
        const auto randomCell = [&] {
            // Up to two columns past the table's columns and two rows past the last step, to reach
            // cells outside the counts.
            return std::make_pair(pick(0, document.table().columnCount() + 1),
                                  pick(0, document.steps() + 2));
        };
        for (int i = 0; i < 400; ++i) {
            const int step = pick(1, document.steps());
            // 0 to 2 type, 3 retypes a cell's own text, 4 and 5 undo, 6 redoes, 7 refreshes and 8
            // to 11 run an operation.
            const int action = pick(0, 11);
            begin();
            if (action <= 2) {
                // One to three cells are typed, each a visit checked on its own, sometimes with a
                // refresh after.
                for (int k = pick(1, 3); k > 0; --k) {
                    begin();
                    const auto [col, row] = randomCell();
                    document.setCell(col, row, texts[pick(0, 9)]);
                    settle();
                }
                if (pick(0, 1)) {
                    begin();
                    document.refresh();
                    settleRefresh();
                }
            } else if (action == 3) {
                const auto [col, row] = randomCell();
                const std::string text = document.table().cell(col, row);
                // Half the time the text goes through x first, then back to what the cell held, so
                // nothing changes overall.
                if (pick(0, 1)) document.setCell(col, row, "x");
                document.setCell(col, row, text);
                settle();
            } else if (action <= 6) {
                const HistoryChange moved = action == 6 ? document.redo() : document.undo();
                // The place moves only where a state lies next to it.
                if (action == 6 && at + 1 < states.size()) ++at;
                if (action != 6 && at > 0) --at;
                ASSERT_EQ(now(), states[at]) << (action == 6 ? "redo" : "undo") << " to " << at;
                // If the undo pointer did not move, the call found nothing to do and must report a
                // change of nothing.
                if (document.nextUndo() == undoBefore) {
                    EXPECT_TRUE(moved.change.changesNothing());
                }
            } else if (action == 7) {
                document.refresh();
                settleRefresh();
            } else {
                auto ops = operationsAt(step, random);
                auto& op = ops[std::size_t(pick(0, int(ops.size()) - 1))];
                // The counts are drawn here so that steps and channels both rise and fall, not
                // only by the fixed moves of the list.
                if (std::string(op.name) == "step count") {
                    document.setSteps(pick(1, 14));
                } else if (std::string(op.name) == "fewer channels") {
                    document.setChannels(pick(1, 12));
                } else {
                    op.run(document);
                }
                settle();
            }
            // An ASSERT inside settle returns only from the lambda, so a fatal failure is caught
            // here.
            if (testing::Test::HasFatalFailure()) return;
        }
        // Undo back to the first state, checking each state on the way.
        while (at > 0) {
            document.undo();
            --at;
            ASSERT_EQ(now(), states[at]) << "undo to " << at;
        }
        EXPECT_EQ(document.nextUndo(), nullptr);
        // Then redo through every later state.
        for (++at; at < states.size(); ++at) {
            document.redo();
            ASSERT_EQ(now(), states[at]) << "redo to " << at;
        }
        EXPECT_EQ(document.nextRedo(), nullptr);
    }
}

TEST(DocumentHistoryOracle, LargeGenerationUndoesExactly) {
    StepDocument document;
    document.setSteps(20);
    document.setChannels(120);
    // Texts in rows 1 to 25, past the 20 steps, and a hold text of zz, all of which the undo must
    // bring back.
    for (int r = 1; r <= 25; ++r) document.setCell(5, r, "abc" + std::to_string(r));
    document.setCell(kHoldCol, 1, "zz");
    document.endVisit();
    const Snapshot before = snapshot(document, 1010, 130);
    RandomSource source(42);
    // The generation grows the steps to kMaxSteps.
    document.generateSequence(30, 2, source);
    EXPECT_EQ(document.steps(), kMaxSteps);
    const Snapshot after = snapshot(document, 1010, 130);
    document.undo();
    EXPECT_EQ(snapshot(document, 1010, 130), before);
    document.redo();
    EXPECT_EQ(snapshot(document, 1010, 130), after);
}

struct TableSnapshot {
    std::vector<std::string> cells;
    friend bool operator==(const TableSnapshot&, const TableSnapshot&) = default;
};

TableSnapshot cellsOf(const StepTable& table) {
    // The first six columns of rows 0 to 5 cover every cell the limit test writes.
    TableSnapshot s;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) s.cells.push_back(table.cell(c, r));
    return s;
}

struct LimitCase {
    std::size_t bytes;
    std::size_t steps;
    std::size_t kept;
};

class EditHistoryLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(EditHistoryLimit, OldestStepsGoFirst) {
    const auto [byteLimit, stepLimit, kept] = GetParam();
    StepTable table;
    TableCounts counts{table};
    applyCounts(table, counts);
    EditHistory history(byteLimit, stepLimit);
    std::vector<TableSnapshot> states{cellsOf(table)};
    for (int i = 0; i < 10; ++i) {
        // Each step records one cell typed at the first channel, in steps 1 to 4 in turn, into its
        // own EditRecord.
        EditStep step{EditKind::Typing, 1, 1, {}};
        step.records.emplace_back();
        table.startRecording(step.records.back());
        table.setCell(kFirstChannelCol, 1 + i % 4, std::to_string(i + 1));
        table.stopRecording();
        history.push(std::move(step));
        states.push_back(cellsOf(table));
    }
    // The oldest steps are dropped until both limits hold.
    EXPECT_EQ(history.size(), kept);
    // The byte total stays within the limit unless the newest step alone is bigger, and that step
    // is kept anyway.
    EXPECT_LE(history.bytes(), std::max(byteLimit, history.nextUndo()->bytes()));
    while (history.undo(table)) {
    }
    // After every kept step is undone, the table is as it was after the first 10 - kept steps,
    // since the dropped steps can no longer be undone.
    EXPECT_EQ(cellsOf(table), states[10 - kept]);
}

// The default byte limit keeps all 10 steps, a limit of 4 steps keeps 4, and a limit of one byte
// keeps only the newest step.
INSTANTIATE_TEST_SUITE_P(Limits, EditHistoryLimit,
                         testing::Values(LimitCase{EditHistory::kByteLimit, 1000, 10},
                                         LimitCase{EditHistory::kByteLimit, 4, 4},
                                         LimitCase{1, 1000, 1}));

// A visit to a cell of a full table: three keystrokes and the refresh on leaving.
TEST(EditRecord, TypingCostsFewBytes) {
    StepTable table;
    TableCounts counts{table};
    // The table is made full before recording, so the record holds only the typing and the
    // refresh.
    counts.setSteps(kMaxSteps);
    counts.setChannels(kMaxChannels);
    EditRecord record;
    table.startRecording(record);
    for (const char* text : {"3", "30", "300"}) table.setCell(200, 500, text);
    table.refresh();
    table.stopRecording();
    // Together with the step around it, the record of a whole visit fits in 200 bytes.
    EXPECT_LE(record.bytes() + sizeof(EditStep), 200u);
    // Only step 500 is touched, and the table's shape does not change.
    EXPECT_EQ(record.rows(), (IndexSpan{500, 500}));
    EXPECT_FALSE(record.reshapes());
}

// A full file loaded into a fresh table, rows written from the last one up as the loader does:
// about a byte for each new channel value, and undo and redo give both tables back exactly.
TEST(EditRecord, ALoadIntoAFreshTableCostsAboutAByteACell) {
    const auto everyCell = [](const StepTable& table) {
        std::vector<std::string> cells;
        for (int r = 0; r < StepTable::kStoredRows; ++r)
            for (int c = 0; c < kMaxChannels + kExtraCols; ++c) cells.push_back(table.cell(c, r));
        return cells;
    };
    StepTable table;
    TableCounts counts{table};
    // A text refreshed before recording starts, part of the state the undo must restore.
    table.setCell(4, 2, "abc");
    table.refresh();
    const auto before = everyCell(table);
    EditRecord record;
    table.startRecording(record);
    std::vector<std::int32_t> values(2 + kMaxChannels);
    // Rows are written from the last step up, as the loader does.
    for (int r = kMaxSteps; r >= 1; --r) {
        values[0] = 1000 + r;  // times need more than a byte
        values[1] = r % 7;
        for (int i = 0; i < kMaxChannels; ++i) values[2 + std::size_t(i)] = (r + i) % 256;
        table.writeCells(kHoldCol, r, values);
    }
    counts.setSteps(kMaxSteps);
    counts.setChannels(kMaxChannels);
    table.refresh();
    table.stopRecording();
    const auto after = everyCell(table);
    // At most kMaxChannels + 80 bytes per step: about one byte per channel plus a little per row.
    EXPECT_LE(record.bytes(), std::size_t(kMaxSteps) * (kMaxChannels + 80));

    table.undo(record);
    EXPECT_EQ(everyCell(table), before);
    table.redo(record);
    EXPECT_EQ(everyCell(table), after);
}

}  // namespace
