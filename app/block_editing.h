#pragma once

#include <QKeySequence>
#include <QObject>
#include <functional>
#include <string>

#include "table/cell_block.h"

class Dialogs;
class QAction;
class QKeyEvent;
class QMenu;
class QWidget;
class StepDocument;
class StepGrid;
class StepTableModel;

// The edit menu's operations on the selected block of cells: cut, copy and paste through the
// system clipboard, clear, set values, the two ramps and moving steps. Their keys reach them from
// anywhere in the grid, its editor included.
class BlockEditing : public QObject {
    Q_OBJECT
public:
    // What of the window the operations reach: run() passes a handler through the window's
    // error guard; the document announces what the handler changes.
    struct Window {
        QWidget* parent;
        StepDocument& document;
        StepGrid& grid;
        StepTableModel& model;
        Dialogs& dialogs;
        std::function<void(const std::function<void()>&)> run;
    };

    BlockEditing(Window window, QMenu& menu);

    // The selected block in table rows and columns.
    [[nodiscard]] CellBlock selectedBlock() const;

    QAction* cutAction;
    QAction* copyAction;
    QAction* pasteAction;
    QAction* clearAction;
    QAction* setValuesAction;
    QAction* rampStepsAction;
    QAction* rampChannelsAction;
    QAction* moveStepsUpAction;
    QAction* moveStepsDownAction;

private:
    using Handler = void (BlockEditing::*)();
    QAction* addAction(QMenu& menu, const char* text, const char* objectName, Handler handler,
                       QKeySequence shortcut = {});
    [[nodiscard]] bool takesKey(const QKeyEvent& key) const;

    void cutTriggered();
    void copyTriggered();
    void pasteTriggered();
    void clearTriggered();
    void setValuesTriggered();
    void rampStepsTriggered();
    void rampChannelsTriggered();
    void moveStepsUpTriggered();
    void moveStepsDownTriggered();
    void moveSteps(bool up);
    void copyBlock(const CellBlock& block);
    [[nodiscard]] std::string clipboardCells() const;

    Window window_;
};
