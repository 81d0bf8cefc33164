/*
 * Builds a check box, a universe field and a status line around a DmxOutput that owns the given
 * frame sink. Switching on publishes the provider's current frame and then starts a precise timer.
 * The timer republishes the provider's frame once per output frame period until the box is
 * unchecked. The universe field passes each new value to the output, and every step refreshes the
 * status line. Closing the surrounding window or dock unchecks the box, and quitting the
 * application closes the output.
 */
#include "app/preview/dmx_output_panel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <chrono>
#include <utility>

#include "app/preview/closing_frame.h"
#include "dmx/dmx_output.h"
#include "dmx/frame_sink.h"

namespace {

// The timer takes its period from a default OutputTiming, so it publishes at the output's own
// frame rate.
constexpr std::chrono::milliseconds kFramePeriod = OutputTiming{}.framePeriod;

}  // namespace

DmxOutputPanel::DmxOutputPanel(FrameProvider provider, std::unique_ptr<FrameSink> sink,
                               QWidget* parent)
    : QWidget(parent),
      provider_(std::move(provider)),
      output_(std::make_unique<DmxOutput>(std::move(sink))),
      frameTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("dmxOutputPanel"));
    dmxOutputCheck = new QCheckBox(QStringLiteral("DMX-Ausgabe"), this);
    dmxOutputCheck->setObjectName(QStringLiteral("dmxOutputCheck"));
    universeLabel = new QLabel(QStringLiteral("Universum"), this);
    universeLabel->setObjectName(QStringLiteral("universeLabel"));
    universeField = new QSpinBox(this);
    universeField->setObjectName(QStringLiteral("universeField"));
    universeField->setRange(kMinUniverse, kMaxUniverse);
    universeField->setValue(kInitialUniverse);
    universeLabel->setBuddy(universeField);
    dmxStatusLabel = new QLabel(this);
    dmxStatusLabel->setObjectName(QStringLiteral("dmxStatusLabel"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(dmxOutputCheck);
    row->addSpacing(12);
    row->addWidget(universeLabel);
    row->addWidget(universeField);
    row->addSpacing(12);
    row->addWidget(dmxStatusLabel, 1);

    // A precise timer keeps the frame period to the millisecond rather than letting Qt coarsen it.
    frameTimer_->setTimerType(Qt::PreciseTimer);
    frameTimer_->setInterval(kFramePeriod);
    connect(dmxOutputCheck, &QCheckBox::toggled, this, &DmxOutputPanel::dmxOutputCheckToggled);
    connect(universeField, &QSpinBox::valueChanged, this, &DmxOutputPanel::universeFieldChanged);
    connect(frameTimer_, &QTimer::timeout, this, &DmxOutputPanel::frameTimerTimeout);
    // A window that nobody deletes at the end would leave its lamps lit.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { output_->close(); });
}

// The output's own end sends the frame of zeros.
DmxOutputPanel::~DmxOutputPanel() = default;

// A closed window or dock is only hidden unless its owner deletes it; its lamps go dark either way.
void DmxOutputPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The frame is looked up again on each show, and the former frame stops being watched, so only
    // closing the current window or dock darkens the output.
    QWidget* frame = closingFrame(this);
    if (watchedWindow_ == frame) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = frame;
    watchedWindow_->installEventFilter(this);
}

bool DmxOutputPanel::eventFilter(QObject* watched, QEvent* event) {
    // Unchecking emits toggled, which stops the timer and switches the output off. The close event
    // still goes on.
    if (watched == watchedWindow_ && event->type() == QEvent::Close) {
        dmxOutputCheck->setChecked(false);
    }
    return QWidget::eventFilter(watched, event);
}

void DmxOutputPanel::dmxOutputCheckToggled(bool checked) {
    if (checked) {
        // The current frame is published before switching on, so the output has the present look
        // at once rather than after the first tick.
        output_->publish(provider_.frame());
        output_->setSwitch(OutputSwitch::On);
        frameTimer_->start();
    } else {
        // The timer stops first, so no frame is published once the output is off.
        frameTimer_->stop();
        output_->setSwitch(OutputSwitch::Off);
    }
    showStatus();
}

void DmxOutputPanel::universeFieldChanged(int universe) {
    output_->setUniverse(universe);
    showStatus();
}

void DmxOutputPanel::frameTimerTimeout() {
    // The provider is asked again on every tick, so edits reach the lamps within one frame period.
    output_->publish(provider_.frame());
    showStatus();
}

void DmxOutputPanel::showStatus() {
    const QString text = statusText(output_->status());
    // The label is only set when its text differs, since this runs on every frame.
    if (dmxStatusLabel->text() != text) dmxStatusLabel->setText(text);
}

// Off and Connecting give an empty status line.
QString DmxOutputPanel::statusText(OutputStatus status) const {
    switch (status) {
        case OutputStatus::Sending:
            return QStringLiteral("Ausgabe an Universum %1").arg(output_->universe());
        case OutputStatus::NoConnection:
            return QStringLiteral("Keine Verbindung zum DMX-Dienst (olad)");
        case OutputStatus::Off:
        case OutputStatus::Connecting:
            break;
    }
    return {};
}
