/*
 * Builds the "Schritte auf den Takt" dialog as a form of spin boxes with OK and Cancel. The tempo
 * row exists only when askTempo is set. choice reads the fields into an OnBeatChoice, with tempo 0
 * when the row is missing.
 */
#include "app/on_beat_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Tempo runs from 20 to 400 BPM with one decimal and starts at 120.
constexpr double kMinTempo = 20;
constexpr double kMaxTempo = 400;
constexpr double kFirstTempo = 120;

}  // namespace

OnBeatDialog::OnBeatDialog(bool askTempo, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OnBeatDialog"));
    setWindowTitle(QStringLiteral("Schritte auf den Takt"));
    auto* form = new QFormLayout(this);
    beatsField = new QSpinBox(this);
    beatsField->setObjectName(QStringLiteral("BeatsPerStepField"));
    // Beats per step range from 1 to kMaxBeatsPerStep and start at 1.
    beatsField->setRange(1, kMaxBeatsPerStep);
    beatsField->setValue(1);
    form->addRow(QString::fromUtf8("&Schläge je Schritt"), beatsField);
    dimField = new QSpinBox(this);
    dimField->setObjectName(QStringLiteral("DimShareField"));
    // The dim share is a percent from 0 to 100 and starts at 0.
    dimField->setRange(0, 100);
    dimField->setSuffix(QStringLiteral(" %"));
    form->addRow(QStringLiteral("&Dimmanteil"), dimField);
    if (askTempo) {
        tempoField = new QDoubleSpinBox(this);
        tempoField->setObjectName(QStringLiteral("BeatTempoField"));
        // The German locale makes the field show and accept a decimal comma.
        tempoField->setLocale(QLocale(QLocale::German));
        tempoField->setDecimals(1);
        tempoField->setRange(kMinTempo, kMaxTempo);
        tempoField->setValue(kFirstTempo);
        form->addRow(QStringLiteral("&Tempo in BPM"), tempoField);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

OnBeatChoice OnBeatDialog::choice() const {
    // tempoField is null when the tempo was not asked for, so the tempo is then 0.0.
    return {beatsField->value(), dimField->value(), tempoField ? tempoField->value() : 0.0};
}
