/*
 * Creates a label at its designed geometry and grows either dimension to its size hint where
 * needed, never shrinking it.
 */
#include "app/panels/placed_label.h"

#include <QLabel>

QLabel* placedLabel(QWidget* parent, const char* text, QRect geometry, const QFont* font) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    if (font) label->setFont(*font);
    label->setGeometry(geometry);
    label->resize(label->size().expandedTo(label->sizeHint()));
    return label;
}
