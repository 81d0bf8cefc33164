#pragma once

#include <cstdint>
#include <span>
#include <vector>

class StepTable;

// Playback time in milliseconds since the start of step 1.
using PlaybackMillis = std::int64_t;

inline constexpr PlaybackMillis kMillisPerTenth = 100;

struct PlaybackPosition {
    int step = 1;                 // 1 ... step count
    PlaybackMillis intoStep = 0;  // since the step began
    friend bool operator==(const PlaybackPosition&, const PlaybackPosition&) = default;
};

// The animation played as a loop: each step fades from the previous step's values to its own over
// its dim time, then holds them for its hold time; step 1 follows the last step and fades from it.
// A step whose times are both 0 shows its values for one frame. Times and channel values are the
// values the cells stand for (timeValue, channelValue): what the saved file plays.
//
// All arithmetic is exact integer arithmetic, so the values at time t are a pure function of the
// table and t however long the animation has run. The playback keeps the steps' times it read;
// make a new one when the table or the counts change. Channel values are read from the table when
// asked.
class Playback {
public:
    // frame: the display's frame period in milliseconds, at least 1.
    Playback(const StepTable& table, int steps, int channels, PlaybackMillis frame);

    [[nodiscard]] int steps() const noexcept { return static_cast<int>(durations_.size()); }
    [[nodiscard]] int channels() const noexcept { return channels_; }
    // Length of one pass through every step.
    [[nodiscard]] PlaybackMillis period() const noexcept { return starts_.back(); }
    // When the step (1 ... steps) begins within the first pass.
    [[nodiscard]] PlaybackMillis stepStart(int step) const;
    // How long the step (1 ... steps) fades, within its length.
    [[nodiscard]] PlaybackMillis dimTime(int step) const;
    // The step's (1 ... steps) fade and hold time together as the file has them: 0 for a step
    // that lasts one frame.
    [[nodiscard]] PlaybackMillis fileTime(int step) const;
    // When the step (1 ... steps) begins in the file's time: the file times of the steps before.
    [[nodiscard]] PlaybackMillis fileStart(int step) const;

    // Where time t falls; t before 0 counts back from the end of the loop.
    [[nodiscard]] PlaybackPosition positionAt(PlaybackMillis t) const;
    // The channel values at time t, channels 1 ... values.size() (at most channels()).
    void valuesAt(PlaybackMillis t, std::span<std::uint8_t> values) const;
    // A step's own values, as it shows them once its fade has ended.
    void stepValues(int step, std::span<std::uint8_t> values) const;
    // The values `into` milliseconds after the step began, fading from the step `previous`.
    void valuesFrom(int previous, int step, PlaybackMillis into,
                    std::span<std::uint8_t> values) const;
    // The values `into` milliseconds into a fade of `dim` milliseconds from `from` to `to`, as
    // valuesAt gives them; for a caller that walks through a fade frame by frame.
    static void fadeValues(std::span<const std::uint8_t> from, std::span<const std::uint8_t> to,
                           PlaybackMillis into, PlaybackMillis dim, std::span<std::uint8_t> values);

private:
    const StepTable& table_;
    int channels_;
    std::vector<PlaybackMillis> dims_;
    std::vector<PlaybackMillis> durations_;
    std::vector<PlaybackMillis> fileTimes_;
    std::vector<PlaybackMillis> starts_;      // steps + 1 entries: starts_[i] is step i + 1's start
    std::vector<PlaybackMillis> fileStarts_;  // the same in the file's time
};

// Percent of the file's speed the playback runs at.
inline constexpr int kMinTempo = 25;
inline constexpr int kMaxTempo = 400;
inline constexpr int kNormalTempo = 100;

// Time within a played loop. A millisecond of the clock at tempo p is p ticks and a millisecond
// of the file is kTicksPerMilli ticks, so every tempo maps whole milliseconds to whole ticks and
// nothing is rounded however long the loop has run.
using PlaybackTicks = std::int64_t;
inline constexpr PlaybackTicks kTicksPerMilli = kNormalTempo;

