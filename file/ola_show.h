#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "playback.h"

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

// The show as ola_recorder reads it: the line "OLA Show", then for each frame the line
// "universe v1,...,v512" (slots past the channel count 0) and the line with its delay in
// milliseconds.
[[nodiscard]] std::string olaShowText(const StepTable& table, int steps, int channels,
                                      int universe);

// Writes the show as saveAnimation writes an animation: a failed export leaves an existing file
// as it was. Throws FileError.
void exportOlaShow(const StepTable& table, int steps, int channels, int universe,
                   const std::string& path);
void exportOlaShow(const StepTable& table, int steps, int channels, int universe,
                   const std::string& path, FileIo& io);
