#pragma once

#include <QKeySequence>
#include <QObject>
#include <functional>

#include "table/cell_block.h"
#include "table/table_change.h"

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
    // What of the window the operations reach: run() guards a handler and shows its change,
    // present() shows a change at once.
    struct Window {
        QWidget* parent;
        StepDocument& document;
        StepGrid& grid;
        StepTableModel& model;
        Dialogs& dialogs;
        std::function<void(const std::function<TableChange()>&)> run;
        std::function<void(const TableChange&)> present;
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
    using Handler = TableChange (BlockEditing::*)();
    QAction* addAction(QMenu& menu, const char* text, const char* objectName, Handler handler,
                       QKeySequence shortcut = {});
    [[nodiscard]] bool takesKey(const QKeyEvent& key) const;

    TableChange cutTriggered();
    TableChange copyTriggered();
    TableChange pasteTriggered();
    TableChange clearTriggered();
    TableChange setValuesTriggered();
    TableChange rampStepsTriggered();
    TableChange rampChannelsTriggered();
    TableChange moveStepsUpTriggered();
    TableChange moveStepsDownTriggered();
    TableChange moveSteps(bool up);
    void copyBlock(const CellBlock& block);

    Window window_;
};
