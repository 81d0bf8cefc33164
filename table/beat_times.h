#pragma once

#include <span>
#include <vector>

#include "table/step_document.h"

// Step times that put step boundaries on moments of the music (taps, beats). Times are whole
// tenths; each boundary is rounded on its own, from the animation's start, so a step's rounding
// is carried into the next and no boundary is more than half a tenth (50 ms) from its moment,
// however many steps follow.

// Tenths of a second from the animation's start to the moment, rounded half up.
[[nodiscard]] int roundedTenths(double seconds);

// The time of a step that starts at `startSeconds` and ends on the tap at `tapSeconds`: its hold
// runs to the tap less its dim time, the dim shortened where it is longer than the step.
[[nodiscard]] StepTime tappedTime(double startSeconds, double tapSeconds, int dim);

// The beats of a steady tempo from the first beat on, as many as asked.
[[nodiscard]] std::vector<double> steadyBeats(double firstBeat, double bpm, int count);

// The beat a run of steps starting at `startSeconds` starts on: the one nearest to it.
[[nodiscard]] std::size_t nearestBeat(std::span<const double> beats, double startSeconds);

// Times for `steps` steps from the one starting at `startSeconds`, each `beatsPerStep` beats long
// from beat `firstBeat` on: step k (from 0) ends on beat firstBeat + (k + 1) * beatsPerStep, so
// the next one starts there. Past the last known beat the beats go on at the tempo of the last
// two. `dimShare` (0 ... 1) of each step is its dim time.
[[nodiscard]] std::vector<StepTime> timesOnBeats(std::span<const double> beats,
                                                 std::size_t firstBeat, double startSeconds,
                                                 int steps, int beatsPerStep, double dimShare);
