#pragma once

#include <QFrame>

class QAction;
class QLabel;
class QPushButton;
class RecoveryKeeper;

// Offers, above the grid, the unsaved work of an ended program as the program starts: the time
// of its last change and its size, "Wiederherstellen" (what the file menu's entry does) and
// "Verwerfen" (its recovery file goes). Shown only when there is such work; it goes once either
// is chosen, or the menu entry. It never takes the keyboard: the grid keeps it from the start.
class RecoveryBar : public QFrame {
    Q_OBJECT
public:
    // Puts itself into the grid's layout, right above it.
    RecoveryBar(RecoveryKeeper& keeper, QAction& restore, QWidget& grid);

    QLabel* offerLabel;
    QPushButton* restoreButton;
    QPushButton* discardButton;

private:
    void discardClicked();

    RecoveryKeeper& keeper_;
};
