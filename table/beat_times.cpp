/*
 * Turns moments of music into step times in whole tenths, each boundary rounded from the
 * animation's start so rounding never builds up. splitStep cuts a step's length into hold and dim
 * within kMaxTime. tappedTime uses it for one tap, and timesOnBeats for a run of steps on beats.
 * steadyBeats builds an even beat list, nearestBeat picks the beat a run starts on, and beatAt
 * carries known beats on past their end.
 */
#include "table/beat_times.h"

#include <algorithm>
#include <cmath>

#include "table/step_limits.h"

namespace {

constexpr double kTenthsPerSecond = 10.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kDefaultBeatSeconds = 0.5;

// The length is clamped to 0 ... 2 × kMaxTime, the dim to at most the length and kMaxTime, and the
// hold is what is left, capped at kMaxTime; with both well under kMaxTime, 30 tenths and dim 50
// give dim 30, hold 0.
StepTime splitStep(int tenths, int dim) {
    tenths = std::clamp(tenths, 0, 2 * kMaxTime);
    dim = std::clamp(dim, 0, std::min(tenths, kMaxTime));
    return {std::min(tenths - dim, kMaxTime), dim};
}

// With no beats they fall every 0.5 s from 0, with one the period is 0.5 s; otherwise the last gap
// goes on: beats {1.0, 1.5, 2.1}, index 4 gives 2.1 + 2 × 0.6 = 3.3.
double beatAt(std::span<const double> beats, std::size_t index) {
    if (index < beats.size()) return beats[index];
    if (beats.empty()) return double(index) * kDefaultBeatSeconds;
    const double period =
        beats.size() >= 2 ? beats.back() - beats[beats.size() - 2] : kDefaultBeatSeconds;
    return beats.back() + double(index - (beats.size() - 1)) * period;
}

}  // namespace

int roundedTenths(double seconds) {
    // Half up by floor: 1.25 s gives floor(13.0) = 13, and -0.05 s gives 0.
    return static_cast<int>(std::floor(seconds * kTenthsPerSecond + 0.5));
}

StepTime tappedTime(double startSeconds, double tapSeconds, int dim) {
    // A tap before the start gives a negative length, which splitStep clamps to 0.
    return splitStep(roundedTenths(tapSeconds) - roundedTenths(startSeconds), dim);
}

std::vector<double> steadyBeats(double firstBeat, double bpm, int count) {
    std::vector<double> beats;
    if (bpm <= 0 || count <= 0) return beats;
    const double period = kSecondsPerMinute / bpm;
    beats.reserve(std::size_t(count));
    // Each beat comes from the first one, so period errors do not add up; 120 bpm gives 0.5 s
    // apart.
    for (int i = 0; i < count; ++i) beats.push_back(firstBeat + double(i) * period);
    return beats;
}

std::size_t nearestBeat(std::span<const double> beats, double startSeconds) {
    if (beats.empty()) return 0;
    // lower_bound needs the beats in ascending order.
    const auto after = std::lower_bound(beats.begin(), beats.end(), startSeconds);
    if (after == beats.begin()) return 0;
    if (after == beats.end()) return beats.size() - 1;
    const auto before = after - 1;
    // A tie goes to the earlier beat: beats 1.0 and 2.0 with a start at 1.5 give 1.0.
    return std::size_t((startSeconds - *before <= *after - startSeconds ? before : after) -
                       beats.begin());
}

std::vector<StepTime> timesOnBeats(std::span<const double> beats, std::size_t firstBeat,
                                   double startSeconds, int steps, int beatsPerStep,
                                   double dimShare) {
    std::vector<StepTime> times;
    if (steps <= 0 || beatsPerStep <= 0) return times;
    dimShare = std::clamp(dimShare, 0.0, 1.0);
    times.reserve(std::size_t(steps));
    int start = roundedTenths(startSeconds);
    for (int k = 0; k < steps; ++k) {
        // firstBeat 2 and beatsPerStep 4 end the steps on beats 6, 10, 14.
        const std::size_t beat = firstBeat + std::size_t(k + 1) * std::size_t(beatsPerStep);
        // A beat before the current start gives a step of 0 tenths, never a negative one.
        const int end = std::max(start, roundedTenths(beatAt(beats, beat)));
        const int tenths = end - start;
        // 20 tenths with dimShare 0.25 give dim 5 and hold 15.
        times.push_back(splitStep(tenths, static_cast<int>(std::lround(dimShare * tenths))));
        start = end;
    }
    return times;
}
