/*
 * Installs an event filter on a line edit that keeps the undo and redo keys away from the field
 * and replaces its context menu. A ShortcutOverride for those keys is ignored, which lets the
 * window's shortcuts take them, and a key press that still arrives is consumed. The replacement
 * menu is built from a fixed table that has no undo or redo. It works out each entry's enabled
 * state when it opens and deletes itself when it closes.
 */
#include "app/window_undo_keys.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>

namespace {

// An entry with a null text marks a separator. run and enabled are plain function pointers, so the
// captureless lambdas in the table convert to them.
struct EditEntry {
    const char* text;
    const char* objectName;
    void (*run)(QLineEdit&);
    bool (*enabled)(const QLineEdit&);
};

bool canChangeSelection(const QLineEdit& field) {
    return field.hasSelectedText() && !field.isReadOnly();
}
bool canCopy(const QLineEdit& field) {
    // Copying is offered only in Normal echo mode, so hidden or password text cannot be copied
    // from the menu.
    return field.hasSelectedText() && field.echoMode() == QLineEdit::Normal;
}
bool canPaste(const QLineEdit& field) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Pasting needs a writable field and non-empty clipboard text.
    return !field.isReadOnly() && clipboard && !clipboard->text().isEmpty();
}
bool canSelectAll(const QLineEdit& field) { return !field.text().isEmpty(); }

// The line edit's own menu without its undo and redo, in its order.
constexpr EditEntry kEditEntries[] = {
    {"Ausschneiden", "cutAction", [](QLineEdit& field) { field.cut(); }, &canChangeSelection},
    {"Kopieren", "copyAction", [](QLineEdit& field) { field.copy(); }, &canCopy},
    {"Einfügen", "pasteAction", [](QLineEdit& field) { field.paste(); }, &canPaste},
    {"Löschen", "deleteAction", [](QLineEdit& field) { field.del(); }, &canChangeSelection},
    {nullptr, nullptr, nullptr, nullptr},
    {"Alles auswählen", "selectAllAction", [](QLineEdit& field) { field.selectAll(); },
     &canSelectAll},
};

class WindowUndoKeys final : public QObject {
public:
    // The filter is a child of the field, so it is destroyed with the field.
    explicit WindowUndoKeys(QLineEdit* field) : QObject(field), field_(field) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (!isUndoOrRedoKey(key)) break;
                // Ignored, the override leaves the keys to the window's shortcuts; a press that
                // still arrives (nothing to undo) is swallowed.
                key->ignore();
                return true;
            }
            case QEvent::ContextMenu:
                // Only the field's own context menu is replaced; other watched objects pass on.
                if (watched == field_) {
                    showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
                    return true;
                }
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void showMenu(const QPoint& at) {
        auto* menu = new QMenu(field_);
        menu->setObjectName(field_->objectName() + QStringLiteral("Menu"));
        for (const EditEntry& entry : kEditEntries) {
            if (!entry.text) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(entry.text));
            // The field and the function are captured by value. Using the field as context means
            // the connection ends when the field is gone.
            connect(action, &QAction::triggered, field_,
                    [field = field_, run = entry.run] { run(*field); });
            action->setObjectName(QLatin1String(entry.objectName));
            // The enabled state is worked out once, when the menu opens.
            action->setEnabled(entry.enabled(*field_));
        }
        // Each opening builds a new menu, and WA_DeleteOnClose frees it afterwards. popup does not
        // block.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    }

    QLineEdit* field_;
};

}  // namespace

bool isUndoOrRedoKey(const QKeyEvent* event) {
    // The platform's own sequences are checked first. The fixed combinations below count even
    // where the platform binds other keys.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) return true;
    const QKeyCombination pressed = event->keyCombination();
    return pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_Z) ||
           pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
           pressed == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

void leaveUndoToTheWindow(QLineEdit* field) {
    // The filter object is owned by the field.
    field->installEventFilter(new WindowUndoKeys(field));
}
