/*
 * Connects the "Musik" menu and the document's music path to decoding, playback, beat finding and
 * tapping. When the document's path changes, followDocument drops the old state through
 * forgetMusic and starts the decoder. musicRead then gives the decoded music to the player and to
 * the window's music state, which also gets this object as its transport. Beat finding runs on a
 * thread of its own and posts its progress and result back to this object, with a shared cancel
 * flag that stopBeatSearch and the destructor set before they wait for the thread. Taps during
 * playback gather step times in tappedTimes_ and are written as one undo step, which each new tap
 * replaces, until playback stops.
 */
#include "app/music_feature.h"

#include <QAction>
#include <QFileInfo>
#include <QItemSelectionRange>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/common/current_step.h"
#include "app/common/music_state.h"
#include "app/common/play_position.h"
#include "app/dialogs.h"
#include "app/grid/step_grid.h"
#include "app/grid/step_table_model.h"
#include "audio/beat_tracker.h"
#include "audio/decoded_music.h"
#include "audio/music_decoder.h"
#include "audio/music_player.h"
#include "audio/waveform_peaks.h"
#include "table/beat_times.h"
#include "table/playback.h"
#include "table/step_limits.h"
#include "table/step_table.h"
#include "table/value_rules.h"

namespace {

// Playback's fileStart is divided by this to give seconds.
constexpr double kMillisPerSecond = 1000.0;
constexpr double kPercent = 100.0;

QString quoted(const QString& path) { return QString::fromUtf8("„%1“").arg(path); }

// Reads the step's hold and dim cells and converts each with timeValue, hold first and dim second.
StepTime timeOfStep(const StepDocument& document, int step) {
    const StepTable& table = document.table();
    return {timeValue(table.readCell(kHoldCol, step)), timeValue(table.readCell(kDimCol, step))};
}

// Builds a Playback over the whole table with at least one step, so an empty document still gets
// one, and turns the step's start into seconds.
double stepStartSeconds(const StepDocument& document, int step) {
    const Playback steps(document.table(), std::max(1, document.steps()), 0, 1);
    return double(steps.fileStart(step)) / kMillisPerSecond;
}

}  // namespace

// buildMenu has to run before updateActions, which uses the actions it creates. followDocument at
// the end picks up music the document already names.
MusicFeature::MusicFeature(const WindowParts& parts)
    : QObject(&parts.window),
      parts_(parts),
      decoder_(new MusicDecoder(this)),
      player_(new MusicPlayer(MusicPlayer::Output::Sound, this)),
      musicAlive_(&parts.music) {
    setObjectName(QStringLiteral("MusicFeature"));
    buildMenu();
    connect(&parts_.model, &StepTableModel::setupChanged, this, &MusicFeature::followDocument);
    connect(decoder_, &MusicDecoder::progress, &parts_.music, &MusicState::setProgress);
    connect(decoder_, &MusicDecoder::finished, this, &MusicFeature::musicRead);
    connect(decoder_, &MusicDecoder::failed, this, &MusicFeature::musicFailed);
    // A cancelled read only clears the progress and reports the work done, with no warning.
    connect(decoder_, &MusicDecoder::cancelled, this, [this] {
        parts_.music.setProgress(-1);
        emit workDone();
    });
    connect(&parts_.music, &MusicState::cancelRequested, this, &MusicFeature::cancelWork);
    connect(&parts_.music, &MusicState::tapped, this, &MusicFeature::tapped);
    // When playback stops, the tap session ends, so the next tap starts a new undo step instead of
    // replacing the last one.
    connect(&parts_.playPosition, &PlayPosition::stopped, this, [this] {
        tappedTimes_.clear();
        lastTap_.reset();
        tapsInHistory_ = false;
    });
    // A status is shown only while decoded music exists; without it the status stays empty.
    connect(player_, &MusicPlayer::statusChanged, this,
            [this] { parts_.music.setStatus(decoded_ ? player_->status() : QString()); });
    updateActions();
    followDocument();
}

// The window's music state may be gone already: the window's children go in the order they came.
MusicFeature::~MusicFeature() {
    // The thread is told to stop and then joined, because a running QThread must not be deleted.
    if (beatCancel_) beatCancel_->store(true);
    if (beatSearch_) beatSearch_->wait();
    delete beatSearch_;
    // The transport is cleared only if it still points here, so a transport set by someone else is
    // left alone.
    if (musicAlive_ && musicAlive_->transport() == this) musicAlive_->setTransport(nullptr);
}

