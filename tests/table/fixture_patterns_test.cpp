/*
 * Tests the fixture patterns against three fixtures patched out of channel order. A chase lights
 * one or more fixtures a step. A colour sweep steps each fixture's hue. A colour is set on each
 * fixture a block of cells reaches. The free functions fill one step's channel values, and the
 * document versions write whole tables as one undoable edit. shown() turns channel values back
 * into one colour per fixture through lampColour, so expectations read as colours rather than as
 * values per role.
 */
#include "table/fixture_patterns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/lamp_mixing.h"
#include "table/cell_value.h"
#include "table/step_document.h"
#include "table/step_limits.h"
#include "table_test_support.h"

namespace {

using R = ChannelRole;

// Builds a fixture at channel start with one channel per role, in order: n roles cover channels
// start to start + n - 1, so the RGBW at 20 ends at 23.
Fixture fixture(std::string name, int start, std::vector<ChannelRole> roles) {
    Fixture f;
    f.name = std::move(name);
    f.start = start;
    for (const ChannelRole role : roles) f.channels.push_back({role, {}});
    return f;
}

// Patched out of channel order: an RGBW at 20, an RGB par at 1, a dimmer with RGB and pan at 4.
Patch mixedPatch() {
    // The patch ends at channel 23, the RGBW's white, so value vectors below hold at least 23
    // entries.
    return Patch({fixture("RGBW", 20, {R::Red, R::Green, R::Blue, R::White}),
                  fixture("Par", 1, {R::Red, R::Green, R::Blue}),
                  fixture("Dimmer-Par", 4, {R::Intensity, R::Red, R::Green, R::Blue, R::Pan})});
}

// What each fixture of the patch shows in the values of channels 1 ... n.
std::vector<LampColour> shown(const Patch& patch, std::span<const std::int32_t> values) {
    std::vector<LampColour> colours;
    // Fixtures come back in channel order, Par, Dimmer-Par, RGBW, whatever the patch order, and
    // each expected vector lists them that way; start is one-based, so the Par at 1 reads
    // values[0] to values[2].
    for (const Fixture* f : fixturesAlongChannels(patch)) {
        std::vector<std::uint8_t> own;
        for (int i = 0; i < f->channelCount(); ++i)
            own.push_back(std::uint8_t(values[std::size_t(f->start - 1 + i)]));
        // lampColour folds the roles into one colour: a dimmer at 128 with full colour, and a
        // white of 128 alone, both read as {128, 128, 128}.
        colours.push_back(lampColour(*f, 0, own));
    }
    return colours;
}

// Reads one step's channel cells as numbers: channel c + 1 sits in column kFirstChannelCol + c, in
// the step's row.
std::vector<std::int32_t> channelValues(const StepTable& table, int step, int channels) {
    std::vector<std::int32_t> values;
    for (int c = 0; c < channels; ++c)
        values.push_back(cellValue(table, kFirstChannelCol + c, step));
    return values;
}

TEST(FixtureChase, LightsOneFixtureAfterAnotherAlongTheChannels) {
    const Patch patch = mixedPatch();
    // Width 1 at 128 running right gives one step per fixture, three in all.
    const FixtureChase chase{1, 128, ChaseDirection::Right};
    EXPECT_EQ(fixtureChaseSteps(patch, chase), 3);
    const LampColour lit{128, 128, 128};
    const LampColour dark{};
    const std::vector<std::vector<LampColour>> expected = {
        {lit, dark, dark}, {dark, lit, dark}, {dark, dark, lit}};
    for (int step = 1; step <= 3; ++step) {
        // Filled with -1 so an unwritten channel would show; the checks expect 0 outside every
        // fixture, so a step writes every channel it is given.
        std::vector<std::int32_t> values(30, -1);
        fixtureChaseStep(patch, chase, step, values);
        EXPECT_EQ(shown(patch, values), expected[std::size_t(step - 1)]) << "step " << step;
        // The channels in no fixture and the pan are dark.
        for (const int channel : {9, 10, 19, 24, 30}) EXPECT_EQ(values[channel - 1], 0);
    }
    std::vector<std::int32_t> values(30);
    // Indices 3 to 7 are the Dimmer-Par's channels 4 to 8: intensity, red, green, blue, pan.
    fixtureChaseStep(patch, chase, 2, values);
    // The dimmer carries the brightness, the colour channels are full.
    EXPECT_EQ((std::vector<std::int32_t>(values.begin() + 3, values.begin() + 8)),
              (std::vector<std::int32_t>{128, 255, 255, 255, 0}));
    // White alone carries the light of an RGBW fixture.
    fixtureChaseStep(patch, chase, 3, values);
    // Indices 19 to 22 are the RGBW's red, green, blue and white at channels 20 to 23.
    EXPECT_EQ((std::vector<std::int32_t>(values.begin() + 19, values.begin() + 23)),
              (std::vector<std::int32_t>{0, 0, 0, 128}));
}

TEST(FixtureChase, RunsBackAndForthAndWide) {
    const Patch patch = mixedPatch();
    // Width 2 at full over three fixtures back and forth gives four steps; step 3 lights the third
    // and first fixtures together and step 4 repeats step 2's pair.
    const FixtureChase chase{2, 255, ChaseDirection::BackAndForth};
    ASSERT_EQ(fixtureChaseSteps(patch, chase), 4);
    const LampColour on{255, 255, 255};
    const LampColour off{};
    const std::vector<std::vector<LampColour>> expected = {
        {on, on, off}, {off, on, on}, {on, off, on}, {off, on, on}};
    for (int step = 1; step <= 4; ++step) {
        std::vector<std::int32_t> values(23);
        fixtureChaseStep(patch, chase, step, values);
        EXPECT_EQ(shown(patch, values), expected[std::size_t(step - 1)]) << "step " << step;
    }
}

TEST(FixtureSweep, GivesEachFixtureItsHueThroughItsRoles) {
    const Patch patch = mixedPatch();
    // Six steps at 255 with fixtures 120 apart: the hue moves 60 a step, so step 1 shows red,
    // green, blue and step 2 yellow, cyan, magenta.
    const ColourSweep sweep{6, 120, 255};
    std::vector<std::int32_t> values(23);
    fixtureSweepStep(patch, sweep, 1, values);
    EXPECT_EQ(shown(patch, values),
              (std::vector<LampColour>{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
    // values[3] is channel 4, the Dimmer-Par's intensity; the sweep puts it at full and leaves the
    // hue to the colour channels.
    EXPECT_EQ(values[3], 255) << "dimmer at full";
    fixtureSweepStep(patch, sweep, 2, values);
    EXPECT_EQ(shown(patch, values),
              (std::vector<LampColour>{{255, 255, 0}, {0, 255, 255}, {255, 0, 255}}));
    // Without an offset every fixture shows the same hue, at the brightness.
    fixtureSweepStep(patch, {6, 0, 100}, 1, values);
    EXPECT_EQ(shown(patch, values),
              (std::vector<LampColour>{{100, 0, 0}, {100, 0, 0}, {100, 0, 0}}));
}

TEST(FixturePatterns, DocumentWritesThemAsOneUndoableStepEachAndGrowsTheChannels) {
    StepDocument document;
    document.setPatch(mixedPatch());
    // Step 1 holds 7 before the chase; after it, step 3 holds 7 as well.
    document.setCell(kHoldCol, 1, "7");
    document.refresh();
    const Texts before = snapshot(document.table());
    // Running left, step 1 lights the last fixture along the channels, the RGBW, at 200.
    const TableChange chase = document.generateFixtureChase({1, 200, ChaseDirection::Left});
    EXPECT_EQ(chase.shape, TableChange::Shape::Replaced);
    EXPECT_EQ(document.nextUndo()->kind, EditKind::Chase);
    EXPECT_EQ(document.steps(), 3);
    // The channel count grows to 23 so the RGBW's white is in the table; undo shrinks it back to
    // kInitialChannels.
    EXPECT_EQ(document.channels(), 23);
    EXPECT_EQ(document.table().cell(kHoldCol, 3), "7");
    EXPECT_EQ(shown(document.patch(), channelValues(document.table(), 1, 23)),
              (std::vector<LampColour>{{}, {}, {200, 200, 200}}));
    document.undo();
    EXPECT_EQ(snapshot(document.table()), before);
    EXPECT_EQ(document.channels(), kInitialChannels);

    document.generateFixtureSweep({4, 90, 255});
    EXPECT_EQ(document.nextUndo()->kind, EditKind::ColourSweep);
    EXPECT_EQ(document.steps(), 4);
    EXPECT_EQ(shown(document.patch(), channelValues(document.table(), 1, 23))[0],
              (LampColour{255, 0, 0}));
    document.undo();
    EXPECT_EQ(snapshot(document.table()), before);
}

TEST(FixturePatterns, RefuseAnEmptyPatchAndAWidthPastTheFixtures) {
    StepTable table;
    TableCounts counts(table);
    // Each refusal throws before writing, so the step count stays kInitialSteps; a width of 4
    // exceeds the three fixtures, and a sweep of {1, 0, 255} is refused too.
    EXPECT_THROW(generateFixtureChase(table, counts, Patch{}, {}), std::invalid_argument);
    EXPECT_THROW(generateFixtureSweep(table, counts, Patch{}, {}), std::invalid_argument);
    EXPECT_THROW(generateFixtureChase(table, counts, mixedPatch(), {4, 255}),
                 std::invalid_argument);
    EXPECT_THROW(generateFixtureSweep(table, counts, mixedPatch(), {1, 0, 255}),
                 std::invalid_argument);
    EXPECT_EQ(counts.steps(), kInitialSteps);
}

// Four steps of 22 channels, every cell 77, so untouched cells stand out; 22 channels stop one
// short of the RGBW's white. The patch comes after the cells, and clearing the history leaves a
// test's own edit as the only undo.
struct ColouredDocument {
    StepDocument document;
    ColouredDocument() {
        document.setSteps(4);
        document.setChannels(22);
        for (int step = 1; step <= 4; ++step)
            for (int c = kFirstChannelCol; c < kFirstChannelCol + 22; ++c)
                document.setCell(c, step, "77");
        document.refresh();
        document.setPatch(mixedPatch());
        document.clearHistory();
    }
};

TEST(FixtureColourStep, ColoursEveryFixtureOfTheBlockInEveryStepOfIt) {
    ColouredDocument coloured;
    StepDocument& document = coloured.document;
    const Texts before = snapshot(document.table());
    // Channels 5 and 6 (the dimmer par) and 19 to 20 (nothing, then the RGBW) in steps 2 and 3.
    const CellBlock block{{kFirstChannelCol + 4, kFirstChannelCol + 19}, {2, 3}};
    // The block reaches the Dimmer-Par only at channel 5, yet its dimmer at channel 4 is set to
    // full: each fixture the block reaches is coloured whole in the block's steps, apart from
    // roles without colour such as the pan.
    const TableChange change = document.setFixtureColour(block, {200, 100, 50});
    EXPECT_EQ(document.nextUndo()->kind, EditKind::FixtureColour);
    EXPECT_EQ(change.rows, (IndexSpan{2, 3}));
    // On the RGBW the white takes the part common to all three, 50, and each colour keeps the
    // rest: 200 - 50 = 150, 100 - 50 = 50, 50 - 50 = 0.
    const std::vector<std::int32_t> expected = {
        77,  77,  77,           // the par is not in the block
        255, 200, 100, 50, 77,  // dimmer, colour, the pan stays
        77,  77,  77,  77, 77,  77, 77,
        77,  77,  77,  77, 150, 50, 0,  // the RGBW's white lies past the channel count and stays
    };
    for (int step = 1; step <= 4; ++step) {
        const bool inBlock = step == 2 || step == 3;
        const auto values = channelValues(document.table(), step, 22);
        if (inBlock) {
            EXPECT_EQ(values, expected) << "step " << step;
        } else {
            EXPECT_EQ(values, std::vector<std::int32_t>(22, 77)) << "step " << step;
        }
    }
    // Undo restores the exact snapshot and redo writes the same values again.
    document.undo();
    EXPECT_EQ(snapshot(document.table()), before);
    document.redo();
    EXPECT_EQ(channelValues(document.table(), 3, 22), expected);
}

TEST(FixtureColourStep, BlockWithoutAFixtureChangesNothing) {
    ColouredDocument coloured;
    StepDocument& document = coloured.document;
    const Texts before = snapshot(document.table());
    // Channels 10 to 16 lie between the Dimmer-Par's last channel, 8, and the RGBW's first, 20,
    // and the hold and dim columns carry no fixture; neither edit changes a cell or leaves an undo
    // entry.
    EXPECT_TRUE(
        document
            .setFixtureColour({{kFirstChannelCol + 9, kFirstChannelCol + 15}, {1, 4}}, {1, 2, 3})
            .changesNothing());
    EXPECT_TRUE(
        document.setFixtureColour({{kHoldCol, kDimCol}, {1, 4}}, {1, 2, 3}).changesNothing());
    EXPECT_EQ(document.nextUndo(), nullptr);
    EXPECT_EQ(snapshot(document.table()), before);
}

}  // namespace
