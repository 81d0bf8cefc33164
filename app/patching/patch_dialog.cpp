/*
 * Shows the fixtures of the patch that PatchSource returns in a read-only table of five columns
 * and sends every add, edit and removal to PatchChange as a whole new Patch. After each change it
 * redraws from the source, so the table never keeps its own copy of the patch. Adding and editing
 * open one FixtureDialog at a time, guarded by fixtureDialog_. Its accepted result goes to the
 * change, and once it is destroyed the pointer is cleared and keyboard focus returns to the table.
 * Removal copies the fixtures, erases the current row and hands on the rest.
 */
#include "app/patching/patch_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/common/keyboard_back.h"
#include "app/patching/fixture_catalogue.h"
#include "app/patching/fixture_dialog.h"

namespace {

[[nodiscard]] QString text(const std::string& s) { return QString::fromStdString(s); }

// A fixture of one channel shows its start alone, and a wider one shows start and last() joined by
// an en dash, such as start 10 and last 15 giving "10–15".
[[nodiscard]] QString channelsText(const Fixture& fixture) {
    if (fixture.channelCount() == 1) return QString::number(fixture.start);
    return QStringLiteral("%1\u2013%2").arg(fixture.start).arg(fixture.last());
}

}  // namespace

PatchDialog::PatchDialog(FixtureCatalogue& catalogue, PatchSource patch, PatchChange change,
                         QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), patch_(std::move(patch)), change_(std::move(change)) {
    setObjectName(QStringLiteral("GeraeteDialog"));
    setWindowTitle(QStringLiteral("Geräte"));

    fixtureTable = new QTableWidget(0, 5, this);
    fixtureTable->setObjectName(QStringLiteral("GeraeteTabelle"));
    fixtureTable->setAccessibleName(QStringLiteral("Geräte"));
    fixtureTable->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Hersteller und Modell"),
         QStringLiteral("Betriebsart"), QStringLiteral("Startkanal"), QStringLiteral("Kanäle")});
    fixtureTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    fixtureTable->setSelectionMode(QAbstractItemView::SingleSelection);
    fixtureTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fixtureTable->setTabKeyNavigation(false);
    fixtureTable->verticalHeader()->hide();
    fixtureTable->horizontalHeader()->setStretchLastSection(true);
    fixtureTable->setMinimumSize(560, 240);

    addButton = new QPushButton(QStringLiteral("&Hinzufügen …"), this);
    addButton->setObjectName(QStringLiteral("GeraetHinzufuegenButton"));
    editButton = new QPushButton(QStringLiteral("&Bearbeiten …"), this);
    editButton->setObjectName(QStringLiteral("GeraetBearbeitenButton"));
    removeButton = new QPushButton(QStringLiteral("&Entfernen"), this);
    removeButton->setObjectName(QStringLiteral("GeraetEntfernenButton"));
    closeButton = new QPushButton(QStringLiteral("Schließen"), this);
    closeButton->setObjectName(QStringLiteral("GeraeteSchliessenButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(editButton);
    buttons->addWidget(removeButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fixtureTable, 1);
    layout->addLayout(buttons);

    connect(addButton, &QPushButton::clicked, this, &PatchDialog::addClicked);
    connect(editButton, &QPushButton::clicked, this, &PatchDialog::editClicked);
    connect(removeButton, &QPushButton::clicked, this, &PatchDialog::removeClicked);
    connect(closeButton, &QPushButton::clicked, this, &PatchDialog::close);
    connect(fixtureTable, &QTableWidget::itemSelectionChanged, this, &PatchDialog::updateButtons);
    connect(fixtureTable, &QTableWidget::cellActivated, this, [this] { editClicked(); });
    showPatch();
}

void PatchDialog::showPatch() {
    // The current row is read before setRowCount can change it, so the same index stays current
    // after a redraw. For example, removing row 4 of 5 leaves 4 rows, and clamp(4, 0, 3) selects
    // row 3.
    const int current = fixtureTable->currentRow();
    const auto& fixtures = patch_().fixtures();
    fixtureTable->setRowCount(static_cast<int>(fixtures.size()));
    for (int row = 0; row < static_cast<int>(fixtures.size()); ++row) {
        const Fixture& fixture = fixtures[std::size_t(row)];
        // Manufacturer and model are joined by a space and trimmed, so an empty manufacturer or
        // model leaves no stray space at either end.
        const QStringList cells{
            text(fixture.name), (text(fixture.manufacturer) + u' ' + text(fixture.model)).trimmed(),
            text(fixture.mode), QString::number(fixture.start), channelsText(fixture)};
        for (int column = 0; column < cells.size(); ++column) {
            // Existing items are reused and only their text is set again, while new rows get fresh
            // items. setRowCount has already dropped the rows beyond the new count.
            QTableWidgetItem* item = fixtureTable->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                fixtureTable->setItem(row, column, item);
            }
            item->setText(cells[column]);
        }
    }
    // Without fixtures, the clamp would get the range 0 to -1, so it is skipped. A current row of
    // -1 otherwise clamps to 0, so the first row becomes current.
    if (!fixtures.empty())
        fixtureTable->setCurrentCell(std::clamp(current, 0, fixtureTable->rowCount() - 1), 0);
    fixtureTable->resizeColumnsToContents();
    updateButtons();
}

