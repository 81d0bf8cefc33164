/*
 * Adds the entry that opens the patch dialog and links the preview's lamps to the document's
 * patch. The dialog is built once, on first use, and only shown again afterwards. The dialog and
 * the lamp source both read the patch through a function on the document and write changes back
 * through parts_.run. A setup change in the model refreshes an open dialog and tells the lamps the
 * patch changed.
 */
#include "app/fixture_management.h"

#include <QAction>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/common/keyboard_back.h"
#include "app/grid/step_table_model.h"
#include "app/patching/fixture_catalogue.h"
#include "app/patching/patch_dialog.h"
#include "app/preview/lamp_patch_source.h"
#include "fixture_library/fixture_library.h"
#include "table/step_document.h"

FixtureManagement::FixtureManagement(const WindowParts& parts)
    : QObject(&parts.window),
      parts_(parts),
      catalogue_(new FixtureCatalogue(fixtureFolders(), this)) {
    setObjectName(QStringLiteral("GeraeteVerwaltung"));
    // devicesMenu shares the "Geraete1" menu with FixtureTools through its object name, whichever
    // of them builds it first.
    manageAction = devicesMenu(parts).addAction(QStringLiteral("Geräte &verwalten …"));
    manageAction->setObjectName(QStringLiteral("GeraeteVerwalten1"));
    connect(manageAction, &QAction::triggered, this, &FixtureManagement::manageTriggered);
    StepDocument& document = parts.document;
    auto* lamps = new LampPatchSource(
        [&document]() -> const Patch& { return document.patch(); },
        [this](int fixture, StagePlace place) { placeOnStage(fixture, place); }, &parts.window);
    connect(&parts.model, &StepTableModel::setupChanged, this, [this, lamps] {
        // dialog_ is a QPointer, so it is null before the first opening and after the dialog is
        // destroyed; the lamps are told in every case.
        if (dialog_) dialog_->showPatch();
        emit lamps->patchChanged();
    });
}

QMenu& FixtureManagement::devicesMenu(const WindowParts& parts) {
    if (auto* menu = parts.window.menuBar()->findChild<QMenu*>(QStringLiteral("Geraete1")))
        return *menu;
    auto* menu = new QMenu(QStringLiteral("&Geräte"), parts.window.menuBar());
    menu->setObjectName(QStringLiteral("Geraete1"));
    parts.window.menuBar()->insertMenu(parts.viewMenu.menuAction(), menu);
    return *menu;
}

PatchDialog* FixtureManagement::dialog() const { return dialog_; }

void FixtureManagement::manageTriggered() {
    if (!dialog_) {
        StepDocument& document = parts_.document;
        dialog_ = new PatchDialog(
            *catalogue_, [&document]() -> const Patch& { return document.patch(); },
            [this](Patch patch) {
                // The patch is captured by reference and moved into setPatchGrowing inside the run
                // call.
                parts_.run([this, &patch] { parts_.document.setPatchGrowing(std::move(patch)); });
            },
            &parts_.window);
        // It is no modal box, but the keyboard goes back to the window all the same.
        connect(dialog_, &QDialog::finished, this, [this] { giveKeyboardBack(&parts_.window); });
        dialog_->setDefinitionChooser([](QWidget* parent) {
            const QString path =
                QFileDialog::getOpenFileName(parent, QStringLiteral("Gerätedefinition öffnen"),
                                             QString(), QStringLiteral("QLC+-Geräte (*.qxf)"));
            giveKeyboardBack(parent);
            return path;
        });
    }
    // The catalogue is asked to read on every opening, before the dialog is shown.
    catalogue_->startReading();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void FixtureManagement::placeOnStage(int fixture, StagePlace place) {
    std::vector<Fixture> fixtures = parts_.document.patch().fixtures();
    // An index outside the patch, such as -1 or one past the last fixture, changes nothing.
    if (fixture < 0 || fixture >= static_cast<int>(fixtures.size())) return;
    fixtures[std::size_t(fixture)].stage = place;
    // The whole patch is rebuilt from the copy, with the one changed place, and set as the
    // document's patch.
    parts_.run([this, &fixtures] { parts_.document.setPatch(Patch(std::move(fixtures))); });
}
