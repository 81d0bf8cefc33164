#pragma once

#include <QString>
#include <optional>

#include "app/on_beat_dialog.h"
#include "table/colour_fill.h"

class QWidget;

// The modal boxes and dialogs the window opens. They block, so the window reaches them only
// through this seam; tests answer them without a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void information(QWidget* parent, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& text) = 0;
    // The chosen name, or nothing when the user cancels. The save dialog proposes `proposed`, the
    // name last loaded or saved (empty at first).
    virtual std::optional<QString> openFileName(QWidget* parent) = 0;
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& proposed) = 0;
    // The name for an OLA show to export, or nothing when the user cancels.
    virtual std::optional<QString> exportFileName(QWidget* parent) = 0;
    virtual std::optional<Rgb> chooseColour(QWidget* parent, Rgb start) = 0;
    // The text "Werte setzen" writes into the block, or nothing when the user cancels.
    virtual std::optional<QString> valueToSet(QWidget* /*parent*/) { return std::nullopt; }
    // The music file to load, or nothing when the user cancels.
    virtual std::optional<QString> musicFileName(QWidget* /*parent*/) { return std::nullopt; }
    // How "Schritte auf den Takt" puts the steps on the beat, asking for the tempo where no beats
    // are known; nothing when the user cancels.
    virtual std::optional<OnBeatChoice> onBeatChoice(QWidget* /*parent*/, bool /*askTempo*/) {
        return std::nullopt;
    }
};

// The real boxes and dialogs, captioned with the application title. The file dialogs start in the
// folder a file was last opened or saved in, kept in the program's settings across runs.
class QtDialogs final : public Dialogs {
public:
    void information(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    std::optional<QString> openFileName(QWidget* parent) override;
    std::optional<QString> saveFileName(QWidget* parent, const QString& proposed) override;
    std::optional<QString> exportFileName(QWidget* parent) override;
    std::optional<Rgb> chooseColour(QWidget* parent, Rgb start) override;
    std::optional<QString> valueToSet(QWidget* parent) override;
    std::optional<QString> musicFileName(QWidget* parent) override;
    std::optional<OnBeatChoice> onBeatChoice(QWidget* parent, bool askTempo) override;
};

// An error text as the error box shows it: with a full stop added unless its last character
// is a full stop or sorts below it.
[[nodiscard]] QString errorBoxText(const QString& text);

// The name the save dialog returns: ".dmx" added when the typed name has no extension.
[[nodiscard]] QString withAnimationExtension(const QString& name);

// The name the export dialog returns: ".olashow" added when the typed name has no extension.
[[nodiscard]] QString withShowExtension(const QString& name);
