#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

#include "app/help/handbook.h"

class AboutDialog;
class HandbookWindow;
class KeyListDialog;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

// The menu "Hilfe", last on the menu bar also when menus are added after it: the handbook
// (F1), the list of keys and the version. F1 anywhere in the window, its dialogs and its other
// windows opens the handbook at the part that describes where the keyboard is.
class HelpMenu : public QObject {
    Q_OBJECT
public:
    explicit HelpMenu(QMainWindow& window);
    ~HelpMenu() override;

    // Opens the handbook at the part that describes this widget, or the nearest of its parents
    // that a part describes; at the beginning when none does.
    void openHandbookFor(QWidget* widget);
    // The part that describes the widget, as openHandbookFor() finds it.
    [[nodiscard]] QString anchorFor(QWidget* widget);

    QMenu* helpMenu;
    QAction* handbookAction;
    QAction* keysAction;
    QAction* aboutAction;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] const Handbook& handbook();
    [[nodiscard]] bool belongsToWindow(const QWidget* widget) const;
    void keepLast();
    void openHandbook(const QString& anchor, QWidget* over);
    void showKeys();
    void showAbout();

    QMainWindow& window_;
    // Kept, since the window asked during its destruction would no longer have one; only
    // compared with while the bar goes, and none once it has gone.
    QMenuBar* bar_;
    std::optional<Handbook> handbook_;
    QPointer<HandbookWindow> handbookWindow_;
    QPointer<KeyListDialog> keyListDialog_;
    QPointer<AboutDialog> aboutDialog_;
};
