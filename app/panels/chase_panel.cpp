/*
 * Fills the chase panel through PatternPanel's helpers: count rows 0 to 3 for the channel run,
 * width and brightness, a direction combo box in row 4, and finish on row 5. direction turns the
 * combo box's index back into a ChaseDirection.
 */
#include "app/panels/chase_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <initializer_list>

#include "app/panels/spin_control.h"
#include "table/step_limits.h"

namespace {

// In the order of ChaseDirection.
constexpr const char* kDirections[] = {"nach rechts", "nach links", "hin und her"};

}  // namespace

ChasePanel::ChasePanel(QWidget* parent) : PatternPanel(parent, "Chase", "Lauflicht") {
    firstChannel =
        addCountRow(0, "Erster Kanal", "FirstChannel", kMinChannels, kMaxChannels, kMinChannels);
    lastChannel = addCountRow(1, "Letzter Kanal", "LastChannel", kMinChannels, kMaxChannels,
                              kInitialChannels);
    width = addCountRow(2, "Breite", "ChaseWidth", kMinChaseWidth, kMaxChaseWidth, kMinChaseWidth);
    brightness = addCountRow(3, "Helligkeit", "ChaseBrightness", 1, kMaxBrightness, kMaxBrightness);
    // The items go in the order of kDirections, which matches ChaseDirection, because direction
    // casts the index.
    directionChoice = new QComboBox(page);
    directionChoice->setObjectName(QStringLiteral("DirectionComboBox"));
    for (const char* direction : kDirections)
        directionChoice->addItem(QString::fromUtf8(direction));
    QRect place = controlGeometry(4);
    // The box is widened to at least its size hint so that the longest item fits.
    place.setWidth(std::max(place.width(), directionChoice->sizeHint().width()));
    directionChoice->setGeometry(place);
    directionCaption = addCaption(4, "Richtung", "DirectionLabel", directionChoice);
    finish(5, "Chase");
    // Over fixtures the light runs along all of them, whatever the channels say.
    connect(overFixturesButton, &QRadioButton::toggled, this, [this](bool overFixtures) {
        for (const CountRow& row : {firstChannel, lastChannel}) {
            for (QWidget* part : std::initializer_list<QWidget*>{row.caption, row.field, row.spin})
                part->setEnabled(!overFixtures);
        }
    });
}

ChaseDirection ChasePanel::direction() const {
    // With three items always present, the index is never -1.
    return static_cast<ChaseDirection>(directionChoice->currentIndex());
}
