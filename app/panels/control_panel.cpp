/*
 * Builds a control panel of fixed height, with every control placed at fixed coordinates: two
 * count fields, hint labels, load and save buttons, and picture buttons. It holds no document data
 * and turns each user action into one of its signals. showCounts and comeUp pass straight through
 * to the two count fields. buildCountFields must run before buildFileButtons, which sets the tab
 * order through the count fields' edits.
 */
#include "app/panels/control_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/panels/button_pictures.h"
#include "app/panels/count_field.h"
#include "app/panels/placed_label.h"
#include "app/panels/spin_control.h"
#include "table/step_limits.h"

namespace {

constexpr int kPanelHeight = 121;
constexpr int kPictureButtonSize = 25;

void namedLabel(QWidget* parent, const char* text, QRect geometry, const char* objectName) {
    placedLabel(parent, text, geometry)->setObjectName(QLatin1String(objectName));
}

void nameCountField(const CountField& field, const char* edit, const char* spin,
                    const char* caption) {
    field.edit()->setObjectName(QLatin1String(edit));
    field.spin()->setObjectName(QLatin1String(spin));
    field.caption()->setObjectName(QLatin1String(caption));
}

}  // namespace

ControlPanel::ControlPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel1"));
    setFixedHeight(kPanelHeight);
    buildCountFields();
    buildHints();
    buildFileButtons();
    buildPictureButtons();
}

void ControlPanel::buildCountFields() {
    // Each field gets kMin, kMax and kInitial limits from step_limits, here for steps and below
    // for channels.
    stepCountField_ = new CountField(this, "Anzahl der Schritte", {104, 32, 121, 21},
                                     {kMinSteps, kMaxSteps, kInitialSteps});
    nameCountField(*stepCountField_, "LabeledEdit1", "UpDown1", "LabeledEdit1Label");
    channelCountField_ = new CountField(this, "Anzahl der Kanäle", {256, 32, 121, 21},
                                        {kMinChannels, kMaxChannels, kInitialChannels});
    nameCountField(*channelCountField_, "LabeledEdit2", "UpDown2", "LabeledEdit2Label");
    connect(stepCountField_, &CountField::countEdited, this, &ControlPanel::stepsEdited);
    connect(channelCountField_, &CountField::countEdited, this, &ControlPanel::channelsEdited);
}

void ControlPanel::buildHints() {
    namedLabel(this, "Zeiten: Einstellbar in 10tel Sekunden. Maximalwert: 65535 (ca. 1 Std. 50min)",
               {24, 72, 359, 13}, "Label1");
    namedLabel(this, "Dimmwerte: Einstellbar im Bereich von 0-255. Wobei 255 der hellste Wert ist.",
               {24, 88, 360, 13}, "Label2");
    namedLabel(this, "Zeile verschieben", {464, 16, 84, 13}, "Label3");
    namedLabel(this, "Zeile kopieren", {568, 16, 67, 13}, "Label4");
    namedLabel(this, "RGB-Farbe einstellen", {656, 16, 100, 13}, "Label5");
}

void ControlPanel::buildFileButtons() {
    loadButton_ = new QPushButton(QStringLiteral("laden"), this);
    loadButton_->setObjectName(QStringLiteral("Button1"));
    loadButton_->setGeometry(8, 8, 75, 25);
    saveButton_ = new QPushButton(QStringLiteral("speichern"), this);
    saveButton_->setObjectName(QStringLiteral("Button2"));
    saveButton_->setGeometry(8, 40, 75, 25);
    // With StrongFocus, both Tab and a click can give these buttons the keyboard. The tab order
    // then runs load, steps, channels, save.
    for (QPushButton* button : {loadButton_, saveButton_}) button->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(loadButton_, stepCountField_->edit());
    setTabOrder(stepCountField_->edit(), channelCountField_->edit());
    setTabOrder(channelCountField_->edit(), saveButton_);
    connect(loadButton_, &QPushButton::clicked, this, &ControlPanel::loadRequested);
    connect(saveButton_, &QPushButton::clicked, this, &ControlPanel::saveRequested);
}

void ControlPanel::buildPictureButtons() {
    namespace pictures = button_pictures;
    // Each call returns its own lambda with the direction and kind fixed, so every button emits
    // its own arguments.
    const auto shift = [this](ShiftDirection direction, ShiftKind kind) {
        return [this, direction, kind] { emit shiftRequested(direction, kind); };
    };
    const auto copy = [this](CopyDirection direction) {
        return [this, direction] { emit copyRequested(direction); };
    };
    connect(pictureButton(464, 32, pictures::shiftRight(), "1 Feld nach rechts verschieben",
                          "SpeedButton1"),
            &QToolButton::clicked, this, shift(ShiftDirection::Right, ShiftKind::Shift));
    connect(pictureButton(496, 32, pictures::rotateRight(), "1 Feld nach rechts rotieren",
                          "SpeedButton2"),
            &QToolButton::clicked, this, shift(ShiftDirection::Right, ShiftKind::Rotate));
    connect(pictureButton(464, 64, pictures::shiftLeft(), "1 Feld nach links verschieben",
                          "SpeedButton4"),
            &QToolButton::clicked, this, shift(ShiftDirection::Left, ShiftKind::Shift));
    connect(
        pictureButton(496, 64, pictures::rotateLeft(), " Feld nach links rotieren", "SpeedButton5"),
        &QToolButton::clicked, this, shift(ShiftDirection::Left, ShiftKind::Rotate));
    connect(pictureButton(568, 32, pictures::copyDown(),
                          "aktuelle Zeile in die darunter liegende Zeile kopieren", "SpeedButton3"),
            &QToolButton::clicked, this, copy(CopyDirection::Down));
    connect(pictureButton(568, 64, pictures::copyUp(),
                          "aktuelle Zeile in die darüber liegende Zeile kopieren", "SpeedButton6"),
            &QToolButton::clicked, this, copy(CopyDirection::Up));
    // The colour button gets no tooltip, because pictureButton skips a null hint.
    connect(pictureButton(656, 32, pictures::colourSquares(), nullptr, "SpeedButton7"),
            &QToolButton::clicked, this, &ControlPanel::colourRequested);
}

QToolButton* ControlPanel::pictureButton(int left, int top, const QIcon& picture, const char* hint,
                                         const char* objectName) {
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(objectName));
    button->setGeometry(left, top, kPictureButtonSize, kPictureButtonSize);
    button->setIcon(picture);
    // The 20 px picture sits inside a 25 px button.
    button->setIconSize(QSize(button_pictures::kSize, button_pictures::kSize));
    button->setAutoRaise(true);
    // With NoFocus, clicking a picture button leaves the keyboard where it was.
    button->setFocusPolicy(Qt::NoFocus);
    if (hint) button->setToolTip(QString::fromUtf8(hint));
    return button;
}

void ControlPanel::showCounts(int steps, int channels) {
    // Both fields are given the document's current counts.
    stepCountField_->show(steps);
    channelCountField_->show(channels);
}

void ControlPanel::comeUp() {
    stepCountField_->comeUp();
    channelCountField_->comeUp();
}

// True only for the load and save buttons; null gives false.
bool ControlPanel::isKeyboardButton(const QWidget* widget) const {
    return widget && (widget == loadButton_ || widget == saveButton_);
}

bool ControlPanel::isCountField(const QWidget* widget) const {
    // Only the fields' edits count, not their spins or captions.
    return widget && (widget == stepCountField_->edit() || widget == channelCountField_->edit());
}
