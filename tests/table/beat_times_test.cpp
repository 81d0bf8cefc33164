/*
 * Tests the beat helpers that turn tap times or lists of beats into per-step hold and dim times in
 * whole tenths of a second. Each test adds up the tenths to rebuild where every step starts and
 * requires each start to lie within half a tenth of its tap or beat. This shows that rounding is
 * done against absolute times and so never drifts over long runs. The cases cover random taps,
 * taps shorter than the dim, a steady tempo, steps spanning several beats past the known ones, and
 * nearestBeat at both ends.
 */
#include "table/beat_times.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

namespace {

// The small margin keeps a boundary that lies exactly half a tenth away from failing through
// floating-point error.
constexpr double kHalfTenth = 0.05 + 1e-9;

// Where each step starts, in seconds, when the first starts at `start`.
std::vector<double> boundaries(double start, const std::vector<StepTime>& times) {
    std::vector<double> starts{start};
    // Summing whole tenths from the rounded start, rather than seconds, makes any drift in the
    // returned times show up in the checks.
    int tenths = roundedTenths(start);
    for (const StepTime& time : times) {
        tenths += time.hold + time.dim;
        starts.push_back(tenths / 10.0);
    }
    return starts;
}

TEST(BeatTimes, TappedStepsEndWithinHalfATenthOfEveryTap) {
    // A fixed seed gives the same 2000 taps on every run.
    std::mt19937 random(35);
    std::uniform_real_distribution<double> gap(0.08, 1.3);
    double start = 0;
    int tenths = 0;
    for (int tap = 0; tap < 2000; ++tap) {
        const double at = start + gap(random);
        const StepTime time = tappedTime(start, at, 3);
        tenths += time.hold + time.dim;
        ASSERT_LE(std::abs(tenths / 10.0 - at), kHalfTenth) << "tap " << tap;
        start = at;
    }
}

TEST(BeatTimes, TapShortensTheDimThatIsLongerThanTheStep) {
    struct Case {
        double start, tap;
        int dim;
        StepTime expected;
    };
    const Case cases[] = {
        {0.0, 1.26, 4, {9, 4}},    // 13 tenths: hold is the rest
        {2.0, 2.24, 5, {0, 2}},    // shorter than the dim: all dim
        {1.0, 1.0, 5, {0, 0}},     // a tap on the start: a step of no time
        {0.04, 0.96, 0, {10, 0}},  // both ends rounded from the animation's start
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tappedTime(c.start, c.tap, c.dim), c.expected) << c.start << " " << c.tap;
    }
}

TEST(BeatTimes, TwoHundredStepsAt128BpmStayOnTheirBeatsWithoutDrift) {
    // 201 beats bound 200 steps, and the last beat gives the total time the steps must add up to.
    const std::vector<double> beats = steadyBeats(0.0, 128.0, 201);
    const std::vector<StepTime> times = timesOnBeats(beats, 0, 0.0, 200, 1, 0.25);
    ASSERT_EQ(times.size(), 200u);
    const std::vector<double> starts = boundaries(0.0, times);
    for (std::size_t k = 0; k < starts.size(); ++k)
        ASSERT_LE(std::abs(starts[k] - beats[k]), kHalfTenth) << "step " << k + 1;
    const int total = std::accumulate(times.begin(), times.end(), 0,
                                      [](int sum, StepTime t) { return sum + t.hold + t.dim; });
    EXPECT_EQ(total, roundedTenths(beats[200]));
    // 0,469 s a beat: 4 or 5 tenths, a quarter of it dim.
    for (const StepTime& time : times) {
        EXPECT_TRUE(time.hold + time.dim == 4 || time.hold + time.dim == 5);
        EXPECT_EQ(time.dim, 1);
    }
}

TEST(BeatTimes, StepsOfSeveralBeatsFromALaterStartAndPastTheKnownBeats) {
    // Beats known for 10 s only; the steps run on at the last beats' tempo.
    const std::vector<double> beats = steadyBeats(0.31, 120.0, 20);
    const double start = 2.3;
    const std::size_t first = nearestBeat(beats, start);
    // At 120 bpm the beats fall 0.5 s apart from 0.31 s, so beat 4 at 2.31 s is the one nearest to
    // 2.3.
    ASSERT_EQ(first, 4u);
    const std::vector<StepTime> times = timesOnBeats(beats, first, start, 12, 4, 0.0);
    const std::vector<double> starts = boundaries(start, times);
    for (std::size_t k = 1; k < starts.size(); ++k) {
        // Step k ends 4k beats after the first beat. The beat is computed from the tempo, because
        // steps past beat 19 run beyond the known list.
        const double beat = 0.31 + double(first + 4 * k) * 0.5;
        ASSERT_LE(std::abs(starts[k] - beat), kHalfTenth) << "step " << k;
    }
    for (const StepTime& time : times) EXPECT_EQ(time.dim, 0);
}

TEST(BeatTimes, FullDimShareAndNearestBeatAtTheEnds) {
    const std::vector<double> beats{1.0, 2.0, 3.0};
    EXPECT_EQ(nearestBeat(beats, 0.0), 0u);
    EXPECT_EQ(nearestBeat(beats, 1.6), 1u);
    EXPECT_EQ(nearestBeat(beats, 9.0), 2u);
    const std::vector<StepTime> times = timesOnBeats(beats, 0, 1.0, 2, 1, 1.0);
    // A dim share of 1.0 gives each one-second beat entirely to dim: 10 tenths and no hold.
    EXPECT_EQ(times, (std::vector<StepTime>{{0, 10}, {0, 10}}));
    // A tempo of zero yields no beats at all.
    EXPECT_TRUE(steadyBeats(0, 0, 5).empty());
}

}  // namespace
