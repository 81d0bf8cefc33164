/*
 * Maps each kind of undoable edit to the German name the edit menu shows for it. The switch has no
 * default branch, so an EditKind without a case keeps the empty name set before the switch and
 * appears as an empty entry. Compilers that warn about enumerators missing from a switch will
 * point at such a gap. Several names match captions shown elsewhere in the window, so the undo
 * entry reads the same as the control that made the change.
 */
#include "app/edit_names.h"

QString editName(EditKind kind) {
    // Starts empty, so a value without a case below still yields a valid, empty QString rather
    // than reading an unset pointer.
    const char* name = "";
    switch (kind) {
        case EditKind::Typing:
            name = "Eingabe";
            break;
        // The two count edits use the same captions as the step and channel fields on the window's
        // panel.
        case EditKind::StepCount:
            name = "Anzahl der Schritte";
            break;
        case EditKind::ChannelCount:
            name = "Anzahl der Kanäle";
            break;
        case EditKind::ShiftRight:
            name = "Nach rechts verschieben";
            break;
        case EditKind::ShiftLeft:
            name = "Nach links verschieben";
            break;
        case EditKind::RotateRight:
            name = "Nach rechts rotieren";
            break;
        case EditKind::RotateLeft:
            name = "Nach links rotieren";
            break;
        // Copy, Insert, Delete and Fill carry the texts of the panel labels and of the grid's
        // context menu.
        case EditKind::Copy:
            name = "Zeile kopieren";
            break;
        case EditKind::Insert:
            name = "Zeile einfügen";
            break;
        case EditKind::Delete:
            name = "Zeile löschen";
            break;
        case EditKind::Fill:
            name = "RGB-Farbe einstellen";
            break;
        case EditKind::Generate:
            // The same text as the menu entry that opens the random generator.
            name = "zufällig einschalten";
            break;
        case EditKind::Chase:
            name = "Lauflicht";
            break;
        case EditKind::ColourSweep:
            name = "Farbverlauf";
            break;
        case EditKind::Load:
            name = "laden";
            break;
        case EditKind::Restore:
            name = "Sitzung wiederherstellen";
            break;
        case EditKind::DmxTake:
            name = "DMX übernehmen";
            break;
        case EditKind::Cut:
            name = "Ausschneiden";
            break;
        case EditKind::Paste:
            name = "Einfügen";
            break;
        case EditKind::Clear:
            name = "Löschen";
            break;
        case EditKind::SetValues:
            // The same text as the value dialog's command; FixtureColour below matches "Farbe
            // setzen …" without its ampersand and ellipsis.
            name = "Werte setzen";
            break;
        case EditKind::RampSteps:
            name = "Verlauf über die Schritte";
            break;
        case EditKind::RampChannels:
            name = "Verlauf über die Kanäle";
            break;
        case EditKind::MoveStepsUp:
            name = "Schritte nach oben";
            break;
        case EditKind::MoveStepsDown:
            name = "Schritte nach unten";
            break;
        case EditKind::Patch:
            name = "Geräte ändern";
            break;
        case EditKind::Music:
            name = "Musik ändern";
            break;
        case EditKind::Times:
            name = "Zeit ändern";
            break;
        case EditKind::Tapped:
            name = "Takt getippt";
            break;
        case EditKind::OnBeat:
            name = "Auf den Takt";
            break;
        case EditKind::New:
            name = "Neu";
            break;
        case EditKind::FixtureColour:
            name = "Farbe setzen";
            break;
    }
    // The names contain umlauts such as ä and ü, encoded as UTF-8 in the source, so they are
    // decoded as UTF-8.
    return QString::fromUtf8(name);
}
