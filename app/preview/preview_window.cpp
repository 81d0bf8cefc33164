/*
 * Builds the preview's controls and lights its lamps from the document, either for the grid's
 * current step while paused or from a running playback. playback() and loop() are caches: a
 * Playback made from the document's table, and a PlaybackLoop over playedSpan() at the tempo
 * field's value, each rebuilt whenever its inputs differ. While playing, a precise timer calls
 * showFrame() every frame, which takes the position from the music's transport when there is one
 * and otherwise from run_ and the clock. display() is the one place that sets the shown step and
 * values, the labels and the waveform's span, and emits shownValuesChanged().
 */
#include "app/preview/preview_window.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "app/common/current_step.h"
#include "app/common/music_state.h"
#include "app/common/music_transport.h"
#include "app/common/play_position.h"
#include "app/preview/lamp_field.h"
#include "app/preview/music_bar.h"
#include "app/preview/waveform_view.h"
#include "table/step_document.h"

namespace {

constexpr int kControlGap = 12;
constexpr int kCaptionSlack = 3;
constexpr PlaybackMillis kMillisPerSecond = 1000;

// "m:ss,t", the minutes as many as there are.
QString clockText(PlaybackMillis time) {
    // Counts in tenths: 42 tenths give "0:04,2", 6125 tenths "10:12,5".
    const PlaybackMillis tenths = time / kMillisPerTenth;
    return QStringLiteral("%1:%2,%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

std::int64_t steadyMilliseconds() {
    using namespace std::chrono;
    // A steady clock, so changes to the system time do not jump the playback.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PreviewWindow::PreviewWindow(PreviewSource source, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), clock_(&steadyMilliseconds) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Vorschau"));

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
    timeLabel = new QLabel(this);
    timeLabel->setObjectName(QStringLiteral("TimeLabel"));
    controls->addWidget(playButton);
    controls->addWidget(rewindButton);
    controls->addWidget(rgbCheckBox);
    controls->addStretch(1);
    // One line with the step label, the time label's text starting with the space between.
    auto* stepLine = new QHBoxLayout;
    // No spacing: the time label's text begins with its own separator.
    stepLine->setSpacing(0);
    stepLine->addWidget(stepLabel);
    stepLine->addWidget(timeLabel);
    controls->addLayout(stepLine);
    layout->addLayout(controls);

    auto* timing = new QHBoxLayout;
    auto* tempoLabel = new QLabel(this);
    tempoLabel->setObjectName(QStringLiteral("TempoLabel"));
    tempoField = new QSpinBox(this);
    tempoField->setObjectName(QStringLiteral("TempoField"));
    tempoField->setRange(kMinTempo, kMaxTempo);
    tempoField->setValue(kNormalTempo);
    tempoField->setSuffix(QStringLiteral(" %"));
    tempoLabel->setText(QStringLiteral("&Tempo"));
    tempoLabel->setBuddy(tempoField);
    // Drawn with its mnemonic, the caption comes out a little wider than it measures.
    tempoLabel->setMinimumWidth(tempoLabel->sizeHint().width() + kCaptionSlack);
    loopCheckBox = new QCheckBox(QStringLiteral("Auswahl wiederholen"), this);
    loopCheckBox->setObjectName(QStringLiteral("LoopCheckBox"));
    timing->addWidget(tempoLabel);
    timing->addWidget(tempoField);
    timing->addSpacing(kControlGap);
    timing->addWidget(loopCheckBox);
    timing->addStretch(1);
    layout->addLayout(timing);
    // The bar and its tap and offset wiring exist only when the source has music; a changed offset
    // goes through loopChanged() to restart the music at the shifted moment.
    if (source_.music) {
        musicBar = new MusicBar(*source_.music, this);
        layout->addWidget(musicBar);
        connect(musicBar->tapButton, &QPushButton::clicked, this, &PreviewWindow::tapBeat);
        connect(musicBar->offsetField, &QSpinBox::valueChanged, this, &PreviewWindow::loopChanged);
        // Music that comes or goes while playing plays along from the moment shown, or stops.
        connect(source_.music, &MusicState::musicChanged, this, [this] {
            // play() restarts the run and the music at the moment shown; with no transport left,
            // playMusic() does nothing and the clock drives the lights.
            if (state_ == PlayState::Playing) play(shownTicks_);
        });
    }

    auto* lamps = new QScrollArea(this);
    lamps->setObjectName(QStringLiteral("LampScrollArea"));
    lamps->setWidgetResizable(true);
    lamps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lampField = new LampField(lamps);
    lamps->setWidget(lampField);
    layout->addWidget(lamps, 1);
    panels_ = new QVBoxLayout;
    layout->addLayout(panels_);

    frameTimer_ = new QTimer(this);
    frameTimer_->setTimerType(Qt::PreciseTimer);
    frameTimer_->setInterval(int(kFrameMillis));
    connect(frameTimer_, &QTimer::timeout, this, &PreviewWindow::showFrame);
    connect(playButton, &QPushButton::clicked, this, &PreviewWindow::playClicked);
    connect(rewindButton, &QPushButton::clicked, this, &PreviewWindow::rewindClicked);
    connect(rgbCheckBox, &QCheckBox::toggled, this, &PreviewWindow::rgbToggled);
    connect(tempoField, &QSpinBox::valueChanged, this, &PreviewWindow::loopChanged);
    connect(loopCheckBox, &QCheckBox::toggled, this, &PreviewWindow::loopChanged);
    // showCurrentStep() here builds the first Playback and PlaybackLoop, so the labels show at
    // once.
    watchSource();

    showCurrentStep();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::watchSource() {
    QAbstractItemModel* model = source_.model;
    // Any change of the model's data, headers, rows, columns or layout counts as a new document.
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
    // A new selection can change the played span while looping, so it is handled as a move of the
    // current step.
    const auto moved = [this] { currentStepChanged(); };
    connect(&source_.currentStep, &CurrentStep::changed, this, moved);
    connect(source_.selection, &QItemSelectionModel::selectionChanged, this, moved);
}

void PreviewWindow::addPanel(QWidget* panel) {
    // Parented to the window, so it goes with it.
    panel->setParent(this);
    panels_->addWidget(panel);
}

void PreviewWindow::setClock(Clock clock) { clock_ = std::move(clock); }

// While playing, the position goes on at the same time of the new table.
void PreviewWindow::sourceChanged() {
    // The loop is dropped with the playback it was made from; run_ stays, so the next frame reads
    // the same clock time in the new loop.
    loop_.reset();
    playback_.reset();
    if (state_ == PlayState::Paused) showCurrentStep();
}

void PreviewWindow::currentStepChanged() {
    if (state_ == PlayState::Paused) {
        showCurrentStep();
    } else if (loop_ && loop_->span() != playedSpan()) {
        loopChanged();
    }
}

StepSpan PreviewWindow::playedSpan() const {
    // An empty document still counts one step, so the span is never empty.
    const int steps = std::max(1, source_.document.steps());
    if (loopCheckBox->isChecked()) {
        const StepSpan selected = source_.selectedSteps();
        // Selecting steps 3 to 40 of 20 plays 3 to 20; a single selected step fails the test below
        // and plays every step.
        const StepSpan span{std::clamp(selected.first, 1, steps),
                            std::clamp(selected.last, 1, steps)};
        if (span.last > span.first) return span;
    }
    return {1, steps};
}

void PreviewWindow::loopChanged() {
    // A loop made now would carry the old tempo or span: dropping it lets the next use rebuild it.
    if (state_ == PlayState::Paused || !loop_) {
        loop_.reset();
        if (state_ == PlayState::Paused) showCurrentStep();
        return;
    }
    // Copied because loop() replaces the loop it refers to.
    const PlaybackLoop before = *loop_;
    if (music()) {
        // With music both the music and the lights restart at the same moment in the new loop;
        // without it, run_ carries the clock-driven run over.
        play(loop().sameMoment(before, shownTicks_));
        return;
    }
    run_.carryOn(before, loop(), clock_());
    showFrame();
}

const Playback& PreviewWindow::playback() {
    const StepDocument& document = source_.document;
    const int steps = std::max(1, document.steps());
    const int channels = document.channels();
    // Also catches a changed step or channel count that came without a model signal.
    if (!playback_ || playback_->steps() != steps || playback_->channels() != channels) {
        loop_.reset();
        playback_.emplace(document.table(), steps, channels, kFrameMillis);
    }
    return *playback_;
}

const PlaybackLoop& PreviewWindow::loop() {
    const Playback& steps = playback();
    const StepSpan span = playedSpan();
    const int tempo = tempoField->value();
    // Rebuilt only when span or tempo differ, so an unchanged loop keeps its state between frames.
    if (!loop_ || loop_->span() != span || loop_->tempo() != tempo)
        loop_.emplace(steps, span, tempo, kFrameMillis);
    return *loop_;
}

void PreviewWindow::playClicked() {
    if (state_ == PlayState::Playing) {
        pause();
        return;
    }
    play(loop().stepStart(source_.currentStep.step()));
}

void PreviewWindow::rewindClicked() {
    if (state_ == PlayState::Playing) {
        // Playing starts over at the span's first step, while paused the grid goes to step 1 of
        // the document.
        play(0);
        return;
    }
    source_.currentStep.setStep(1);
    showCurrentStep();
}

void PreviewWindow::rgbToggled() {
    lampField->setGrouping(rgbCheckBox->isChecked() ? LampGrouping::Rgb : LampGrouping::Single);
}

void PreviewWindow::play(PlaybackTicks from) {
    run_.start(from, clock_());
    playMusic(from);
    // The state turns to Playing before the first frame, so handlers of the signals display()
    // emits see it.
    state_ = PlayState::Playing;
    playButton->setText(QStringLiteral("Pause"));
    frameTimer_->start();
    showFrame();
}

// The current step becomes the one the playback was showing, so the preview goes on showing it.
void PreviewWindow::pause() {
    // Read before stop(), and stop() sets the state to Paused first, so the current step's change
    // signal redisplays it rather than comparing loops.
    const int step = shownStep_;
    stop();
    source_.currentStep.setStep(step);
    showCurrentStep();
}

void PreviewWindow::stop() {
    frameTimer_->stop();
    if (MusicTransport* playing = music()) playing->pause();
    if (source_.playPosition) source_.playPosition->stop();
    state_ = PlayState::Paused;
    playButton->setText(QStringLiteral("Abspielen"));
    // Zero marks that nothing plays.
    markPlayed(0);
}

void PreviewWindow::markPlayed(int step) {
    // Emits only on a change, so at most once per step and not once per frame.
    if (step == playedStep_) return;
    playedStep_ = step;
    emit playedStepChanged(step);
}

void PreviewWindow::showFrame() {
    // The position comes from the clock, not from the number of frames shown, and falls on the
    // frame grid, so a step without time is shown in exactly one frame.
    const PlaybackLoop& played = loop();
    const PlaybackTicks t = music() ? musicTicks() : run_.at(played, clock_());
    shownTicks_ = t;
    // Sized to the channel count before valuesAt() fills it.
    frame_.resize(std::size_t(playback().channels()));
    played.valuesAt(t, frame_);
    const int step = played.positionAt(t).step;
    display(step, frame_, played.fileTimeAt(t));
    markPlayed(step);
    // Both take seconds in the file's time, not in the loop's.
    if (source_.playPosition) source_.playPosition->setSeconds(secondsAt(t));
    if (musicBar) musicBar->waveform->setPosition(secondsAt(t));
}

MusicTransport* PreviewWindow::music() const {
    return source_.music ? source_.music->transport() : nullptr;
}

double PreviewWindow::secondsAt(PlaybackTicks t) {
    const PlaybackLoop& played = loop();
    // The span's file start plus the time into the loop: a span starting at 12,000 ms, 4,200 ms
    // in, gives 16.2 s.
    return double(playback().fileStart(played.span().first) + played.fileTimeAt(t)) /
           double(kMillisPerSecond);
}

void PreviewWindow::playMusic(PlaybackTicks from) {
    MusicTransport* playing = music();
    if (!playing) return;
    // The music starts earlier by the offset, 16.2 s with 200 ms giving 16.0 s, and plays faster
    // or slower in the tempo field's proportion to kNormalTempo.
    playing->play(secondsAt(from) - double(offsetMillis()) / double(kMillisPerSecond),
                  double(tempoField->value()) / kNormalTempo);
}

// The moment of the loop where the music is; past the span's end the music starts the span over,
// as the lights do.
PlaybackTicks PreviewWindow::musicTicks() {
    const PlaybackLoop& played = loop();
    const PlaybackMillis spanStart = playback().fileStart(played.span().first);
    // Heard at 16.0 s with 200 ms offset and the span at 12,000 ms, the lights stand 4,200 ms into
    // the loop.
    const PlaybackMillis heard = std::llround(music()->position() * double(kMillisPerSecond));
    const PlaybackMillis at = heard + offsetMillis() - spanStart;
    // A loop 12,000 ms long heard at 12,300 ms starts over at 300 ms, and the music is sent back
    // there too.
    if (played.fileLength() > 0 && at >= played.fileLength()) {
        const PlaybackTicks again = played.atFileTime(at % played.fileLength());
        playMusic(again);
        return again;
    }
    // Music before the span's start shows its first moment.
    return played.atFileTime(std::max<PlaybackMillis>(0, at));
}

int PreviewWindow::offsetMillis() const { return musicBar ? musicBar->offsetField->value() : 0; }

void PreviewWindow::tapBeat() {
    if (state_ != PlayState::Playing || !source_.music) return;
    // The same source of position as showFrame(), so the tap marks what is being shown.
    const PlaybackTicks t = music() ? musicTicks() : run_.at(loop(), clock_());
    source_.music->tap(loop().positionAt(t).step, secondsAt(t));
}

void PreviewWindow::showSpanOnWaveform() {
    if (!musicBar) return;
    const Playback& steps = playback();
    const PlaybackLoop& played = loop();
    const StepSpan span = played.span();
    std::vector<double> starts;
    // One boundary for each step of the span, first and last included.
    starts.reserve(std::size_t(span.last - span.first + 1));
    for (int step = span.first; step <= span.last; ++step)
        starts.push_back(double(steps.fileStart(step)) / double(kMillisPerSecond));
    const double first = double(steps.fileStart(span.first)) / double(kMillisPerSecond);
    musicBar->waveform->setSpan(
        first, first + double(played.fileLength()) / double(kMillisPerSecond), std::move(starts));
}

void PreviewWindow::showCurrentStep() {
    const Playback& steps = playback();
    // The grid's step may lie past the table's end, after rows are removed.
    const int step = std::clamp(source_.currentStep.step(), 1, steps.steps());
    frame_.resize(std::size_t(steps.channels()));
    steps.stepValues(step, frame_);
    const PlaybackLoop& paused = loop();
    // The time shown is where the step starts in the file.
    display(step, frame_, paused.fileTimeAt(paused.stepStart(step)));
}

void PreviewWindow::display(int step, std::span<const std::uint8_t> values, PlaybackMillis time) {
    shownStep_ = step;
    // Copied, since the values may be frame_, which the next frame overwrites.
    shown_.assign(values.begin(), values.end());
    lampField->setValues(shown_);
    showSpanOnWaveform();
    stepLabel->setText(QStringLiteral("Schritt %1 von %2").arg(step).arg(playback().steps()));
    timeLabel->setText(
        QString::fromUtf8(" – %1 von %2").arg(clockText(time), clockText(loop().fileLength())));
    emit shownValuesChanged();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    // Escape, or the platform's key sequence for closing.
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close)) {
        emit closeRequested();
        return;
    }
    // Only a bare T taps, so T with modifiers still reaches shortcuts.
    if (musicBar && event->key() == Qt::Key_T && event->modifiers() == Qt::NoModifier) {
        tapBeat();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewWindow::stopPlaying() {
    if (state_ != PlayState::Playing) return;
    stop();
    showCurrentStep();
}

// Focus goes to the play button, where Space starts and pauses.
void PreviewWindow::takeKeyboard() { playButton->setFocus(Qt::OtherFocusReason); }