void MusicFeature::buildMenu() {
    musicMenu = new QMenu(QStringLiteral("&Musik"), &parts_.window);
    musicMenu->setObjectName(QStringLiteral("Musik1"));
    // The menu goes in just before the view menu in the bar.
    parts_.window.menuBar()->insertMenu(parts_.viewMenu.menuAction(), musicMenu);
    // Each action's trigger runs its handler inside parts_.run instead of calling it directly.
    const auto entry = [this](const char* text, const char* name, void (MusicFeature::*handler)()) {
        QAction* action = musicMenu->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this,
                [this, handler] { parts_.run([this, handler] { (this->*handler)(); }); });
        return action;
    };
    loadMusicAction = entry("Musik &laden …", "MusikLaden1", &MusicFeature::loadTriggered);
    removeMusicAction =
        entry("Musik ent&fernen", "MusikEntfernen1", &MusicFeature::removeTriggered);
    musicMenu->addSeparator();
    findBeatAction = entry("Takt &erkennen", "TaktErkennen1", &MusicFeature::findBeatTriggered);
    stepsOnBeatAction = entry("Schritte auf den &Takt …", "SchritteAufDenTakt1",
                              &MusicFeature::stepsOnBeatTriggered);
}

// beatSearch_ stays set until stopBeatSearch, which the search's own result callback calls, so
// busy remains true until the result is handled.
bool MusicFeature::busy() const noexcept { return decoder_->reading() || beatSearch_; }

// Only the document's path changes here, as an absolute path; reading the file is left to
// followDocument.
void MusicFeature::loadTriggered() {
    const std::optional<QString> name = parts_.dialogs.musicFileName(&parts_.window);
    if (!name) return;
    parts_.document.setMusic(QFileInfo(*name).absoluteFilePath().toStdString());
}

// An empty path means no music: followDocument forgets the old music and stops at its empty-path
// check.
void MusicFeature::removeTriggered() { parts_.document.setMusic(std::string()); }

// Whatever changed the document's music (a menu, undo, an animation loaded) is read here.
void MusicFeature::followDocument() {
    const QString path = QString::fromStdString(parts_.document.music());
    // path_ holds the last path followed, so setup changes that leave the music alone do not read
    // the file again.
    if (path == path_) return;
    // The old work is cancelled before path_ changes. A late result for the old path is then
    // dropped by the path checks in musicRead and musicFailed.
    forgetMusic();
    path_ = path;
    updateActions();
    if (path.isEmpty()) return;
    // A missing file is warned about but stays in path_, so "Musik entfernen" remains enabled to
    // remove it.
    if (!QFileInfo(path).isFile()) {
        warn(QString::fromUtf8("Die Musik %1 fehlt. Die Animation läuft ohne Musik.")
                 .arg(quoted(path)));
        return;
    }
    // Progress 0 shows that reading has started; -1 is used everywhere else to mean no progress.
    parts_.music.setProgress(0);
    decoder_->read(path);
}

// Decoder and beat thread are stopped first, then the player source, decoded_ and the transport
// are dropped, so nothing keeps using the old music.
void MusicFeature::forgetMusic() {
    decoder_->cancel();
    stopBeatSearch();
    player_->setSource(QString(), 0);
    decoded_.reset();
    parts_.music.setTransport(nullptr);
    parts_.music.setProgress(-1);
    parts_.music.setStatus(QString());
    if (parts_.music.hasMusic()) parts_.music.clear();
}

// Progress is cleared even for a stale result. A result for a path that is no longer current is
// dropped.
void MusicFeature::musicRead(const QString& path, std::shared_ptr<const DecodedMusic> music) {
    parts_.music.setProgress(-1);
    if (path != path_) return;
    decoded_ = std::move(music);
    player_->setSource(path, decoded_->seconds());
    WaveformPeaks peaks = waveformPeaks(*decoded_);
    parts_.music.setTransport(this);
    parts_.music.setStatus(player_->status());
    parts_.music.setPeaks({peaks.spanSeconds, std::move(peaks.values)});
    parts_.music.setMusic(QFileInfo(path).fileName(), decoded_->seconds());
    updateActions();
    emit workDone();
}

