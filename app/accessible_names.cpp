/*
 * Gives controls accessible names taken from what the window already shows. Picture buttons get
 * their tooltip text, one colour button gets a fixed name, each label's buddy field gets the
 * label's text, and each SpinControl gets the name of its associate. The spin loop runs after the
 * label loop, so it copies the names the buddies have just received.
 */
#include "app/accessible_names.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include "app/panels/spin_control.h"

namespace {

constexpr const char* kHintedButtons[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3",
                                          "SpeedButton4", "SpeedButton5", "SpeedButton6"};
constexpr char kColourButton[] = "SpeedButton7";
constexpr char kColourButtonName[] = "RGB-Farbe einstellen";

template <typename Widget>
Widget* named(QWidget& window, const char* name) {
    // findChild searches the whole tree of children by object name. A control that is not there
    // gives null and is skipped.
    return window.findChild<Widget*>(QLatin1String(name));
}

}  // namespace

void setAccessibleNames(QWidget& window) {
    for (const char* name : kHintedButtons) {
        if (auto* button = named<QToolButton>(window, name)) {
            button->setAccessibleName(button->toolTip());
        }
    }
    if (auto* colour = named<QToolButton>(window, kColourButton)) {
        colour->setAccessibleName(QString::fromUtf8(kColourButtonName));
    }
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // Removing '&' drops the mnemonic marker, so a label "&Wert" names its field "Wert".
        if (QWidget* field = label->buddy()) field->setAccessibleName(label->text().remove(u'&'));
    }
    for (SpinControl* spin : window.findChildren<SpinControl*>()) {
        spin->setAccessibleName(spin->associate()->accessibleName());
    }
}
