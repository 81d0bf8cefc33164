#pragma once

#include <QTabWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class SpinControl;

// The panel of the random switching sequence: one page with the number of lit channels, the
// number of exchanges per step and the two buttons. It lies over the grid and is hidden until
// asked for. Every control keeps its designed place; a label is as wide as its text needs.
class GeneratorPanel : public QTabWidget {
    Q_OBJECT
public:
    explicit GeneratorPanel(QWidget* parent);

    QWidget* randomSwitchingPage;
    QLabel* titleLabel;
    QLabel* litCaption;
    QLineEdit* litField;
    SpinControl* litSpin;
    QLabel* changesCaption;
    QLineEdit* changesField;
    SpinControl* changesSpin;
    QLabel* timesNote;
    QPushButton* generateButton;
    QPushButton* cancelButton;

private:
    // The designed width, or wider where this machine's font makes a text need more room.
    void widenToContents();
};
