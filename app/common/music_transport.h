#pragma once

// What plays the music along with the preview. The preview tells it where to play from and how
// fast, and its lights follow the position it reports, so they stay with what is heard.
class MusicTransport {
public:
    virtual ~MusicTransport() = default;
    // Plays from `fromSeconds` of the music at `rate` (1 is the music's own speed).
    virtual void play(double fromSeconds, double rate) = 0;
    virtual void pause() = 0;
    // Seconds from the music's start: where it is heard now, or would be without a sound output.
    [[nodiscard]] virtual double position() const = 0;
};
