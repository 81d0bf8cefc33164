#include "cell_delegate.h"

#include <QKeyEvent>
#include <QLineEdit>

CellDelegate::CellDelegate(QObject* keyFilter, QObject* parent)
    : QStyledItemDelegate(parent), keyFilter_(keyFilter) {}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // A right click on the editor opens the grid's menu, not the editor's own.
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    editor->installEventFilter(keyFilter_);
    connect(editor, &QLineEdit::textEdited, this,
            [this, editor] { emit const_cast<CellDelegate*>(this)->commitData(editor); });
    return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // Refreshing the editor with the text it just wrote would move the caret.
    if (line->text() != text) line->setText(text);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

namespace {

bool isTextUndoKey(const QKeyEvent* event) {
    return event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
}

}  // namespace

bool CellDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // Every keystroke is in the table already, so the editor's own undo would only undo the
        // text behind the table's back; the keys stay free for the window's shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        if (isTextUndoKey(key)) {
            key->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) return true;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto* editor = qobject_cast<QLineEdit*>(watched)) editor->selectAll();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
