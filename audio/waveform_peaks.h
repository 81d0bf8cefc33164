#pragma once

#include <vector>

#include "audio/decoded_music.h"

// The loudest sample of each span of `spanSeconds` of the music, 0 to 1: what a waveform draws.
struct WaveformPeaks {
    double spanSeconds = 0;
    std::vector<float> values;
};

inline constexpr double kPeakSpanSeconds = 0.01;

[[nodiscard]] WaveformPeaks waveformPeaks(const DecodedMusic& music,
                                          double spanSeconds = kPeakSpanSeconds);
