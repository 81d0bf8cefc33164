/*
 * Checks how a StepDocument tells its two listeners about edits. The table listener hears each
 * TableChange an operation returns, the history listener hears after it, and the edit's step is
 * already the next undo while the table listener runs. The cases cover every editing operation,
 * undo and redo, a paste made of several changes, the history-only news of endVisit and
 * clearHistory, operations that find nothing to do and stay silent, and a table listener that
 * throws.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "table/random_source.h"
#include "table/step_document.h"
#include "table/step_limits.h"
#include "table_test_support.h"

namespace {

// Compares two changes field by field, to match what a listener heard against what the call
// returned; before and after are compared as whole values.
bool sameChange(const TableChange& a, const TableChange& b) {
    return a.shape == b.shape && a.at == b.at && a.count == b.count && a.rows == b.rows &&
           a.columns == b.columns && a.stepLabels == b.stepLabels &&
           a.channelLabels == b.channelLabels && a.before == b.before && a.after == b.after;
}

// What the listeners heard, in order: 'C' a table change, 'H' the history.
struct Heard {
    std::string order;
    std::vector<TableChange> changes;
    // The step an undo would take back, as it was when the change was heard.
    std::vector<const EditStep*> undoAtChange;
};

// Five steps of four channels, numbers that lie on no straight line, nothing to undo; then the
// listeners.
struct Listened {
    StepDocument doc;
    Heard heard;

    Listened() {
        doc.setSteps(5);
        doc.setChannels(4);
        // Hold, dim and the four channel columns of every step get 5 * r * r + c * c, so ramps and
        // the other operations find something to change and announce.
        for (int r = 1; r <= 5; ++r)
            for (int c = kHoldCol; c < 4 + kExtraCols; ++c)
                doc.setCell(c, r, std::to_string(5 * r * r + c * c));
        // The refresh and clearHistory leave nothing pending, so the first thing heard comes from
        // the operation under test.
        doc.refresh();
        doc.clearHistory();
        doc.setListener([this](const TableChange& change) {
            heard.order += 'C';
            heard.changes.push_back(change);
            // Read inside the listener, to show whether the step was pushed before the table
            // listener ran.
            heard.undoAtChange.push_back(doc.nextUndo());
        });
        doc.setHistoryListener([this] { heard.order += 'H'; });
    }
};

struct Operation {
    const char* name;
    std::function<TableChange(StepDocument&)> run;
    EditKind kind;
};

const std::array<std::uint8_t, 6> kFrame{9, 8, 7, 6, 5, 4};

// Each operation on the listened document, with the kind of history step it must leave. A
// CellBlock lists columns first, then steps, so {{3, 4}, {1, 2}} is columns 3 and 4 of steps 1 and
// 2.
const Operation kOperations[] = {
    {"typing", [](StepDocument& d) { return d.setCell(3, 2, "77"); }, EditKind::Typing},
    {"step count", [](StepDocument& d) { return d.setSteps(7); }, EditKind::StepCount},
    {"channel count", [](StepDocument& d) { return d.setChannels(2); }, EditKind::ChannelCount},
    {"shift",
     [](StepDocument& d) { return d.shiftChannels(2, ShiftDirection::Right, ShiftKind::Shift); },
     EditKind::ShiftRight},
    {"copy", [](StepDocument& d) { return d.copyStep(2, 3); }, EditKind::Copy},
    {"insert", [](StepDocument& d) { return d.insertStep(2); }, EditKind::Insert},
    {"delete", [](StepDocument& d) { return d.deleteStep(2); }, EditKind::Delete},
    {"fill",
     [](StepDocument& d) {
         return d.fillColour(2, Rgb{1, 2, 3});
     },
     EditKind::Fill},
    {"generate",
     [](StepDocument& d) {
         RandomSource random(7);
         return d.generateSequence(2, 3, random);
     },
     EditKind::Generate},
    {"chase",
     [](StepDocument& d) {
         return d.generateChase({1, 4, 1, 200});
     },
     EditKind::Chase},
    {"colour sweep", [](StepDocument& d) { return d.generateColourSweep({}); },
     EditKind::ColourSweep},
    {"load", [](StepDocument& d) { return d.load(fillFull); }, EditKind::Load},
    {"frame", [](StepDocument& d) { return d.takeFrame(2, kFrame); }, EditKind::DmxTake},
    {"frame as step", [](StepDocument& d) { return d.takeFrameAsNewStep(2, kFrame); },
     EditKind::DmxTake},
    {"clear",
     [](StepDocument& d) {
         return d.clearBlock({{3, 4}, {1, 2}});
     },
     EditKind::Clear},
    {"set",
     [](StepDocument& d) {
         return d.setBlock({{3, 4}, {1, 2}}, "12");
     },
     EditKind::SetValues},
    {"ramp steps",
     [](StepDocument& d) {
         return d.rampSteps({{3, 3}, {1, 5}});
     },
     EditKind::RampSteps},
    {"ramp channels",
     [](StepDocument& d) {
         return d.rampChannels({{3, 6}, {1, 1}});
     },
     EditKind::RampChannels},
    {"move steps",
     [](StepDocument& d) {
         return d.moveSteps({{3, 3}, {2, 3}}, StepMove::Down);
     },
     EditKind::MoveStepsDown},
};

TEST(DocumentAnnouncements, EveryOperationAnnouncesWhatItReturnsWithItsStepInTheHistory) {
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        Listened l;
        const TableChange returned = operation.run(l.doc);
        // C before H: the table change is told before the history.
        EXPECT_EQ(l.heard.order, "CH");
        ASSERT_EQ(l.heard.changes.size(), 1u);
        EXPECT_TRUE(sameChange(l.heard.changes[0], returned));
        // The step was already in the history when the table listener ran.
        ASSERT_NE(l.heard.undoAtChange[0], nullptr);
        EXPECT_EQ(l.heard.undoAtChange[0]->kind, operation.kind);
    }
}

TEST(DocumentAnnouncements, UndoAndRedoAnnounceTheirTableChange) {
    Listened l;
    l.doc.insertStep(2);
    // Forget what the insert itself announced.
    l.heard = {};
    const HistoryChange undone = l.doc.undo();
    const HistoryChange redone = l.doc.redo();
    EXPECT_EQ(l.heard.order, "CHCH");
    ASSERT_EQ(l.heard.changes.size(), 2u);
    EXPECT_TRUE(sameChange(l.heard.changes[0], undone.change));
    EXPECT_TRUE(sameChange(l.heard.changes[1], redone.change));
    // The undo takes the count back to 5 steps and the redo brings it to 6.
    EXPECT_EQ(l.heard.changes[0].after.steps, 5);
    EXPECT_EQ(l.heard.changes[1].after.steps, 6);
    // Nothing left to redo still tells the listeners, of a change of nothing.
    l.heard = {};
    l.doc.redo();
    EXPECT_EQ(l.heard.order, "CH");
    EXPECT_TRUE(l.heard.changes[0].changesNothing());
}

TEST(DocumentAnnouncements, APasteAnnouncesEachOfItsChangesInOrder) {
    Listened l;
    // Two rows of three values at column 5, step 5 reach past both the 5 steps and the 4 channels,
    // so the paste grows both before it writes the cells.
    const PasteResult result = l.doc.paste({{5, 5}, {5, 5}}, "1\t2\t3\n4\t5\t6\n");
    ASSERT_EQ(result.changes.size(), 3u);  // the steps grown, the channels grown, the cells
    EXPECT_EQ(l.heard.order, "CHCHCH");
    for (std::size_t i = 0; i < result.changes.size(); ++i)
        EXPECT_TRUE(sameChange(l.heard.changes[i], result.changes[i]));
    // The paste's step is in the history from its first change on.
    EXPECT_EQ(l.heard.undoAtChange[0]->kind, EditKind::Paste);
}

TEST(DocumentAnnouncements, TheHistoryAloneIsToldOfTheEndOfAVisitAndOfAClearedHistory) {
    Listened l;
    l.doc.setSteps(6);
    l.heard = {};
    l.doc.endVisit();
    EXPECT_EQ(l.heard.order, "H");
    // With nothing under way, a second endVisit tells nobody, so the order stays H.
    l.doc.endVisit();  // nothing under way
    EXPECT_EQ(l.heard.order, "H");
    l.doc.clearHistory();
    EXPECT_EQ(l.heard.order, "HH");
    EXPECT_EQ(l.doc.nextUndo(), nullptr);
}

TEST(DocumentAnnouncements, WhatFindsNothingToActOnAnnouncesNothing) {
    Listened l;
    // A ramp over two steps has no step between them, step 1 cannot move up, step 9 lies past the
    // five steps, and the paste has no text, so none of these changes a cell.
    l.doc.rampSteps({{3, 3}, {1, 2}});
    l.doc.moveSteps({{3, 3}, {1, 1}}, StepMove::Up);
    l.doc.clearBlock({{3, 3}, {9, 9}});
    l.doc.paste({{3, 3}, {1, 1}}, "");
    EXPECT_EQ(l.heard.order, "");
}

TEST(DocumentAnnouncements, AListenerThatThrowsLeavesTheStepDoneAndUndoable) {
    Listened l;
    const Texts before = snapshot(l.doc.table());
    // From here on, every table announcement throws.
    l.doc.setListener([](const TableChange&) { throw std::bad_alloc(); });
    EXPECT_THROW(l.doc.insertStep(2), std::bad_alloc);
    // The insert is done and recorded even though its announcement threw.
    EXPECT_EQ(l.doc.steps(), 6);
    ASSERT_NE(l.doc.nextUndo(), nullptr);
    EXPECT_EQ(l.doc.nextUndo()->kind, EditKind::Insert);
    // The typing is recorded too, so the two undos take back the typing and then the insert, each
    // one throwing after it is done.
    EXPECT_THROW(l.doc.setCell(3, 1, "40"), std::bad_alloc);
    EXPECT_THROW(l.doc.undo(), std::bad_alloc);
    EXPECT_THROW(l.doc.undo(), std::bad_alloc);
    EXPECT_EQ(snapshot(l.doc.table()), before);
    EXPECT_EQ(l.doc.nextUndo(), nullptr);
    // An empty listener stops the throwing, and the redo brings the insert back.
    l.doc.setListener({});
    l.doc.redo();
    EXPECT_EQ(l.doc.steps(), 6);
}

}  // namespace
