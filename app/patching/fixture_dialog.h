#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "fixtures/patch.h"

class FixtureCatalogue;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QStandardItemModel;
class QTreeView;

// "Gerät hinzufügen" and "Gerät bearbeiten": a type picked from the catalogue (manufacturer,
// model, mode, with a search over every part of their names, the built-in types on top), a name,
// a start channel and, when adding, how many fixtures of the type follow each other ("Par 1" ...
// "Par 8"). It takes what fits the patch only, and otherwise says why beside its buttons.
class FixtureDialog : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Add, Edit };
    // Editing changes the fixture at `editing` of the patch; its type stays unless another is
    // picked.
    FixtureDialog(Purpose purpose, FixtureCatalogue& catalogue, const Patch& patch, int editing,
                  QWidget* parent);

    // The patch with the fixtures added or the one changed, once the dialog is accepted.
    [[nodiscard]] const Patch& result() const noexcept { return result_; }
    // The path of a definition the user opens with "Definition öffnen …", or empty.
    void setDefinitionChooser(std::function<QString(QWidget*)> chooser) {
        chooseDefinition_ = std::move(chooser);
    }

    QLineEdit* searchField;
    QTreeView* typeTree;
    QProgressBar* libraryProgress;
    QPushButton* openDefinitionButton;
    QLineEdit* nameField;
    QSpinBox* startField;
    QSpinBox* countField;
    QLabel* problemLabel;
    QPushButton* okButton;
    QPushButton* cancelButton;

    void accept() override;

private:
    void fillTypes();
    void typePicked();
    void searchChanged(const QString& text);
    void openDefinition();
    [[nodiscard]] const Fixture* pickedType() const;
    [[nodiscard]] int proposedStart(int channels, int count) const;
    [[nodiscard]] std::optional<Patch> built(QString& problem) const;

    Purpose purpose_;
    FixtureCatalogue& catalogue_;
    Patch patch_;
    int editing_;
    Patch result_;
    QStandardItemModel* types_;
    QSortFilterProxyModel* filter_;
    std::function<QString(QWidget*)> chooseDefinition_;
    // The name last proposed from a type, replaced when another type is picked.
    QString proposedName_;
};
