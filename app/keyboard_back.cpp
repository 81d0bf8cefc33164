#include "app/keyboard_back.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>

void giveKeyboardBack(QWidget* window) {
    if (!window) return;
    QWidget* top = window->window();
    top->activateWindow();
    // A window that is not viewable cannot take the focus: X would answer with an error.
    if (!top->isVisible() || top->isMinimized()) return;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT,
                        static_cast<xcb_window_t>(top->winId()), XCB_CURRENT_TIME);
    xcb_flush(x11->connection());
}
