#pragma once

class QAction;
class StepDocument;

// Keeps the undo and redo actions right on their own, whatever changed the history: each names
// the step it would take back or do again ("Rückgängig: Zeile einfügen") and is greyed out when
// there is none. It is the document's history listener while it lives.
class UndoActions {
public:
    UndoActions(StepDocument& document, QAction& undo, QAction& redo);
    ~UndoActions();
    UndoActions(const UndoActions&) = delete;
    UndoActions& operator=(const UndoActions&) = delete;

    // Shows the history as it is now.
    void show();

private:
    StepDocument& document_;
    QAction& undo_;
    QAction& redo_;
};
