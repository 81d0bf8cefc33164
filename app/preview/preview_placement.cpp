/*
 * Pure rectangle arithmetic for the preview dock: which side it goes to, and how a window frame
 * grows towards that side without leaving the screen.
 */
#include "app/preview/preview_placement.h"

#include <algorithm>

namespace {

// The start of a span of `length` that begins at `at` and stays within [first, first + room).
int keptWithin(int at, int length, int first, int room) {
    // With at 900, length 1200 and a screen from 0 with room 1920, the span starts at 720, so it
    // ends at 1920.
    return std::max(first, std::min(at, first + room - length));
}

}  // namespace

PreviewSide previewSide(const QRect& screen, const QRect& window, int previewWidth) {
    // The window's position is not considered, only the widths: 1920 − 1200 = 720 ≥ 560 gives
    // Right.
    return screen.width() - window.width() >= previewWidth ? PreviewSide::Right
                                                           : PreviewSide::Bottom;
}

QRect grownWindow(const QRect& screen, const QRect& window, PreviewSide side, int extent) {
    QRect grown = window;
    if (side == PreviewSide::Right) {
        const int width =
            std::max(window.width(), std::min(window.width() + extent, screen.width()));
        grown.setWidth(width);
        grown.moveLeft(keptWithin(window.left(), width, screen.left(), screen.width()));
    } else {
        const int height =
            std::max(window.height(), std::min(window.height() + extent, screen.height()));
        grown.setHeight(height);
        grown.moveTop(keptWithin(window.top(), height, screen.top(), screen.height()));
    }
    return grown;
}
