/*
 * The size hint is the fixed thickness across the header and the length along it; without a fixed
 * thickness, the plain hint.
 */
#include "fixed_size_header.h"

FixedSizeHeader::FixedSizeHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {}

QSize FixedSizeHeader::sizeHint() const {
    if (orientation() == Qt::Horizontal) {
        if (minimumHeight() != maximumHeight()) return QHeaderView::sizeHint();
        return {length(), minimumHeight()};
    }
    if (minimumWidth() != maximumWidth()) return QHeaderView::sizeHint();
    return {minimumWidth(), length()};
}