// Steps first ... last, both counted.
struct StepSpan {
    int first = 1;
    int last = 1;
    friend bool operator==(const StepSpan&, const StepSpan&) = default;
};

// The steps of a span of the playback played as a loop at a tempo: the first step of the span
// fades from its last, as step 1 fades from the last step when the span holds every step. A timed
// step lasts its file time divided by the tempo; a step of zero time lasts one frame of the clock
// at any tempo. The loop keeps the playback's times it read: make a new one with the playback.
class PlaybackLoop {
public:
    // span is clamped to the playback's steps, tempo to kMinTempo ... kMaxTempo; frame as the
    // playback's.
    PlaybackLoop(const Playback& playback, StepSpan span, int tempo, PlaybackMillis frame);

    [[nodiscard]] StepSpan span() const noexcept { return span_; }
    [[nodiscard]] int tempo() const noexcept { return tempo_; }
    // One pass through the span.
    [[nodiscard]] PlaybackTicks length() const noexcept { return starts_.back(); }
    // The ticks a clock at the tempo has played `elapsed` milliseconds after it started: whole
    // frames of it only, so that a step of zero time falls on exactly one frame.
    [[nodiscard]] PlaybackTicks played(std::int64_t elapsed) const;
    // When the step begins within the first pass; a step outside the span: its first step's start.
    [[nodiscard]] PlaybackTicks stepStart(int step) const;
    // Where t falls (t before 0 counts back from the end of the loop); intoStep in milliseconds
    // of the file, rounded down.
    [[nodiscard]] PlaybackPosition positionAt(PlaybackTicks t) const;
    // The channel values at t, as Playback::valuesAt gives them.
    void valuesAt(PlaybackTicks t, std::span<std::uint8_t> values) const;
    // Where the moment t of `other`, a loop over the same playback at another tempo or over
    // another span, falls in this one: in the same step as far into it, or at the start of this
    // loop when the step is not in its span.
    [[nodiscard]] PlaybackTicks sameMoment(const PlaybackLoop& other, PlaybackTicks t) const;
    // The file's time of t within the loop, and of one pass: what the loop lasts at 100 %, steps
    // of zero time counting 0.
    [[nodiscard]] PlaybackMillis fileTimeAt(PlaybackTicks t) const;
    [[nodiscard]] PlaybackMillis fileLength() const noexcept { return fileStarts_.back(); }
    // The moment of the first pass at the file's time `time` (0 ... fileLength(), taken within
    // one pass): the inverse of fileTimeAt. Steps of zero time hold no file time and are passed.
    [[nodiscard]] PlaybackTicks atFileTime(PlaybackMillis time) const;
    [[nodiscard]] PlaybackMillis frame() const noexcept { return frame_; }

private:
    struct Place {
        int index;           // 0 ... span size - 1
        PlaybackTicks into;  // ticks since the step began
    };
    [[nodiscard]] Place placeOf(PlaybackTicks t) const;
    [[nodiscard]] int stepOf(int index) const noexcept { return span_.first + index; }

    const Playback& playback_;
    StepSpan span_;
    int tempo_;
    PlaybackMillis frame_;
    std::vector<PlaybackTicks> starts_;       // span size + 1 entries, as Playback's
    std::vector<PlaybackMillis> fileStarts_;  // the same in the file's time
};

// A loop played from a monotonic clock (milliseconds): where it stands at a time of the clock.
class PlaybackRun {
public:
    void start(PlaybackTicks from, std::int64_t now) noexcept {
        origin_ = from;
        startedAt_ = now;
    }
    [[nodiscard]] PlaybackTicks at(const PlaybackLoop& loop, std::int64_t now) const {
        return origin_ + loop.played(now - startedAt_);
    }
    // Goes on in `next` (another tempo or span) from where `loop` stands at `now`, on the same
    // frames of the clock, so the position does not jump.
    void carryOn(const PlaybackLoop& loop, const PlaybackLoop& next, std::int64_t now);

private:
    PlaybackTicks origin_ = 0;
    std::int64_t startedAt_ = 0;
};
