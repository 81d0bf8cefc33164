/*
 * Keeps the playback time and a playing flag: every new time emits moved, and only the first stop
 * after playing emits stopped.
 */
#include "app/common/play_position.h"

PlayPosition::PlayPosition(QObject* parent) : QObject(parent) {}

void PlayPosition::setSeconds(double seconds) {
    playing_ = true;
    seconds_ = seconds;
    emit moved(seconds);
}

void PlayPosition::stop() {
    if (!playing_) return;
    playing_ = false;
    emit stopped();
}
