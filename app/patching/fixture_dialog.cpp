/*
 * Adds or edits a patch fixture. A search filters a manufacturer, model and mode tree built from
 * the catalogue, rebuilt on each typesChanged() while keeping the user's place. Picking a type
 * proposes a name and, when adding, a free start channel. accept() asks built() for a new patch,
 * checked fixture by fixture with patchConflict, and closes only when one comes back, storing it
 * in result_.
 */
#include "app/patching/fixture_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/patching/fixture_catalogue.h"
#include "fixtures/patch_rules.h"

namespace {

// Holds an index into catalogue_.types(); set on mode rows and on models that have a single mode.
constexpr int kTypeRole = Qt::UserRole + 1;

[[nodiscard]] QString text(const std::string& s) { return QString::fromStdString(s); }

// A channel owned by the fixture being edited counts as free, so it may keep its own channels; a
// negative owner also counts as free.
[[nodiscard]] bool channelFree(const Patch& patch, int editing, int channel) {
    const int owner = patch.indexAt(channel);
    return owner < 0 || owner == editing;
}

}  // namespace

FixtureDialog::FixtureDialog(Purpose purpose, FixtureCatalogue& catalogue, const Patch& patch,
                             int editing, QWidget* parent)
    : QDialog(parent),
      purpose_(purpose),
      catalogue_(catalogue),
      patch_(patch),
      editing_(purpose == Purpose::Edit ? editing : -1) {
    const bool adding = purpose == Purpose::Add;
    setObjectName(adding ? QStringLiteral("GeraetHinzufuegenDialog")
                         : QStringLiteral("GeraetBearbeitenDialog"));
    setWindowTitle(adding ? QStringLiteral("Gerät hinzufügen")
                          : QStringLiteral("Gerät bearbeiten"));

    auto* searchLabel = new QLabel(QStringLiteral("&Suche:"), this);
    searchField = new QLineEdit(this);
    searchField->setObjectName(QStringLiteral("GeraeteSucheEdit"));
    searchField->setAccessibleName(QStringLiteral("Suche"));
    searchField->setPlaceholderText(QStringLiteral("Hersteller, Modell oder Betriebsart"));
    searchField->setClearButtonEnabled(true);
    searchLabel->setBuddy(searchField);

    types_ = new QStandardItemModel(this);
    filter_ = new QSortFilterProxyModel(this);
    filter_->setSourceModel(types_);
    // Recursive filtering keeps a manufacturer or model whose descendants match; auto-accepted
    // child rows keep all modes under a matching model or manufacturer.
    filter_->setRecursiveFilteringEnabled(true);
    filter_->setAutoAcceptChildRows(true);
    filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    typeTree = new QTreeView(this);
    typeTree->setObjectName(QStringLiteral("GeraetetypBaum"));
    typeTree->setAccessibleName(QStringLiteral("Gerätetyp"));
    typeTree->setHeaderHidden(true);
    typeTree->setUniformRowHeights(true);
    typeTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    typeTree->setModel(filter_);
    typeTree->setMinimumSize(360, 260);

    libraryProgress = new QProgressBar(this);
    libraryProgress->setObjectName(QStringLiteral("BibliothekFortschritt"));
    libraryProgress->setAccessibleName(QStringLiteral("Gerätebibliothek wird gelesen"));
    libraryProgress->setFormat(QStringLiteral("Gerätebibliothek wird gelesen … %p %"));
    // The bar appears only if the catalogue is still reading when the dialog opens.
    libraryProgress->setVisible(catalogue_.reading());
    openDefinitionButton = new QPushButton(QStringLiteral("&Definition öffnen …"), this);
    openDefinitionButton->setObjectName(QStringLiteral("DefinitionOeffnenButton"));

    nameField = new QLineEdit(this);
    nameField->setObjectName(QStringLiteral("GeraetNameEdit"));
    nameField->setAccessibleName(QStringLiteral("Name"));
    startField = new QSpinBox(this);
    startField->setObjectName(QStringLiteral("StartkanalEdit"));
    startField->setAccessibleName(QStringLiteral("Startkanal"));
    startField->setRange(1, kPatchChannels);
    countField = new QSpinBox(this);
    countField->setObjectName(QStringLiteral("AnzahlEdit"));
    countField->setAccessibleName(QStringLiteral("Anzahl"));
    countField->setRange(1, kPatchChannels);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), nameField);
    form->addRow(QStringLiteral("S&tartkanal:"), startField);
    form->addRow(QStringLiteral("&Anzahl:"), countField);
    // The count is used only when adding: editing changes one fixture.
    countField->setVisible(adding);
    form->labelForField(countField)->setVisible(adding);

    problemLabel = new QLabel(this);
    problemLabel->setObjectName(QStringLiteral("GeraetProblemLabel"));
    problemLabel->setWordWrap(true);
    problemLabel->setStyleSheet(QStringLiteral("color: #b00020"));

    auto* buttons = new QDialogButtonBox(this);
    okButton = buttons->addButton(adding ? QStringLiteral("Hinzufügen") : QStringLiteral("OK"),
                                  QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("GeraetOKButton"));
    okButton->setDefault(true);
    cancelButton = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("GeraetAbbrechenButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FixtureDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FixtureDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    search->addWidget(searchLabel);
    search->addWidget(searchField, 1);
    search->addWidget(openDefinitionButton);
    layout->addLayout(search);
    layout->addWidget(typeTree, 1);
    layout->addWidget(libraryProgress);
    layout->addLayout(form);
    layout->addWidget(problemLabel);
    layout->addWidget(buttons);

    QWidget* const order[] = {searchField, typeTree, nameField,    startField,
                              countField,  okButton, cancelButton, openDefinitionButton};
    // Chains each widget to the next, so Tab follows the array's order.
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

    connect(searchField, &QLineEdit::textChanged, this, &FixtureDialog::searchChanged);
    connect(typeTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FixtureDialog::typePicked);
    connect(openDefinitionButton, &QPushButton::clicked, this, &FixtureDialog::openDefinition);
    connect(&catalogue_, &FixtureCatalogue::progressed, this, [this](int done, int total) {
        libraryProgress->setRange(0, total);
        libraryProgress->setValue(done);
    });
    // Fires for the finished library and for an added definition alike.
    connect(&catalogue_, &FixtureCatalogue::typesChanged, this, [this] {
        libraryProgress->hide();
        fillTypes();
    });

    fillTypes();
    // Editing a valid index fills name and start; otherwise the first manufacturer is expanded and
    // made current, and since a manufacturer row holds no type, typePicked() proposes nothing yet.
    if (editing_ >= 0 && editing_ < patch_.size()) {
        const Fixture& fixture = patch_.fixtures()[std::size_t(editing_)];
        nameField->setText(text(fixture.name));
        startField->setValue(fixture.start);
    } else {
        const QModelIndex first = filter_->index(0, 0);
        typeTree->expand(first);
        typeTree->setCurrentIndex(first);
    }
    searchField->setFocus();
}

