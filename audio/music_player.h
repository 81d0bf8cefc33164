#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QAudioOutput;
class QMediaPlayer;

// Plays the music through the machine's sound output. Where there is none (no output device, or
// the player fails), a clock runs as the music would, so everything but hearing goes on the same:
// the position is where the music would be.
class MusicPlayer : public QObject {
    Q_OBJECT
public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<std::int64_t()>;
    enum class Output { Sound, Silent };

    // `output` Sound tries the sound output and falls back to the clock where there is none.
    explicit MusicPlayer(Output output = Output::Sound, QObject* parent = nullptr);
    ~MusicPlayer() override;

    void setClock(Clock clock);
    // The file to play and how long it lasts; an empty path: nothing to play.
    void setSource(const QString& path, double lengthSeconds);
    void play(double fromSeconds, double rate);
    void pause();
    [[nodiscard]] bool playing() const noexcept { return playing_; }
    // Seconds from the music's start: where the sound is, or where it would be. Past the music's
    // end the position goes on, so what plays along does too.
    [[nodiscard]] double position() const;
    [[nodiscard]] Output output() const noexcept { return output_; }
    // "Keine Tonausgabe" without sound, else empty.
    [[nodiscard]] QString status() const;

    // From now on the music goes on the clock, as where there is no sound output.
    void silence();

signals:
    void statusChanged();

private:
    void openOutput();
    [[nodiscard]] double clockPosition() const;
    [[nodiscard]] double clockSeconds() const;

    Output output_;
    Clock clock_;
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QString path_;
    double length_ = 0;
    bool playing_ = false;
    double origin_ = 0;
    double rate_ = 1;
    double startedAt_ = 0;
    mutable double reported_ = -1;
    mutable double reportedAt_ = 0;
};
