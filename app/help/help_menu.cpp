/*
 * Builds a help menu on a main window's menu bar and watches both the bar and the whole
 * application through one event filter. On the bar, the filter moves this menu back to the end
 * whenever another action is added. Across the application, it turns an unmodified F1 in any
 * widget under the main window into opening the handbook at the part for that widget. The handbook
 * text is built on first use and then kept. The handbook window, key list and about dialog are
 * each made once and reused; QPointer members turn null when one is deleted, so the next request
 * makes a new one.
 */
#include "app/help/help_menu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <cstdlib>

#include "app/common/keyboard_back.h"
#include "app/common/program_settings.h"
#include "app/help/about_dialog.h"
#include "app/help/handbook_window.h"
#include "app/help/key_list_dialog.h"
#include "file/recovery_folder.h"

namespace {

// The caller has already checked that the event is a ShortcutOverride or a KeyPress, both of which
// Qt delivers as QKeyEvent, so the cast holds. F1 with any modifier, such as Shift+F1, is not
// matched.
bool isF1(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier;
}

// Showing, raising and activating together brings a window that is hidden or behind others to the
// front with the keyboard.
void raise(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

HelpMenu::HelpMenu(QMainWindow& window)
    : QObject(&window), window_(window), bar_(window.menuBar()) {
    setObjectName(QStringLiteral("helpMenuFeature"));
    helpMenu = bar_->addMenu(QStringLiteral("&Hilfe"));
    helpMenu->setObjectName(QStringLiteral("Hilfe1"));
    handbookAction = helpMenu->addAction(QStringLiteral("&Handbuch"));
    handbookAction->setObjectName(QStringLiteral("Handbuch1"));
    handbookAction->setShortcut(QKeySequence(Qt::Key_F1));
    keysAction = helpMenu->addAction(QString::fromUtf8("&Tastenkürzel"));
    keysAction->setObjectName(QStringLiteral("Tastenkrzel1"));
    aboutAction = helpMenu->addAction(QString::fromUtf8("Über &Varolux"));
    aboutAction->setObjectName(QStringLiteral("berVarolux1"));
    // The focus widget is read when the action fires and may be null; anchorFor() then finds
    // nothing and the handbook opens at the beginning.
    connect(handbookAction, &QAction::triggered, this,
            [this] { openHandbookFor(QApplication::focusWidget()); });
    connect(keysAction, &QAction::triggered, this, [this] { showKeys(); });
    connect(aboutAction, &QAction::triggered, this, [this] { showAbout(); });
    // The bar's filter sees ActionAdded for keepLast(); the application's filter sees F1 in every
    // widget, dialogs and other windows included.
    bar_->installEventFilter(this);
    // Once the bar is gone, bar_ is null, so eventFilter() and keepLast() never touch a deleted
    // bar.
    connect(bar_, &QObject::destroyed, this, [this] { bar_ = nullptr; });
    qApp->installEventFilter(this);
}

HelpMenu::~HelpMenu() {
    qApp->removeEventFilter(this);
    // QPointer gives null if the window has already been deleted, and deleting null does nothing.
    delete handbookWindow_;
}

const Handbook& HelpMenu::handbook() {
    if (!handbook_) handbook_ = Handbook::builtIn();
    return *handbook_;
}

// Walks up the parent chain. A widget counts when it is the main window or has it as an ancestor,
// so a dialog parented to the window counts and an unrelated top-level window does not.
bool HelpMenu::belongsToWindow(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget()) {
        if (widget == &window_) return true;
    }
    return false;
}

// F1 takes precedence over a key of the widget that has the keyboard (ShortcutOverride), so it
// reaches this filter as a key press wherever the keyboard is.
bool HelpMenu::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the bar handle the event as usual. Re-adding this menu's own action in
    // keepLast() raises ActionAdded again, but that action is skipped here, so the move does not
    // repeat.
    if (bar_ && watched == bar_ && event->type() == QEvent::ActionAdded) {
        if (static_cast<QActionEvent*>(event)->action() != helpMenu->menuAction()) keepLast();
        return false;
    }
    const bool keyEvent =
        event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (!keyEvent || !watched->isWidgetType() || !isF1(event)) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!belongsToWindow(widget)) return false;
    // Accepting ShortcutOverride makes Qt treat F1 as a key for the widget rather than as the
    // handbook action's shortcut. That keeps the action from firing too, and the KeyPress that
    // follows opens the handbook exactly once.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    openHandbookFor(widget);
    return true;
}

// Removing and re-adding moves the entry to the end. Returning early when it is already last keeps
// the ActionAdded from the re-add from causing another move.
void HelpMenu::keepLast() {
    QAction* own = helpMenu->menuAction();
    if (bar_->actions().constLast() == own) return;
    bar_->removeAction(own);
    bar_->addAction(own);
}

// Nearest widget first. For each widget from the given one upward, the object name is tried, then
// its class and each of its base classes, and the first non-empty anchor wins. For a QLineEdit
// with an unknown name, the order is its name, "QLineEdit", "QWidget", "QObject", and then the
// same steps for its parent.
QString HelpMenu::anchorFor(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (QString anchor = handbook().anchorFor(widget->objectName()); !anchor.isEmpty())
            return anchor;
        for (const QMetaObject* type = widget->metaObject(); type; type = type->superClass()) {
            if (QString anchor = handbook().anchorFor(QLatin1String(type->className()));
                !anchor.isEmpty())
                return anchor;
        }
    }
    return {};
}

void HelpMenu::openHandbookFor(QWidget* widget) {
    // The widget's top-level window tells openHandbook() which window the request came from; a
    // null widget gives null.
    openHandbook(anchorFor(widget), widget ? widget->window() : nullptr);
}

// A modal dialog blocks every window but its own children, so over one the handbook opens as a
// window of the dialog, which goes with it.
void HelpMenu::openHandbook(const QString& anchor, QWidget* over) {
    QWidget* modal = QApplication::activeModalWidget();
    // The dialog-owned case applies when a modal widget other than the main window is open and the
    // request came from that modal widget itself or from no widget. Each such request makes a new
    // window that deletes itself on close; every other request reuses the single handbookWindow_.
    if (modal && modal != &window_ && (!over || over == modal)) {
        auto* window = new HandbookWindow(handbook(), modal);
        window->setAttribute(Qt::WA_DeleteOnClose);
        giveKeyboardBackWhenHidden(window, modal);
        window->showPart(anchor);
        raise(*window);
        return;
    }
    if (!handbookWindow_) {
        handbookWindow_ = new HandbookWindow(handbook(), &window_);
        giveKeyboardBackWhenHidden(handbookWindow_, &window_);
    }
    raise(*handbookWindow_);
    handbookWindow_->showPart(anchor);
}

void HelpMenu::showKeys() {
    // The dialog is made once, but the list is re-read on every request so that it shows actions
    // added since it was built.
    if (!keyListDialog_) {
        keyListDialog_ = new KeyListDialog(window_, &window_);
        giveKeyboardBackWhenHidden(keyListDialog_, &window_);
    }
    keyListDialog_->refresh();
    raise(*keyListDialog_);
}

void HelpMenu::showAbout() {
    if (!aboutDialog_) {
        // std::getenv may return null for either variable, and the value is passed on as it is.
        const QString folder = QString::fromStdString(
            recoveryFolderPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
        aboutDialog_ = new AboutDialog({programSettings().fileName(), folder}, &window_);
        giveKeyboardBackWhenHidden(aboutDialog_, &window_);
    }
    raise(*aboutDialog_);
}
