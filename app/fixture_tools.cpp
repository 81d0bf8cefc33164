/*
 * Adds "Farbe setzen …" to the devices menu and to the grid's context menu; both run the same
 * colouring through parts_.run. It also keeps the pattern panels' fixture option in line with
 * whether the patch has fixtures. The grid's selection is turned from view rows and columns into a
 * block of table columns and steps. The colour picker starts from the first fixture's colour in
 * the block's first step.
 */
#include "app/fixture_tools.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "app/dialogs.h"
#include "app/grid/step_grid.h"
#include "app/grid/step_table_model.h"
#include "app/panels/pattern_panel.h"
#include "table/fixture_patterns.h"
#include "table/step_document.h"

namespace {

constexpr char kNoFixtureText[] = "Im markierten Bereich liegt kein Gerät.";

}  // namespace

FixtureTools::FixtureTools(const WindowParts& parts) : QObject(&parts.window), parts_(parts) {
    setObjectName(QStringLiteral("fixtureTools"));
    setColourAction = fixturesMenu(parts).addAction(QString::fromUtf8("&Farbe setzen …"));
    setColourAction->setObjectName(QStringLiteral("Farbesetzen1"));
    parts.gridMenu.addSeparator();
    setColourGridAction = parts.gridMenu.addAction(QString::fromUtf8("&Farbe setzen …"));
    setColourGridAction->setObjectName(QStringLiteral("Farbesetzen2"));
    // Both entries share one handler, so the menu and the context menu behave alike.
    for (QAction* action : {setColourAction, setColourGridAction}) {
        connect(action, &QAction::triggered, this,
                [this] { parts_.run([this] { setColourTriggered(); }); });
    }
    connect(&parts.model, &StepTableModel::setupChanged, this, [this] { offerFixtures(); });
    // Called once here, so the panels start in the right state before the first setup change.
    offerFixtures();
}

QMenu& FixtureTools::fixturesMenu(const WindowParts& parts) {
    QMenuBar* bar = parts.window.menuBar();
    if (auto* menu = bar->findChild<QMenu*>(QStringLiteral("Geraete1"))) return *menu;
    auto* menu = new QMenu(QString::fromUtf8("&Geräte"), bar);
    menu->setObjectName(QStringLiteral("Geraete1"));
    bar->insertMenu(parts.viewMenu.menuAction(), menu);
    return *menu;
}

CellBlock FixtureTools::selectedBlock() const {
    const QItemSelectionRange range = parts_.grid.selectedBlock();
    // Without a valid selection the block is empty, and setColourTriggered answers with the note
    // that no fixture lies in the marked area.
    if (!range.isValid()) return {};
    return {
        {StepTableModel::tableColumnOf(range.left()), StepTableModel::tableColumnOf(range.right())},
        {StepTableModel::stepOfRow(range.top()), StepTableModel::stepOfRow(range.bottom())}};
}

void FixtureTools::setColourTriggered() {
    const CellBlock block = selectedBlock();
    const StepDocument& document = parts_.document;
    const auto fixtures = fixturesAmongColumns(document.patch(), block.columns);
    if (block.empty() || fixtures.empty()) {
        parts_.dialogs.information(&parts_.window, QString::fromUtf8(kNoFixtureText));
        return;
    }
    // Keeps the start step at 1 or above: a first row that reads as step 0 uses step 1.
    const int step = std::max(block.rows.first, 1);
    const auto colour = parts_.dialogs.chooseColour(
        &parts_.window, fixtureStartColour(document.table(), *fixtures.front(), step));
    // A cancelled picker leaves the document unchanged.
    if (colour) parts_.document.setFixtureColour(block, *colour);
}

void FixtureTools::offerFixtures() {
    const bool offered = !parts_.document.patch().empty();
    // Every PatternPanel under the window is told, whichever code built it.
    for (PatternPanel* panel : parts_.window.findChildren<PatternPanel*>())
        panel->offerFixtures(offered);
}
