#pragma once

#include <QRect>

class QFont;
class QLabel;
class QWidget;

// A label at its designed place, widened where this machine's font needs more room than the
// designed size, so that no text is cut. A font, when given, is the label's own.
QLabel* placedLabel(QWidget* parent, const char* text, QRect geometry, const QFont* font = nullptr);
