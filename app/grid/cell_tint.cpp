#include "app/grid/cell_tint.h"

#include "table/step_limits.h"

namespace {

constexpr int kWhite = 255;
// Amber, like an incandescent lamp; black text on it has a contrast of about 11 : 1.
constexpr int kFullGreen = 170;
constexpr int kFullBlue = 50;

[[nodiscard]] int towards(int full, int brightness) {
    return kWhite - ((kWhite - full) * brightness + kMaxBrightness / 2) / kMaxBrightness;
}

}  // namespace

QColor cellTint(std::uint8_t brightness) {
    return QColor(kWhite, towards(kFullGreen, brightness), towards(kFullBlue, brightness));
}