void PatchDialog::updateButtons() {
    const bool picked = fixtureTable->currentRow() >= 0 && fixtureTable->rowCount() > 0;
    editButton->setEnabled(picked);
    removeButton->setEnabled(picked);
}

// An editing index of -1 means adding.
void PatchDialog::addClicked() { openFixtureDialog(-1); }

void PatchDialog::editClicked() {
    if (fixtureTable->currentRow() >= 0) openFixtureDialog(fixtureTable->currentRow());
}

void PatchDialog::openFixtureDialog(int editing) {
    // Only one fixture dialog may be open at a time, so a second add or edit while one is open
    // does nothing.
    if (fixtureDialog_) return;
    catalogue_.startReading();
    // The dialog gets the patch as the source holds it at this moment. Which row is edited is
    // passed as an index into that patch.
    fixtureDialog_ =
        new FixtureDialog(editing < 0 ? FixtureDialog::Purpose::Add : FixtureDialog::Purpose::Edit,
                          catalogue_, patch_(), editing, this);
    fixtureDialog_->setDefinitionChooser(chooseDefinition_);
    // Closing the dialog, whether accepted or not, deletes it. That emits destroyed, which clears
    // the guard below.
    fixtureDialog_->setAttribute(Qt::WA_DeleteOnClose);
    // The accepted patch goes to the document as one change, and the table is then redrawn from
    // the source. After an add, the last row becomes current.
    connect(fixtureDialog_, &QDialog::accepted, this, [this, editing] {
        change_(fixtureDialog_->result());
        showPatch();
        if (editing < 0) fixtureTable->setCurrentCell(fixtureTable->rowCount() - 1, 0);
    });
    // Clearing the pointer lets the next add or edit open a new dialog. Focus goes back here
    // because the child dialog had it.
    connect(fixtureDialog_, &QObject::destroyed, this, [this] {
        fixtureDialog_ = nullptr;
        takeKeyboard();
    });
    fixtureDialog_->open();
}

void PatchDialog::takeKeyboard() {
    // The change went through the main window, which may have taken the activation back, and a
    // window manager may refuse the program's request to activate (giveKeyboardBack).
    giveKeyboardBack(this);
    // Focus goes to the table so the arrow keys and activation work on its rows again.
    fixtureTable->setFocus();
}

// The row is checked against a copy of the source's fixtures, not the table, so a row the patch no
// longer has removes nothing.
void PatchDialog::removeClicked() {
    const int row = fixtureTable->currentRow();
    std::vector<Fixture> fixtures = patch_().fixtures();
    if (row < 0 || row >= static_cast<int>(fixtures.size())) return;
    fixtures.erase(fixtures.begin() + row);
    change_(Patch(std::move(fixtures)));
    showPatch();
    takeKeyboard();
}
