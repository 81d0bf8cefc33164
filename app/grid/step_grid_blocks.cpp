#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

#include "app/grid/step_grid.h"

// A block is selected from the cell that was current when it started, its anchor. Shift+click
// and Shift with the arrow, paging, Home and End keys move the current cell and select from the
// anchor to it; a drag out of the editor leaves the editor and the current cell where they are.
// Shift+Space, Ctrl+Space and Ctrl+A select whole steps, a whole column or every cell.

void StepGrid::enableHeaderSelection() {
    // A left click on a label selects the step, one on a header the column (QTableView's own
    // handling); the editor opens again when the button comes up.
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionsClickable(true);
        connect(header, &QHeaderView::sectionClicked, this, [this] { openEditorOnCurrent(); });
    }
}

QItemSelectionRange StepGrid::selectedBlock() const {
    const QModelIndex current = currentIndex();
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty())
        return current.isValid() ? QItemSelectionRange(current) : QItemSelectionRange();
    int top = selection.first().top();
    int left = selection.first().left();
    int bottom = selection.first().bottom();
    int right = selection.first().right();
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top());
        left = std::min(left, range.left());
        bottom = std::max(bottom, range.bottom());
        right = std::max(right, range.right());
    }
    return {model()->index(top, left), model()->index(bottom, right)};
}

void StepGrid::selectBlockQuietly(const QModelIndex& current, const QModelIndex& from,
                                  const QModelIndex& to) {
    reshapeQuietly([&] {
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
    });
    anchor_ = model()->index(current.row() == from.row() ? to.row() : from.row(),
                             current.column() == from.column() ? to.column() : from.column());
}

QModelIndex StepGrid::indexNearest(QPoint viewportPos) const {
    const QRect area = viewport()->rect();
    const int x = std::clamp(viewportPos.x(), area.left(), area.right());
    const int y = std::clamp(viewportPos.y(), area.top(), area.bottom());
    int row = rowAt(y);
    int column = columnAt(x);
    if (row < 0) row = model()->rowCount() - 1;
    if (column < 0) column = model()->columnCount() - 1;
    return model()->index(row, column);
}

