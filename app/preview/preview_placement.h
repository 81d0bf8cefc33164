#pragma once

#include <QRect>
#include <QSize>

// Where the preview opens: the frame that covers the least of the main window's frame, within the
// screen's free area and clear of the main window's top controls (menu bar and panel). Beside the
// main window wins when a side has room; else the preview stands at a screen edge below the
// controls, as low as it covers least, and shorter, down to minimumHeight, when it does not fit
// there. All rectangles are frames in screen coordinates; this knows no widget.
struct PreviewPlacementInput {
    QRect screen;
    QRect mainWindow;
    QRect controls;
    QSize preferred;
    int minimumHeight = 0;
};

[[nodiscard]] QRect placePreview(const PreviewPlacementInput& input);

// The area of a and b together, 0 when they do not meet.
[[nodiscard]] long long overlapArea(const QRect& a, const QRect& b);
