#include "audio/beat_tracker.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace {

constexpr uint_t kWindow = 1024;
constexpr uint_t kHop = 256;
constexpr std::size_t kProgressHops = 2048;
constexpr double kSecondsPerMinute = 60.0;
constexpr std::size_t kMinBeats = 4;
constexpr int kAlignFramesPerSecond = 200;
constexpr double kAlignReachSeconds = 0.07;
constexpr float kLeastRise = 1e-6f;

struct TempoDeleter {
    void operator()(aubio_tempo_t* tempo) const { del_aubio_tempo(tempo); }
};
struct VectorDeleter {
    void operator()(fvec_t* vector) const { del_fvec(vector); }
};

// The tempo of the straight line through the beats (least squares over their numbers): steadier
// than the tracker's own estimate, which moves in steps of its analysis frames.
double fittedTempo(const std::vector<double>& beats) {
    const double n = double(beats.size());
    const double meanIndex = (n - 1) / 2;
    const double meanTime = std::accumulate(beats.begin(), beats.end(), 0.0) / n;
    double covariance = 0;
    double variance = 0;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        covariance += (double(i) - meanIndex) * (beats[i] - meanTime);
        variance += (double(i) - meanIndex) * (double(i) - meanIndex);
    }
    return covariance > 0 ? kSecondsPerMinute * variance / covariance : 0;
}

// A beat missed or found twice breaks the numbering the fit relies on; the fit uses the longest
// run of beats whose gaps are near the median gap.
std::vector<double> steadyRun(const std::vector<double>& beats) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < beats.size(); ++i) gaps.push_back(beats[i] - beats[i - 1]);
    std::vector<double> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                     sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::size_t bestStart = 0, bestLength = 0, start = 0;
    for (std::size_t i = 0; i <= gaps.size(); ++i) {
        if (i == gaps.size() || std::abs(gaps[i] - median) > 0.15 * median) {
            if (i - start > bestLength) {
                bestLength = i - start;
                bestStart = start;
            }
            start = i + 1;
        }
    }
    return {beats.begin() + std::ptrdiff_t(bestStart),
            beats.begin() + std::ptrdiff_t(bestStart + bestLength + 1)};
}

// The tracker places a beat up to a few of its analysis frames off the sound that makes it: each
// beat moves to the sharpest rise of loudness near it, in frames of 5 ms. A beat with no sound
// rising near it is dropped.
void alignToOnsets(const DecodedMusic& music, std::vector<double>& beats) {
    const auto frame = std::size_t(std::max(1, music.sampleRate / kAlignFramesPerSecond));
    const std::size_t frames = music.samples.size() / frame;
    std::vector<float> rise(frames, 0.0f);
    float previous = 0;
    for (std::size_t j = 0; j < frames; ++j) {
        float energy = 0;
        for (std::size_t i = j * frame; i < (j + 1) * frame; ++i)
            energy += music.samples[i] * music.samples[i];
        rise[j] = std::max(0.0f, energy - previous);
        previous = energy;
    }
    const double framesPerSecond = double(music.sampleRate) / double(frame);
    const auto reach = std::ptrdiff_t(kAlignReachSeconds * framesPerSecond);
    std::vector<double> aligned;
    for (double beat : beats) {
        const auto centre = std::ptrdiff_t(std::llround(beat * framesPerSecond));
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, centre - reach);
        const std::ptrdiff_t to =
            std::min<std::ptrdiff_t>(std::ptrdiff_t(frames) - 1, centre + reach);
        if (from > to) continue;
        const auto sharpest = std::max_element(rise.begin() + from, rise.begin() + to + 1);
        // Where nothing sounds near a beat (silence), there is none.
        if (*sharpest > kLeastRise)
            aligned.push_back(double(sharpest - rise.begin()) / framesPerSecond);
    }
    aligned.erase(std::unique(aligned.begin(), aligned.end()), aligned.end());
    beats = std::move(aligned);
}

// The tracker needs a few seconds to find its footing and says nothing of the beats in them:
// they go back from its first beat at the tempo, each on the sound near it.
void addFirstBeats(const DecodedMusic& music, FoundBeats& found) {
    const double period = kSecondsPerMinute / found.tempo;
    std::vector<double> before;
    for (double beat = found.beats.front() - period; beat > -kAlignReachSeconds; beat -= period)
        before.insert(before.begin(), std::max(0.0, beat));
    if (before.empty()) return;
    alignToOnsets(music, before);
    before.insert(before.end(), found.beats.begin(), found.beats.end());
    found.beats = std::move(before);
}

}  // namespace

std::optional<FoundBeats> findBeats(const DecodedMusic& music,
                                    const std::function<void(int)>& progress,
                                    const std::atomic<bool>& cancel) {
    if (music.sampleRate <= 0 || music.samples.size() < kWindow) return std::nullopt;
    const std::unique_ptr<aubio_tempo_t, TempoDeleter> tracker(
        new_aubio_tempo("default", kWindow, kHop, uint_t(music.sampleRate)));
    const std::unique_ptr<fvec_t, VectorDeleter> hop(new_fvec(kHop));
    const std::unique_ptr<fvec_t, VectorDeleter> found(new_fvec(1));
    if (!tracker || !hop || !found) return std::nullopt;

    FoundBeats result;
    uint_t lastBeat = 0;
    const std::size_t hops = music.samples.size() / kHop;
    for (std::size_t i = 0; i < hops; ++i) {
        if (i % kProgressHops == 0) {
            if (cancel.load(std::memory_order_relaxed)) return std::nullopt;
            if (progress) progress(int(i * 100 / hops));
        }
        std::copy_n(music.samples.begin() + std::ptrdiff_t(i * kHop), kHop, hop->data);
        aubio_tempo_do(tracker.get(), hop.get(), found.get());
        // The tracker says 0 for a beat that falls on the start of a hop; its last beat moves
        // for every beat.
        const uint_t last = aubio_tempo_get_last(tracker.get());
        if (last != lastBeat) {
            lastBeat = last;
            result.beats.push_back(aubio_tempo_get_last_s(tracker.get()));
        }
    }
    if (progress) progress(100);
    if (result.beats.size() < kMinBeats) return std::nullopt;
    alignToOnsets(music, result.beats);
    if (result.beats.size() < kMinBeats) return std::nullopt;
    result.tempo = fittedTempo(steadyRun(result.beats));
    if (result.tempo <= 0) return std::nullopt;
    addFirstBeats(music, result);
    return result;
}
