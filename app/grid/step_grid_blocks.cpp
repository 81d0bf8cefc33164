#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

#include "app/grid/fixed_size_header.h"
#include "app/grid/step_grid.h"

// A block is selected from the cell that was current when it started, its anchor. Shift+click
// and Shift with the arrow and paging keys move the current cell and select from the anchor to
// it; a drag out of the editor leaves the editor and the current cell where they are.

void StepGrid::enableHeaderSelection() {
    // A left click on a label selects the step, one on a header the column (QTableView's own
    // handling); the editor opens again when the button comes up.
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionsClickable(true);
        connect(header, &QHeaderView::sectionClicked, this, [this] { openEditorOnCurrent(); });
    }
    connect(static_cast<FixedSizeHeader*>(horizontalHeader()), &FixedSizeHeader::fixtureLineClicked,
            this, [this](int first, int last) { selectColumns(first, last); });
}

void StepGrid::selectColumns(int first, int last) {
    const int rows = model()->rowCount();
    if (rows <= 0 || first < 0 || last >= model()->columnCount()) return;
    const int row = std::max(currentIndex().row(), 0);
    selectBlockQuietly(model()->index(row, first), model()->index(0, first),
                       model()->index(rows - 1, last));
    openEditorOnCurrent();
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
    // A selection of whole steps stays whole steps.
    const QItemSelectionRange block = selectedBlock();
    const bool wholeSteps =
        block.isValid() && block.left() == 0 && block.right() == model()->columnCount() - 1;
    if (moveCurrent && index != current) {
        movingExtent_ = true;
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        movingExtent_ = false;
    }
    const int left = wholeSteps ? 0 : std::min(anchor.column(), index.column());
    const int right =
        wholeSteps ? model()->columnCount() - 1 : std::max(anchor.column(), index.column());
    selectionModel()->select(
        QItemSelection(model()->index(std::min(anchor.row(), index.row()), left),
                       model()->index(std::max(anchor.row(), index.row()), right)),
        QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

bool StepGrid::extendSelectionByKey(const QKeyEvent& event) {
    if (event.modifiers() != Qt::ShiftModifier) return false;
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
    const int row = std::clamp(current.row() + by, 0, model()->rowCount() - 1);
    extendSelectionTo(model()->index(row, current.column()), true);
    return true;
}

void StepGrid::keyPressEvent(QKeyEvent* event) {
    if (extendSelectionByKey(*event) || leaveByKey(*event)) return;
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
            return extendSelectionByKey(*static_cast<QKeyEvent*>(event));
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
