/*
 * Registers one accessibility factory with Qt that maps three class names to the program's
 * interfaces, installing it only once.
 */
#include "app/preview/accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/preview/lamp_field.h"
#include "app/preview/lamp_field_accessible.h"
#include "app/preview/preview_window.h"
#include "app/preview/waveform_view.h"

namespace {

// Qt passes the class name as the key. Returning nullptr for other classes, or for an object of
// another type, leaves the widget to Qt's own interfaces.
QAccessibleInterface* programFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("LampField")) {
        if (auto* field = qobject_cast<LampField*>(object)) return new LampFieldAccessible(field);
    }
    // Qt's own interface for a plain widget is a filler, also when it is a window.
    if (key == QLatin1String("PreviewWindow")) {
        if (auto* preview = qobject_cast<PreviewWindow*>(object))
            return new QAccessibleWidget(preview, QAccessible::Window);
    }
    if (key == QLatin1String("WaveformView")) {
        if (auto* view = qobject_cast<WaveformView*>(object))
            return new QAccessibleWidget(view, QAccessible::Graphic);
    }
    return nullptr;
}

}  // namespace

void installAccessibleFactory() {
    // A function-local static is initialised only once, even across threads, so repeated calls
    // install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&programFactory);
        return true;
    }();
    (void)installed;
}
