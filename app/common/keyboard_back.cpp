#include "app/common/keyboard_back.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace {

// For this long after a box the window takes the keyboard again whenever no window has it.
constexpr int kWatchMilliseconds = 3000;
constexpr int kWatchStepMilliseconds = 50;

xcb_connection_t* xConnection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool canTakeFocus(const QWidget* top) { return top->isVisible() && !top->isMinimized(); }

void takeInputFocus(xcb_connection_t* connection, QWidget* top) {
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(top->winId()),
                        XCB_CURRENT_TIME);
    xcb_flush(connection);
}

// The keyboard belongs to no window: X holds it on nothing, on "where the pointer is" or on a
// root window. A window of another program that has it is left alone.
bool keyboardWithNoWindow(xcb_connection_t* connection) {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply) return false;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT) return true;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem;
         xcb_screen_next(&screens)) {
        if (screens.data->root == focus) return true;
    }
    return false;
}

// As the box goes, the focus the window took may be undone again (seen under evilwm on a busy
// machine, most likely its own answer to the box's going reaching the server after the window's
// request), leaving the keyboard on no window. So the window keeps an eye on it for a moment.
class KeyboardWatch : public QTimer {
public:
    static constexpr const char* kName = "keyboardWatch";

    explicit KeyboardWatch(QWidget* top) : QTimer(top), top_(top) {
        setObjectName(QString::fromLatin1(kName));
        setInterval(kWatchStepMilliseconds);
        connect(this, &QTimer::timeout, this, &KeyboardWatch::look);
    }
    void restart() {
        ticksLeft_ = kWatchMilliseconds / kWatchStepMilliseconds;
        start();
    }

private:
    void look() {
        if (--ticksLeft_ <= 0) stop();
        xcb_connection_t* connection = xConnection();
        // Another box of the program's has the keyboard meanwhile, or soon will.
        const QWidget* modal = QApplication::activeModalWidget();
        if (!connection || (modal && modal != top_) || !canTakeFocus(top_)) return;
        if (keyboardWithNoWindow(connection)) takeInputFocus(connection, top_);
    }

    QWidget* top_;
    int ticksLeft_ = 0;
};

class BackWhenHidden : public QObject {
public:
    BackWhenHidden(QWidget* window, QWidget* to) : QObject(window), to_(to) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Hide && to_ && to_->isVisible())
            giveKeyboardBack(to_);
        return false;
    }

private:
    QPointer<QWidget> to_;
};

}  // namespace

void giveKeyboardBackWhenHidden(QWidget* window, QWidget* to) {
    window->installEventFilter(new BackWhenHidden(window, to));
}

void giveKeyboardBack(QWidget* window) {
    if (!window) return;
    QWidget* top = window->window();
    top->activateWindow();
    // A window that is not viewable cannot take the focus: X would answer with an error.
    if (!canTakeFocus(top)) return;
    xcb_connection_t* connection = xConnection();
    if (!connection) return;
    takeInputFocus(connection, top);
    auto* watch = static_cast<KeyboardWatch*>(top->findChild<QTimer*>(
        QString::fromLatin1(KeyboardWatch::kName), Qt::FindDirectChildrenOnly));
    if (!watch) watch = new KeyboardWatch(top);
    watch->restart();
}
