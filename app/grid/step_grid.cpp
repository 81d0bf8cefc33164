#include "app/grid/step_grid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/common/current_step.h"
#include "app/grid/cell_delegate.h"
#include "app/grid/fixed_size_header.h"
#include "app/grid/step_table_model.h"

StepGrid::StepGrid(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new FixedSizeHeader(Qt::Horizontal, this));
    setVerticalHeader(new FixedSizeHeader(Qt::Vertical, this));
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new CellDelegate(this, this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The cells draw the grid lines (CellDelegate).
    setShowGrid(false);
    setWordWrap(false);

    QHeaderView* top = horizontalHeader();
    top->setSectionResizeMode(QHeaderView::Fixed);
    top->setDefaultSectionSize(kColumnWidth);
    top->setMinimumSectionSize(kColumnWidth);
    static_cast<FixedSizeHeader*>(top)->setLineThickness(kRowHeight);
    top->setSectionsClickable(false);
    top->setHighlightSections(false);
    QHeaderView* left = verticalHeader();
    left->setSectionResizeMode(QHeaderView::Fixed);
    left->setDefaultSectionSize(kRowHeight);
    left->setMinimumSectionSize(kRowHeight);
    // The label column is as wide as a column, or as "Schritt 1000" needs in this font when it is
    // marked as the step being played.
    auto* labels = static_cast<FixedSizeHeader*>(left);
    left->setFixedWidth(std::max(
        kColumnWidth,
        QFontMetrics(labels->markedFont())
                .horizontalAdvance(FixedSizeHeader::markedText(QStringLiteral("Schritt 1000"))) +
            kLabelMargin));
    left->setSectionsClickable(false);
    left->setHighlightSections(false);

    enableHeaderSelection();
    connect(qApp, &QApplication::focusChanged, this, &StepGrid::onFocusChanged);
}

void StepGrid::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    if (!model) return;
    // The headers have taken the new counts by now (they were connected first); the scroll bars
    // take their ranges from them.
    const auto shrunk = [this] {
        updateGeometries();
        scrollBackToTheCells();
    };
    connect(model, &QAbstractItemModel::rowsRemoved, this, shrunk);
    connect(model, &QAbstractItemModel::columnsRemoved, this, shrunk);
    connect(model, &QAbstractItemModel::modelReset, this, shrunk);
}

namespace {

// The last section the view may start at and still be full of sections: the bars count in
// sections (ScrollPerItem). Only a user's own scrolling goes further, to show a last section that
// is cut off whole.
int lastFullStart(const QHeaderView& header, int room) {
    int first = header.count();
    int covered = 0;
    while (first > 0 && covered < room) covered += header.sectionSize(header.logicalIndex(--first));
    return covered >= room ? first : 0;
}

}  // namespace

void StepGrid::scrollBackToTheCells() {
    const auto fit = [](QScrollBar* bar, const QHeaderView& header, int room) {
        const int last = lastFullStart(header, room);
        if (bar->value() > last) bar->setValue(last);
    };
    fit(horizontalScrollBar(), *horizontalHeader(), viewport()->width());
    fit(verticalScrollBar(), *verticalHeader(), viewport()->height());
}

// Deleting the children (the editor) moves the focus when the grid is no longer a StepGrid.
StepGrid::~StepGrid() { disconnect(qApp, nullptr, this, nullptr); }

void StepGrid::selectCellQuietly(const QModelIndex& index) {
    reshapeQuietly([this, &index] {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    });
}

void StepGrid::reshapeQuietly(const std::function<void()>& reshape) {
    const bool wasQuiet = std::exchange(quiet_, true);
    try {
        reshape();
    } catch (...) {
        // A reshape that throws (a failed load) must not leave the grid quiet: every later cell
        // move would go without its selectingCell().
        quiet_ = wasQuiet;
        throw;
    }
    quiet_ = wasQuiet;
    if (!quiet_) reopenEditorLater();
}

