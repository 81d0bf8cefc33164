#include "generator_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "placed_label.h"
#include "switching_sequence.h"
#include "up_down.h"

namespace {

constexpr int kHeadingPixels = 16;
// Room kept between the widest control and the page's right edge, as on the left.
constexpr int kPageMargin = 8;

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

TGeneratorPanel::TGeneratorPanel(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("PageControl1"));
    setGeometry(144, 160, 321, 265);
    TabSheet1 = new QWidget(this);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    addTab(TabSheet1, QString::fromUtf8("zufällig einschalten"));

    QFont heading = font();
    heading.setBold(true);
    heading.setPixelSize(kHeadingPixels);
    Label6 =
        placedLabel(TabSheet1, "Zufälliges einschalten von X Kanälen", {8, 8, 296, 20}, &heading);
    Label7 = placedLabel(TabSheet1, "Anzahl der jeweils gleichzeitig eingeschalteten Kanäle",
                         {32, 40, 253, 13});
    Edit1 = field(TabSheet1, "Edit1", {48, 64, 121, 21});
    Label7->setBuddy(Edit1);
    Ud_anz_k = new TUpDown(Edit1, kMinSwitching, kMaxSwitching, 1, TabSheet1);
    Ud_anz_k->setObjectName(QStringLiteral("Ud_anz_k"));
    Ud_anz_k->setGeometry(169, 64, 15, 21);
    Label8 = placedLabel(TabSheet1, "Anzahl der wechselnden Kanäle pro Schritt", {32, 96, 203, 13});
    Edit2 = field(TabSheet1, "Edit2", {48, 120, 121, 21});
    Label8->setBuddy(Edit2);
    ud_wechsel = new TUpDown(Edit2, kMinSwitching, kMaxSwitching, 1, TabSheet1);
    ud_wechsel->setObjectName(QStringLiteral("ud_wechsel"));
    ud_wechsel->setGeometry(169, 120, 15, 21);
    Label9 = placedLabel(TabSheet1, "Halte und Dimmzeit werden von Schritt 1 übernommen",
                         {16, 160, 256, 13});
    Label9->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Button3 = button(TabSheet1, "Button3", "Verlauf erzeugen", {16, 200, 105, 25});
    Button4 = button(TabSheet1, "Button4", "abbrechen", {192, 200, 105, 25});
    for (auto [label, name] : {std::pair{Label6, "Label6"}, std::pair{Label7, "Label7"},
                               std::pair{Label8, "Label8"}, std::pair{Label9, "Label9"}}) {
        label->setObjectName(QLatin1String(name));
    }
    widenToContents();

    Ud_anz_k->writePosition();
    ud_wechsel->writePosition();
    hide();
}

void TGeneratorPanel::widenToContents() {
    int right = 0;
    for (const QWidget* child : TabSheet1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        right = std::max(right, child->geometry().right() + 1);
    }
    TabSheet1->setMinimumWidth(right + kPageMargin);
    resize(std::max(width(), minimumSizeHint().width()), height());
}
