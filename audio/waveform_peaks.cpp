/*
 * Cuts the decoded samples into runs of one span and keeps each run's largest absolute sample,
 * capped at 1.
 */
#include "audio/waveform_peaks.h"

#include <algorithm>
#include <cmath>

WaveformPeaks waveformPeaks(const DecodedMusic& music, double spanSeconds) {
    WaveformPeaks peaks;
    // At least one sample per span, so the loop always advances: 0.01 s at 44100 Hz gives 441.
    const auto span = std::size_t(std::max(1L, std::lround(spanSeconds * music.sampleRate)));
    if (music.sampleRate <= 0) return peaks;
    peaks.spanSeconds = double(span) / music.sampleRate;
    peaks.values.reserve(music.samples.size() / span + 1);
    // The last run may be shorter than a span and still gives a value.
    for (std::size_t at = 0; at < music.samples.size(); at += span) {
        const auto end =
            music.samples.begin() + std::ptrdiff_t(std::min(at + span, music.samples.size()));
        float loudest = 0;
        for (auto it = music.samples.begin() + std::ptrdiff_t(at); it != end; ++it)
            loudest = std::max(loudest, std::abs(*it));
        peaks.values.push_back(std::min(loudest, 1.0f));
    }
    return peaks;
}
