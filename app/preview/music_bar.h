#pragma once

#include <QWidget>

class MusicState;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class WaveformView;

// The music in the preview: its waveform, its tempo once found, the beats tapped with "Tippen",
// the shift of the lights against it ("Versatz"), and the progress of reading or analysing it.
// Shown while there is music.
class MusicBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxOffsetMillis = 500;

    explicit MusicBar(MusicState& music, QWidget* parent = nullptr);

    WaveformView* waveform;
    QPushButton* tapButton;
    QSpinBox* offsetField;
    QLabel* tempoLabel;
    QLabel* statusLabel;
    QProgressBar* progressBar;
    QPushButton* cancelButton;

private:
    void musicChanged();
    void showProgress(int percent);

    MusicState& music_;
};

// "128,0 BPM": one decimal and the unit, as German writes it.
[[nodiscard]] QString tempoText(double bpm);