void StepGrid::extendSelectionTo(const QModelIndex& index, bool moveCurrent) {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !index.isValid()) return;
    const QModelIndex anchor = anchor_.isValid() ? QModelIndex(anchor_) : current;
    // A selection of whole steps stays whole steps, one of whole columns whole columns.
    const QItemSelectionRange block = selectedBlock();
    const int lastRow = model()->rowCount() - 1;
    const int lastColumn = model()->columnCount() - 1;
    const bool wholeSteps = block.isValid() && block.left() == 0 && block.right() == lastColumn;
    const bool wholeColumns = block.isValid() && block.top() == 0 && block.bottom() == lastRow;
    if (moveCurrent && index != current) {
        movingExtent_ = true;
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        movingExtent_ = false;
    }
    const int left = wholeSteps ? 0 : std::min(anchor.column(), index.column());
    const int right = wholeSteps ? lastColumn : std::max(anchor.column(), index.column());
    const int top = wholeColumns ? 0 : std::min(anchor.row(), index.row());
    const int bottom = wholeColumns ? lastRow : std::max(anchor.row(), index.row());
    selectionModel()->select(
        QItemSelection(model()->index(top, left), model()->index(bottom, right)),
        QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

// Shift+Left and Shift+Right in the editor reach the block where Left and Right would leave the
// cell: at that end of the text, or with the whole text selected.
bool StepGrid::leavesTextSideways(const QKeyEvent& event, const QLineEdit* editor) {
    if (!editor) return true;
    const bool all = editor->hasSelectedText() && editor->selectedText() == editor->text();
    if (all) return true;
    return event.key() == Qt::Key_Left ? editor->cursorPosition() == 0
                                       : editor->cursorPosition() == editor->text().size();
}

bool StepGrid::extendSelectionByKey(const QKeyEvent& event, const QLineEdit* editor) {
    if (event.modifiers() != Qt::ShiftModifier) return false;
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return false;
    const int page = std::max(1, viewport()->height() / kRowHeight - 1);
    int row = current.row();
    int column = current.column();
    switch (event.key()) {
        case Qt::Key_Up:
            row -= 1;
            break;
        case Qt::Key_Down:
            row += 1;
            break;
        case Qt::Key_PageUp:
            row -= page;
            break;
        case Qt::Key_PageDown:
            row += page;
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (!leavesTextSideways(event, editor)) return false;
            column += event.key() == Qt::Key_Left ? -1 : 1;
            break;
        case Qt::Key_Home:
            column = 0;
            break;
        case Qt::Key_End:
            column = model()->columnCount() - 1;
            break;
        default:
            return false;
    }
    row = std::clamp(row, 0, model()->rowCount() - 1);
    column = std::clamp(column, 0, model()->columnCount() - 1);
    extendSelectionTo(model()->index(row, column), true);
    return true;
}

// As in spreadsheets: Shift+Space selects the current step, Ctrl+Space the current column, Ctrl+A
// every cell. The current cell stays, and the block grows from there with Shift and the arrows.
bool StepGrid::selectWholeByKey(const QKeyEvent& event) {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return false;
    const QKeyCombination pressed = event.keyCombination();
    const int lastRow = model()->rowCount() - 1;
    const int lastColumn = model()->columnCount() - 1;
    QModelIndex from;
    QModelIndex to;
    if (pressed == (Qt::SHIFT | Qt::Key_Space)) {
        from = model()->index(current.row(), 0);
        to = model()->index(current.row(), lastColumn);
    } else if (pressed == (Qt::CTRL | Qt::Key_Space)) {
        from = model()->index(0, current.column());
        to = model()->index(lastRow, current.column());
    } else if (pressed == (Qt::CTRL | Qt::Key_A)) {
        from = model()->index(0, 0);
        to = model()->index(lastRow, lastColumn);
    } else {
        return false;
    }
    selectBlockQuietly(current, from, to);
    return true;
}

bool StepGrid::blockByKey(const QKeyEvent& event, const QLineEdit* editor) {
    return selectWholeByKey(event) || extendSelectionByKey(event, editor);
}

void StepGrid::keyPressEvent(QKeyEvent* event) {
    if (blockByKey(*event, nullptr) || leaveByKey(*event)) return;
    QTableView::keyPressEvent(event);
}

bool StepGrid::blockMousePress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::ShiftModifier) return false;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!currentIndex().isValid() || !index.isValid()) return false;
    extending_ = true;
    extendSelectionTo(index, true);
    event->accept();
    return true;
}

void StepGrid::mouseMoveEvent(QMouseEvent* event) {
    if (extending_ && (event->buttons() & Qt::LeftButton)) {
        extendSelectionTo(indexNearest(event->position().toPoint()), true);
        return;
    }
    // The view's own drag selection loses its start when the press made another cell current
    // (the refresh that runs then), so the block is dragged out from the current cell here.
    if (cellDrag_ && (event->buttons() & Qt::LeftButton)) {
        extendSelectionTo(indexNearest(event->position().toPoint()), false);
        return;
    }
    QTableView::mouseMoveEvent(event);
}

// The release after a Shift+click is the grid's own; the view's would act on its own press.
bool StepGrid::blockMouseRelease() { return std::exchange(extending_, false); }

bool StepGrid::blockEditorEvent(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(watched);
    if (!editor || editor->parentWidget() != viewport()) return false;
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!windowKeys_ || !windowKeys_(*key)) return false;
            key->ignore();
            return true;
        }
        case QEvent::KeyPress:
            return blockByKey(*static_cast<QKeyEvent*>(event), qobject_cast<QLineEdit*>(editor));
        case QEvent::MouseButtonPress:
            editorDrag_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            return false;
        case QEvent::MouseButtonRelease:
            editorDrag_ = false;
            return false;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!editorDrag_ || !(mouse->buttons() & Qt::LeftButton)) return false;
            const QPoint at = editor->mapTo(viewport(), mouse->position().toPoint());
            const QModelIndex current = currentIndex();
            if (visualRect(current).contains(at)) {
                // Back in its cell the drag selects text again.
                if (selectedBlock() != QItemSelectionRange(current))
                    selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
                return false;
            }
            anchor_ = current;
            extendSelectionTo(indexNearest(at), false);
            return true;
        }
        default:
            return false;
    }
}
