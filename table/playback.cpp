#include "table/playback.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "table/step_limits.h"
#include "table/step_table.h"
#include "table/value_rules.h"

namespace {

[[nodiscard]] PlaybackMillis timeOf(const StepTable& table, int col, int row) {
    return PlaybackMillis{timeValue(table.readCell(col, row))} * kMillisPerTenth;
}

// a + (b - a) * num / den, rounded to the nearest value, halves away from a; 0 <= num < den.
// With den at most 65535 tenths in milliseconds, 2 * 255 * num + den stays below 2^32, and the
// 32-bit division is the quicker one.
[[nodiscard]] std::uint8_t between(int a, int b, PlaybackMillis num, PlaybackMillis den) {
    static_assert(2ULL * kMaxBrightness * kMaxTime * kMillisPerTenth + kMaxTime * kMillisPerTenth <
                  (1ULL << 32));
    const auto span = static_cast<std::uint32_t>(b > a ? b - a : a - b);
    const std::uint32_t part =
        (2 * span * static_cast<std::uint32_t>(num) + static_cast<std::uint32_t>(den)) /
        (2 * static_cast<std::uint32_t>(den));
    return static_cast<std::uint8_t>(b > a ? a + int(part) : a - int(part));
}

}  // namespace

Playback::Playback(const StepTable& table, int steps, int channels, PlaybackMillis frame)
    : table_(table), channels_(std::clamp(channels, 0, kMaxChannels)) {
    assert(steps >= 1 && frame >= 1);
    dims_.reserve(std::size_t(steps));
    durations_.reserve(std::size_t(steps));
    starts_.reserve(std::size_t(steps) + 1);
    starts_.push_back(0);
    for (int step = 1; step <= steps; ++step) {
        const PlaybackMillis dim = timeOf(table, kDimCol, step);
        const PlaybackMillis length = dim + timeOf(table, kHoldCol, step);
        dims_.push_back(dim);
        durations_.push_back(length > 0 ? length : frame);
        starts_.push_back(starts_.back() + durations_.back());
    }
}

PlaybackMillis Playback::stepStart(int step) const {
    return starts_[std::size_t(std::clamp(step, 1, steps()) - 1)];
}

PlaybackMillis Playback::dimTime(int step) const {
    return dims_[std::size_t(std::clamp(step, 1, steps()) - 1)];
}

PlaybackPosition Playback::positionAt(PlaybackMillis t) const {
    PlaybackMillis inLoop = t % period();
    if (inLoop < 0) inLoop += period();
    // The first start after inLoop closes the step that holds it.
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), inLoop);
    const auto step = static_cast<int>(next - starts_.begin());
    return {step, inLoop - starts_[std::size_t(step) - 1]};
}

void Playback::stepValues(int step, std::span<std::uint8_t> values) const {
    std::array<std::int32_t, kMaxChannels> read{};
    const std::size_t count = std::min(values.size(), std::size_t(channels_));
    table_.readCells(kFirstChannelCol, step, std::span(read).first(count));
    for (std::size_t i = 0; i < count; ++i) values[i] = channelValue(read[i]);
}

void Playback::valuesAt(PlaybackMillis t, std::span<std::uint8_t> values) const {
    const PlaybackPosition at = positionAt(t);
    const PlaybackMillis dim = dims_[std::size_t(at.step) - 1];
    stepValues(at.step, values);
    if (at.intoStep >= dim) return;
    std::array<std::uint8_t, kMaxChannels> from{};
    const std::size_t count = std::min(values.size(), std::size_t(channels_));
    stepValues(at.step == 1 ? steps() : at.step - 1, std::span(from).first(count));
    fadeValues(std::span(from).first(count), values.first(count), at.intoStep, dim,
               values.first(count));
}

void Playback::fadeValues(std::span<const std::uint8_t> from, std::span<const std::uint8_t> to,
                          PlaybackMillis into, PlaybackMillis dim, std::span<std::uint8_t> values) {
    const std::size_t count = std::min({from.size(), to.size(), values.size()});
    for (std::size_t i = 0; i < count; ++i) values[i] = between(from[i], to[i], into, dim);
}
