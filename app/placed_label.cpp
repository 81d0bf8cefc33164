/*
 * Creates a label with UTF-8 text at the given geometry, grown but never shrunk to its size hint.
 */
#include "placed_label.h"

#include <QLabel>

QLabel* placedLabel(QWidget* parent, const char* text, QRect geometry) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(geometry);
    label->resize(label->size().expandedTo(label->sizeHint()));
    return label;
}
