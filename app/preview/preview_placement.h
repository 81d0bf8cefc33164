#pragma once

#include <QRect>
#include <QSize>

// Where the preview docks in the main window when it first opens, and how the window grows to
// make room for it, so that the grid keeps its size where the screen allows. All rectangles are
// frames in screen coordinates; this knows no widget.
enum class PreviewSide { Right, Bottom };

// At the right when the screen has room beside the window for the preview's width, else at the
// bottom.
[[nodiscard]] PreviewSide previewSide(const QRect& screen, const QRect& window, int previewWidth);

// The window grown by `extent` towards that side, as far as the screen holds it, and moved back
// onto the screen where it would leave it; never smaller than it was.
[[nodiscard]] QRect grownWindow(const QRect& screen, const QRect& window, PreviewSide side,
                                int extent);
