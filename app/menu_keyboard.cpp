#include "app/menu_keyboard.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenuBar>

MenuKeyboard::MenuKeyboard(QMenuBar& bar) : QObject(&bar) {
    setObjectName(QStringLiteral("menuKeyboard"));
    bar.installEventFilter(this);
}

// The bar takes the keyboard only when it is used by keys; a click on it never does.
bool MenuKeyboard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MenuBarFocusReason) {
        byKeys_ = true;
    } else if (event->type() == QEvent::MouseButtonPress) {
        byKeys_ = false;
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
