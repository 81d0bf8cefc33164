#pragma once

#include <QObject>
#include <QPointer>

class QMenuBar;
class QWidget;

// Whether the menus of the menu bar are used by keys (Alt with a letter, or Alt alone): then a
// panel that an entry opens takes the keyboard in its first field, so the keys go on there. With
// the mouse, the keyboard stays where it was. It also sees that the bar gives the keyboard back
// to where it took it from, where Qt's bar alone would keep it.
class MenuKeyboard : public QObject {
    Q_OBJECT
public:
    explicit MenuKeyboard(QMenuBar& bar);

    // Puts the keyboard into the first field of the panel just shown, if the menu was used by keys.
    void intoPanel(QWidget& panel) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar& bar_;
    bool byKeys_ = false;
    // The control the bar took the keyboard from.
    QPointer<QWidget> takenFrom_;
};
