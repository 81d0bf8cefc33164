#include "app/grid/cell_delegate.h"

#include <QBrush>
#include <QFocusEvent>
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
    // The editor keeps the cell's tint and is framed, so the current cell stands out on any tint.
    const QVariant tint = index.data(Qt::BackgroundRole);
    const QString look = QStringLiteral(
                             "QLineEdit { border: 2px solid palette(highlight); "
                             "background: %1; }")
                             .arg(tint.isValid() ? qvariant_cast<QBrush>(tint).color().name()
                                                 : QStringLiteral("palette(base)"));
    if (line->styleSheet() != look) line->setStyleSheet(look);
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

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    // The grid draws no lines of its own: its one-pixel lines cost a quarter of a repaint, filled
    // rectangles next to nothing.
    const QRect cell = option.rect.adjusted(0, 0, -1, -1);
    if (!painter_.paint(painter, option, cell, index)) {
        QStyleOptionViewItem inner(option);
        inner.rect = cell;
        QStyledItemDelegate::paint(painter, inner, index);
    }
    CellPainter::paintGridLines(painter, option);
}

void CellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QStyleOptionViewItem inside(option);
    inside.rect = option.rect.adjusted(0, 0, -1, -1);
    QStyledItemDelegate::updateEditorGeometry(editor, inside, index);
}

bool CellDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The menu bar takes the keyboard while its menus are used by keys and gives it back to the
    // editor when they close: the editor stays as it is, as under a menu opened by the mouse.
    // Closed, it would leave the keyboard nowhere; deselected, the next key would not replace
    // the text.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MenuBarFocusReason) {
        return true;
    }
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
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        // Ctrl+Tab leaves the grid (StepGrid) instead of moving to the next cell.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
            (press->modifiers() & Qt::ControlModifier)) {
            return false;
        }
        if (key == Qt::Key_Escape) return true;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto* editor = qobject_cast<QLineEdit*>(watched)) editor->selectAll();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
