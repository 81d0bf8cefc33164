#pragma once

#include <QObject>
#include <QString>
#include <vector>

class MusicTransport;

// What the window knows of the animation's music once it is read: its length, its waveform as
// peaks, its tempo and its beats. The music's owner fills it; the preview and the timeline show
// it. Empty while there is no music or it is still being read.
class MusicState : public QObject {
    Q_OBJECT
public:
    // The loudest sample of a span of the music, 0 to 1, for `seconds` of music each.
    struct Peaks {
        double seconds = 0;
        std::vector<float> values;
    };

    explicit MusicState(QObject* parent = nullptr);

    [[nodiscard]] bool hasMusic() const noexcept { return !name_.isEmpty(); }
    // The file's name as the user reads it ("lied.mp3"); empty without music.
    [[nodiscard]] const QString& name() const noexcept { return name_; }
    [[nodiscard]] double lengthSeconds() const noexcept { return length_; }
    [[nodiscard]] const Peaks& peaks() const noexcept { return peaks_; }
    // Beats per minute, 0 while unknown.
    [[nodiscard]] double tempo() const noexcept { return tempo_; }
    // Seconds from the music's start, ascending; empty while unknown.
    [[nodiscard]] const std::vector<double>& beats() const noexcept { return beats_; }

    void setMusic(const QString& name, double lengthSeconds);
    void setPeaks(Peaks peaks);
    void setBeats(double tempo, std::vector<double> beats);
    void clear();

    // What plays the music while the preview plays; none without music.
    [[nodiscard]] MusicTransport* transport() const noexcept { return transport_; }
    void setTransport(MusicTransport* transport) { transport_ = transport; }
    // What the music's owner says of it ("Keine Tonausgabe"); empty when all is well.
    [[nodiscard]] const QString& status() const noexcept { return status_; }
    void setStatus(const QString& status);
    // How far reading or analysing the music has got, 0 ... 100; -1 while nothing runs.
    [[nodiscard]] int progress() const noexcept { return progress_; }
    void setProgress(int percent);
    // The user asks to stop the reading or analysing under way.
    void requestCancel() { emit cancelRequested(); }
    // A beat tapped while step `step` plays, `seconds` from the start of step 1.
    void tap(int step, double seconds) { emit tapped(step, seconds); }

signals:
    void musicChanged();
    void peaksChanged();
    void beatsChanged();
    void statusChanged();
    void progressChanged(int percent);
    void cancelRequested();
    void tapped(int step, double seconds);

private:
    QString name_;
    double length_ = 0;
    Peaks peaks_;
    double tempo_ = 0;
    std::vector<double> beats_;
    MusicTransport* transport_ = nullptr;
    QString status_;
    int progress_ = -1;
};
