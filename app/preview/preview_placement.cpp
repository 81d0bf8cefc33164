#include "app/preview/preview_placement.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr int kGap = 8;

QRect clampedInto(const QRect& screen, QPoint at, QSize size) {
    const int x = std::clamp(at.x(), screen.left(),
                             std::max(screen.left(), screen.right() + 1 - size.width()));
    const int y = std::clamp(at.y(), screen.top(),
                             std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

// The best frame of this size, or none when every place of it hides a control. Earlier
// candidates win ties, so beside on the right comes first, then beside on the left.
std::optional<QRect> bestOfSize(const PreviewPlacementInput& in, QSize size) {
    const QRect& main = in.mainWindow;
    const QRect& screen = in.screen;
    const int belowControls = in.controls.bottom() + 1 + kGap;
    const std::array xs{main.right() + 1 + kGap, main.left() - kGap - size.width(),
                        screen.right() + 1 - size.width(), screen.left()};
    const std::array ys{main.top(),
                        belowControls,
                        screen.bottom() + 1 - size.height(),
                        main.bottom() + 1 + kGap,
                        main.top() - kGap - size.height(),
                        screen.top()};
    std::optional<QRect> best;
    long long bestCover = 0;
    for (const int x : xs) {
        for (const int y : ys) {
            const QRect frame = clampedInto(screen, {x, y}, size);
            if (frame.intersects(in.controls)) continue;
            const long long cover = overlapArea(frame, main);
            if (!best || cover < bestCover) {
                best = frame;
                bestCover = cover;
            }
        }
    }
    return best;
}

}  // namespace

long long overlapArea(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

QRect placePreview(const PreviewPlacementInput& in) {
    const QSize size = in.preferred.boundedTo(in.screen.size());
    if (const auto frame = bestOfSize(in, size)) return *frame;
    const int roomBelowControls = in.screen.bottom() - in.controls.bottom() - kGap;
    const int shorter = std::max(in.minimumHeight, roomBelowControls);
    if (shorter < size.height()) {
        if (const auto frame = bestOfSize(in, {size.width(), shorter})) return *frame;
    }
    // No room at all outside the controls: below them at the right edge, as far as the screen
    // allows.
    return clampedInto(
        in.screen, {in.screen.right() + 1 - size.width(), in.controls.bottom() + 1 + kGap}, size);
}