void StepGrid::keepSelectionInPlace(const std::function<void()>& change) {
    struct Cells {
        int top, left, bottom, right;
    };
    std::vector<Cells> selected;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        selected.push_back({range.top(), range.left(), range.bottom(), range.right()});
    const QModelIndex current = currentIndex();
    const int currentRow = current.row();
    const int currentColumn = current.column();
    change();
    QAbstractItemModel* cells = model();
    const int lastRow = cells->rowCount() - 1;
    const int lastColumn = cells->columnCount() - 1;
    if (lastRow < 0 || lastColumn < 0) return;
    QItemSelection selection;
    for (const Cells& c : selected) {
        if (c.top > lastRow || c.left > lastColumn) continue;
        selection.select(cells->index(c.top, c.left),
                         cells->index(std::min(c.bottom, lastRow), std::min(c.right, lastColumn)));
    }
    reshapeQuietly([&] {
        if (currentRow >= 0)
            selectionModel()->setCurrentIndex(
                cells->index(std::min(currentRow, lastRow), std::min(currentColumn, lastColumn)),
                QItemSelectionModel::NoUpdate);
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    });
}

int StepGrid::topSelectedRow() const {
    int top = currentIndex().row();
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (top < 0 || range.top() < top) top = range.top();
    }
    return top;
}

void StepGrid::followCurrentStep(CurrentStep& current) {
    currentStep_ = &current;
    const auto take = [this] { takeCurrentStep(); };
    QItemSelectionModel* selection = selectionModel();
    connect(selection, &QItemSelectionModel::currentChanged, this, take);
    connect(selection, &QItemSelectionModel::selectionChanged, this, take);
    QAbstractItemModel* rows = model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, take);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, take);
    connect(rows, &QAbstractItemModel::modelReset, this, take);
    connect(rows, &QAbstractItemModel::layoutChanged, this, take);
    connect(&current, &CurrentStep::changed, this, &StepGrid::showCurrentStep);
    takeCurrentStep();
}

// Without a current cell the step is the first, so that no operation acts on the header row.
void StepGrid::takeCurrentStep() {
    const int steps = std::max(1, model()->rowCount());
    currentStep_->setStep(std::clamp(StepTableModel::stepOfRow(topSelectedRow()), 1, steps));
}

void StepGrid::showCurrentStep(int step) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && StepTableModel::stepOfRow(topSelectedRow()) == step) return;
    const QModelIndex target =
        model()->index(StepTableModel::rowOfStep(step), current.isValid() ? current.column() : 0);
    if (target.isValid()) selectCellQuietly(target);
}

bool StepGrid::isWorkedIn() const {
    const QWidget* editor = editorWidget();
    return hasFocus() || (editor && editor->hasFocus());
}

void StepGrid::markPlayedRow(int row) {
    static_cast<FixedSizeHeader*>(verticalHeader())->setMarkedSection(row);
}

int StepGrid::playedRow() const {
    return static_cast<const FixedSizeHeader*>(verticalHeader())->markedSection();
}

void StepGrid::keepRowInView(int row) {
    if (!model() || row < 0 || row >= model()->rowCount()) return;
    // A column fully in view: scrolling to its cell moves the rows only.
    const int middle = columnAt(viewport()->width() / 2);
    scrollTo(model()->index(row, std::max(middle, 0)), QAbstractItemView::EnsureVisible);
}

QWidget* StepGrid::editorWidget() const {
    if (state() != QAbstractItemView::EditingState) return nullptr;
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        if (editor->isVisible()) return editor;
    }
    return nullptr;
}

void StepGrid::openEditorOnCurrent() {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || state() == QAbstractItemView::EditingState) return;
    if (!hasFocus()) return;
    edit(current, QAbstractItemView::AllEditTriggers, nullptr);
}

void StepGrid::closeEditorKeepingKeyboard() {
    // Closed by the view itself, the editor hands the keyboard to the grid and writes nothing;
    // left open, it could go with its row and take the keyboard with it.
    if (QWidget* editor = editorWidget(); editor && editor->hasFocus())
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void StepGrid::takeKeyboard() {
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0 &&
        model()->columnCount() > 0) {
        selectCellQuietly(model()->index(0, 0));
    }
    if (QWidget* editor = editorWidget()) {
        editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    setFocus(Qt::OtherFocusReason);
    openEditorOnCurrent();
}

void StepGrid::reopenEditorLater() {
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) openEditorOnCurrent();
    });
}

void StepGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!movingExtent_) anchor_ = current;
    if (quiet_) return;
    emit selectingCell();
    if (!movingOn_ && QGuiApplication::mouseButtons() == Qt::NoButton) openEditorOnCurrent();
}

void StepGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    movingOn_ = hint == QAbstractItemDelegate::EditNextItem ||
                hint == QAbstractItemDelegate::EditPreviousItem;
    QTableView::closeEditor(editor, hint);
    movingOn_ = false;
}

