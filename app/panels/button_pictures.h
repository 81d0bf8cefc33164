#pragma once

#include <QIcon>

// The 20 x 20 pictures of the picture buttons, drawn in code.
namespace button_pictures {

inline constexpr int kSize = 20;

[[nodiscard]] QIcon shiftRight();
[[nodiscard]] QIcon rotateRight();
[[nodiscard]] QIcon shiftLeft();
[[nodiscard]] QIcon rotateLeft();
[[nodiscard]] QIcon copyDown();
[[nodiscard]] QIcon copyUp();
[[nodiscard]] QIcon colourSquares();

}  // namespace button_pictures
