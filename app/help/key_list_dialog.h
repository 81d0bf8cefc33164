#pragma once

#include <QDialog>

class QMainWindow;
class QTreeWidget;

// "Tastenkürzel": every key of the window, read from its actions when the list opens, so it
// always shows the keys the program has: each menu's Alt key with the keys of its entries, then
// the keys of actions that sit in no menu of the menu bar.
class KeyListDialog : public QDialog {
    Q_OBJECT
public:
    KeyListDialog(QMainWindow& window, QWidget* parent);

    // Reads the keys again.
    void refresh();

private:
    void fitKeys();

    QMainWindow& window_;
    QTreeWidget* keyList;
};