// workDone is emitted even for a stale path, but only a failure of the current path is warned
// about.
void MusicFeature::musicFailed(const QString& path, const QString& reason) {
    parts_.music.setProgress(-1);
    emit workDone();
    if (path != path_) return;
    warn(QString::fromUtf8("Die Musik %1 lässt sich nicht lesen: %2 Die Animation läuft ohne "
                           "Musik.")
             .arg(quoted(path), reason));
}

void MusicFeature::warn(const QString& text) { parts_.dialogs.error(&parts_.window, text); }

// Unlike forgetMusic, this keeps path_ and any music already decoded.
void MusicFeature::cancelWork() {
    decoder_->cancel();
    stopBeatSearch();
    parts_.music.setProgress(-1);
}

// "Musik laden" and "Schritte auf den Takt" are never disabled here. Removing needs only a path,
// even one whose file is missing; finding the beat needs decoded music.
void MusicFeature::updateActions() {
    removeMusicAction->setEnabled(!path_.isEmpty());
    findBeatAction->setEnabled(decoded_ != nullptr);
}

void MusicFeature::findBeatTriggered() {
    if (!decoded_) {
        parts_.dialogs.information(&parts_.window,
                                   QStringLiteral("Zum Takt erkennen erst Musik laden."));
        return;
    }
    // Only one search runs at a time: a running search is stopped and joined before a new one
    // starts.
    stopBeatSearch();
    // Each search gets a fresh flag, because stopBeatSearch leaves the old one set to true.
    beatCancel_ = std::make_shared<std::atomic<bool>>(false);
    parts_.music.setProgress(0);
    // The posted lambdas check self, so a callback that arrives after this object is gone does
    // nothing.
    const QPointer<MusicFeature> self(this);
    // The music is held by its own shared_ptr, so forgetMusic resetting decoded_ cannot free it
    // while the thread reads it.
    beatSearch_ = QThread::create([self, music = decoded_, cancel = beatCancel_, this] {
        // Progress is posted to this object's thread, because the music state must not be touched
        // from the search thread.
        const auto progress = [self, this](int percent) {
            QMetaObject::invokeMethod(this, [self, percent] {
                if (self) self->parts_.music.setProgress(percent);
            });
        };
        std::optional<FoundBeats> found = findBeats(*music, progress, *cancel);
        // A cancelled search posts no result.
        if (cancel->load()) return;
        QMetaObject::invokeMethod(this, [self, found = std::move(found)]() mutable {
            if (!self) return;
            // This joins and deletes the finishing thread and clears beatSearch_, so busy turns
            // false before workDone.
            self->stopBeatSearch();
            if (found) {
                self->parts_.music.setBeats(found->tempo, std::move(found->beats));
            } else {
                self->parts_.dialogs.information(
                    &self->parts_.window,
                    QStringLiteral("In der Musik ist kein Takt zu erkennen."));
            }
            emit self->workDone();
        });
    });
    beatSearch_->start();
}

// Does nothing when no search is running; otherwise it sets the flag, waits, deletes the thread
// and clears the progress.
void MusicFeature::stopBeatSearch() {
    if (!beatSearch_) return;
    if (beatCancel_) beatCancel_->store(true);
    beatSearch_->wait();
    delete beatSearch_;
    beatSearch_ = nullptr;
    parts_.music.setProgress(-1);
}

