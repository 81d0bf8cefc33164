/*
 * Block selection for StepGrid. The current cell stays fixed as one corner, and extentRow_ holds
 * the row of the far end, or −1 when the block is only the current row. A Shift+left press sets
 * extending_, mouse moves then extend to the nearest cell even outside the viewport, and the
 * release reopens the editor. Keys and drags that reach the open editor go through
 * blockEditorEvent, which extends the same way. selectedBlock reduces any selection to its
 * bounding rectangle, and key extension takes its columns from it.
 */
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "step_grid.h"

// A block is selected from the current cell, which stays where it is: the editor stays open on
// it while Shift+click, Shift with the arrow and paging keys, or a drag out of the editor moves
// the block's other end.

void StepGrid::enableHeaderSelection() {
    // A left click on a label selects the step, one on a header the column (QTableView's own
    // handling); the editor opens again when the button comes up.
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionsClickable(true);
        // After QTableView has selected the step or column for the click, the editor opens again
        // on the current cell.
        connect(header, &QHeaderView::sectionClicked, this, [this] { openEditorOnCurrent(); });
    }
}

QItemSelectionRange StepGrid::selectedBlock() const {
    const QModelIndex current = currentIndex();
    const QItemSelection selection = selectionModel()->selection();
    // With no selection, the block is the current cell alone, or an invalid range when there is no
    // current cell.
    if (selection.isEmpty()) return current.isValid() ? QItemSelectionRange(current) : QItemSelectionRange();
    int top = selection.first().top();
    int left = selection.first().left();
    int bottom = selection.first().bottom();
    int right = selection.first().right();
    // Bounding rectangle of all ranges, gaps included: rows 2–3 in column 1 and row 5 in columns
    // 4–6 give rows 2–5, columns 1–6.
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
        // NoUpdate moves the current cell without touching the selection; the block then replaces
        // the selection.
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
    });
    // The far row is the end of the block not on the current row; a one-row block gives −1.
    const int far = current.row() == from.row() ? to.row() : from.row();
    extentRow_ = far == current.row() ? -1 : far;
}

QModelIndex StepGrid::indexNearest(QPoint viewportPos) const {
    const QRect area = viewport()->rect();
    // Clamping lets a drag beyond the edge hit an edge cell. Past the last row or column, rowAt or
    // columnAt gives −1, which then maps to the last one.
    const int x = std::clamp(viewportPos.x(), area.left(), area.right());
    const int y = std::clamp(viewportPos.y(), area.top(), area.bottom());
    int row = rowAt(y);
    int column = columnAt(x);
    if (row < 0) row = model()->rowCount() - 1;
    if (column < 0) column = model()->columnCount() - 1;
    return model()->index(row, column);
}

void StepGrid::extendSelectionTo(const QModelIndex& index) {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !index.isValid()) return;
    // Only the row is remembered; the columns come from index each time.
    extentRow_ = index.row();
    // The block spans from the current cell to index, on whichever side index lies.
    selectionModel()->select(
        QItemSelection(model()->index(std::min(current.row(), index.row()),
                                      std::min(current.column(), index.column())),
                       model()->index(std::max(current.row(), index.row()),
                                      std::max(current.column(), index.column()))),
        QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

bool StepGrid::extendSelectionByKey(const QKeyEvent& event) {
    // Shift alone: any other modifier, or none, leaves the key to the normal handling.
    if (event.modifiers() != Qt::ShiftModifier) return false;
    // Whole rows that fit the viewport, minus one, at least 1; were kRowHeight 20, a 300-pixel
    // viewport would give 14.
    const int page = std::max(1, viewport()->height() / kRowHeight - 1);
    int by = 0;
    switch (event.key()) {
        case Qt::Key_Up:
            by = -1;
            break;
        case Qt::Key_Down:
            by = 1;
            break;
        case Qt::Key_PageUp:
            by = -page;
            break;
        case Qt::Key_PageDown:
            by = page;
            break;
        default:
            return false;
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return false;
    const QItemSelectionRange block = selectedBlock();
    // Moves from the far end when there is one, else from the current row, clamped to the rows.
    // From current row 4 with no far end, PageUp with a page of 14 gives row 0.
    const int edge = std::clamp((extentRow_ >= 0 ? extentRow_ : current.row()) + by, 0,
                                model()->rowCount() - 1);
    extentRow_ = edge;
    // The block's left and right columns are kept, so a block several columns wide stays that wide
    // when rows change by key.
    selectionModel()->select(
        QItemSelection(model()->index(std::min(current.row(), edge), block.left()),
                       model()->index(std::max(current.row(), edge), block.right())),
        QItemSelectionModel::ClearAndSelect);
    // Scrolls to the far row in the current column.
    scrollTo(model()->index(edge, current.column()));
    return true;
}

void StepGrid::keyPressEvent(QKeyEvent* event) {
    if (extendSelectionByKey(*event)) return;
    QTableView::keyPressEvent(event);
}

bool StepGrid::blockMousePress(QMouseEvent* event) {
    // Other buttons or modifiers return false and get the normal handling.
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::ShiftModifier) return false;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!currentIndex().isValid() || !index.isValid()) return false;
    extending_ = true;
    extendSelectionTo(index);
    event->accept();
    return true;
}

void StepGrid::mouseMoveEvent(QMouseEvent* event) {
    if (extending_ && (event->buttons() & Qt::LeftButton)) {
        extendSelectionTo(indexNearest(event->position().toPoint()));
        return;
    }
    QTableView::mouseMoveEvent(event);
}

bool StepGrid::blockMouseRelease() {
    // Clears extending_ either way; it returns false when no Shift-click extension was running.
    if (!std::exchange(extending_, false)) return false;
    openEditorOnCurrent();
    return true;
}

bool StepGrid::blockEditorEvent(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(watched);
    // Only widgets placed directly in the viewport are treated as editors.
    if (!editor || editor->parentWidget() != viewport()) return false;
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Keys the window claims are ignored in ShortcutOverride, so the editor does not take
            // them and the window's shortcut can act.
            if (!windowKeys_ || !windowKeys_(*key)) return false;
            key->ignore();
            return true;
        }
        case QEvent::KeyPress:
            return extendSelectionByKey(*static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress:
            // A left press in the editor arms the drag; any other press disarms it.
            editorDrag_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            return false;
        case QEvent::MouseButtonRelease:
            editorDrag_ = false;
            return false;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!editorDrag_ || !(mouse->buttons() & Qt::LeftButton)) return false;
            // Mapped to viewport coordinates so it can be compared with cell rectangles.
            const QPoint at = editor->mapTo(viewport(), mouse->position().toPoint());
            const QModelIndex current = currentIndex();
            if (visualRect(current).contains(at)) {
                // Back in its cell the drag selects text again.
                if (extentRow_ >= 0 || selectedBlock() != QItemSelectionRange(current)) {
                    extentRow_ = -1;
                    selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
                }
                return false;
            }
            extendSelectionTo(indexNearest(at));
            // Consumed, so the editor does not select text while the block grows.
            return true;
        }
        default:
            return false;
    }
}
