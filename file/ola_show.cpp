/*
 * Turns a playback of the step table into the text of an OLA show. forEachShowFrame samples the
 * playback every kShowFrameMillis and reports a frame only once its values change. olaShowText
 * first bounds the size with mostShowFrames, then formats each frame into one string through
 * ShowText. exportOlaShow writes that string with replaceFileContent.
 */
#include "file/ola_show.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "file/file_io.h"
#include "file/file_path.h"
#include "file/safe_replace.h"
#include "table/step_limits.h"

namespace {

constexpr char kShowHeader[] = "OLA Show\n";

// Each value with the comma after it, so a frame line is a run of copies.
struct ValueTexts {
    // Each entry holds up to three digits and the comma: "42," has length 3, and "255," fills all
    // four bytes.
    std::array<std::array<char, 4>, 256> text{};
    std::array<std::uint8_t, 256> length{};

    ValueTexts() {
        for (int value = 0; value < 256; ++value) {
            auto& out = text[std::size_t(value)];
            const auto end = std::to_chars(out.data(), out.data() + out.size(), value).ptr;
            *end = ',';
            length[std::size_t(value)] = static_cast<std::uint8_t>(end + 1 - out.data());
        }
    }
};

const ValueTexts& valueTexts() {
    static const ValueTexts texts;
    return texts;
}

void appendNumber(std::string& out, std::int64_t number) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    out.append(digits.data(), end);
}

class ShowText {
public:
    // prefix_ is "universe " and zeros_ holds "0," for each slot from the channel count up to
    // kShowSlots, so every line carries all 512 values; with 8 channels zeros_ holds 504 copies.
    ShowText(int universe, int channels) : channels_(std::clamp(channels, 0, kShowSlots)) {
        appendNumber(prefix_, universe);
        prefix_ += ' ';
        for (int slot = channels_; slot < kShowSlots; ++slot) zeros_ += "0,";
        text_ = kShowHeader;
    }

    // A frame's line with every value three digits long, and the delay's line.
    [[nodiscard]] std::size_t mostFrameBytes() const noexcept {
        // Four bytes per channel for the longest value "255,", plus 24 for the delay's digits and
        // newline.
        return prefix_.size() + std::size_t(channels_) * 4 + zeros_.size() + 24;
    }

    void reserve(std::size_t frames) {
        constexpr std::size_t kMostReserved = std::size_t(64) << 20;
        text_.reserve(std::min(frames * mostFrameBytes(), kMostReserved));
    }

    void add(std::span<const std::uint8_t> values, PlaybackMillis delay) {
        const ValueTexts& texts = valueTexts();
        const std::size_t start = text_.size();
        // The line is first sized for the longest values and cut back afterwards. Each value
        // copies all four bytes, and the next copy overwrites whatever lies past the value's
        // length.
        text_.resize(start + prefix_.size() + std::size_t(channels_) * 4 + zeros_.size() + 1);
        char* at = text_.data() + start;
        std::memcpy(at, prefix_.data(), prefix_.size());
        at += prefix_.size();
        for (int i = 0; i < channels_; ++i) {
            const std::uint8_t value = values[std::size_t(i)];
            std::memcpy(at, texts.text[value].data(), 4);
            at += texts.length[value];
        }
        std::memcpy(at, zeros_.data(), zeros_.size());
        at += zeros_.size();
        // The last value has no comma after it.
        at[-1] = '\n';
        text_.resize(std::size_t(at - text_.data()));
        appendNumber(text_, delay);
        text_ += '\n';
    }

    [[nodiscard]] std::string take() { return std::move(text_); }

private:
    int channels_;
    std::string prefix_;
    std::string zeros_;
    std::string text_;
};

}  // namespace

void forEachShowFrame(
    const Playback& playback,
    const std::function<void(std::span<const std::uint8_t> values, PlaybackMillis delay)>& frame) {
    const std::size_t channels = std::size_t(playback.channels());
    std::vector<std::uint8_t> shown(channels);
    std::vector<std::uint8_t> sample(channels);
    std::vector<std::uint8_t> from(channels);
    std::vector<std::uint8_t> to(channels);
    // shown holds the frame not yet reported and shownSince the time it began. A frame goes to
    // `frame` only once a different one replaces it, because only then is its delay known.
    PlaybackMillis shownSince = 0;
    bool first = true;
    const auto show = [&](PlaybackMillis t) {
        if (first) {
            shown.swap(sample);
            first = false;
        } else if (sample != shown) {
            frame(shown, t - shownSince);
            shown.swap(sample);
            shownSince = t;
        }
    };
    // Starting from the last step's values makes step 1 fade from where the loop ends, as when the
    // playback repeats.
    playback.stepValues(playback.steps(), to);
    for (int step = 1; step <= playback.steps(); ++step) {
        from.swap(to);
        playback.stepValues(step, to);
        const PlaybackMillis start = playback.stepStart(step);
        const PlaybackMillis end =
            step < playback.steps() ? playback.stepStart(step + 1) : playback.period();
        // During the fade the values may change at every frame; the hold shows one look.
        const PlaybackMillis dim = playback.dimTime(step);
        // A fade longer than the step is cut at the step's end, and then no hold sample is taken.
        // Example: start 0, dim 100 and a 25 ms period sample the fade at 0, 25, 50 and 75, and
        // the hold at 100 if end is past 100.
        const PlaybackMillis fadeEnd = std::min(start + dim, end);
        PlaybackMillis t = start;
        for (; t < fadeEnd; t += kShowFrameMillis) {
            Playback::fadeValues(from, to, t - start, dim, sample);
            show(t);
        }
        if (t < end) {
            sample = to;
            show(t);
        }
    }
    // The pending frame is reported last, with the time from its start to the loop's end.
    frame(shown, playback.period() - shownSince);
}

std::uint64_t mostShowFrames(const Playback& playback) {
    const std::uint64_t mostChanges = std::uint64_t(kMaxBrightness) * std::uint64_t(playback.channels());
    std::uint64_t frames = 1;
    for (int step = 1; step <= playback.steps(); ++step) {
        // The fade samples are dim / kShowFrameMillis + 1, capped at one more than the possible
        // changes, and one more sample is added for the hold. Example: dim 1000 gives 41 fade
        // samples, so 42 for the step.
        const auto ticks = std::uint64_t(playback.dimTime(step) / kShowFrameMillis) + 1;
        frames += std::min(ticks, mostChanges + 1) + 1;
    }
    return frames;
}

std::string olaShowText(const StepTable& table, int steps, int channels, int universe) {
    const Playback playback(table, std::max(steps, 1), channels, kShowFrameMillis);
    ShowText text(universe, playback.channels());
    const std::uint64_t mostFrames = mostShowFrames(playback);
    // Dividing instead of multiplying keeps mostFrames times the line size from overflowing.
    if (mostFrames > kMostShowBytes / text.mostFrameBytes()) throw ShowTooLarge();
    text.reserve(std::size_t(mostFrames));
    forEachShowFrame(playback, [&text](std::span<const std::uint8_t> values, PlaybackMillis delay) {
        text.add(values, delay);
    });
    return text.take();
}

void exportOlaShow(const StepTable& table, int steps, int channels, int universe,
                   const std::string& path, FileIo& io) {
    // The name is checked before the show is built, so a bad name fails without the work.
    checkName(path);
    const std::string text = olaShowText(table, steps, channels, universe);
    replaceFileContent(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), io);
}

void exportOlaShow(const StepTable& table, int steps, int channels, int universe,
                   const std::string& path) {
    FileIo io;
    exportOlaShow(table, steps, channels, universe, path, io);
}
