/*
 * Tests the fixture patch lookup and how StepDocument handles the show setup (patch and music) as
 * undoable steps. Setup edits, loads and starting a new animation each return a TableChange with
 * setup set and reach the listener. Undo and redo restore the patch and music without touching the
 * cells. A load that throws leaves the setup and history as they were.
 */
#include <gtest/gtest.h>

#include <vector>

#include "table/step_document.h"

namespace {

// Builds a fixture with three channels (red, green, blue) that begins at patch channel start, so
// it covers start to start + 2.
Fixture rgbPar(std::string name, int start) {
    Fixture fixture;
    fixture.name = std::move(name);
    fixture.start = start;
    fixture.channels = {{ChannelRole::Red, {}}, {ChannelRole::Green, {}}, {ChannelRole::Blue, {}}};
    return fixture;
}

TEST(Patch, KnowsWhichFixtureHoldsAChannel) {
    const Patch patch({rgbPar("Par 1", 4), rgbPar("Par 2", 10)});
    EXPECT_EQ(patch.indexAt(3), -1);
    EXPECT_EQ(patch.indexAt(4), 0);
    EXPECT_EQ(patch.indexAt(6), 0);
    // Par 1 starts at 4 with three channels, so it covers 4 to 6. Channel 7 is the gap before Par
    // 2, which covers 10 to 12.
    EXPECT_EQ(patch.indexAt(7), -1);
    EXPECT_EQ(patch.indexAt(12), 1);
    EXPECT_EQ(patch.indexAt(0), -1);
    EXPECT_EQ(patch.indexAt(kPatchChannels + 1), -1);
    ASSERT_NE(patch.fixtureAt(11), nullptr);
    EXPECT_EQ(patch.fixtureAt(11)->name, "Par 2");
    EXPECT_EQ(Patch{}.fixtureAt(1), nullptr);
}

struct Heard {
    std::vector<TableChange> changes;
};

TEST(ShowSetup, PatchAndMusicAreUndoableStepsAnnouncedAsSetupChanges) {
    StepDocument document;
    Heard heard;
    // The listener records every change the document announces, so the count checked below
    // includes the cell edit as well as the two setup edits.
    document.setListener([&](const TableChange& change) { heard.changes.push_back(change); });
    document.setCell(4, 1, "77");

    const Patch patch({rgbPar("Par 1", 1)});
    const TableChange patched = document.setPatch(patch);
    EXPECT_TRUE(patched.setup);
    EXPECT_FALSE(patched.changesNothing());
    EXPECT_EQ(document.patch(), patch);
    ASSERT_NE(document.nextUndo(), nullptr);
    EXPECT_EQ(document.nextUndo()->kind, EditKind::Patch);

    document.setMusic("/musik/lied.ogg");
    EXPECT_EQ(document.nextUndo()->kind, EditKind::Music);
    ASSERT_EQ(heard.changes.size(), 3U);
    EXPECT_TRUE(heard.changes[2].setup);

    // Undo takes the steps back in reverse order: the music first, then the patch. The earlier
    // cell edit stays.
    EXPECT_TRUE(document.undo().change.setup);
    EXPECT_EQ(document.music(), "");
    EXPECT_EQ(document.patch(), patch);
    EXPECT_TRUE(document.undo().change.setup);
    EXPECT_TRUE(document.patch().empty());
    EXPECT_EQ(document.table().cell(4, 1), "77");
    document.redo();
    document.redo();
    EXPECT_EQ(document.patch(), patch);
    EXPECT_EQ(document.music(), "/musik/lied.ogg");
}

TEST(ShowSetup, TheSameSetupAgainIsNoStepButEndsTheTyping) {
    StepDocument document;
    document.setPatch(Patch({rgbPar("Par 1", 1)}));
    document.setCell(4, 1, "1");
    // The music is already empty, so no undo step is recorded, but the run of typing still ends.
    // Undo then stops at "1" instead of going back past both cell edits.
    document.setMusic("");
    document.setCell(4, 1, "12");
    // Typing after the empty command is a step of its own.
    document.undo();
    EXPECT_EQ(document.table().cell(4, 1), "1");
}

TEST(ShowSetup, LoadTakesTheStepsAndTheSetupAsOneStep) {
    StepDocument document;
    document.setMusic("/alt.ogg");
    ShowSetup loaded;
    loaded.patch = Patch({rgbPar("Par 1", 1)});
    // The callback fills the table and counts, and the document takes the loaded setup with them.
    // One undo then restores both the old music and the empty patch.
    const TableChange change = document.load(
        [](StepTable& table, StepCounts& counts) {
            table.setCell(4, 1, "9");
            counts.setSteps(1);
        },
        EditKind::Load, loaded);
    EXPECT_TRUE(change.setup);
    EXPECT_EQ(document.setup(), loaded);
    document.undo();
    EXPECT_EQ(document.music(), "/alt.ogg");
    EXPECT_TRUE(document.patch().empty());
}

TEST(ShowSetup, AFailedLoadKeepsTheSetup) {
    StepDocument document;
    document.setMusic("/alt.ogg");
    ShowSetup loaded;
    loaded.music = "/neu.ogg";
    // The callback throws. The test expects the error to reach the caller, with the old music kept
    // and the music step still on top of the undo history.
    EXPECT_THROW(document.load([](StepTable&, StepCounts&) { throw std::runtime_error("kaputt"); },
                               EditKind::Load, loaded),
                 std::runtime_error);
    EXPECT_EQ(document.music(), "/alt.ogg");
    EXPECT_EQ(document.nextUndo()->kind, EditKind::Music);
}

}  // namespace

namespace {

TEST(StepTimes, AreSetAsOneStepWithinTheCountAndTheLimits) {
    StepDocument document;
    document.setSteps(3);
    // Times are written from step 2 onward, one entry per step. {10, 5} goes to step 2, and
    // {70000, 0} goes to step 3 with 70000 held to 65535. The last two entries fall past the three
    // steps and are dropped, so row 4 stays empty.
    const std::vector<StepTime> times{{10, 5}, {70000, 0}, {3, 4}, {8, 8}};
    const TableChange change = document.setTimes(2, times);
    EXPECT_EQ(change.rows, (IndexSpan{2, 3}));
    EXPECT_EQ(document.table().cell(1, 2), "10");
    EXPECT_EQ(document.table().cell(2, 2), "5");
    EXPECT_EQ(document.table().cell(1, 3), "65535");
    EXPECT_EQ(document.table().cell(1, 4), "");
    ASSERT_NE(document.nextUndo(), nullptr);
    EXPECT_EQ(document.nextUndo()->kind, EditKind::Times);
    document.undo();
    EXPECT_EQ(document.table().cell(1, 2), "0");
    EXPECT_EQ(document.table().cell(1, 3), "0");
    // Step 4 lies past the count, so nothing is written.
    EXPECT_TRUE(document.setTimes(4, times).changesNothing());
}

}  // namespace

namespace {

TEST(ShowSetup, ANewAnimationHasNoPatchAndNoMusicAndUndoBringsThemBack) {
    StepDocument document;
    document.setPatch(Patch({rgbPar("Par 1", 1)}));
    document.setMusic("/lied.ogg");
    EXPECT_TRUE(document.startNew().setup);
    EXPECT_TRUE(document.patch().empty());
    EXPECT_EQ(document.music(), "");
    document.undo();
    EXPECT_EQ(document.music(), "/lied.ogg");
    EXPECT_EQ(document.patch().size(), 1);
}

}  // namespace
