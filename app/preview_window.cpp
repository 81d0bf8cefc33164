#include "preview_window.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <utility>

#include "lamp_field.h"

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 420;
constexpr int kGapToMainWindow = 8;

std::int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TPreviewWindow::TPreviewWindow(PreviewSource source, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(std::move(source)), clock_(&steadyMilliseconds) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Vorschau"));
    // Same font as the main window.
    setAttribute(Qt::WA_WindowPropagation);

    auto* layout = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    PlayButton = new QPushButton(QStringLiteral("Abspielen"), this);
    PlayButton->setObjectName(QStringLiteral("PlayButton"));
    RewindButton = new QPushButton(QStringLiteral("Zum Anfang"), this);
    RewindButton->setObjectName(QStringLiteral("RewindButton"));
    RgbCheckBox = new QCheckBox(QStringLiteral("RGB"), this);
    RgbCheckBox->setObjectName(QStringLiteral("RgbCheckBox"));
    StepLabel = new QLabel(this);
    StepLabel->setObjectName(QStringLiteral("StepLabel"));
    controls->addWidget(PlayButton);
    controls->addWidget(RewindButton);
    controls->addWidget(RgbCheckBox);
    controls->addStretch(1);
    controls->addWidget(StepLabel);
    layout->addLayout(controls);

    auto* lamps = new QScrollArea(this);
    lamps->setObjectName(QStringLiteral("LampScrollArea"));
    lamps->setWidgetResizable(true);
    lamps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LampField1 = new LampField(lamps);
    lamps->setWidget(LampField1);
    layout->addWidget(lamps, 1);
    panels_ = new QVBoxLayout;
    layout->addLayout(panels_);

    frameTimer_ = new QTimer(this);
    frameTimer_->setTimerType(Qt::PreciseTimer);
    frameTimer_->setInterval(int(kFrameMillis));
    connect(frameTimer_, &QTimer::timeout, this, &TPreviewWindow::showFrame);
    connect(PlayButton, &QPushButton::clicked, this, &TPreviewWindow::PlayButtonClick);
    connect(RewindButton, &QPushButton::clicked, this, &TPreviewWindow::RewindButtonClick);
    connect(RgbCheckBox, &QCheckBox::toggled, this, &TPreviewWindow::RgbCheckBoxClick);
    watchSource();

    resize(kWidth, kHeight);
    showCurrentStep();
}

TPreviewWindow::~TPreviewWindow() = default;

void TPreviewWindow::watchSource() {
    QAbstractItemModel* model = source_.model;
    const auto changed = [this] { sourceChanged(); };
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::headerDataChanged, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::columnsInserted, this, changed);
    connect(model, &QAbstractItemModel::columnsRemoved, this, changed);
    const auto moved = [this] { currentStepChanged(); };
    connect(source_.selection, &QItemSelectionModel::currentChanged, this, moved);
    connect(source_.selection, &QItemSelectionModel::selectionChanged, this, moved);
}

void TPreviewWindow::addPanel(QWidget* panel) {
    panel->setParent(this);
    panels_->addWidget(panel);
}

void TPreviewWindow::setClock(Clock clock) { clock_ = std::move(clock); }

void TPreviewWindow::placeBeside(const QWidget* mainWindow) {
    const QRect main = mainWindow->frameGeometry();
    QPoint at(main.right() + 1 + kGapToMainWindow, main.top());
    if (const QScreen* screen = mainWindow->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - width())));
    }
    move(at);
}

void TPreviewWindow::sourceChanged() {
    playback_.reset();
    if (state_ == PlayState::Paused) showCurrentStep();
}

void TPreviewWindow::currentStepChanged() {
    if (state_ == PlayState::Paused) showCurrentStep();
}

const Playback& TPreviewWindow::playback() {
    const int steps = std::max(1, source_.steps());
    const int channels = source_.channels();
    if (!playback_ || playback_->steps() != steps || playback_->channels() != channels)
        playback_.emplace(source_.table, steps, channels, kFrameMillis);
    return *playback_;
}

void TPreviewWindow::PlayButtonClick() {
    if (state_ == PlayState::Playing) {
        pause();
        return;
    }
    play(playback().stepStart(source_.currentStep()));
}

void TPreviewWindow::RewindButtonClick() {
    if (state_ == PlayState::Playing) {
        play(0);
        return;
    }
    selectStep(1);
    showCurrentStep();
}

void TPreviewWindow::RgbCheckBoxClick() {
    LampField1->setGrouping(RgbCheckBox->isChecked() ? LampGrouping::Rgb : LampGrouping::Single);
}

void TPreviewWindow::play(PlaybackMillis from) {
    origin_ = from;
    startedAt_ = clock_();
    state_ = PlayState::Playing;
    PlayButton->setText(QStringLiteral("Pause"));
    frameTimer_->start();
    showFrame();
}

// The grid follows to the step the playback was showing, so the preview goes on showing it.
void TPreviewWindow::pause() {
    const int step = shownStep_;
    stop();
    selectStep(step);
    showCurrentStep();
}

void TPreviewWindow::stop() {
    frameTimer_->stop();
    state_ = PlayState::Paused;
    PlayButton->setText(QStringLiteral("Abspielen"));
}

void TPreviewWindow::showFrame() {
    // The position comes from the clock, not from the number of frames shown, and falls on the
    // frame grid, so a step without time is shown in exactly one frame.
    const std::int64_t elapsed = std::max<std::int64_t>(0, clock_() - startedAt_);
    const PlaybackMillis t = origin_ + elapsed / kFrameMillis * kFrameMillis;
    const Playback& played = playback();
    frame_.resize(std::size_t(played.channels()));
    played.valuesAt(t, frame_);
    display(played.positionAt(t).step, frame_);
}

void TPreviewWindow::showCurrentStep() {
    const Playback& steps = playback();
    const int step = std::clamp(source_.currentStep(), 1, steps.steps());
    frame_.resize(std::size_t(steps.channels()));
    steps.stepValues(step, frame_);
    display(step, frame_);
}

void TPreviewWindow::display(int step, std::span<const std::uint8_t> values) {
    shownStep_ = step;
    shown_.assign(values.begin(), values.end());
    LampField1->setValues(shown_);
    StepLabel->setText(QStringLiteral("Schritt %1 von %2").arg(step).arg(playback().steps()));
    emit shownValuesChanged();
}

void TPreviewWindow::selectStep(int step) {
    QItemSelectionModel* selection = source_.selection;
    const QModelIndex current = selection->currentIndex();
    const QModelIndex target =
        source_.model->index(step - 1, current.isValid() ? current.column() : 0);
    if (target.isValid() && target != current)
        selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
}

void TPreviewWindow::closeEvent(QCloseEvent* event) {
    if (state_ == PlayState::Playing) {
        stop();
        showCurrentStep();
    }
    QWidget::closeEvent(event);
}
