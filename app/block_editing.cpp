/*
 * Builds the edit menu's actions and carries each one from the grid's selection to the document.
 * Each handler runs through window_.run. selectedBlock() turns the grid's model rows and columns
 * into a CellBlock of steps and table columns, and StepDocument does the edit. Dialogs only report
 * a refusal or a shortfall. Actions with a key are also added to the grid, and takesKey() tells
 * the grid which of those keys to take from its editor.
 */
#include "app/block_editing.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <string>

#include "app/dialogs.h"
#include "app/grid/step_grid.h"
#include "app/grid/step_table_model.h"
#include "app/html_table.h"
#include "table/block_text.h"
#include "table/step_document.h"
#include "table/step_limits.h"

namespace {

constexpr char kTooMuchText[] = "Die Zwischenablage enthält zu viel Text.";
constexpr char kNotAllFitted[] = "Achtung: Nicht alle Werte passten in die Tabelle.";
constexpr char kTooFewSteps[] = "Für einen Verlauf mindestens drei Schritte markieren.";
constexpr char kTooFewChannels[] = "Für einen Verlauf mindestens drei Kanäle markieren.";

// Both ends count, so a span from 2 to 4 has length 3. A span whose first lies past its last gives
// 0 or less.
[[nodiscard]] int length(IndexSpan span) noexcept { return span.last - span.first + 1; }

}  // namespace

// Parented to the window's parent, so Qt deletes it with that widget. The actions must exist
// before setWindowKeys below, because takesKey reads their shortcuts.
BlockEditing::BlockEditing(Window window, QMenu& menu)
    : QObject(window.parent), window_(std::move(window)) {
    setObjectName(QStringLiteral("blockEditing"));
    menu.addSeparator();
    cutAction = addAction(menu, "&Ausschneiden", "Ausschneiden1", &BlockEditing::cutTriggered,
                          QKeySequence(Qt::CTRL | Qt::Key_X));
    copyAction = addAction(menu, "&Kopieren", "Kopieren1", &BlockEditing::copyTriggered,
                           QKeySequence(Qt::CTRL | Qt::Key_C));
    pasteAction = addAction(menu, "&Einfügen", "Einfgen1", &BlockEditing::pasteTriggered,
                            QKeySequence(Qt::CTRL | Qt::Key_V));
    clearAction = addAction(menu, "&Löschen", "Lschen1", &BlockEditing::clearTriggered,
                            QKeySequence(Qt::Key_Delete));
    menu.addSeparator();
    setValuesAction =
        addAction(menu, "Werte &setzen …", "Wertesetzen1", &BlockEditing::setValuesTriggered);
    rampStepsAction = addAction(menu, "&Verlauf über die Schritte", "VerlaufberdieSchritte1",
                                &BlockEditing::rampStepsTriggered);
    rampChannelsAction = addAction(menu, "Verlauf über &die Kanäle", "VerlaufberdieKanle1",
                                   &BlockEditing::rampChannelsTriggered);
    menu.addSeparator();
    moveStepsUpAction =
        addAction(menu, "Schritte nach &oben", "Schrittenachoben1",
                  &BlockEditing::moveStepsUpTriggered, QKeySequence(Qt::ALT | Qt::Key_Up));
    moveStepsDownAction =
        addAction(menu, "Schritte nach &unten", "Schrittenachunten1",
                  &BlockEditing::moveStepsDownTriggered, QKeySequence(Qt::ALT | Qt::Key_Down));
    // The grid asks this callback about key events. It holds this, so it must not be called once
    // this object is gone.
    window_.grid.setWindowKeys([this](const QKeyEvent& key) { return takesKey(key); });
}

// An action without a key lives only in the menu. One with a key is also added to the grid, so the
// key fires while the focus is anywhere inside the grid.
QAction* BlockEditing::addAction(QMenu& menu, const char* text, const char* objectName,
                                 Handler handler, QKeySequence shortcut) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setObjectName(QLatin1String(objectName));
    if (!shortcut.isEmpty()) {
        // The keys belong to the grid: elsewhere a field keeps its own cut, copy and paste.
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        window_.grid.addAction(action);
    }
    // The handler is a pointer to a member, called on this inside window_.run, so whatever it
    // throws passes through the window's guard.
    connect(action, &QAction::triggered, this,
            [this, handler] { window_.run([this, handler] { (this->*handler)(); }); });
    return action;
}

// In the editor Entf deletes a character unless a block of several cells is selected.
bool BlockEditing::takesKey(const QKeyEvent& key) const {
    // The key is compared as a one-key sequence with each action's shortcut; for example Ctrl+X
    // equals cutAction's.
    const QKeySequence pressed(key.keyCombination());
    if (pressed == clearAction->shortcut()) return selectedBlock().cellCount() > 1;
    // Only actions that have a key are listed. Set values and the two ramps have none.
    for (const QAction* action :
         {cutAction, copyAction, pasteAction, moveStepsUpAction, moveStepsDownAction}) {
        if (pressed == action->shortcut()) return true;
    }
    return false;
}

