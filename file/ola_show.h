#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

#include "table/playback.h"

class FileIo;
class StepTable;

// The frame period of the show: the preview's.
inline constexpr PlaybackMillis kShowFrameMillis = 25;
// Every frame of a show carries a whole DMX universe.
inline constexpr int kShowSlots = 512;

// One loop of the playback as the preview plays it from step 1: a frame at every multiple of
// the frame period at which the values differ from the frame before, each with the time until
// the next frame (the last one: until the loop ends), so the delays add up to the loop's length.
// `frame` receives channels 1 ... playback.channels().
void forEachShowFrame(
    const Playback& playback,
    const std::function<void(std::span<const std::uint8_t> values, PlaybackMillis delay)>& frame);

// A show is written from memory in one piece; past this it is refused before anything is built.
inline constexpr std::uint64_t kMostShowBytes = std::uint64_t(1) << 30;

// The show would be larger than kMostShowBytes (long fades over many steps).
class ShowTooLarge : public std::runtime_error {
public:
    ShowTooLarge() : std::runtime_error("show too large") {}
};

// At most this many frames: a fade shows a frame per period, and no more than the changes of its
// values allow (each channel moves one way, so it changes at most 255 times).
[[nodiscard]] std::uint64_t mostShowFrames(const Playback& playback);

// The show as ola_recorder reads it: the line "OLA Show", then for each frame the line
// "universe v1,...,v512" (slots past the channel count 0) and the line with its delay in
// milliseconds. Throws ShowTooLarge.
[[nodiscard]] std::string olaShowText(const StepTable& table, int steps, int channels,
                                      int universe);

// Writes the show as saveAnimation writes an animation: a failed export leaves an existing file
// as it was. Throws FileError, or ShowTooLarge before anything is built or written.
void exportOlaShow(const StepTable& table, int steps, int channels, int universe,
                   const std::string& path);
void exportOlaShow(const StepTable& table, int steps, int channels, int universe,
                   const std::string& path, FileIo& io);
