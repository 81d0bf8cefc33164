#include "audio/music_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <algorithm>
#include <chrono>

namespace {

constexpr double kMillisPerSecond = 1000.0;
// A player that was just told to play from a place may still report where it was.
constexpr double kSeekSlackSeconds = 0.2;
constexpr double kLongestStepSeconds = 0.25;

std::int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

MusicPlayer::MusicPlayer(Output output, QObject* parent)
    : QObject(parent), output_(output), clock_(&steadyMilliseconds) {}

// The sound system is asked for its outputs only once there is music: where no sound server
// answers, asking can take as long as the session bus lets it wait.
void MusicPlayer::openOutput() {
    if (output_ == Output::Silent || player_) return;
    if (QMediaDevices::audioOutputs().isEmpty()) {
        output_ = Output::Silent;
        emit statusChanged();
        return;
    }
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    player_->setAudioOutput(audio_);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] { silence(); });
}

MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::setClock(Clock clock) { clock_ = std::move(clock); }

void MusicPlayer::setSource(const QString& path, double lengthSeconds) {
    pause();
    path_ = path;
    length_ = lengthSeconds;
    if (!path.isEmpty()) openOutput();
    if (player_) player_->setSource(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
}

void MusicPlayer::play(double fromSeconds, double rate) {
    origin_ = std::max(0.0, fromSeconds);
    rate_ = rate > 0 ? rate : 1;
    startedAt_ = clockSeconds();
    playing_ = true;
    if (!player_ || path_.isEmpty()) return;
    player_->setPlaybackRate(rate_);
    if (origin_ < length_) {
        player_->setPosition(qint64(origin_ * kMillisPerSecond));
        player_->play();
    } else {
        player_->pause();
    }
}

void MusicPlayer::pause() {
    if (playing_) origin_ = position();
    playing_ = false;
    if (player_) player_->pause();
}

double MusicPlayer::position() const {
    if (!playing_) return origin_;
    const double clocked = clockPosition();
    if (!player_ || path_.isEmpty() || clocked >= length_) return clocked;
    if (player_->playbackState() != QMediaPlayer::PlayingState) return origin_;
    const double played = double(player_->position()) / kMillisPerSecond;
    if (played < origin_ - kSeekSlackSeconds) return origin_;
    // The player tells its position in steps of its own; between them the sound goes on.
    const double now = clockSeconds();
    if (played != reported_) {
        reported_ = played;
        reportedAt_ = now;
    }
    return played + std::min(now - reportedAt_, kLongestStepSeconds) * rate_;
}

QString MusicPlayer::status() const {
    return output_ == Output::Silent ? QStringLiteral("Keine Tonausgabe") : QString();
}

// The sound failed: the music goes on from where it is, on the clock.
void MusicPlayer::silence() {
    if (output_ == Output::Silent) return;
    const double at = position();
    output_ = Output::Silent;
    if (player_) player_->deleteLater();
    player_ = nullptr;
    if (playing_) {
        origin_ = at;
        startedAt_ = clockSeconds();
    }
    emit statusChanged();
}

double MusicPlayer::clockPosition() const {
    return origin_ + (clockSeconds() - startedAt_) * rate_;
}

double MusicPlayer::clockSeconds() const { return double(clock_()) / kMillisPerSecond; }
