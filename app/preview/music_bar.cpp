/*
 * Builds a bar of a waveform view above one line holding the tap button, the offset field, the
 * tempo and status labels, a progress bar and a cancel button. Every change MusicState signals is
 * shown by reading the whole state again in musicChanged. A negative progress hides the progress
 * bar and the cancel button, and the bar hides itself while there is neither music nor progress.
 */
#include "app/preview/music_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/common/music_state.h"
#include "app/preview/waveform_view.h"

// Tempo with one decimal in German notation, so 128.5 is shown as "128,5 BPM".
QString tempoText(double bpm) {
    return QLocale(QLocale::German).toString(bpm, 'f', 1) + QStringLiteral(" BPM");
}

MusicBar::MusicBar(MusicState& music, QWidget* parent) : QWidget(parent), music_(music) {
    setObjectName(QStringLiteral("MusicBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    waveform = new WaveformView(music, this);
    layout->addWidget(waveform);

    auto* line = new QHBoxLayout;
    tapButton = new QPushButton(QStringLiteral("Tippen"), this);
    tapButton->setObjectName(QStringLiteral("TapButton"));
    tapButton->setToolTip(QStringLiteral("Einen Schlag tippen (T)"));
    // Takes focus only by Tab, so clicking it leaves keyboard focus where it was.
    tapButton->setFocusPolicy(Qt::TabFocus);
    auto* offsetLabel = new QLabel(QStringLiteral("&Versatz"), this);
    offsetLabel->setObjectName(QStringLiteral("OffsetLabel"));
    offsetField = new QSpinBox(this);
    offsetField->setObjectName(QStringLiteral("OffsetField"));
    offsetField->setRange(-kMaxOffsetMillis, kMaxOffsetMillis);
    offsetField->setValue(0);
    offsetField->setSuffix(QStringLiteral(" ms"));
    // The & marks a mnemonic in the label, which moves focus to the offset field.
    offsetLabel->setBuddy(offsetField);
    tempoLabel = new QLabel(this);
    tempoLabel->setObjectName(QStringLiteral("BpmLabel"));
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("MusicStatusLabel"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("MusicProgressBar"));
    progressBar->setRange(0, 100);
    progressBar->setAccessibleName(QStringLiteral("Fortschritt"));
    cancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancelButton->setObjectName(QStringLiteral("MusicCancelButton"));
    line->addWidget(tapButton);
    line->addWidget(offsetLabel);
    line->addWidget(offsetField);
    line->addWidget(tempoLabel);
    line->addWidget(statusLabel);
    line->addStretch(1);
    line->addWidget(progressBar);
    line->addWidget(cancelButton);
    layout->addLayout(line);

    connect(cancelButton, &QPushButton::clicked, this, [this] { music_.requestCancel(); });
    connect(&music_, &MusicState::musicChanged, this, &MusicBar::musicChanged);
    connect(&music_, &MusicState::beatsChanged, this, &MusicBar::musicChanged);
    connect(&music_, &MusicState::statusChanged, this, &MusicBar::musicChanged);
    connect(&music_, &MusicState::progressChanged, this, &MusicBar::showProgress);
    // Called once directly so the bar shows the state as it is at construction.
    musicChanged();
    showProgress(music_.progress());
}

void MusicBar::musicChanged() {
    // A tempo of zero or below leaves the tempo label empty.
    tempoLabel->setText(music_.tempo() > 0 ? tempoText(music_.tempo()) : QString());
    statusLabel->setText(music_.status());
    // Visible while music is loaded or progress is running.
    setVisible(music_.hasMusic() || music_.progress() >= 0);
}

void MusicBar::showProgress(int percent) {
    progressBar->setVisible(percent >= 0);
    cancelButton->setVisible(percent >= 0);
    if (percent >= 0) progressBar->setValue(percent);
    // When progress ends, the bar's own visibility may change, so musicChanged runs again.
    musicChanged();
}
