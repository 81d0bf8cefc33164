#pragma once

#include <QTabWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TUpDown;

// The panel of the random switching sequence: one page with the number of lit channels, the
// number of exchanges per step and the two buttons. It lies over the grid and is hidden until
// asked for. Every control keeps its designed place; a label is as wide as its text needs.
class TGeneratorPanel : public QTabWidget {
    Q_OBJECT
public:
    explicit TGeneratorPanel(QWidget* parent);

    QWidget* TabSheet1;
    QLabel* Label6;
    QLabel* Label7;
    QLineEdit* Edit1;
    TUpDown* Ud_anz_k;
    QLabel* Label8;
    QLineEdit* Edit2;
    TUpDown* ud_wechsel;
    QLabel* Label9;
    QPushButton* Button3;
    QPushButton* Button4;

private:
    // The designed width, or wider where this machine's font makes a text need more room.
    void widenToContents();
};
