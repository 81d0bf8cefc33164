#pragma once

#include <QString>
#include <functional>

class CurrentStep;
class Dialogs;
class MusicState;
class PlayPosition;
class QMainWindow;
class QMenu;
class StepDocument;
class StepGrid;
class StepTableModel;

// What of the main window a feature that attaches itself reaches: it brings its own menus,
// entries and docks, acts on the document through run() and follows the document's
// announcements (the model's signals) and the current step, like the grid and the preview.
struct WindowParts {
    QMainWindow& window;
    StepDocument& document;
    StepGrid& grid;
    StepTableModel& model;
    CurrentStep& currentStep;
    MusicState& music;
    PlayPosition& playPosition;
    Dialogs& dialogs;
    // A new main-menu entry goes before this one ("Ansicht"), unless it belongs last.
    QMenu& viewMenu;
    // The grid's context menu.
    QMenu& gridMenu;
    // Runs a handler of a user event through the window's error guard, keeping the keyboard in
    // the grid where it was.
    std::function<void(const std::function<void()>&)> run;
    // The animation file last loaded or saved; empty before.
    std::function<QString()> fileName;
};

// Attaches every feature that brings its own part of the window, in the order of their menus.
void attachFeatures(const WindowParts& parts);
