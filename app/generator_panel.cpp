/*
 * Builds the hidden panel for the random switching sequence: a tab widget with one page holding a
 * bold title, two rows of caption, line edit and spin control (one for the number of lit channels,
 * one for the number of channels exchanged per step), a note, and the generate and cancel buttons.
 * Every control sits at a fixed pixel rectangle within the page. Object names are given once all
 * controls exist. Then writePosition is called on both spin controls, and the panel ends hidden,
 * so whoever owns it must show it.
 */
#include "generator_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "placed_label.h"
#include "spin_control.h"
#include "switching_sequence.h"

namespace {

// Makes a bare line edit at a fixed rectangle; the spin control bound to it carries the range.
QLineEdit* field(QWidget* parent, QRect geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(geometry);
    return edit;
}

}  // namespace

GeneratorPanel::GeneratorPanel(QWidget* parent) : QTabWidget(parent) {
    setGeometry(144, 160, 321, 265);
    randomSwitchingPage = new QWidget(this);
    addTab(randomSwitchingPage, QString::fromUtf8("zufällig einschalten"));

    titleLabel =
        placedLabel(randomSwitchingPage, "Zufälliges einschalten von X Kanälen", {8, 8, 296, 20});
    QFont bold = titleLabel->font();
    bold.setBold(true);
    // A pixel size, unlike a point size, does not grow with the screen's resolution.
    bold.setPixelSize(16);
    titleLabel->setFont(bold);
    litCaption =
        placedLabel(randomSwitchingPage, "Anzahl der jeweils gleichzeitig eingeschalteten Kanäle",
                    {32, 40, 253, 13});
    litField = field(randomSwitchingPage, {48, 64, 121, 21});
    // The spin control sits flush against the field's right edge: the field spans x 48 to 169 (48
    // + 121), and the control starts at 169 and is 15 pixels wide.
    litSpin = new SpinControl(litField, kMinSwitching, kMaxSwitching, 1, randomSwitchingPage);
    litSpin->setGeometry(169, 64, 15, 21);
    changesCaption = placedLabel(randomSwitchingPage, "Anzahl der wechselnden Kanäle pro Schritt",
                                 {32, 96, 203, 13});
    changesField = field(randomSwitchingPage, {48, 120, 121, 21});
    changesSpin =
        new SpinControl(changesField, kMinSwitching, kMaxSwitching, 1, randomSwitchingPage);
    changesSpin->setGeometry(169, 120, 15, 21);
    timesNote =
        placedLabel(randomSwitchingPage, "Halte und Dimmzeit werden von Schritt 1 übernommen",
                    {16, 160, 256, 13});
    timesNote->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    generateButton = new QPushButton(QString::fromUtf8("Verlauf erzeugen"), randomSwitchingPage);
    generateButton->setGeometry(16, 200, 105, 25);
    cancelButton = new QPushButton(QStringLiteral("abbrechen"), randomSwitchingPage);
    cancelButton->setGeometry(192, 200, 105, 25);

    setObjectName(QStringLiteral("PageControl1"));
    randomSwitchingPage->setObjectName(QStringLiteral("TabSheet1"));
    titleLabel->setObjectName(QStringLiteral("Label6"));
    litCaption->setObjectName(QStringLiteral("Label7"));
    litField->setObjectName(QStringLiteral("Edit1"));
    litSpin->setObjectName(QStringLiteral("Ud_anz_k"));
    changesCaption->setObjectName(QStringLiteral("Label8"));
    changesField->setObjectName(QStringLiteral("Edit2"));
    changesSpin->setObjectName(QStringLiteral("ud_wechsel"));
    timesNote->setObjectName(QStringLiteral("Label9"));
    generateButton->setObjectName(QStringLiteral("Button3"));
    cancelButton->setObjectName(QStringLiteral("Button4"));

    litSpin->writePosition();
    changesSpin->writePosition();
    hide();
}
