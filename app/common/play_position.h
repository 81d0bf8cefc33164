#pragma once

#include <QObject>

// Where the preview's playback is in the animation's time, in seconds from the start of step 1,
// while it plays; the views that draw time (the timeline) show it as a line. The preview sets it
// at every frame it shows and stops it when it pauses or closes.
class PlayPosition : public QObject {
    Q_OBJECT
public:
    explicit PlayPosition(QObject* parent = nullptr);

    [[nodiscard]] bool playing() const noexcept { return playing_; }
    [[nodiscard]] double seconds() const noexcept { return seconds_; }

    void setSeconds(double seconds);
    void stop();

signals:
    void moved(double seconds);
    void stopped();

private:
    bool playing_ = false;
    double seconds_ = 0;
};