void MusicFeature::stepsOnBeatTriggered() {
    const std::vector<double>& known = parts_.music.beats();
    const std::optional<OnBeatChoice> choice =
        parts_.dialogs.onBeatChoice(&parts_.window, known.empty());
    if (!choice) return;
    StepDocument& document = parts_.document;
    int first = parts_.currentStep.step();
    int last = first;
    const QItemSelectionRange block = parts_.grid.selectedBlock();
    // A block of two or more rows limits the work to those steps. A single cell or no selection
    // covers every step from 1 to steps(), so the current step read above is always replaced.
    if (block.isValid() && block.bottom() > block.top()) {
        first = StepTableModel::stepOfRow(block.top());
        last = StepTableModel::stepOfRow(block.bottom());
    } else {
        first = 1;
        last = document.steps();
    }
    // Example: with 10 steps and a block on steps 3 to 7, first is 3, last is 7 and count is 5.
    first = std::clamp(first, 1, document.steps());
    last = std::clamp(last, first, document.steps());
    const int count = last - first + 1;
    const double start = stepStartSeconds(document, first);
    std::vector<double> beats;
    std::size_t firstBeat = 0;
    if (known.empty()) {
        // Steady beats begin at the first step's start. One extra beat gives the last step its
        // end: 5 steps at 2 beats each need 11 beats.
        beats = steadyBeats(start, choice->tempo, count * choice->beatsPerStep + 1);
    } else {
        beats = known;
        // Known beats are used as they are, starting from the beat nearest the first step's start.
        firstBeat = nearestBeat(beats, start);
    }
    const std::vector<StepTime> times = timesOnBeats(
        beats, firstBeat, start, count, choice->beatsPerStep, choice->dimPercent / kPercent);
    document.setTimes(first, times, EditKind::OnBeat);
}

// Each tap ends the step being played there; the taps of one playback are one step of the
// history, done again with every tap.
void MusicFeature::tapped(int step, double seconds) {
    StepDocument& document = parts_.document;
    // Taps outside the document's steps are ignored.
    if (step < 1 || step > document.steps()) return;
    // A step directly after the previously tapped one starts at that tap, provided the tap is not
    // later. Example: a tap ends step 3 at 4.2 s and the next ends step 4 at 5.0 s, so step 4 runs
    // from 4.2 to 5.0. Otherwise the step starts where the table puts it.
    const double start = lastTap_ && lastTap_->step == step - 1 && lastTap_->seconds <= seconds
                             ? lastTap_->seconds
                             : stepStartSeconds(document, step);
    // The step keeps the dim time from its table row; only the tap decides where the step ends.
    tappedTimes_[step] = tappedTime(start, seconds, timeOfStep(document, step).dim);
    lastTap_ = Tap{step, seconds};
    const EditStep* previous = document.nextUndo();
    // The previous tapped edit is undone only if this session made it and it is still the latest
    // undo step. All taps are then written again as one edit.
    if (tapsInHistory_ && previous && previous->kind == EditKind::Tapped) document.undo();
    const int first = tappedTimes_.begin()->first;
    const int last = tappedTimes_.rbegin()->first;
    std::vector<StepTime> times;
    // Steps between tapped ones that were not tapped keep their table times, read after the undo
    // above.
    for (int s = first; s <= last; ++s) {
        const auto tappedStep = tappedTimes_.find(s);
        times.push_back(tappedStep != tappedTimes_.end() ? tappedStep->second
                                                         : timeOfStep(document, s));
    }
    document.setTimes(first, times, EditKind::Tapped);
    tapsInHistory_ = true;
    // The beat is moved to the player's position, not to the seconds passed in.
    if (decoded_) moveBeatTo(player_->position());
}

// A tap near a found beat puts the beat where it was heard.
void MusicFeature::moveBeatTo(double heard) {
    std::vector<double> beats = parts_.music.beats();
    // At least two beats are needed to know a gap. The gap is to the next beat, or to the previous
    // beat for the last one.
    if (beats.size() < 2) return;
    const std::size_t nearest = nearestBeat(beats, heard);
    const double gap = nearest + 1 < beats.size() ? beats[nearest + 1] - beats[nearest]
                                                  : beats[nearest] - beats[nearest - 1];
    // Example: with beats at 1.0, 1.5 and 2.0 and a tap heard at 1.6, the gap is 0.5 and the
    // distance is 0.1, which is within 0.25, so the beat at 1.5 moves to 1.6.
    if (std::abs(beats[nearest] - heard) > gap / 2) return;
    beats[nearest] = heard;
    // Sorting keeps the beats in order if the moved beat has passed a neighbour.
    std::sort(beats.begin(), beats.end());
    parts_.music.setBeats(parts_.music.tempo(), std::move(beats));
}

// The preview's transport calls go straight to the player.
void MusicFeature::play(double fromSeconds, double rate) { player_->play(fromSeconds, rate); }

void MusicFeature::pause() { player_->pause(); }

double MusicFeature::position() const { return player_->position(); }
