#pragma once

#include <QItemSelectionRange>
#include <QPersistentModelIndex>
#include <QTableView>
#include <functional>

class CurrentStep;
class QKeyEvent;
class QLineEdit;
class QMenu;

// The grid of steps. The editor is open on the current cell whenever the grid has the focus.
// When another cell has become current by the user's hand it emits selectingCell(), the new cell
// already current; when the keyboard focus moves to another control of the window it emits
// exited().
class StepGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 64;
    static constexpr int kRowHeight = 24;
    static constexpr int kLabelMargin = 10;

    explicit StepGrid(QWidget* parent);
    ~StepGrid() override;

    void setModel(QAbstractItemModel* model) override;

    // The current cell set by the program: no selectingCell().
    void selectCellQuietly(const QModelIndex& index);
    // Runs a change of the model's shape, during which the view may move the current cell by
    // itself: that is no cell selection, and no editor opens in the middle of it.
    void reshapeQuietly(const std::function<void()>& reshape);
    // Runs a change of the model after which the current cell and the selected cells are at the
    // rows and columns they were at, as far as the model still reaches.
    void keepSelectionInPlace(const std::function<void()>& change);
    // The top row of the selected range, as a model row.
    [[nodiscard]] int topSelectedRow() const;
    // Keeps the current step at the step of the top selected row, through every move of the
    // current cell or the selection and every change of the model's rows; a step set elsewhere
    // makes the cell of its row in the current column current, quietly (no selectingCell()).
    void followCurrentStep(CurrentStep& current);
    void openEditorOnCurrent();
    // Takes the keyboard focus, with the editor open on the current cell; without a current cell,
    // the first cell becomes current.
    void takeKeyboard();
    // Closes an editor that has the keyboard, which stays with the grid; before a change that
    // may take the editor's cell away.
    void closeEditorKeepingKeyboard();
    // The open in-place editor, if any.
    [[nodiscard]] QWidget* editorWidget() const;
    // The user is at a cell, and may be typing into it: the grid or its editor has the keyboard.
    [[nodiscard]] bool isWorkedIn() const;
    // Marks the label of the model row being played (bold, with a play sign); -1 for none.
    void markPlayedRow(int row);
    [[nodiscard]] int playedRow() const;
    // Scrolls the row into view if it is not, leaving the columns shown as they are.
    void keepRowInView(int row);
    // The menu a right click anywhere in the grid opens: on a cell or its editor, on a header
    // or on the empty area. It leaves the selection where it is.
    void setContextMenu(QMenu* menu) noexcept { contextMenu_ = menu; }

    // The rectangle around the selected cells, or the current cell when none is selected, in
    // model rows and columns; invalid without a current cell.
    [[nodiscard]] QItemSelectionRange selectedBlock() const;
    // Selects the cells from `from` to `to`, with `current` the current cell, set by the program:
    // no selectingCell().
    void selectBlockQuietly(const QModelIndex& current, const QModelIndex& from,
                            const QModelIndex& to);
    // The keys that reach the window's shortcuts even from the open editor.
    void setWindowKeys(std::function<bool(const QKeyEvent&)> takes) {
        windowKeys_ = std::move(takes);
    }
    // While Ctrl+Tab or Ctrl+Shift+Tab hands the keyboard to another control.
    [[nodiscard]] bool leavingByKey() const noexcept { return leavingByKey_; }

signals:
    void selectingCell();
    void exited();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onFocusChanged(QWidget* old, QWidget* now);
    [[nodiscard]] bool ownsWidget(const QWidget* widget) const;
    bool moveFromEditor(QKeyEvent* event);
    // Ctrl+Tab and Ctrl+Shift+Tab: the grid uses Tab itself, so these hand the keyboard to the
    // next or the previous control of the window.
    bool leaveByKey(const QKeyEvent& event);
    void reopenEditorLater();
    void takeCurrentStep();
    void showCurrentStep(int step);
    // After the counts shrank, a view scrolled further than the cells now reach comes back to
    // the cells, so that no empty space stands where columns or rows were.
    void scrollBackToTheCells();

    // Selecting a block from the current cell (step_grid_blocks.cpp).
    void enableHeaderSelection();
    void extendSelectionTo(const QModelIndex& index, bool moveCurrent);
    static bool leavesTextSideways(const QKeyEvent& event, const QLineEdit* editor);
    // The block keys; editor is the open editor the key came to, if any.
    bool blockByKey(const QKeyEvent& event, const QLineEdit* editor);
    bool extendSelectionByKey(const QKeyEvent& event, const QLineEdit* editor);
    bool selectWholeByKey(const QKeyEvent& event);
    bool blockMousePress(QMouseEvent* event);
    bool blockMouseRelease();
    bool blockEditorEvent(QObject* watched, QEvent* event);
    [[nodiscard]] QModelIndex indexNearest(QPoint viewportPos) const;

    QMenu* contextMenu_ = nullptr;
    CurrentStep* currentStep_ = nullptr;
    bool quiet_ = false;
    // Closing with Tab moves on and opens the next editor itself.
    bool movingOn_ = false;
    // Where the selected block started: the cell that was current when it did.
    QPersistentModelIndex anchor_;
    bool movingExtent_ = false;
    // A left button pressed with Shift, or pressed in the editor, that drags out a block.
    bool extending_ = false;
    bool editorDrag_ = false;
    // A left button pressed on a cell without Shift: moving on with it held drags out a block
    // from that cell, which is the current one by then.
    bool cellDrag_ = false;
    std::function<bool(const QKeyEvent&)> windowKeys_;
    bool leavingByKey_ = false;
    // The menu bar has the keyboard, taken from the grid while its menus are used by keys.
    bool menuBarHoldsKeyboard_ = false;
};
