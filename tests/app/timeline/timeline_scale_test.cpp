/*
 * Checks TimelineScale, which maps step times given as hold and dim in tenths of a second onto
 * pixels. A step's block is its dim slope followed by its hold, blocks follow one another at the
 * current zoom, and the zoom is clamped between fitting the whole animation in the width and
 * kMostPixelsPerSecond. Scrolling stays inside the animation, and the same mapping drives finding
 * a step or grip under a pixel and snapping dragged holds and dims to tenths or nearby beats.
 */
#include "app/timeline/timeline_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Grip = TimelineScale::Grip;

// Steps of (hold, dim) in tenths in a time area of `width` pixels, at `pixelsPerSecond`.
TimelineScale scaleOf(std::vector<StepTime> times, double width, double pixelsPerSecond) {
    TimelineScale scale;
    scale.setTimes(std::move(times));
    scale.setWidth(width);
    scale.setPixelsPerSecond(pixelsPerSecond, 0);
    return scale;
}

TEST(TimelineScale, ABlockIsAsWideAsItsHoldAndDimAtEveryZoom) {
    for (const double pixelsPerSecond : {1.0, 7.5, 20.0, 64.0, 100.0}) {
        TimelineScale scale = scaleOf({{20, 0}, {10, 5}, {3, 3}}, 100, pixelsPerSecond);
        scale.scrollTo(0);
        // Block 2 is hold 10 plus dim 5 tenths, 1,5 s wide, but never narrower than
        // kMinBlockPixels at the lowest zooms.
        const double width = scale.blockRight(2) - scale.blockLeft(2);
        EXPECT_DOUBLE_EQ(width,
                         std::max(1.5 * scale.pixelsPerSecond(), TimelineScale::kMinBlockPixels))
            << pixelsPerSecond;
        // Block 1's 20 tenths of hold put block 2 at 2 s.
        EXPECT_DOUBLE_EQ(scale.blockLeft(2), 2.0 * scale.pixelsPerSecond()) << pixelsPerSecond;
        // Block 3 starts where block 2 ends: time drawn to scale.
        EXPECT_DOUBLE_EQ(scale.blockLeft(3), 3.5 * scale.pixelsPerSecond()) << pixelsPerSecond;
    }
}

TEST(TimelineScale, AStepOfNoTimeStaysVisibleAndIsFoundOverTheNext) {
    const TimelineScale scale = scaleOf({{10, 0}, {0, 0}, {10, 0}}, 100, 50);
    EXPECT_DOUBLE_EQ(scale.blockLeft(2), 50);
    EXPECT_DOUBLE_EQ(scale.blockRight(2), 50 + TimelineScale::kMinBlockPixels);
    // At 50 px a second the empty step 2 starts at 50 like step 3 but wins at 51; 49 falls in step
    // 1, 55 in step 3, and a point past the animation gives 0.
    EXPECT_EQ(scale.stepAt(51), 2);
    EXPECT_EQ(scale.stepAt(49), 1);
    EXPECT_EQ(scale.stepAt(55), 3);
    EXPECT_EQ(scale.stepAt(200), 0);
}

TEST(TimelineScale, TheSlopeEndsWhereTheDimEnds) {
    // Step 2 starts at 1 s, 10 px, dims 2 s to 30 and holds 1 s to 40; step 1 has no dim, so its
    // slope ends at its left edge.
    const TimelineScale scale = scaleOf({{10, 0}, {10, 20}}, 40, 10);
    EXPECT_DOUBLE_EQ(scale.slopeEnd(1), scale.blockLeft(1));
    EXPECT_DOUBLE_EQ(scale.blockLeft(2), 10);
    EXPECT_DOUBLE_EQ(scale.slopeEnd(2), 30);
    EXPECT_DOUBLE_EQ(scale.blockRight(2), 40);
}

TEST(TimelineScale, ZoomStaysBetweenTheWholeAnimationAndTenMillisecondsAPixel) {
    // 100 s of steps in 500 pixels: at least 5 pixels a second.
    TimelineScale scale = scaleOf(std::vector<StepTime>(10, {100, 0}), 500, 1);
    EXPECT_DOUBLE_EQ(scale.pixelsPerSecond(), 5);
    scale.zoomBy(1000, 0);
    EXPECT_DOUBLE_EQ(scale.pixelsPerSecond(), TimelineScale::kMostPixelsPerSecond);
    scale.zoomBy(0.001, 0);
    EXPECT_DOUBLE_EQ(scale.pixelsPerSecond(), 5);
    // An animation shorter than the width at the closest zoom cannot be zoomed out further.
    const TimelineScale brief = scaleOf({{5, 5}}, 500, 1);
    EXPECT_DOUBLE_EQ(brief.pixelsPerSecond(), TimelineScale::kMostPixelsPerSecond);
    const TimelineScale timeless = scaleOf({{0, 0}, {0, 0}}, 500, 1);
    EXPECT_DOUBLE_EQ(timeless.pixelsPerSecond(), TimelineScale::kMostPixelsPerSecond);
}

