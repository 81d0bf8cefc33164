/*
 * Mirrors the document's undo history onto two actions by relabelling them whenever the history
 * listener fires.
 */
#include "app/undo_actions.h"

#include <QAction>
#include <QString>

#include "app/edit_names.h"
#include "table/step_document.h"

namespace {

void showStep(QAction& action, const char* text, const EditStep* step) {
    const QString plain = QString::fromUtf8(text);
    // With no step, the action shows its plain text and is disabled.
    action.setText(step ? plain + QStringLiteral(": ") + editName(step->kind) : plain);
    action.setEnabled(step != nullptr);
}

}  // namespace

UndoActions::UndoActions(StepDocument& document, QAction& undo, QAction& redo)
    : document_(document), undo_(undo), redo_(redo) {
    document_.setHistoryListener([this] { show(); });
    show();
}

// Clears the listener so the document never calls into a destroyed object.
UndoActions::~UndoActions() { document_.setHistoryListener({}); }

void UndoActions::show() {
    showStep(undo_, "&Rückgängig", document_.nextUndo());
    showStep(redo_, "&Wiederherstellen", document_.nextRedo());
}
