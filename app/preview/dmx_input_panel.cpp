/*
 * Builds a check box, a universe field, a status line and two take buttons around a DmxInput that
 * owns the given frame source. Both the check box and the field go through follow(), which sets
 * the input's universe and switch and runs the status timer only while the box is checked. Every
 * 100 ms, showStatus() updates the line and enables the buttons only while frames arrive and the
 * universe is not refused. A button hands the input's last frame to the host's Take. Closing the
 * surrounding window or dock unchecks the box, and quitting the application closes the input.
 */
#include "app/preview/dmx_input_panel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <chrono>
#include <utility>

#include "app/preview/closing_frame.h"
#include "dmx/dmx_input.h"
#include "dmx/frame_source.h"

namespace {

using namespace std::chrono_literals;

// How often the status line and the buttons look at what arrives.
constexpr auto kStatusPeriod = 100ms;

}  // namespace

DmxInputPanel::DmxInputPanel(Take take, std::unique_ptr<FrameSource> source, QWidget* parent)
    : QWidget(parent),
      take_(std::move(take)),
      input_(std::make_unique<DmxInput>(std::move(source))),
      statusTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("dmxInputPanel"));
    dmxInputCheck = new QCheckBox(QStringLiteral("DMX-Eingang"), this);
    dmxInputCheck->setObjectName(QStringLiteral("dmxInputCheck"));
    inputUniverseLabel = new QLabel(QStringLiteral("Universum"), this);
    inputUniverseLabel->setObjectName(QStringLiteral("inputUniverseLabel"));
    inputUniverseField = new QSpinBox(this);
    inputUniverseField->setObjectName(QStringLiteral("inputUniverseField"));
    inputUniverseField->setRange(kMinUniverse, kMaxUniverse);
    inputUniverseField->setValue(kInitialInputUniverse);
    inputUniverseLabel->setBuddy(inputUniverseField);
    dmxInputStatusLabel = new QLabel(this);
    dmxInputStatusLabel->setObjectName(QStringLiteral("dmxInputStatusLabel"));
    dmxInputStatusLabel->setWordWrap(true);
    takeIntoStepButton = new QPushButton(QString::fromUtf8("In den Schritt übernehmen"), this);
    takeIntoStepButton->setObjectName(QStringLiteral("takeIntoStepButton"));
    insertAsStepButton = new QPushButton(QString::fromUtf8("Als neuen Schritt einfügen"), this);
    insertAsStepButton->setObjectName(QStringLiteral("insertAsStepButton"));
    // The field got its value before any signal was connected, so follow() never ran and the input
    // is given the starting universe here directly.
    input_->setUniverse(kInitialInputUniverse);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* listen = new QHBoxLayout;
    listen->addWidget(dmxInputCheck);
    listen->addSpacing(12);
    listen->addWidget(inputUniverseLabel);
    listen->addWidget(inputUniverseField);
    listen->addSpacing(12);
    listen->addWidget(dmxInputStatusLabel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(takeIntoStepButton);
    buttons->addWidget(insertAsStepButton);
    buttons->addStretch(1);
    layout->addLayout(listen, 0, 0);
    layout->addLayout(buttons, 1, 0);

    statusTimer_->setInterval(kStatusPeriod);
    connect(dmxInputCheck, &QCheckBox::toggled, this, [this] { follow(); });
    connect(inputUniverseField, &QSpinBox::valueChanged, this, [this] { follow(); });
    connect(statusTimer_, &QTimer::timeout, this, [this] { showStatus(); });
    connect(takeIntoStepButton, &QPushButton::clicked, this,
            [this] { takeClicked(FrameUse::IntoStep); });
    connect(insertAsStepButton, &QPushButton::clicked, this,
            [this] { takeClicked(FrameUse::AsNewStep); });
    // Quitting closes the input even when the panel itself is never destroyed.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { input_->close(); });
    // The first status fills the line and sets the buttons before the timer, which is not running
    // yet, ever fires.
    showStatus();
}

DmxInputPanel::~DmxInputPanel() = default;

// A closed window or dock is only hidden unless its owner deletes it; it stops listening either
// way.
void DmxInputPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The frame is looked up again on each show, since the panel may have been moved into another
    // dock or window between shows.
    QWidget* frame = closingFrame(this);
    if (watchedWindow_ == frame) return;
    // The former frame stops being watched, so closing it no longer switches the input off.
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = frame;
    // closingFrame of a non-null widget is never null, because a widget without a parent counts as
    // a window.
    watchedWindow_->installEventFilter(this);
}

// Unchecking emits toggled, which runs follow() and switches the input off. The event still passes
// on, so the close itself goes ahead.
bool DmxInputPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Close) {
        dmxInputCheck->setChecked(false);
    }
    return QWidget::eventFilter(watched, event);
}

// follow() runs at once so that an input now on the output's universe stops listening right away.
void DmxInputPanel::setOutputUniverse(int universe) {
    outputUniverse_ = universe;
    follow();
}

// Refusal needs all three conditions. For example, output 1 and input 1 with the box checked is
// refused, while an unchecked box never is, so no warning shows while idle.
bool DmxInputPanel::refused() const {
    return dmxInputCheck->isChecked() && outputUniverse_ &&
           inputUniverseField->value() == *outputUniverse_;
}

// The input listens while it is switched on and not refused.
void DmxInputPanel::follow() {
    // The universe is set even while switched off, so the input always has the field's value when
    // the status names it.
    input_->setUniverse(inputUniverseField->value());
    const bool listening = dmxInputCheck->isChecked() && !refused();
    input_->setSwitch(listening ? InputSwitch::On : InputSwitch::Off);
    // The timer keeps running while refused, so the refusal text stays and clears as soon as
    // either universe changes.
    if (dmxInputCheck->isChecked()) {
        statusTimer_->start();
    } else {
        statusTimer_->stop();
    }
    showStatus();
}

void DmxInputPanel::takeClicked(FrameUse use) {
    // Nothing is taken while refused, nor before any frame has arrived.
    if (refused()) return;
    const std::optional<DmxFrame> frame = input_->lastFrame();
    if (frame) take_(*frame, use);
}

void DmxInputPanel::showStatus() {
    const QString text =
        refused() ? QString::fromUtf8("Eingang und Ausgabe dürfen nicht dasselbe Universum sein.")
                  : statusText(input_->status());
    // The text is only set when it differs, since this runs on every timer tick.
    if (dmxInputStatusLabel->text() != text) dmxInputStatusLabel->setText(text);
    const bool frameThere = !refused() && input_->status() == InputStatus::Receiving;
    takeIntoStepButton->setEnabled(frameThere);
    insertAsStepButton->setEnabled(frameThere);
}

// Off and Connecting fall through to an empty status line.
QString DmxInputPanel::statusText(InputStatus status) const {
    switch (status) {
        case InputStatus::Receiving:
            return QStringLiteral("Empfang von Universum %1").arg(input_->universe());
        case InputStatus::Listening:
            return QStringLiteral("Noch keine Werte empfangen");
        case InputStatus::NoConnection:
            return QStringLiteral("Keine Verbindung zum DMX-Dienst (olad)");
        case InputStatus::Off:
        case InputStatus::Connecting:
            break;
    }
    return {};
}
