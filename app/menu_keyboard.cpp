#include "app/menu_keyboard.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenuBar>

MenuKeyboard::MenuKeyboard(QMenuBar& bar) : QObject(&bar), bar_(bar) {
    setObjectName(QStringLiteral("menuKeyboard"));
    bar.installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == &bar_ && old && old != &bar_) takenFrom_ = old;
    });
}

// The bar takes the keyboard only when it is used by keys; a click on it never does.
bool MenuKeyboard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::MenuBarFocusReason) byKeys_ = true;
            // The window comes back with the keyboard on the bar, whose keys ended when a box or
            // window took the activation: the keyboard goes on to where the bar took it from.
            if (reason == Qt::ActiveWindowFocusReason && takenFrom_) {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (!takenFrom_ || !bar_.hasFocus()) return;
                        takenFrom_->setFocus(Qt::ActiveWindowFocusReason);
                        // As after the same box opened from the cell: the next key replaces it.
                        if (auto* edit = qobject_cast<QLineEdit*>(takenFrom_.data()))
                            edit->selectAll();
                    },
                    Qt::QueuedConnection);
            }
            break;
        }
        case QEvent::Shortcut:
            // A menu opened by its letter makes Qt's bar note the control that has the keyboard,
            // to give it back to when its keys end. With the keyboard on the bar already (a menu
            // before was closed by Escape) that is the bar itself, which would then keep it; so
            // the keyboard goes back first, and the bar takes it from there again.
            if (bar_.hasFocus() && takenFrom_) takenFrom_->setFocus(Qt::MenuBarFocusReason);
            break;
        case QEvent::MouseButtonPress:
            byKeys_ = false;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void MenuKeyboard::intoPanel(QWidget& panel) const {
    if (!byKeys_) return;
    for (QWidget* next = panel.nextInFocusChain(); next && next != &panel;
         next = next->nextInFocusChain()) {
        if (panel.isAncestorOf(next) && qobject_cast<QLineEdit*>(next) && next->isVisible() &&
            next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
