#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fixtures/patch.h"
#include "table/chase_pattern.h"
#include "table/colour_sweep.h"
#include "table/table_change.h"

class StepCounts;
class StepTable;

// A chase that runs from fixture to fixture instead of from channel to channel: `width` fixtures
// lit white at `brightness`, the others dark.
struct FixtureChase {
    int width = 1;
    std::int32_t brightness = 255;
    ChaseDirection direction = ChaseDirection::Right;
};

// The fixtures of the patch in the order of their start channels, which the patterns run along.
[[nodiscard]] std::vector<const Fixture*> fixturesAlongChannels(const Patch& patch);

// The fixtures with a channel among the table columns, in the patch's order.
[[nodiscard]] std::vector<const Fixture*> fixturesAmongColumns(const Patch& patch,
                                                               IndexSpan columns);

// The colour the fixture's first lamp shows in the step: what "Farbe setzen" starts from.
[[nodiscard]] Rgb fixtureStartColour(const StepTable& table, const Fixture& fixture, int step);

// The number of steps: as a chase over as many channels as the patch has fixtures.
[[nodiscard]] int fixtureChaseSteps(const Patch& patch, const FixtureChase& chase);

// Channels 1 ... values.size() of step `step`: the fixtures lit as a chase over channels lights
// its channels, each through its roles white at the brightness; a fixture with a master dimmer
// shows it with full colour channels and the dimmer at the brightness. Unlit fixtures are dark
// (their dimmer 0) and every other channel is 0.
void fixtureChaseStep(const Patch& patch, const FixtureChase& chase, int step,
                      std::span<std::int32_t> values);

// Writes the chase into steps 1 ... fixtureChaseSteps as generateChase does, the channel count
// grown to hold every fixture. Throws std::invalid_argument for an empty patch, a width outside
// 1 ... the number of fixtures or a brightness outside 0 ... 255. No refresh follows.
void generateFixtureChase(StepTable& table, StepCounts& counts, const Patch& patch,
                          const FixtureChase& chase);

// Channels 1 ... values.size() of step `step` (1 ... steps) of a colour sweep over fixtures:
// fixture f (0 first along the channels) shows the hue (360 (step - 1) / steps + f offset) mod
// 360 at the brightness through its roles as "Farbe setzen" gives it, its dimmer at full; every
// other channel is 0.
void fixtureSweepStep(const Patch& patch, const ColourSweep& sweep, int step,
                      std::span<std::int32_t> values);

// Writes the sweep into steps 1 ... steps as generateColourSweep does, the channel count grown to
// hold every fixture. Throws std::invalid_argument for an empty patch or a setting out of range.
// No refresh follows.
void generateFixtureSweep(StepTable& table, StepCounts& counts, const Patch& patch,
                          const ColourSweep& sweep);
