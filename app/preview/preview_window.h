#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "app/preview/preview_source.h"
#include "table/playback.h"

class LampField;
class MusicBar;
class MusicTransport;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class QVBoxLayout;

// The preview "Vorschau": the lamps of every channel, lit by the current step of the grid, or by
// the playback while it plays. A widget of its own, which the main window holds in a dock.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<std::int64_t()>;
    static constexpr PlaybackMillis kFrameMillis = 25;

    PreviewWindow(PreviewSource source, QWidget* parent);
    ~PreviewWindow() override;

    enum class PlayState { Paused, Playing };
    [[nodiscard]] PlayState playState() const noexcept { return state_; }
    // The channel values the lamps show now, channels 1 ... channel count.
    [[nodiscard]] std::span<const std::uint8_t> shownValues() const noexcept { return shown_; }
    // The step the preview shows now: the grid's current step, or the step being played.
    [[nodiscard]] int shownStep() const noexcept { return shownStep_; }
    // The steps played: the grid's selected steps in a loop while "Auswahl wiederholen" is checked
    // and more than one is selected, else every step.
    [[nodiscard]] StepSpan playedSpan() const;
    // A panel of its own below the lamps; the window takes it over.
    void addPanel(QWidget* panel);
    void setClock(Clock clock);
    // What closing the preview does: the playback stops and the current step shows again.
    void stopPlaying();
    void takeKeyboard();

    QPushButton* playButton;
    QPushButton* rewindButton;
    QCheckBox* rgbCheckBox;
    QLabel* stepLabel;
    // The position in the loop and its length, in the file's times: " – 0:04,2 von 0:12,0".
    QLabel* timeLabel;
    QSpinBox* tempoField;
    QCheckBox* loopCheckBox;
    LampField* lampField;
    // The music's waveform and controls; only with the window's music.
    MusicBar* musicBar = nullptr;

signals:
    // After every change of shownValues(): a frame while playing, a change of the table or of
    // the current step while not.
    void shownValuesChanged();
    // The step being played while playing, 0 when the playing pauses or stops.
    void playedStepChanged(int step);
    // Escape or Ctrl+W in any of its controls.
    void closeRequested();

protected:
    // Escape and Ctrl+W ask to close the preview, as the keyboard's way to what its close button
    // does; T taps a beat as "Tippen" does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void watchSource();
    void sourceChanged();
    void currentStepChanged();
    void playClicked();
    void rewindClicked();
    void rgbToggled();
    // A new tempo or span goes on from the position being shown.
    void loopChanged();
    void play(PlaybackTicks from);
    void pause();
    void stop();
    void showFrame();
    void showCurrentStep();
    void display(int step, std::span<const std::uint8_t> values, PlaybackMillis time);
    // With music the lights show where the music is, shifted by the "Versatz".
    [[nodiscard]] MusicTransport* music() const;
    void playMusic(PlaybackTicks from);
    [[nodiscard]] PlaybackTicks musicTicks();
    void tapBeat();
    void showSpanOnWaveform();
    [[nodiscard]] double secondsAt(PlaybackTicks t);
    [[nodiscard]] int offsetMillis() const;
    void markPlayed(int step);
    const Playback& playback();
    const PlaybackLoop& loop();

    PreviewSource source_;
    Clock clock_;
    QTimer* frameTimer_;
    QVBoxLayout* panels_;
    PlayState state_ = PlayState::Paused;
    std::optional<Playback> playback_;
    // Made from playback_: reset with it.
    std::optional<PlaybackLoop> loop_;
    PlaybackRun run_;
    int shownStep_ = 1;
    int playedStep_ = 0;
    PlaybackTicks shownTicks_ = 0;
    std::vector<std::uint8_t> shown_;
    std::vector<std::uint8_t> frame_;
};
