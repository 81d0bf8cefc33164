#include "generator_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "placed_label.h"
#include "switching_sequence.h"
#include "up_down.h"

namespace {

QLineEdit* field(QWidget* parent, QRect geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(geometry);
    return edit;
}

}  // namespace

TGeneratorPanel::TGeneratorPanel(QWidget* parent) : QTabWidget(parent) {
    setGeometry(144, 160, 321, 265);
    TabSheet1 = new QWidget(this);
    addTab(TabSheet1, QString::fromUtf8("zufällig einschalten"));

    Label6 = placedLabel(TabSheet1, "Zufälliges einschalten von X Kanälen", {8, 8, 296, 20});
    QFont bold = Label6->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    Label6->setFont(bold);
    Label7 = placedLabel(TabSheet1, "Anzahl der jeweils gleichzeitig eingeschalteten Kanäle",
                         {32, 40, 253, 13});
    Edit1 = field(TabSheet1, {48, 64, 121, 21});
    Ud_anz_k = new TUpDown(Edit1, kMinSwitching, kMaxSwitching, 1, TabSheet1);
    Ud_anz_k->setGeometry(169, 64, 15, 21);
    Label8 = placedLabel(TabSheet1, "Anzahl der wechselnden Kanäle pro Schritt", {32, 96, 203, 13});
    Edit2 = field(TabSheet1, {48, 120, 121, 21});
    ud_wechsel = new TUpDown(Edit2, kMinSwitching, kMaxSwitching, 1, TabSheet1);
    ud_wechsel->setGeometry(169, 120, 15, 21);
    Label9 = placedLabel(TabSheet1, "Halte und Dimmzeit werden von Schritt 1 übernommen",
                         {16, 160, 256, 13});
    Label9->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Button3 = new QPushButton(QString::fromUtf8("Verlauf erzeugen"), TabSheet1);
    Button3->setGeometry(16, 200, 105, 25);
    Button4 = new QPushButton(QStringLiteral("abbrechen"), TabSheet1);
    Button4->setGeometry(192, 200, 105, 25);

    Ud_anz_k->writePosition();
    ud_wechsel->writePosition();
    hide();
}
