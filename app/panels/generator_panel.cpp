/*
 * Builds the random switching panel at its designed geometry: a bold title, two rows of caption,
 * field and spin control bounded by kMinSwitching and kMaxSwitching, a centred note and the two
 * buttons. Once every child is placed, widenToContents() measures them, the spin controls write
 * their first position into their fields, and the panel hides itself.
 */
#include "app/panels/generator_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "app/panels/placed_label.h"
#include "app/panels/spin_control.h"
#include "table/switching_sequence.h"

namespace {

constexpr int kHeadingPixels = 16;
// Room kept between the widest control and the page's right edge, as on the left.
constexpr int kPageMargin = 8;

// Only gives the field its object name and geometry; the spin control is attached by the caller.
QLineEdit* field(QWidget* parent, const char* name, QRect geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    return edit;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

}  // namespace

GeneratorPanel::GeneratorPanel(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("PageControl1"));
    setGeometry(144, 160, 321, 265);
    randomSwitchingPage = new QWidget(this);
    randomSwitchingPage->setObjectName(QStringLiteral("TabSheet1"));
    addTab(randomSwitchingPage, QString::fromUtf8("zufällig einschalten"));

    QFont heading = font();
    heading.setBold(true);
    heading.setPixelSize(kHeadingPixels);
    titleLabel = placedLabel(randomSwitchingPage, "Zufälliges einschalten von X Kanälen",
                             {8, 8, 296, 20}, &heading);
    litCaption =
        placedLabel(randomSwitchingPage, "Anzahl der jeweils gleichzeitig eingeschalteten Kanäle",
                    {32, 40, 253, 13});
    litField = field(randomSwitchingPage, "Edit1", {48, 64, 121, 21});
    litCaption->setBuddy(litField);
    // The spin control starts at 1, clamped into its range by SpinControl's constructor.
    litSpin = new SpinControl(litField, kMinSwitching, kMaxSwitching, 1, randomSwitchingPage);
    litSpin->setObjectName(QStringLiteral("Ud_anz_k"));
    // The field ends at 48 + 121 = 169, so the spin control starts right where the field ends.
    litSpin->setGeometry(169, 64, 15, 21);
    changesCaption = placedLabel(randomSwitchingPage, "Anzahl der wechselnden Kanäle pro Schritt",
                                 {32, 96, 203, 13});
    changesField = field(randomSwitchingPage, "Edit2", {48, 120, 121, 21});
    changesCaption->setBuddy(changesField);
    changesSpin =
        new SpinControl(changesField, kMinSwitching, kMaxSwitching, 1, randomSwitchingPage);
    changesSpin->setObjectName(QStringLiteral("ud_wechsel"));
    changesSpin->setGeometry(169, 120, 15, 21);
    timesNote =
        placedLabel(randomSwitchingPage, "Halte und Dimmzeit werden von Schritt 1 übernommen",
                    {16, 160, 256, 13});
    timesNote->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    generateButton = button(randomSwitchingPage, "Button3", "Verlauf erzeugen", {16, 200, 105, 25});
    cancelButton = button(randomSwitchingPage, "Button4", "abbrechen", {192, 200, 105, 25});
    // placedLabel takes no object name, so the four labels are named here after creation.
    for (auto [label, name] :
         {std::pair{titleLabel, "Label6"}, std::pair{litCaption, "Label7"},
          std::pair{changesCaption, "Label8"}, std::pair{timesNote, "Label9"}}) {
        label->setObjectName(QLatin1String(name));
    }
    // This comes after all children exist, since it measures only what is already on the page.
    widenToContents();

    // Until now the fields are empty; this writes each spin control's position, 1 or its clamped
    // value, in the locale's format.
    litSpin->writePosition();
    changesSpin->writePosition();
    hide();
}

void GeneratorPanel::widenToContents() {
    int right = 0;
    // Only the page's direct children are measured; right() + 1 is the first pixel past a child,
    // so the cancel button at 192 with width 105 gives 297 and a page minimum of 305.
    for (const QWidget* child :
         randomSwitchingPage->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        right = std::max(right, child->geometry().right() + 1);
    }
    randomSwitchingPage->setMinimumWidth(right + kPageMargin);
    // The height stays; the width keeps its designed 321 unless the tab widget's minimum size hint
    // asks for more, so the panel never narrows.
    resize(std::max(width(), minimumSizeHint().width()), height());
}