TEST(TimelineScale, ZoomKeepsTheTimeUnderTheAnchorAndScrollStaysInTheAnimation) {
    TimelineScale scale = scaleOf(std::vector<StepTime>(10, {100, 0}), 500, 10);
    scale.scrollTo(200);
    // At 10 px a second, zooming by 2 around x 120 gives 20 px a second and keeps the same second
    // under 120; scrolling is clamped at 0 and at scrollRange, where x 500 shows the end at 100 s.
    const double anchor = scale.secondsAt(120);
    scale.zoomBy(2, 120);
    EXPECT_DOUBLE_EQ(scale.pixelsPerSecond(), 20);
    EXPECT_NEAR(scale.secondsAt(120), anchor, 1e-9);
    scale.scrollTo(-50);
    EXPECT_DOUBLE_EQ(scale.leftSeconds(), 0);
    scale.scrollBy(1e9);
    EXPECT_DOUBLE_EQ(scale.scrolled(), scale.scrollRange());
    EXPECT_DOUBLE_EQ(scale.secondsAt(500), 100);
    scale.fitAll();
    EXPECT_DOUBLE_EQ(scale.xOfTenths(scale.totalTenths()), 500);
}

TEST(TimelineScale, KeepsAStepInViewByScrollingAsLittleAsNeeded) {
    TimelineScale scale = scaleOf(std::vector<StepTime>(10, {100, 0}), 500, 10);
    // Step 8 spans 700 to 800 px, so a scroll of 300 puts its right edge at 500; step 2 at 100 to
    // 200 then needs the scroll back at 100, its left edge at 0.
    scale.keepInView(8);  // 70 ... 80 s
    EXPECT_DOUBLE_EQ(scale.blockRight(8), 500);
    scale.keepInView(2);
    EXPECT_DOUBLE_EQ(scale.blockLeft(2), 0);
}

TEST(TimelineScale, GrabsTheHoldAtTheRightEdgeAndTheDimAtTheSlopesEnd) {
    // Step 1: 0 ... 1 s, step 2: slope 1 ... 2 s, hold to 4 s; 100 pixels a second.
    const TimelineScale scale = scaleOf({{10, 0}, {20, 10}}, 1000, 100);
    struct Case {
        double x;
        TimelineScale::Grab grab;
    };
    // Step 2 spans 100 to 400 px with its slope ending at 200: near 400 grabs its hold, near 200
    // its dim, 99 lies on step 1's right edge, and points inside a block away from both edges grab
    // nothing.
    const Case cases[] = {
        {398, {2, Grip::Hold}}, {403, {2, Grip::Hold}}, {200, {2, Grip::Dim}},
        {203, {2, Grip::Dim}},  {99, {1, Grip::Hold}},  {300, {0, Grip::None}},
        {50, {0, Grip::None}},
    };
    for (const Case& c : cases) EXPECT_EQ(scale.grabAt(c.x), c.grab) << c.x;
}

TEST(TimelineScale, AHoldDraggedLandsOnTenthsOrABeatNearbyAndNeverBelowZero) {
    // Step 2 starts at 1 s and dims 0,5 s; 100 pixels a second.
    const TimelineScale scale = scaleOf({{10, 0}, {10, 5}}, 1000, 100);
    const std::vector<double> beats{1.0, 2.22, 3.0};
    struct Case {
        double x;
        bool withBeats;
        int hold;
    };
    const Case cases[] = {
        {254, false, 10},                   // 2,54 s: the end at 2,5 s
        {216, false, 7},                    // 2,16 s: the end at 2,2 s
        {216, true, 7},                     // 6 pixels from the beat at 2,22 s: its tenth, 2,2 s
        {230, true, 7},                     // 8 pixels from it: still the beat
        {231, false, 8},                    // 9 pixels: the pointer's own tenth
        {231, true, 8},   {296, true, 15},  // the beat at 3 s
        {120, false, 0},                    // inside the slope: hold 0
        {-500, true, 0},
    };
    // The hold is the snapped end minus the slope's end at 1,5 s: 2,54 s rounds to 2,5 s, giving
    // 10 tenths.
    for (const Case& c : cases) {
        const std::vector<double> none;
        EXPECT_EQ(scale.holdAt(2, c.x, c.withBeats ? beats : none), c.hold) << c.x;
    }
    // 196 px is 1,96 s, 26 px from the nearest beat, so its own tenth 2,0 s gives dim 10 from the
    // step's start at 1 s; a point before that start gives 0.
    EXPECT_EQ(scale.dimAt(2, 196, beats), 10);
    EXPECT_EQ(scale.dimAt(2, 50, beats), 0);
}

TEST(TimelineScale, TheRulerWritesMinutesSecondsAndTenths) {
    struct Case {
        int tenths;
        const char* text;
    };
    const Case cases[] = {
        {0, "0:00,0"}, {125, "0:12,5"}, {599, "0:59,9"}, {600, "1:00,0"}, {7235, "12:03,5"}};
    // 7235 tenths are 723,5 s, which is 12 minutes and 3,5 s.
    for (const Case& c : cases) EXPECT_EQ(TimelineScale::rulerText(c.tenths), c.text);
    const TimelineScale scale = scaleOf({{600, 0}}, 100, 100);
    // At 100 px a second, asked for 70 px, the ruler ticks every 10 tenths.
    EXPECT_EQ(scale.rulerStepTenths(70), 10);
}

TEST(TimelineScale, FindsTheStepsWithinARange) {
    const TimelineScale scale = scaleOf(std::vector<StepTime>(100, {10, 0}), 1000, 10);
    EXPECT_EQ(scale.stepsWithin(0, 1000), std::make_pair(1, 100));
    // 100 steps of 1 s at 10 px a second are 10 px each, so 105 to 125 touches step 11 (100 to
    // 110) up to step 13 (120 to 130).
    EXPECT_EQ(scale.stepsWithin(105, 125), std::make_pair(11, 13));
}

}  // namespace
