#pragma once

#include <QRect>

class QLabel;
class QWidget;

// A label at its designed place, widened where this machine's font needs more room than the
// designed size, so that no text is cut.
QLabel* placedLabel(QWidget* parent, const char* text, QRect geometry);
