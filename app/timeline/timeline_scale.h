#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "table/step_document.h"

// Where the timeline draws time: step times in tenths of a second become x positions in pixels
// from the left edge of the time area, at a zoom between the whole animation on screen and
// 10 ms a pixel. Steps are counted from 1, as everywhere. A step of no time still gets a block a
// few pixels wide, drawn over the start of the step after it, so that it can be seen and clicked.
class TimelineScale {
public:
    static constexpr double kMostPixelsPerSecond = 100;
    static constexpr double kMinBlockPixels = 3;
    // How near the pointer must be to a step's edge to grab it, and to a beat to snap to it.
    static constexpr double kGripPixels = 4;
    static constexpr double kSnapPixels = 8;

    enum class Grip { None, Hold, Dim };
    struct Grab {
        int step = 0;
        Grip grip = Grip::None;
        friend bool operator==(const Grab&, const Grab&) = default;
    };

    void setTimes(std::vector<StepTime> times);
    // The width of the time area; the zoom stays within its limits for it.
    void setWidth(double pixels);

    [[nodiscard]] int steps() const noexcept { return static_cast<int>(times_.size()); }
    [[nodiscard]] const StepTime& time(int step) const { return times_[std::size_t(step) - 1]; }
    [[nodiscard]] int startTenths(int step) const { return starts_[std::size_t(step) - 1]; }
    [[nodiscard]] int endTenths(int step) const { return starts_[std::size_t(step)]; }
    [[nodiscard]] int totalTenths() const noexcept { return starts_.back(); }
    [[nodiscard]] double width() const noexcept { return width_; }

    [[nodiscard]] double pixelsPerSecond() const noexcept { return pixelsPerSecond_; }
    // The fewest: the whole animation fills the width (never more than the most).
    [[nodiscard]] double fewestPixelsPerSecond() const noexcept;
    // The time at the left edge, in seconds.
    [[nodiscard]] double leftSeconds() const noexcept { return left_; }
    // How far the time area can scroll, in pixels, and where it is.
    [[nodiscard]] double scrollRange() const noexcept;
    [[nodiscard]] double scrolled() const noexcept { return left_ * pixelsPerSecond_; }

    [[nodiscard]] double x(double seconds) const noexcept {
        return (seconds - left_) * pixelsPerSecond_;
    }
    [[nodiscard]] double xOfTenths(int tenths) const noexcept { return x(tenths / 10.0); }
    [[nodiscard]] double secondsAt(double x) const noexcept { return left_ + x / pixelsPerSecond_; }

    // A step's block from its start to its end (at least kMinBlockPixels wide), and where its
    // dim slope ends and its hold begins.
    [[nodiscard]] double blockLeft(int step) const { return xOfTenths(startTenths(step)); }
    [[nodiscard]] double blockRight(int step) const;
    [[nodiscard]] double slopeEnd(int step) const {
        return xOfTenths(startTenths(step) + time(step).dim);
    }
    // The step whose block holds x, a step of no time before the one it lies over; 0 for none.
    [[nodiscard]] int stepAt(double x) const;
    // The first and last step whose block reaches into [from, to); first > last for none.
    [[nodiscard]] std::pair<int, int> stepsWithin(double from, double to) const;
    // The edge of a step the pointer at x would drag: a step's right edge its hold, the boundary
    // between its slope and its hold its dim.
    [[nodiscard]] Grab grabAt(double x) const;

    // Changes the zoom by `factor`, keeping the time under anchorX where it is.
    void zoomBy(double factor, double anchorX);
    void setPixelsPerSecond(double pixelsPerSecond, double anchorX);
    void scrollTo(double pixels);
    void scrollBy(double pixels) { scrollTo(scrolled() + pixels); }
    // The whole animation in the width.
    void fitAll();
    // Scrolls as little as needed to show the step's block.
    void keepInView(int step);

    // The hold (dim) the step gets when its right edge (its slope's end) is dragged to x: in
    // tenths, within 0 ... the most a time cell holds; with beats (seconds, ascending) an edge
    // within kSnapPixels of a beat lands on it.
    [[nodiscard]] int holdAt(int step, double x, std::span<const double> beats) const;
    [[nodiscard]] int dimAt(int step, double x, std::span<const double> beats) const;

    // Seconds as the ruler writes them: "0:12,5", "12:03,0".
    [[nodiscard]] static std::string rulerText(int tenths);
    // The distance between two ruler marks, in tenths, at which marks are at least `gap`
    // pixels apart.
    [[nodiscard]] int rulerStepTenths(double gap) const noexcept;

private:
    [[nodiscard]] double snapped(double x, std::span<const double> beats) const;
    [[nodiscard]] int tenthsAt(double x, std::span<const double> beats) const;
    void keepZoomInLimits();
    void keepLeftInRange();

    std::vector<StepTime> times_;
    std::vector<int> starts_{0};
    double width_ = 1;
    double pixelsPerSecond_ = kMostPixelsPerSecond;
    double left_ = 0;
};
