/*
 * Builds lighting patterns that run over the patched fixtures instead of raw channels, and writes
 * them into the step table. Fixtures are taken in start-channel order, and each pattern fills one
 * step's channel values into a zeroed buffer. putFixture turns a colour and a dimmer level into
 * each fixture's own channel values. The generate functions check their settings, grow the channel
 * count to the last fixture channel, then pass the per-step function to writeGeneratedSteps.
 */
#include "table/fixture_patterns.h"

#include <algorithm>
#include <stdexcept>

#include "fixtures/fixture_colour.h"
#include "fixtures/lamp_mixing.h"
#include "table/generated_steps.h"
#include "table/step_counts.h"
#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

constexpr std::uint8_t kFull = 255;
constexpr std::int64_t kFullCircle = 360;

// Writes the fixture's values into values[channel - 1], 0 for the roles that keep theirs.
void putFixture(const Fixture& fixture, LampColour colour, std::uint8_t dimmer,
                std::span<std::int32_t> values) {
    const auto fixtureValues = fixtureColourValues(fixture, colour, dimmer);
    for (int i = 0; i < fixture.channelCount(); ++i) {
        const int channel = fixture.start + i;
        // Channels outside 1 ... values.size() are skipped, so a fixture reaching past the channel
        // count is written only in part.
        if (channel < 1 || channel > int(values.size())) continue;
        values[std::size_t(channel - 1)] = fixtureValues[std::size_t(i)].value_or(0);
    }
}

[[nodiscard]] Chase chaseOverFixtures(int fixtures, const FixtureChase& chase) {
    return {1, fixtures, chase.width, chase.brightness, chase.direction};
}

[[nodiscard]] int lastFixtureChannel(const Patch& patch) {
    // Starts at 0, so an empty patch gives 0; capped at kMaxChannels so the count never grows past
    // it.
    int last = 0;
    for (const Fixture& fixture : patch.fixtures()) last = std::max(last, fixture.last());
    return std::min(last, kMaxChannels);
}

void growChannelsFor(StepCounts& counts, const Patch& patch) {
    counts.setChannels(std::max(counts.channels(), lastFixtureChannel(patch)));
}

}  // namespace

std::vector<const Fixture*> fixturesAlongChannels(const Patch& patch) {
    std::vector<const Fixture*> fixtures;
    for (const Fixture& fixture : patch.fixtures()) fixtures.push_back(&fixture);
    // stable_sort keeps fixtures that share a start channel in patch order, so the order is fixed
    // for a given patch.
    std::stable_sort(fixtures.begin(), fixtures.end(),
                     [](const Fixture* a, const Fixture* b) { return a->start < b->start; });
    return fixtures;
}

std::vector<const Fixture*> fixturesAmongColumns(const Patch& patch, IndexSpan columns) {
    // Column kFirstChannelCol is channel 1; a fixture is found when its channel range overlaps the
    // columns' channels at all.
    const int first = columns.first - kFirstChannelCol + 1;
    const int last = columns.last - kFirstChannelCol + 1;
    std::vector<const Fixture*> found;
    for (const Fixture& fixture : patch.fixtures()) {
        if (fixture.start <= last && fixture.last() >= first) found.push_back(&fixture);
    }
    return found;
}

Rgb fixtureStartColour(const StepTable& table, const Fixture& fixture, int step) {
    // Only the low 8 bits of each cell are used, and the colour is that of lamp 0.
    std::vector<std::uint8_t> values;
    for (int i = 0; i < fixture.channelCount(); ++i)
        values.push_back(static_cast<std::uint8_t>(
            table.readCell(kFirstChannelCol + fixture.start - 1 + i, step) & kFull));
    const LampColour colour = lampColour(fixture, 0, values);
    return {colour.red, colour.green, colour.blue};
}

int fixtureChaseSteps(const Patch& patch, const FixtureChase& chase) {
    // An empty patch counts as one fixture, so the chase is never over zero positions.
    return chaseSteps(chaseOverFixtures(std::max(patch.size(), 1), chase));
}

void fixtureChaseStep(const Patch& patch, const FixtureChase& chase, int step,
                      std::span<std::int32_t> values) {
    std::fill(values.begin(), values.end(), 0);
    const auto fixtures = fixturesAlongChannels(patch);
    if (fixtures.empty()) return;
    std::vector<std::int32_t> lit(fixtures.size());
    chaseStep(chaseOverFixtures(int(fixtures.size()), chase), step, lit);
    for (std::size_t f = 0; f < fixtures.size(); ++f) {
        const Fixture& fixture = *fixtures[f];
        const auto level = static_cast<std::uint8_t>(lit[f]);
        // lit[f] is narrowed to 8 bits. A fixture with an intensity role gets white or black
        // colour and the level on its dimmer; any other gets the level on each colour.
        if (hasRole(fixture, ChannelRole::Intensity)) {
            putFixture(fixture, level ? LampColour{kFull, kFull, kFull} : LampColour{}, level,
                       values);
        } else {
            putFixture(fixture, {level, level, level}, kFull, values);
        }
    }
}

void generateFixtureChase(StepTable& table, StepCounts& counts, const Patch& patch,
                          const FixtureChase& chase) {
    if (patch.empty() || chase.width < kMinChaseWidth || chase.width > patch.size() ||
        chase.brightness < 0 || chase.brightness > kMaxBrightness)
        throw std::invalid_argument("generateFixtureChase: no fixtures, or width out of range");
    // Grown first because writeGeneratedSteps sizes each row from the channel count; putFixture
    // would otherwise drop the channels past it.
    growChannelsFor(counts, patch);
    writeGeneratedSteps(table, counts, fixtureChaseSteps(patch, chase),
                        [&](int step, std::span<std::int32_t> values) {
                            fixtureChaseStep(patch, chase, step, values);
                        });
}

void fixtureSweepStep(const Patch& patch, const ColourSweep& sweep, int step,
                      std::span<std::int32_t> values) {
    std::fill(values.begin(), values.end(), 0);
    // Hue is counted in 1/steps of a degree, so the circle is 360 * steps and every hue is a whole
    // number. With 4 steps, step 3 and offset 90, the circle is 1440, start is 720 (180 degrees)
    // and next is 360, so three fixtures get 720, 1080 and 0.
    const std::int64_t circle = kFullCircle * sweep.steps;
    const std::int64_t start = kFullCircle * (step - 1) % circle;
    const std::int64_t next = std::int64_t(sweep.offset) * sweep.steps % circle;
    std::int64_t hue = start;
    for (const Fixture* fixture : fixturesAlongChannels(patch)) {
        const Rgb colour = hueColour(hue, sweep.steps, sweep.brightness);
        putFixture(*fixture, {colour.red, colour.green, colour.blue}, kFull, values);
        // Each fixture is offset degrees further round than the previous one, wrapping at the
        // circle.
        hue = (hue + next) % circle;
    }
}

void generateFixtureSweep(StepTable& table, StepCounts& counts, const Patch& patch,
                          const ColourSweep& sweep) {
    if (patch.empty() || sweep.steps < kMinSweepSteps || sweep.steps > kMaxSteps ||
        sweep.offset < 0 || sweep.offset > kMaxSweepOffset || sweep.brightness < 0 ||
        sweep.brightness > kMaxBrightness)
        throw std::invalid_argument("generateFixtureSweep: no fixtures, or a setting out of range");
    growChannelsFor(counts, patch);
    writeGeneratedSteps(table, counts, sweep.steps, [&](int step, std::span<std::int32_t> values) {
        fixtureSweepStep(patch, sweep, step, values);
    });
}
