/*
 * Stores what is known of the music and emits a matching signal for each change. setMusic,
 * setPeaks and setBeats emit every time, even for equal values, while setStatus and setProgress
 * emit only on a real change. clear() empties the music's facts and emits all three music signals,
 * but leaves transport, status and progress as they are.
 */
#include "app/common/music_state.h"

#include <utility>

MusicState::MusicState(QObject* parent) : QObject(parent) {}

void MusicState::setMusic(const QString& name, double lengthSeconds) {
    name_ = name;
    length_ = lengthSeconds;
    emit musicChanged();
}

void MusicState::setPeaks(Peaks peaks) {
    peaks_ = std::move(peaks);
    emit peaksChanged();
}

void MusicState::setBeats(double tempo, std::vector<double> beats) {
    tempo_ = tempo;
    beats_ = std::move(beats);
    emit beatsChanged();
}

void MusicState::clear() {
    name_.clear();
    length_ = 0;
    peaks_ = {};
    tempo_ = 0;
    beats_.clear();
    emit musicChanged();
    emit peaksChanged();
    emit beatsChanged();
}

void MusicState::setStatus(const QString& status) {
    if (status == status_) return;
    status_ = status;
    emit statusChanged();
}

void MusicState::setProgress(int percent) {
    // A return to -1 after 100 counts as a change and is emitted.
    if (percent == progress_) return;
    progress_ = percent;
    emit progressChanged(percent);
}
