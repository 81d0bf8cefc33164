/*
 * Keeps the step times with their running starts in tenths, where starts_[k] is where step k + 1
 * begins and starts_.back() is the total, along with the zoom and the seconds at the left edge.
 * Each setter but fitAll passes through keepZoomInLimits and keepLeftInRange, keeping the zoom
 * between filling the width and kMostPixelsPerSecond and the scroll within its range; fitAll sets
 * values already inside both. Queries from pixels to steps search starts_ by bisection.
 */
#include "app/timeline/timeline_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "table/step_limits.h"

namespace {

constexpr int kTenthsPerMinute = 600;

}  // namespace

void TimelineScale::setTimes(std::vector<StepTime> times) {
    times_ = std::move(times);
    // Times (hold 5, dim 3), (0, 0), (10, 0) give starts 0, 8, 8, 18.
    starts_.assign(1, 0);
    starts_.reserve(times_.size() + 1);
    for (const StepTime& time : times_) starts_.push_back(starts_.back() + time.hold + time.dim);
    keepZoomInLimits();
}

void TimelineScale::setWidth(double pixels) {
    width_ = std::max(1.0, pixels);
    keepZoomInLimits();
}

double TimelineScale::fewestPixelsPerSecond() const noexcept {
    const double seconds = totalTenths() / 10.0;
    if (seconds <= 0) return kMostPixelsPerSecond;
    return std::min(kMostPixelsPerSecond, width_ / seconds);
}

double TimelineScale::scrollRange() const noexcept {
    return std::max(0.0, totalTenths() / 10.0 * pixelsPerSecond_ - width_);
}

double TimelineScale::blockRight(int step) const {
    return std::max(xOfTenths(endTenths(step)), blockLeft(step) + kMinBlockPixels);
}

int TimelineScale::stepAt(double x) const {
    const auto [first, last] = stepsWithin(x, x + 1e-9);
    int found = 0;
    for (int step = first; step <= last; ++step) {
        if (x < blockLeft(step) || x >= blockRight(step)) continue;
        // A step of no time lies over the start of the next, so it wins at once; otherwise the
        // first block holding x wins.
        if (endTenths(step) == startTenths(step)) return step;
        if (found == 0) found = step;
    }
    return found;
}

std::pair<int, int> TimelineScale::stepsWithin(double from, double to) const {
    if (times_.empty()) return {1, 0};
    // A block ends at its end's x, or kMinBlockPixels after its start: a step starting up to
    // that far before `from` may still reach into the range.
    const double fromTenths = secondsAt(from - kMinBlockPixels) * 10;
    const double toTenths = secondsAt(to) * 10;
    const auto begin = starts_.begin();
    const auto last = starts_.end() - 1;
    // The first step that ends after fromTenths, the last that starts before toTenths.
    auto firstEnd = std::upper_bound(begin + 1, last + 1, fromTenths,
                                     [](double t, int start) { return t < start; });
    auto lastStart =
        std::lower_bound(begin, last, toTenths, [](int start, double t) { return start < t; });
    // Since starts_[k] is where step k ends, an iterator's offset from begin is a step number.
    // With starts 0, 8, 8, 18 and toTenths 9, none of the first three starts reaches 9, so the
    // offset is 3 and step 3 is the last.
    int first = static_cast<int>(firstEnd - begin);
    int lastStep = static_cast<int>(lastStart - begin);
    first = std::clamp(first, 1, steps());
    lastStep = std::clamp(lastStep, 0, steps());
    return {first, lastStep};
}

TimelineScale::Grab TimelineScale::grabAt(double x) const {
    const auto [first, last] = stepsWithin(x - kGripPixels, x + kGripPixels);
    Grab best;
    double bestScore = kGripPixels + 1;
    const auto consider = [&](int step, Grip grip, double edge, bool insideFirst) {
        const double distance = std::abs(x - edge);
        if (distance > kGripPixels) return;
        // On the edge itself, the side the pointer is on decides.
        const bool wrongSide = insideFirst ? x > edge : x < edge;
        // The side penalty breaks ties between edges at one x. With a hold edge at 100 and the
        // next step's dim edge also at 100, a pointer at 100.3 scores 0.8 for the hold and 0.3 for
        // the dim.
        const double score = distance + (wrongSide ? 0.5 : 0);
        if (score < bestScore) {
            bestScore = score;
            best = {step, grip};
        }
    };
    for (int step = first; step <= last; ++step) {
        consider(step, Grip::Hold, blockRight(step), true);
        consider(step, Grip::Dim, slopeEnd(step), false);
    }
    return best;
}

