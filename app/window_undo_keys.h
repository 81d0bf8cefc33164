#pragma once

class QKeyEvent;
class QLineEdit;

// Whether a key is one of the undo or redo keys (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z and what the
// platform adds to them).
[[nodiscard]] bool isUndoOrRedoKey(const QKeyEvent* event);

// The field's undo and redo keys run the window's undo and redo, never the field's own text undo,
// and its context menu offers no undo or redo of its own. The field's text is only ever a view of
// something the window's history holds.
void leaveUndoToTheWindow(QLineEdit* field);