void StepGrid::mousePressEvent(QMouseEvent* event) {
    // A right click opens the context menu and leaves the selection alone.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (blockMousePress(event)) return;
    QTableView::mousePressEvent(event);
    const QModelIndex pressed = indexAt(event->position().toPoint());
    cellDrag_ = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
                pressed.isValid();
    // The view keeps a block when the press lands inside it (it would wait for a drag of the
    // selection, which the grid does not do): a plain click selects that cell alone.
    if (cellDrag_ && selectionModel()->isSelected(pressed) &&
        selectionModel()->selectedIndexes().size() > 1) {
        selectionModel()->select(pressed, QItemSelectionModel::ClearAndSelect);
    }
}

void StepGrid::mouseReleaseEvent(QMouseEvent* event) {
    cellDrag_ = false;
    if (!blockMouseRelease()) QTableView::mouseReleaseEvent(event);
    openEditorOnCurrent();
}

void StepGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // Deferred: the view may be handing the focus to an editor it is opening right now.
    reopenEditorLater();
}

bool StepGrid::ownsWidget(const QWidget* widget) const {
    return widget && (widget == this || isAncestorOf(widget));
}

void StepGrid::onFocusChanged(QWidget* old, QWidget* now) {
    // The menu bar takes the keyboard while its menus are used by keys and gives it back, the
    // editor left open (CellDelegate): that is no leaving, unless it hands the keyboard on to
    // another control.
    const bool fromMenuBar = qobject_cast<QMenuBar*>(old) != nullptr;
    const bool fromGrid = ownsWidget(old) || (fromMenuBar && menuBarHoldsKeyboard_);
    if (qobject_cast<QMenuBar*>(now)) {
        menuBarHoldsKeyboard_ = fromGrid;
        return;
    }
    if (fromMenuBar && now) menuBarHoldsKeyboard_ = false;
    // Focus going to another window (a message box, a menu, another program) is not leaving.
    if (!fromGrid || !now || ownsWidget(now) || now->window() != window()) return;
    if (QWidget* editor = editorWidget(); editor && fromMenuBar)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    emit exited();
}

bool StepGrid::moveFromEditor(QKeyEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(editorWidget());
    if (!editor || event->modifiers() != Qt::NoModifier) return false;
    const bool all = editor->hasSelectedText() && editor->selectedText() == editor->text();
    const bool plain = !editor->hasSelectedText();
    CursorAction action;
    if (event->key() == Qt::Key_Left && (all || (plain && editor->cursorPosition() == 0))) {
        action = MoveLeft;
    } else if (event->key() == Qt::Key_Right &&
               (all || (plain && editor->cursorPosition() == editor->text().size()))) {
        action = MoveRight;
    } else {
        return false;
    }
    const QModelIndex next = moveCursor(action, Qt::NoModifier);
    if (next.isValid() && next != currentIndex()) {
        setFocus();
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
    }
    return true;
}

bool StepGrid::leaveByKey(const QKeyEvent& event) {
    if (!(event.modifiers() & Qt::ControlModifier)) return false;
    bool forward = false;
    if (event.key() == Qt::Key_Tab) {
        forward = !(event.modifiers() & Qt::ShiftModifier);
    } else if (event.key() != Qt::Key_Backtab) {
        return false;
    }
    const auto step = [forward](QWidget* from) {
        return forward ? from->nextInFocusChain() : from->previousInFocusChain();
    };
    for (QWidget* next = step(this); next && next != this; next = step(next)) {
        if (ownsWidget(next) || next->window() != window() || !next->isVisible() ||
            !next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        const bool wasLeaving = std::exchange(leavingByKey_, true);
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        leavingByKey_ = wasLeaving;
        break;
    }
    return true;
}

bool StepGrid::eventFilter(QObject* watched, QEvent* event) {
    if (blockEditorEvent(watched, event)) return true;
    if (event->type() == QEvent::KeyPress && watched->parent() == viewport()) {
        if (leaveByKey(*static_cast<QKeyEvent*>(event))) return true;
        if (moveFromEditor(static_cast<QKeyEvent*>(event))) return true;
    }
    return QTableView::eventFilter(watched, event);
}

bool StepGrid::event(QEvent* event) {
    // The headers pass their right clicks up to the grid, where the scroll area would drop them.
    if (event->type() == QEvent::ContextMenu) {
        contextMenuEvent(static_cast<QContextMenuEvent*>(event));
        return true;
    }
    return QTableView::event(event);
}

void StepGrid::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (contextMenu_) contextMenu_->popup(event->globalPos());
}