CellBlock BlockEditing::selectedBlock() const {
    // An invalid range means nothing is selected, which gives a default-constructed block.
    const QItemSelectionRange range = window_.grid.selectedBlock();
    if (!range.isValid()) return {};
    // Columns map through tableColumnOf and rows through stepOfRow, so the block is in document
    // terms rather than grid rows.
    return {
        {StepTableModel::tableColumnOf(range.left()), StepTableModel::tableColumnOf(range.right())},
        {StepTableModel::stepOfRow(range.top()), StepTableModel::stepOfRow(range.bottom())}};
}

// Spreadsheets take the HTML table as cells; text editors and the editor itself read the text.
void BlockEditing::copyBlock(const CellBlock& block) {
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(window_.document.blockText(block)));
    data->setHtml(QString::fromStdString(window_.document.blockHtml(block)));
    QGuiApplication::clipboard()->setMimeData(data);
}

// A clipboard of HTML alone (a table copied from a web page) is read through its first table.
std::string BlockEditing::clipboardCells() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return {};
    // Text wins whenever it is there. With neither text nor HTML, text() gives an empty string,
    // which is pasted as nothing.
    if (data->hasText() || !data->hasHtml()) return data->text().toStdString();
    // HTML alone is turned into the cells of its first table and then into the same text form that
    // paste reads.
    return clipboardText(htmlTableCells(data->html()));
}

void BlockEditing::cutTriggered() {
    // The block is read once, so the copy and the clear cover the same cells. Passing
    // EditKind::Cut sets this clear apart from the plain clear of clearTriggered.
    const CellBlock block = selectedBlock();
    copyBlock(block);
    window_.document.clearBlock(block, EditKind::Cut);
}

void BlockEditing::copyTriggered() { copyBlock(selectedBlock()); }

void BlockEditing::pasteTriggered() {
    const std::string text = clipboardCells();
    const PasteResult result = window_.document.paste(selectedBlock(), text);
    // An oversized clipboard only shows its message and returns, so the message about values left
    // out never follows it.
    if (result.outcome == PasteResult::Outcome::TooLarge) {
        window_.dialogs.information(window_.parent, QString::fromUtf8(kTooMuchText));
        return;
    }
    if (result.leftOut)
        window_.dialogs.information(window_.parent, QString::fromUtf8(kNotAllFitted));
}

void BlockEditing::clearTriggered() { window_.document.clearBlock(selectedBlock()); }

void BlockEditing::setValuesTriggered() {
    const CellBlock block = selectedBlock();
    // The block is taken before the dialog opens. Cancelling the dialog gives no value and changes
    // nothing.
    if (const auto value = window_.dialogs.valueToSet(window_.parent))
        window_.document.setBlock(block, value->toStdString());
}

void BlockEditing::rampStepsTriggered() {
    const CellBlock block = selectedBlock();
    // empty() is checked first, so an empty block never reaches length(). Fewer rows than
    // kMinRampCells is refused with a message.
    if (block.empty() || length(block.rows) < kMinRampCells) {
        window_.dialogs.information(window_.parent, QString::fromUtf8(kTooFewSteps));
        return;
    }
    window_.document.rampSteps(block);
}

void BlockEditing::rampChannelsTriggered() {
    CellBlock block = selectedBlock();
    // Columns left of kFirstChannelCol are not channels, so the ramp starts at the first channel.
    // A selection lying wholly left of it ends up with first past last, a length of 0 or less, and
    // gets the message.
    block.columns.first = std::max(block.columns.first, kFirstChannelCol);
    if (block.empty() || length(block.columns) < kMinRampCells) {
        window_.dialogs.information(window_.parent, QString::fromUtf8(kTooFewChannels));
        return;
    }
    window_.document.rampChannels(block);
}

void BlockEditing::moveStepsUpTriggered() { moveSteps(true); }

void BlockEditing::moveStepsDownTriggered() { moveSteps(false); }

// The grid's range and current cell are read before the move, because the move changes the table
// under them.
void BlockEditing::moveSteps(bool up) {
    const QItemSelectionRange range = window_.grid.selectedBlock();
    const QModelIndex current = window_.grid.currentIndex();
    const TableChange change =
        window_.document.moveSteps(selectedBlock(), up ? StepMove::Up : StepMove::Down);
    // When the document moved nothing, the selection is left as it was.
    if (change.changesNothing()) return;
    const int by = up ? -1 : 1;
    const StepTableModel& model = window_.model;
    // The current cell and the selection are shifted one row along with the moved steps. For
    // example, rows 3 to 5 moved up become rows 2 to 4, and a current row of 4 becomes 3.
    window_.grid.selectBlockQuietly(model.index(current.row() + by, current.column()),
                                    model.index(range.top() + by, range.left()),
                                    model.index(range.bottom() + by, range.right()));
}
