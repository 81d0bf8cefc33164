/*
 * A separate top-level window that shows the lamp values of the grid's current step, or plays the
 * steps back in time. The constructor builds the controls and the lamp field, ties a precise frame
 * timer to showFrame and watches the source's model and selection. Any model change drops the
 * cached Playback, and playback() builds it again when it is needed. While paused, the shown
 * values follow the grid's current step. While playing, showFrame works out the position from the
 * clock, startedAt_ and origin_. Both paths end in display(), which records the shown step and
 * values, updates the label and emits shownValuesChanged.
 */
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
#include "step_document.h"

namespace {

// Size in pixels, applied once by resize at the end of the constructor.
constexpr int kWidth = 560;
constexpr int kHeight = 420;
// Pixels left free between the main window's right frame edge and this window.
constexpr int kGapToMainWindow = 8;

// Milliseconds of the monotonic steady clock, so changes to the wall clock do not move playback;
// setClock can replace it.
std::int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PreviewWindow::PreviewWindow(PreviewSource source, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(std::move(source)), clock_(&steadyMilliseconds) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Vorschau"));
    // Same font as the main window.
    setAttribute(Qt::WA_WindowPropagation);

    auto* layout = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    playButton = new QPushButton(QStringLiteral("Abspielen"), this);
    playButton->setObjectName(QStringLiteral("PlayButton"));
    rewindButton = new QPushButton(QStringLiteral("Zum Anfang"), this);
    rewindButton->setObjectName(QStringLiteral("RewindButton"));
    rgbCheckBox = new QCheckBox(QStringLiteral("RGB"), this);
    rgbCheckBox->setObjectName(QStringLiteral("RgbCheckBox"));
    stepLabel = new QLabel(this);
    stepLabel->setObjectName(QStringLiteral("StepLabel"));
    controls->addWidget(playButton);
    controls->addWidget(rewindButton);
    controls->addWidget(rgbCheckBox);
    controls->addStretch(1);
    controls->addWidget(stepLabel);
    layout->addLayout(controls);

    // The field is resized to the viewport's width, and no horizontal scroll bar is ever shown, so
    // the lamps scroll only vertically.
    auto* lamps = new QScrollArea(this);
    lamps->setObjectName(QStringLiteral("LampScrollArea"));
    lamps->setWidgetResizable(true);
    lamps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lampField = new LampField(lamps);
    lamps->setWidget(lampField);
    layout->addWidget(lamps, 1);
    // An empty column below the lamps that addPanel fills later.
    panels_ = new QVBoxLayout;
    layout->addLayout(panels_);

    frameTimer_ = new QTimer(this);
    frameTimer_->setTimerType(Qt::PreciseTimer);
    // The timer only paces redraws; the played position itself comes from the clock in showFrame.
    frameTimer_->setInterval(int(kFrameMillis));
    connect(frameTimer_, &QTimer::timeout, this, &PreviewWindow::showFrame);
    connect(playButton, &QPushButton::clicked, this, &PreviewWindow::playClicked);
    connect(rewindButton, &QPushButton::clicked, this, &PreviewWindow::rewindClicked);
    connect(rgbCheckBox, &QCheckBox::toggled, this, &PreviewWindow::rgbToggled);
    // From here on, every source change reaches sourceChanged or currentStepChanged.
    watchSource();

    resize(kWidth, kHeight);
    // The window starts paused (state_'s initial value) and shows the current step's values.
    showCurrentStep();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::watchSource() {
    QAbstractItemModel* model = source_.model;
    // All data and structure signals share one handler, because any of them can change the counts
    // or the cells that the cached playback was built from.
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
    // A change of the current cell and a change of the selection both count as a move of the
    // current step.
    const auto moved = [this] { currentStepChanged(); };
    connect(source_.selection, &QItemSelectionModel::currentChanged, this, moved);
    connect(source_.selection, &QItemSelectionModel::selectionChanged, this, moved);
}

void PreviewWindow::addPanel(QWidget* panel) {
    // Reparenting makes this window the panel's owner before the panel is laid out in the column
    // below the lamps.
    panel->setParent(this);
    panels_->addWidget(panel);
}

void PreviewWindow::setClock(Clock clock) { clock_ = std::move(clock); }

void PreviewWindow::placeBeside(const QWidget* mainWindow) {
    const QRect main = mainWindow->frameGeometry();
    // QRect::right() is the last pixel inside, hence the +1; a main window spanning x 0..799 puts
    // this one at x 808.
    QPoint at(main.right() + 1 + kGapToMainWindow, main.top());
    if (const QScreen* screen = mainWindow->screen()) {
        const QRect room = screen->availableGeometry();
        // Keeps the right edge inside the available area, and if the window is wider than the
        // room, the left edge wins. With room 0..1919 and width 560, x 1700 becomes min(1700,
        // 1360) = 1360.
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - width())));
    }
    move(at);
}

