#pragma once

class QWidget;

// What the user closes to close a widget's view: the nearest dock widget holding it (docked or
// floating), else its window.
[[nodiscard]] QWidget* closingFrame(QWidget* widget);