void FixtureDialog::fillTypes() {
    // The library comes in while the user may be at a type already: they stay there.
    QStringList at;
    // Collects the display texts from the root down to the current row, such as manufacturer,
    // model and mode, before clear() discards the items.
    for (QModelIndex index = filter_->mapToSource(typeTree->currentIndex()); index.isValid();
         index = index.parent())
        at.prepend(index.data().toString());
    types_->clear();
    QHash<QString, QStandardItem*> manufacturers;
    QHash<QString, QStandardItem*> models;
    const auto& types = catalogue_.types();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const Fixture& type = types[i];
        const QString manufacturer = text(type.manufacturer);
        // A reference into the hash: the first lookup inserts null, which is then filled, so each
        // manufacturer gets exactly one row in the order met.
        QStandardItem*& maker = manufacturers[manufacturer];
        if (!maker) {
            maker = new QStandardItem(manufacturer);
            types_->appendRow(maker);
        }
        // The newline joins maker and model into one key, so the same model name under two makers
        // stays apart.
        const QString modelKey = manufacturer + u'\n' + text(type.model);
        QStandardItem*& model = models[modelKey];
        if (!model) {
            model = new QStandardItem(text(type.model));
            maker->appendRow(model);
        }
        const int channels = type.channelCount();
        // A mode "Standard" with one channel reads "Standard (1 Kanal)"; the channel count is part
        // of the text that restoring matches.
        auto* mode = new QStandardItem(
            QStringLiteral("%1 (%2 %3)")
                .arg(text(type.mode))
                .arg(channels)
                .arg(channels == 1 ? QStringLiteral("Kanal") : QStringLiteral("Kanäle")));
        // Valid only as long as the catalogue's list is unchanged; any change rebuilds the tree
        // through typesChanged().
        mode->setData(static_cast<int>(i), kTypeRole);
        mode->setAccessibleText(mode->text());
        model->appendRow(mode);
    }
    // A model with one mode is picked by the model itself.
    for (QStandardItem* model : std::as_const(models)) {
        if (model->rowCount() == 1) model->setData(model->child(0)->data(kTypeRole), kTypeRole);
    }
    QModelIndex restored;
    for (const QString& name : std::as_const(at)) {
        // Searches only the children of the last match, starting at its first child, or the top
        // level at first; restoring stops at the first level that no longer exists.
        const auto found = types_->match(types_->index(0, 0, restored), Qt::DisplayRole, name, 1,
                                         Qt::MatchExactly);
        if (found.isEmpty()) break;
        restored = found.front();
    }
    typeTree->expand(filter_->index(0, 0));
    // With an active search every level is opened so matches deep in the tree show.
    if (!searchField->text().isEmpty()) typeTree->expandAll();
    if (restored.isValid()) {
        const QModelIndex shown = filter_->mapFromSource(restored);
        typeTree->scrollTo(shown);
        typeTree->setCurrentIndex(shown);
    }
}

