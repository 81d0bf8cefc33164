#pragma once

#include <QColor>
#include <cstdint>

// The background of a channel cell: the cell's white for 0, a warm light tint for 255, and in
// between in proportion. Dark text keeps a contrast of at least 4.5 : 1 on every tint.
[[nodiscard]] QColor cellTint(std::uint8_t brightness);
