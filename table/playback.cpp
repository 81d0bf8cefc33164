/*
 * Computes what the step animation shows at any moment using only integers. Playback reads each
 * step's dim and hold times once into prefix sums, finds the step that holds a time by binary
 * search, and reads and fades channel values from the table when asked. PlaybackLoop lays a span
 * of those steps out in ticks at a tempo and hands values back to Playback::valuesFrom.
 * PlaybackRun turns a monotonic clock into that loop's ticks.
 */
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
    // part is span * num / den rounded half up, added to a when rising and taken from it when
    // falling. Halfway (num 1, den 2) from 0 to 255 gives (510 + 2) / 4 = 128; from 255 to 0 it
    // gives 127.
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
    fileTimes_.reserve(std::size_t(steps));
    starts_.reserve(std::size_t(steps) + 1);
    starts_.push_back(0);
    fileStarts_.reserve(std::size_t(steps) + 1);
    fileStarts_.push_back(0);
    for (int step = 1; step <= steps; ++step) {
        const PlaybackMillis dim = timeOf(table, kDimCol, step);
        const PlaybackMillis length = dim + timeOf(table, kHoldCol, step);
        dims_.push_back(dim);
        fileTimes_.push_back(length);
        // A step with both times 0 keeps 0 as its file time but lasts one frame here, so starts_
        // rises strictly; dim 2 tenths and hold 3 tenths give 500 ms.
        durations_.push_back(length > 0 ? length : frame);
        starts_.push_back(starts_.back() + durations_.back());
        fileStarts_.push_back(fileStarts_.back() + length);
    }
}

PlaybackMillis Playback::stepStart(int step) const {
    return starts_[std::size_t(std::clamp(step, 1, steps()) - 1)];
}

PlaybackMillis Playback::dimTime(int step) const {
    return dims_[std::size_t(std::clamp(step, 1, steps()) - 1)];
}

PlaybackMillis Playback::fileTime(int step) const {
    return fileTimes_[std::size_t(std::clamp(step, 1, steps()) - 1)];
}

PlaybackMillis Playback::fileStart(int step) const {
    return fileStarts_[std::size_t(std::clamp(step, 1, steps()) - 1)];
}

PlaybackPosition Playback::positionAt(PlaybackMillis t) const {
    // % keeps t's sign, so a negative remainder is lifted by one period: with period 1000, t =
    // -200 gives 800.
    PlaybackMillis inLoop = t % period();
    if (inLoop < 0) inLoop += period();
    // The first start after inLoop closes the step that holds it.
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), inLoop);
    // starts_ begins at 0 and ends at the period, which is above inLoop, so the index found is a
    // step number 1 ... steps. Starts 0, 300, 500 and inLoop 300 give step 2, 0 ms in.
    const auto step = static_cast<int>(next - starts_.begin());
    return {step, inLoop - starts_[std::size_t(step) - 1]};
}

void Playback::stepValues(int step, std::span<std::uint8_t> values) const {
    // channels_ is clamped to kMaxChannels, so count always fits this buffer.
    std::array<std::int32_t, kMaxChannels> read{};
    const std::size_t count = std::min(values.size(), std::size_t(channels_));
    table_.readCells(kFirstChannelCol, step, std::span(read).first(count));
    for (std::size_t i = 0; i < count; ++i) values[i] = channelValue(read[i]);
}

void Playback::valuesAt(PlaybackMillis t, std::span<std::uint8_t> values) const {
    const PlaybackPosition at = positionAt(t);
    valuesFrom(at.step == 1 ? steps() : at.step - 1, at.step, at.intoStep, values);
}

void Playback::valuesFrom(int previous, int step, PlaybackMillis into,
                          std::span<std::uint8_t> values) const {
    const PlaybackMillis dim = dimTime(step);
    stepValues(step, values);
    if (into >= dim) return;
    std::array<std::uint8_t, kMaxChannels> from{};
    const std::size_t count = std::min(values.size(), std::size_t(channels_));
    stepValues(previous, std::span(from).first(count));
    // values is both `to` and the result; each index is read before it is written, so the fade
    // works in place.
    fadeValues(std::span(from).first(count), values.first(count), into, dim, values.first(count));
}

void Playback::fadeValues(std::span<const std::uint8_t> from, std::span<const std::uint8_t> to,
                          PlaybackMillis into, PlaybackMillis dim, std::span<std::uint8_t> values) {
    const std::size_t count = std::min({from.size(), to.size(), values.size()});
    for (std::size_t i = 0; i < count; ++i) values[i] = between(from[i], to[i], into, dim);
}

