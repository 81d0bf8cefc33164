/*
 * Tests how TimelineLanes turns a StepDocument into lanes: one per plain channel, named Kanal n,
 * or one per patched fixture covering its channels. light(step, lane) gives a lane's colour and
 * level for a step, read after rebuild or after update.
 */
#include "app/timeline/timeline_lanes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/patch.h"
#include "table/step_document.h"
#include "table/step_limits.h"

namespace {

using Kind = TimelineLanes::Lane::Kind;

// Red, green and blue channels in that order from start on, each with a default second member.
Fixture rgbAt(std::string name, int start) {
    Fixture fixture;
    fixture.name = std::move(name);
    fixture.start = start;
    for (const ChannelRole role : {ChannelRole::Red, ChannelRole::Green, ChannelRole::Blue})
        fixture.channels.push_back({role, {}});
    return fixture;
}

std::vector<std::string> namesOf(const TimelineLanes& lanes) {
    std::vector<std::string> names;
    for (const auto& lane : lanes.lanes()) names.push_back(lane.name);
    return names;
}

TEST(TimelineLanes, AChannelEachWithoutAPatchForTheChannelsInTheCount) {
    StepDocument document;
    document.setChannels(3);
    // Only step 2 of the second channel is set; other steps and channels read 0.
    document.setCell(kFirstChannelCol + 1, 2, "200");
    TimelineLanes lanes;
    lanes.rebuild(document);
    EXPECT_EQ(namesOf(lanes), (std::vector<std::string>{"Kanal 1", "Kanal 2", "Kanal 3"}));
    EXPECT_EQ(lanes.light(2, 1).level, 200);
    EXPECT_EQ(lanes.light(1, 1).level, 0);
    EXPECT_EQ(lanes.light(2, 0).level, 0);
}

TEST(TimelineLanes, AFixtureEachInItsMixedColourBesideThePlainChannels) {
    StepDocument document;
    document.setChannels(8);
    // Par 1 from channel 2 covers channels 2 to 4 and Par 2 from 7 covers 7 to 9, leaving channels
    // 1, 5 and 6 with lanes of their own.
    document.setPatch(Patch({rgbAt("Par 1", 2), rgbAt("Par 2", 7)}));
    TimelineLanes lanes;
    lanes.rebuild(document);
    EXPECT_EQ(namesOf(lanes),
              (std::vector<std::string>{"Kanal 1", "Par 1", "Kanal 5", "Kanal 6", "Par 2"}));
    EXPECT_EQ(lanes.lanes()[1].kind, Kind::Fixture);
    // Half of orange: its colour at full light, its level the brightest part.
    document.setCell(kFirstChannelCol + 1, 1, "128");
    document.setCell(kFirstChannelCol + 2, 1, "64");
    lanes.update(document, {1, 1});
    // Red 128 and green 64 scale by 255/128 to 255 and 127, and the level is the larger part, 128.
    EXPECT_EQ(lanes.light(1, 1), (LaneLight{255, 127, 0, 128}));
    // Par 2's blue lies past the channel count: it holds nothing.
    document.setCell(kFirstChannelCol + 6, 1, "90");
    document.setCell(kFirstChannelCol + 8, 1, "255");
    lanes.update(document, {1, 1});
    // Lane 4 is Par 2: its red, channel 7, is 90, and the 255 in channel 9 beyond the count of 8
    // is ignored.
    EXPECT_EQ(lanes.light(1, 4), (LaneLight{255, 0, 0, 90}));
}

// -5 reads as 251, wrapping as a byte (256 - 5), and $ff as hexadecimal 255.
TEST(TimelineLanes, ReadsTheValueACellStandsFor) {
    StepDocument document;
    document.setChannels(2);
    document.setCell(kFirstChannelCol, 1, "-5");
    document.setCell(kFirstChannelCol + 1, 1, "$ff");
    TimelineLanes lanes;
    lanes.rebuild(document);
    EXPECT_EQ(lanes.light(1, 0).level, 251);
    EXPECT_EQ(lanes.light(1, 1).level, 255);
}

}  // namespace
