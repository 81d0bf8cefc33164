/*
 * Base for the pattern generator panels. The constructor sets the shared geometry, the one page
 * and the bold title; a subclass then adds its rows at rowTop(index) with addCountRow, addCaption
 * and addUnit, and calls finish() once. finish() places the note, the spread choice and the
 * buttons, measures two widths, with and without the choice, and hides the panel. offerFixtures()
 * and overFixtures() use the radio buttons that finish() creates, so they must come after it.
 */
#include "app/panels/pattern_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "app/panels/placed_label.h"
#include "app/panels/spin_control.h"

namespace {

constexpr QRect kPanelGeometry{144, 160, 321, 265};
constexpr int kHeadingPixels = 16;
constexpr int kPageMargin = 8;
constexpr int kFirstRowTop = 40;
constexpr int kRowPitch = 26;
constexpr int kCaptionLeft = 16;
constexpr int kCaptionWidth = 128;
constexpr int kCaptionHeight = 13;
// A caption stands level with the middle of its field.
constexpr int kCaptionDrop = 4;
constexpr int kFieldLeft = 152;
constexpr int kFieldWidth = 121;
constexpr int kSpinWidth = 15;
constexpr int kControlHeight = 21;
constexpr int kUnitGap = 4;
constexpr int kUnitWidth = 12;
constexpr int kNoteGap = 12;
constexpr int kLowestNoteTop = 160;
constexpr int kButtonTop = 200;
constexpr int kChoiceGap = 16;

QPushButton* button(QWidget* parent, const char* caption, QRect geometry) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setGeometry(geometry);
    return button;
}

QString named(const char* prefix, const char* part) {
    return QLatin1String(prefix) + QLatin1String(part);
}

}  // namespace

PatternPanel::PatternPanel(QWidget* parent, const char* names, const char* title)
    : QTabWidget(parent) {
    setObjectName(named(names, "PageControl"));
    setGeometry(kPanelGeometry);
    page = new QWidget(this);
    page->setObjectName(named(names, "TabSheet"));
    addTab(page, QString::fromUtf8(title));

    QFont heading = font();
    heading.setBold(true);
    heading.setPixelSize(kHeadingPixels);
    titleLabel = placedLabel(page, title, {8, 8, 296, 20}, &heading);
    titleLabel->setObjectName(named(names, "TitleLabel"));
}

// Rows are kRowPitch apart from kFirstRowTop: row 2 starts at 40 + 2 * 26 = 92.
int PatternPanel::rowTop(int index) { return kFirstRowTop + index * kRowPitch; }

QRect PatternPanel::controlGeometry(int index) {
    // Covers field and spin control together: x 152, width 136.
    return {kFieldLeft, rowTop(index), kFieldWidth + kSpinWidth, kControlHeight};
}

QLabel* PatternPanel::addCaption(int index, const char* text, const char* objectName,
                                 QWidget* control) {
    QLabel* caption = placedLabel(
        page, text, {kCaptionLeft, rowTop(index) + kCaptionDrop, kCaptionWidth, kCaptionHeight});
    caption->setObjectName(QLatin1String(objectName));
    caption->setBuddy(control);
    return caption;
}

PatternPanel::CountRow PatternPanel::addCountRow(int index, const char* caption, const char* names,
                                                 int min, int max, int initial) {
    auto* field = new QLineEdit(page);
    field->setObjectName(named(names, "Edit"));
    field->setGeometry(kFieldLeft, rowTop(index), kFieldWidth, kControlHeight);
    auto* spin = new SpinControl(field, min, max, initial, page);
    spin->setObjectName(named(names, "UpDown"));
    spin->setGeometry(kFieldLeft + kFieldWidth, rowTop(index), kSpinWidth, kControlHeight);
    // Written at once, so the field shows the initial value rather than staying empty.
    spin->writePosition();
    // The temporary from qPrintable lives to the end of this statement, which suffices because
    // addCaption converts the name to a QString straight away.
    return {addCaption(index, caption, qPrintable(named(names, "Label")), field), field, spin};
}