const Fixture* FixtureDialog::pickedType() const {
    // Manufacturer rows and models with several modes carry no type, so they give nullptr.
    const QVariant index = typeTree->currentIndex().data(kTypeRole);
    if (!index.isValid()) return nullptr;
    const auto& types = catalogue_.types();
    const auto i = std::size_t(index.toInt());
    // Bounds-checked against the catalogue's current list.
    return i < types.size() ? &types[i] : nullptr;
}

void FixtureDialog::typePicked() {
    const Fixture* type = pickedType();
    if (!type) return;
    // Only an empty name or the one last proposed here is replaced, so a name the user typed
    // survives a change of type.
    if (nameField->text().isEmpty() || nameField->text() == proposedName_) {
        proposedName_ = text(type->model);
        nameField->setText(proposedName_);
    }
    if (purpose_ == Purpose::Add)
        startField->setValue(proposedStart(type->channelCount(), countField->value()));
    problemLabel->clear();
}

void FixtureDialog::searchChanged(const QString& search) {
    filter_->setFilterFixedString(search);
    if (!search.isEmpty()) typeTree->expandAll();
}

void FixtureDialog::openDefinition() {
    // Without a chooser the button does nothing; an empty path means the user cancelled.
    if (!chooseDefinition_) return;
    const QString path = chooseDefinition_(this);
    if (path.isEmpty()) return;
    // An empty result clears the label; on success typesChanged() rebuilds the tree.
    problemLabel->setText(catalogue_.addDefinition(path));
}

// Tries to find room for all fixtures in one run, then for one fixture: with 4 channels, 3
// fixtures and channels 1 to 5 taken, the 12-channel run fits from 6 if 6 to 17 are free.
int FixtureDialog::proposedStart(int channels, int count) const {
    const auto fits = [&](int start, int length) {
        // start + length - 1 is the last channel used; a run past kPatchChannels never fits.
        if (start + length - 1 > kPatchChannels) return false;
        for (int channel = start; channel < start + length; ++channel) {
            if (!channelFree(patch_, editing_, channel)) return false;
        }
        return true;
    };
    // With count 1 both lengths are equal and the second pass repeats the first.
    for (const int length : {channels * count, channels}) {
        for (int start = 1; start <= kPatchChannels; ++start) {
            if (fits(start, length)) return start;
        }
    }
    // Nothing fits: 1 is proposed and patchConflict reports the clash on accept.
    return 1;
}

std::optional<Patch> FixtureDialog::built(QString& problem) const {
    // Trimmed, so a name of spaces only is refused.
    const QString name = nameField->text().trimmed();
    if (name.isEmpty()) {
        problem = QStringLiteral("Das Gerät braucht einen Namen.");
        return std::nullopt;
    }
    const Fixture* type = pickedType();
    std::vector<Fixture> fixtures = patch_.fixtures();
    if (purpose_ == Purpose::Edit) {
        // An out-of-range index gives no patch and leaves the problem text empty.
        if (editing_ < 0 || editing_ >= patch_.size()) return std::nullopt;
        Fixture changed = fixtures[std::size_t(editing_)];
        // With no type picked the fixture keeps its type; only name and start change.
        if (type) {
            changed.manufacturer = type->manufacturer;
            changed.model = type->model;
            changed.mode = type->mode;
            changed.channels = type->channels;
            changed.heads = type->heads;
        }
        changed.name = name.toStdString();
        changed.start = startField->value();
        // The changed fixture is checked against the current patch, with its own index passed
        // along.
        if (auto refused = patchConflict(patch_, changed, editing_)) {
            problem = QString::fromStdString(*refused);
            return std::nullopt;
        }
        fixtures[std::size_t(editing_)] = std::move(changed);
        return Patch(std::move(fixtures));
    }
    if (!type) {
        problem = QStringLiteral("Bitte einen Gerätetyp wählen.");
        return std::nullopt;
    }
    const int count = countField->value();
    Patch growing = patch_;
    for (int i = 0; i < count; ++i) {
        Fixture fixture = *type;
        fixture.name =
            (count == 1 ? name : QStringLiteral("%1 %2").arg(name).arg(i + 1)).toStdString();
        // Fixtures follow each other without gaps: start 10 with 4 channels gives 10, 14, 18.
        fixture.start = startField->value() + i * type->channelCount();
        // growing already holds the fixtures added earlier in this loop, so each new one is also
        // checked against them.
        if (auto refused = patchConflict(growing, fixture)) {
            problem = QString::fromStdString(*refused);
            return std::nullopt;
        }
        fixtures.push_back(std::move(fixture));
        growing = Patch(fixtures);
    }
    // Reached only if every fixture passed; the first conflict refuses the whole batch.
    return growing;
}

void FixtureDialog::accept() {
    QString problem;
    auto patch = built(problem);
    // The dialog stays open; the problem also becomes the label's accessible name, so screen
    // readers announce it.
    if (!patch) {
        problemLabel->setText(problem);
        problemLabel->setAccessibleName(problem);
        return;
    }
    // result_ changes only on success, just before the dialog closes.
    result_ = std::move(*patch);
    QDialog::accept();
}
