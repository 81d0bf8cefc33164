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

    // Where time t falls; t before 0 counts back from the end of the loop.
    [[nodiscard]] PlaybackPosition positionAt(PlaybackMillis t) const;
    // The channel values at time t, channels 1 ... values.size() (at most channels()).
    void valuesAt(PlaybackMillis t, std::span<std::uint8_t> values) const;
    // A step's own values, as it shows them once its fade has ended.
    void stepValues(int step, std::span<std::uint8_t> values) const;
    // The values `into` milliseconds into a fade of `dim` milliseconds from `from` to `to`, as
    // valuesAt gives them; for a caller that walks through a fade frame by frame.
    static void fadeValues(std::span<const std::uint8_t> from, std::span<const std::uint8_t> to,
                           PlaybackMillis into, PlaybackMillis dim, std::span<std::uint8_t> values);

private:
    const StepTable& table_;
    int channels_;
    std::vector<PlaybackMillis> dims_;
    std::vector<PlaybackMillis> durations_;
    std::vector<PlaybackMillis> starts_;  // steps + 1 entries: starts_[i] is step i + 1's start
};