PlaybackLoop::PlaybackLoop(const Playback& playback, StepSpan span, int tempo, PlaybackMillis frame)
    : playback_(playback), tempo_(std::clamp(tempo, kMinTempo, kMaxTempo)), frame_(frame) {
    assert(frame >= 1);
    span_.first = std::clamp(span.first, 1, playback.steps());
    span_.last = std::clamp(span.last, span_.first, playback.steps());
    const auto size = std::size_t(span_.last - span_.first + 1);
    starts_.reserve(size + 1);
    fileStarts_.reserve(size + 1);
    starts_.push_back(0);
    fileStarts_.push_back(0);
    for (int step = span_.first; step <= span_.last; ++step) {
        const PlaybackMillis time = playback.fileTime(step);
        // A timed step takes kTicksPerMilli ticks per file millisecond; a zero-time step takes one
        // clock frame, frame * tempo ticks. At tempo 200 a 500 ms step is 50000 ticks, played in
        // 250 ms.
        starts_.push_back(starts_.back() + (time > 0 ? time * kTicksPerMilli : frame_ * tempo_));
        fileStarts_.push_back(fileStarts_.back() + time);
    }
}

PlaybackTicks PlaybackLoop::played(std::int64_t elapsed) const {
    // Negative elapsed counts as 0, and the rest is floored to whole frames: frame 20, tempo 150
    // and 45 ms give 40 * 150 = 6000 ticks.
    return std::max<std::int64_t>(0, elapsed) / frame_ * frame_ * tempo_;
}

PlaybackTicks PlaybackLoop::stepStart(int step) const {
    if (step < span_.first || step > span_.last) return 0;
    return starts_[std::size_t(step - span_.first)];
}

PlaybackLoop::Place PlaybackLoop::placeOf(PlaybackTicks t) const {
    PlaybackTicks inLoop = t % length();
    if (inLoop < 0) inLoop += length();
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), inLoop);
    const auto index = static_cast<int>(next - starts_.begin()) - 1;
    return {index, inLoop - starts_[std::size_t(index)]};
}

PlaybackPosition PlaybackLoop::positionAt(PlaybackTicks t) const {
    const Place at = placeOf(t);
    return {stepOf(at.index), at.into / kTicksPerMilli};
}

void PlaybackLoop::valuesAt(PlaybackTicks t, std::span<std::uint8_t> values) const {
    const PlaybackPosition at = positionAt(t);
    const int previous = at.step == span_.first ? span_.last : at.step - 1;
    playback_.valuesFrom(previous, at.step, at.intoStep, values);
}

PlaybackTicks PlaybackLoop::sameMoment(const PlaybackLoop& other, PlaybackTicks t) const {
    const Place at = other.placeOf(t);
    const int step = other.stepOf(at.index);
    // Outside this span the result is 0, this loop's start. Timed steps count ticks in file time,
    // the same at any tempo. A zero-time step is scaled: with frame 20 and tempo 100 to 200, 1000
    // of 2000 ticks becomes 2000 of 4000.
    if (step < span_.first || step > span_.last) return 0;
    // A step of zero time lasts one frame at either tempo: as far into that frame.
    const PlaybackTicks into =
        playback_.fileTime(step) > 0 ? at.into : at.into * tempo_ / other.tempo_;
    return stepStart(step) + into;
}

PlaybackMillis PlaybackLoop::fileTimeAt(PlaybackTicks t) const {
    const Place at = placeOf(t);
    // Capped at the step's file time, so a zero-time step, which lasts a frame of ticks, adds no
    // file time.
    const PlaybackMillis into =
        std::min(at.into / kTicksPerMilli, playback_.fileTime(stepOf(at.index)));
    return fileStarts_[std::size_t(at.index)] + into;
}

void PlaybackRun::carryOn(const PlaybackLoop& loop, const PlaybackLoop& next, std::int64_t now) {
    const std::int64_t elapsed = std::max<std::int64_t>(0, now - startedAt_);
    origin_ = next.sameMoment(loop, at(loop, now));
    // Done after origin_ is set, since at() read the old start. Moving the start back to the last
    // frame boundary makes played() give 0 now and advance on the same clock frames: frame 20 and
    // 45 ms elapsed put it 5 ms back.
    startedAt_ = now - elapsed % loop.frame();
}

PlaybackTicks PlaybackLoop::atFileTime(PlaybackMillis time) const {
    if (fileLength() <= 0) return 0;
    time %= fileLength();
    if (time < 0) time += fileLength();
    // upper_bound passes equal starts, so a time on zero-time steps lands on the next timed step:
    // fileStarts 0, 0, 300 and time 0 give index 1.
    const auto next = std::upper_bound(fileStarts_.begin(), fileStarts_.end(), time);
    const auto index = std::size_t(next - fileStarts_.begin()) - 1;
    return starts_[index] + (time - fileStarts_[index]) * kTicksPerMilli;
}
