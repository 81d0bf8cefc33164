/*
 * Derives the timeline's lanes from the patch and the channel count, then turns each step's
 * channel cells into one light per lane. Lights are stored lane by lane, at lane * steps + (step -
 * 1), so a lane's steps sit next to each other. update relies on the counts and lanes of the last
 * rebuild, which must come first.
 */
#include "app/timeline/timeline_lanes.h"

#include <algorithm>
#include <array>
#include <span>

#include "fixtures/lamp_mixing.h"
#include "fixtures/patch.h"
#include "table/step_document.h"
#include "table/step_limits.h"
#include "table/value_rules.h"

namespace {

// Scales the colour so its strongest part becomes 255 and keeps that part as the level: (100, 50,
// 0) gives colour (255, 127, 0) at level 100, and black gives an all-zero light.
[[nodiscard]] LaneLight lightOf(LampColour colour) {
    const int level = std::max({colour.red, colour.green, colour.blue});
    if (level == 0) return {};
    const auto full = [level](int part) { return static_cast<std::uint8_t>(part * 255 / level); };
    return {full(colour.red), full(colour.green), full(colour.blue),
            static_cast<std::uint8_t>(level)};
}

[[nodiscard]] LampColour brightestOf(const std::vector<LampColour>& lamps) {
    LampColour mixed;
    for (const LampColour& lamp : lamps) {
        mixed.red = std::max(mixed.red, lamp.red);
        mixed.green = std::max(mixed.green, lamp.green);
        mixed.blue = std::max(mixed.blue, lamp.blue);
    }
    return mixed;
}

}  // namespace

void TimelineLanes::rebuild(const StepDocument& document) {
    steps_ = document.steps();
    channels_ = document.channels();
    lanes_.clear();
    const Patch& patch = document.patch();
    for (int channel = 1; channel <= channels_; ++channel) {
        const int fixture = patch.indexAt(channel);
        if (fixture < 0) {
            lanes_.push_back({Lane::Kind::Channel, channel, "Kanal " + std::to_string(channel)});
            continue;
        }
        const Fixture& owner = patch.fixtures()[std::size_t(fixture)];
        // A fixture gets its lane only at its first channel. Each fixture therefore appears once,
        // in the order of its start, and its other channels get no lane.
        if (owner.start == channel) lanes_.push_back({Lane::Kind::Fixture, fixture, owner.name});
    }
    lights_.assign(std::size_t(steps_) * lanes_.size(), LaneLight{});
    for (int step = 1; step <= steps_; ++step) readStep(document, step);
}

void TimelineLanes::update(const StepDocument& document, IndexSpan steps) {
    const int first = std::max(steps.first, 1);
    const int last = std::min(steps.last, steps_);
    for (int step = first; step <= last; ++step) readStep(document, step);
}

void TimelineLanes::readStep(const StepDocument& document, int step) {
    std::array<std::int32_t, kMaxChannels> read{};
    std::array<std::uint8_t, kMaxChannels> values{};
    const auto count = std::size_t(channels_);
    document.table().readCells(kFirstChannelCol, step, std::span(read).first(count));
    for (std::size_t i = 0; i < count; ++i) values[i] = channelValue(read[i]);
    // light starts at lane 0's entry for this step and moves on by one lane's worth of steps each
    // turn, following the lane-by-lane layout.
    LaneLight* light = lights_.data() + std::size_t(step - 1);
    const auto stride = std::size_t(steps_);
    const Patch& patch = document.patch();
    for (const Lane& lane : lanes_) {
        LaneLight& lit = *light;
        light += stride;
        if (lane.kind == Lane::Kind::Channel) {
            lit = kChannelColour;
            lit.level = values[std::size_t(lane.index) - 1];
            continue;
        }
        const Fixture& fixture = patch.fixtures()[std::size_t(lane.index)];
        // Channels past the count are no channels of the animation: they hold 0.
        const auto from = std::size_t(fixture.start - 1);
        // The fixture starts within the count, so from < count. Example: a four-channel fixture at
        // channel 10 with 11 channels gets from 9 and within 2, and so only the values of channels
        // 10 and 11.
        const std::size_t within = std::min(std::size_t(fixture.channelCount()), count - from);
        lit = lightOf(brightestOf(lampColours(fixture, std::span(values).subspan(from, within))));
    }
}
