#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QSpinBox;

// How "Schritte auf den Takt" puts steps on the beat.
struct OnBeatChoice {
    int beatsPerStep = 1;
    int dimPercent = 0;
    // Beats per minute, where the music's beats are not known.
    double tempo = 0;
};

inline constexpr int kMaxBeatsPerStep = 64;

// The dialog "Schritte auf den Takt": "Schläge je Schritt", "Dimmanteil" and, without beats,
// "Tempo in BPM".
class OnBeatDialog : public QDialog {
    Q_OBJECT
public:
    OnBeatDialog(bool askTempo, QWidget* parent);

    [[nodiscard]] OnBeatChoice choice() const;

    QSpinBox* beatsField;
    QSpinBox* dimField;
    QDoubleSpinBox* tempoField = nullptr;
};
