/*
 * Stands in for Dialogs in window tests. Each box or question answers with a field that the test
 * sets beforehand, and each call leaves a trace in a public field that the test reads afterwards.
 * An unset optional answers as a cancel.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/dialogs.h"

// Answers the window's boxes and dialogs as a test tells it to, and records what was shown.
class FakeDialogs final : public Dialogs {
public:
    void information(QWidget*, const QString& text) override { informations << text; }
    // Stores errorBoxText(text) rather than the raw text, so tests compare against that form.
    void error(QWidget*, const QString& text) override { errors << errorBoxText(text); }
    std::optional<QString> openFileName(QWidget*) override { return openName; }
    std::optional<QString> saveFileName(QWidget*, const QString& proposed) override {
        // The proposal is recorded before the cancel check, so it is kept even when saveName is
        // unset.
        saveProposals << proposed;
        if (!saveName) return std::nullopt;
        return withAnimationExtension(*saveName);
    }
    std::optional<QString> exportFileName(QWidget*) override {
        if (!exportName) return std::nullopt;
        return withShowExtension(*exportName);
    }
    std::optional<Rgb> chooseColour(QWidget*, Rgb start) override {
        colourStarts.push_back(start);
        return colour;
    }
    std::optional<QString> valueToSet(QWidget*) override {
        ++valuesAsked;
        return value;
    }

    std::optional<QString> musicFileName(QWidget*) override { return musicName; }
    std::optional<OnBeatChoice> onBeatChoice(QWidget*, bool askTempo) override {
        // Only the askTempo of the latest call is kept.
        tempoAsked = askTempo;
        return onBeat;
    }

    QStringList informations;
    QStringList errors;
    std::optional<QString> openName;
    std::optional<QString> saveName;
    QStringList saveProposals;
    std::optional<QString> exportName;
    std::optional<Rgb> colour;
    std::vector<Rgb> colourStarts;
    std::optional<QString> value;
    // Counts every call to valueToSet, whether or not it answered.
    int valuesAsked = 0;
    std::optional<QString> musicName;
    std::optional<OnBeatChoice> onBeat;
    bool tempoAsked = false;
};
