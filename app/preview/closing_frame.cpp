/*
 * Walks up the parents to the first window or dock widget, returning null only for a null widget.
 */
#include "app/preview/closing_frame.h"

#include <QDockWidget>
#include <QWidget>

QWidget* closingFrame(QWidget* widget) {
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (at->isWindow() || qobject_cast<QDockWidget*>(at)) return at;
    }
    return nullptr;
}