QLabel* PatternPanel::addUnit(int index, const char* unit, const char* objectName) {
    // The unit begins kUnitGap past the spin control: 152 + 121 + 15 + 4 = 296.
    QLabel* label = placedLabel(page, unit,
                                {kFieldLeft + kFieldWidth + kSpinWidth + kUnitGap,
                                 rowTop(index) + kCaptionDrop, kUnitWidth, kCaptionHeight});
    label->setObjectName(QLatin1String(objectName));
    return label;
}

void PatternPanel::finish(int rows, const char* names) {
    // The note sits kNoteGap below the last row but never higher than kLowestNoteTop: with 3 rows,
    // 92 + 21 + 12 = 125, so it goes to 160; a rows value of 0 also yields 160.
    const int noteTop = std::max(rowTop(rows - 1) + kControlHeight + kNoteGap, kLowestNoteTop);
    timesNote = placedLabel(page, "Halte und Dimmzeit werden von Schritt 1 übernommen",
                            {16, noteTop, 256, 13});
    timesNote->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    timesNote->setObjectName(named(names, "TimesLabel"));
    // The choice exists before the width is measured so that the loop below can leave it out.
    addSpreadChoice(names);
    generateButton = button(page, "Verlauf erzeugen", {16, kButtonTop, 105, 25});
    generateButton->setObjectName(named(names, "GenerateButton"));
    cancelButton = button(page, "abbrechen", {192, kButtonTop, 105, 25});
    cancelButton->setObjectName(named(names, "CancelButton"));

    int right = 0;
    for (const QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The radio buttons still stand at x 0 and would not widen anything; they are placed only
        // after the plain width is known.
        if (child == overChannelsButton || child == overFixturesButton) continue;
        right = std::max(right, child->geometry().right() + 1);
    }
    plainPageWidth_ = right + kPageMargin;
    page->setMinimumWidth(plainPageWidth_);
    resize(std::max(width(), minimumSizeHint().width()), height());
    // plainWidth_ is the width restored exactly when the offer is withdrawn.
    plainWidth_ = width();
    // Both choices take the wider of the two size hints so they line up; each keeps the row top
    // addSpreadChoice gave it, rows 0 and 1.
    const int choiceWidth =
        std::max(overChannelsButton->sizeHint().width(), overFixturesButton->sizeHint().width());
    for (QRadioButton* choice : {overChannelsButton, overFixturesButton}) {
        choice->setGeometry(right + kChoiceGap, choice->y(), choiceWidth, kControlHeight);
    }
    // The page width while offered: the widest control, the gap, the choice and the margin.
    offeredPageWidth_ = right + kChoiceGap + choiceWidth + kPageMargin;
    hide();
}

void PatternPanel::addSpreadChoice(const char* names) {
    overChannelsButton = new QRadioButton(QString::fromUtf8("über Kanäle"), page);
    overChannelsButton->setObjectName(named(names, "OverChannels"));
    overChannelsButton->move(0, rowTop(0));
    // Over channels is checked from the start; as sibling radio buttons the two exclude each
    // other.
    overChannelsButton->setChecked(true);
    overFixturesButton = new QRadioButton(QString::fromUtf8("über Geräte"), page);
    overFixturesButton->setObjectName(named(names, "OverFixtures"));
    overFixturesButton->move(0, rowTop(1));
    overChannelsButton->hide();
    overFixturesButton->hide();
}

void PatternPanel::offerFixtures(bool offered) {
    // Withdrawing the offer falls back to over channels, so a later offer starts there too.
    if (!offered) overChannelsButton->setChecked(true);
    overChannelsButton->setVisible(offered);
    overFixturesButton->setVisible(offered);
    page->setMinimumWidth(offered ? offeredPageWidth_ : plainPageWidth_);
    // While offered the panel grows only if its hint needs more than the plain width; withdrawn,
    // it returns to exactly that width.
    resize(offered ? std::max(plainWidth_, minimumSizeHint().width()) : plainWidth_, height());
}

bool PatternPanel::overFixtures() const {
    // isVisibleTo(page) rather than isVisible(), so the answer holds while the panel itself is
    // hidden.
    return overFixturesButton->isVisibleTo(page) && overFixturesButton->isChecked();
}