void PreviewWindow::sourceChanged() {
    // While playing, the next frame builds a new playback from the changed table.
    playback_.reset();
    // While playing, the timer keeps drawing, so only a paused view is refreshed here.
    if (state_ == PlayState::Paused) showCurrentStep();
}

void PreviewWindow::currentStepChanged() {
    if (state_ == PlayState::Paused) showCurrentStep();
}

// The playback is rebuilt only when none is cached or the step or channel count differs. A
// document with zero steps counts as one step, so the clamp in showCurrentStep always has a valid
// range.
const Playback& PreviewWindow::playback() {
    const StepDocument& document = source_.document;
    const int steps = std::max(1, document.steps());
    const int channels = document.channels();
    if (!playback_ || playback_->steps() != steps || playback_->channels() != channels)
        playback_.emplace(document.table(), steps, channels, kFrameMillis);
    return *playback_;
}

void PreviewWindow::playClicked() {
    if (state_ == PlayState::Playing) {
        pause();
        return;
    }
    // Play starts at the start time of the grid's current step, not where the last playback
    // stopped.
    play(playback().stepStart(source_.currentStep()));
}

void PreviewWindow::rewindClicked() {
    if (state_ == PlayState::Playing) {
        // While playing, rewind restarts at time 0 and keeps playing.
        play(0);
        return;
    }
    selectStep(1);
    // Shown explicitly, because selectStep emits nothing when step 1 is already current.
    showCurrentStep();
}

void PreviewWindow::rgbToggled() {
    lampField->setGrouping(rgbCheckBox->isChecked() ? LampGrouping::Rgb : LampGrouping::Single);
}

void PreviewWindow::play(PlaybackMillis from) {
    // Together these map clock time to playback time: t = origin_ + (now − startedAt_).
    origin_ = from;
    startedAt_ = clock_();
    state_ = PlayState::Playing;
    playButton->setText(QStringLiteral("Pause"));
    frameTimer_->start();
    // The first frame appears at once instead of one interval later.
    showFrame();
}

// The grid follows to the step the playback was showing, so the preview goes on showing it.
void PreviewWindow::pause() {
    // The step is read before stop. It is selected after state_ has become Paused, so the
    // resulting currentStepChanged is not ignored.
    const int step = shownStep_;
    stop();
    selectStep(step);
    showCurrentStep();
}

void PreviewWindow::stop() {
    frameTimer_->stop();
    state_ = PlayState::Paused;
    playButton->setText(QStringLiteral("Abspielen"));
}

void PreviewWindow::showFrame() {
    // The position comes from the clock, not from the number of frames shown, and falls on the
    // frame grid, so a step without time is shown in exactly one frame.
    const std::int64_t elapsed = std::max<std::int64_t>(0, clock_() - startedAt_);
    // Negative elapsed time counts as 0. The integer division snaps t down to the frame grid: with
    // 40 ms frames, 95 ms elapsed gives origin_ + 80.
    const PlaybackMillis t = origin_ + elapsed / kFrameMillis * kFrameMillis;
    const Playback& played = playback();
    // frame_ is reused from frame to frame; the resize gives it exactly one byte per channel
    // before it is filled.
    frame_.resize(std::size_t(played.channels()));
    played.valuesAt(t, frame_);
    // The step the position falls in is kept as shownStep_, which pause later selects in the grid.
    display(played.positionAt(t).step, frame_);
}

void PreviewWindow::showCurrentStep() {
    const Playback& steps = playback();
    // Clamped to 1..steps, so an out-of-range current step shows the first or the last step.
    const int step = std::clamp(source_.currentStep(), 1, steps.steps());
    frame_.resize(std::size_t(steps.channels()));
    steps.stepValues(step, frame_);
    display(step, frame_);
}

void PreviewWindow::display(int step, std::span<const std::uint8_t> values) {
    shownStep_ = step;
    // shown_ keeps the values last displayed, apart from the working buffer frame_.
    shown_.assign(values.begin(), values.end());
    lampField->setValues(shown_);
    // The total is the playback's step count, which is at least 1.
    stepLabel->setText(QStringLiteral("Schritt %1 von %2").arg(step).arg(playback().steps()));
    emit shownValuesChanged();
}

// Moves the grid to row step−1, keeping the current column, or column 0 when there is no current
// cell. An out-of-range step gives an invalid index, and then nothing happens; selecting the
// already current cell is skipped too, so no signal fires.
void PreviewWindow::selectStep(int step) {
    QItemSelectionModel* selection = source_.selection;
    const QModelIndex current = selection->currentIndex();
    const QModelIndex target =
        source_.model->index(step - 1, current.isValid() ? current.column() : 0);
    if (target.isValid() && target != current)
        selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    // Closing while playing stops the timer and leaves the window on the grid's current step.
    if (state_ == PlayState::Playing) {
        stop();
        showCurrentStep();
    }
    QWidget::closeEvent(event);
}