void TimelineScale::zoomBy(double factor, double anchorX) {
    setPixelsPerSecond(pixelsPerSecond_ * factor, anchorX);
}

void TimelineScale::setPixelsPerSecond(double pixelsPerSecond, double anchorX) {
    // The time under anchorX is read before the zoom changes. At left 10 s and 100 px/s, anchor
    // 200 is 12 s; at 50 px/s the left edge becomes 12 - 200 / 50 = 8 s, unless the range moves
    // it.
    const double anchor = secondsAt(anchorX);
    pixelsPerSecond_ = pixelsPerSecond;
    keepZoomInLimits();
    left_ = anchor - anchorX / pixelsPerSecond_;
    keepLeftInRange();
}

void TimelineScale::scrollTo(double pixels) {
    left_ = pixels / pixelsPerSecond_;
    keepLeftInRange();
}

void TimelineScale::fitAll() {
    pixelsPerSecond_ = fewestPixelsPerSecond();
    left_ = 0;
}

void TimelineScale::keepInView(int step) {
    if (step < 1 || step > steps()) return;
    const double left = blockLeft(step);
    const double right = blockRight(step);
    if (left < 0) {
        scrollBy(left);
    } else if (right > width_) {
        // A block wider than the view is scrolled only to its start: left 50, right 400 and width
        // 300 scroll by 50, not 100.
        scrollBy(std::min(left, right - width_));
    }
}

void TimelineScale::keepZoomInLimits() {
    pixelsPerSecond_ = std::clamp(pixelsPerSecond_, fewestPixelsPerSecond(), kMostPixelsPerSecond);
    keepLeftInRange();
}

void TimelineScale::keepLeftInRange() {
    left_ = std::clamp(left_, 0.0, scrollRange() / pixelsPerSecond_);
}

double TimelineScale::snapped(double x, std::span<const double> beats) const {
    if (beats.empty()) return secondsAt(x);
    const double seconds = secondsAt(x);
    const auto next = std::lower_bound(beats.begin(), beats.end(), seconds);
    double best = seconds;
    double bestDistance = kSnapPixels;
    // At most two beats are looked at: the last before seconds and the first at or after it. The
    // nearer within kSnapPixels wins, and a tie goes to the later one.
    for (auto beat = next == beats.begin() ? next : next - 1; beat != beats.end() && beat <= next;
         ++beat) {
        const double distance = std::abs(this->x(*beat) - x);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = *beat;
        }
    }
    return best;
}

int TimelineScale::tenthsAt(double x, std::span<const double> beats) const {
    return static_cast<int>(std::lround(snapped(x, beats) * 10));
}

int TimelineScale::holdAt(int step, double x, std::span<const double> beats) const {
    // The right edge lies at start + dim + hold. A start of 20, a dim of 5 and a pointer at 3,2 s
    // give a hold of 32 - 20 - 5 = 7 tenths.
    const int hold = tenthsAt(x, beats) - startTenths(step) - time(step).dim;
    return std::clamp(hold, 0, static_cast<int>(kMaxTime));
}

int TimelineScale::dimAt(int step, double x, std::span<const double> beats) const {
    const int dim = tenthsAt(x, beats) - startTenths(step);
    return std::clamp(dim, 0, static_cast<int>(kMaxTime));
}

std::string TimelineScale::rulerText(int tenths) {
    const int minutes = tenths / kTenthsPerMinute;
    const int rest = tenths % kTenthsPerMinute;
    std::string text = std::to_string(minutes) + ':';
    // Fewer than ten seconds past the minute get a leading zero: 7230 tenths give 12:03,0, while
    // 125 give 0:12,5.
    if (rest < 100) text += '0';
    text += std::to_string(rest / 10) + ',' + std::to_string(rest % 10);
    return text;
}

int TimelineScale::rulerStepTenths(double gap) const noexcept {
    static constexpr std::array kSteps{1,   2,   5,    10,   20,   50,    100,  150,
                                       300, 600, 1200, 3000, 6000, 18000, 36000};
    // The smallest listed interval wide enough wins. At 100 px/s and a gap of 70, 5 tenths are 50
    // pixels and 10 tenths are 100, so marks come every second; past the list, the largest is
    // used.
    for (int tenths : kSteps) {
        if (tenths / 10.0 * pixelsPerSecond_ >= gap) return tenths;
    }
    return kSteps.back();
}
