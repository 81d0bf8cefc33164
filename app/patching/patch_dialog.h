#pragma once

#include <QDialog>
#include <functional>

#include "fixtures/patch.h"

class FixtureCatalogue;
class FixtureDialog;
class QPushButton;
class QTableWidget;

// The dialog "Geräte": the fixtures of the patch with their name, manufacturer and model, mode,
// start channel and channels, and the buttons that add, change and remove them. Every change goes
// to the document at once, as one step; the table follows the patch the document holds.
class PatchDialog : public QDialog {
    Q_OBJECT
public:
    using PatchSource = std::function<const Patch&()>;
    using PatchChange = std::function<void(Patch)>;
    PatchDialog(FixtureCatalogue& catalogue, PatchSource patch, PatchChange change,
                QWidget* parent);

    // Shows the document's patch again, keeping the row that is current.
    void showPatch();
    void setDefinitionChooser(std::function<QString(QWidget*)> chooser) {
        chooseDefinition_ = std::move(chooser);
    }
    // The add or edit dialog while it is open.
    [[nodiscard]] FixtureDialog* fixtureDialog() const noexcept { return fixtureDialog_; }

    QTableWidget* fixtureTable;
    QPushButton* addButton;
    QPushButton* editButton;
    QPushButton* removeButton;
    QPushButton* closeButton;

private:
    void addClicked();
    void editClicked();
    void removeClicked();
    void openFixtureDialog(int editing);
    void updateButtons();
    void takeKeyboard();

    FixtureCatalogue& catalogue_;
    PatchSource patch_;
    PatchChange change_;
    std::function<QString(QWidget*)> chooseDefinition_;
    FixtureDialog* fixtureDialog_ = nullptr;
};
