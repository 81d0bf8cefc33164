/*
 * Drives the Geräte menu, its patch dialog and the add or edit dialog by keyboard, and checks how
 * the patch appears in the grid header and in the preview's lamp field. init sets the C locale and
 * creates a fresh window; each test shows it itself. openPatchDialog finds the entry by its
 * visible text and waits until the dialog is exposed and active. press sends keys to the widget
 * that holds the keyboard, so mnemonics, Tab and Return act as they do for a user. patchPars
 * places Par 1 at 1, Par 2 at 4 and Bar at 8.
 */
#include <QAccessible>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>

#include "app/fixture_management.h"
#include "app/grid/fixed_size_header.h"
#include "app/patching/fixture_dialog.h"
#include "app/patching/patch_dialog.h"
#include "app/preview/lamp_field.h"
#include "fixtures/builtin_types.h"
#include "form_fixture.h"
#include "table/step_document.h"
#include "table/step_limits.h"

namespace {

Fixture builtin(const std::string& model, std::string name, int start) {
    // Takes the first built-in type with the model, renames it and moves its start. An unknown
    // model stops the test with qFatal, so callers need no check.
    for (Fixture type : builtinFixtureTypes()) {
        if (type.model != model) continue;
        type.name = std::move(name);
        type.start = start;
        return type;
    }
    qFatal("no built-in type %s", model.c_str());
}

// The model section of a channel's column.
int sectionOf(int channel) { return channel + kFirstChannelCol - 2; }

}  // namespace

class FixturesWindowTest : public QObject {
    Q_OBJECT

private:
    FormFixture f_;

    StepDocument& document() { return f_.form->document(); }
    QAction* menuEntry(const QString& menu, const QString& entry) {
        for (QAction* top : f_.form->menuBar()->actions()) {
            // Entries compare without mnemonic ampersands. Top entries without a menu are skipped,
            // and nullptr means no match.
            if (top->text().remove('&') != menu || !top->menu()) continue;
            for (QAction* item : top->menu()->actions())
                if (item->text().remove('&') == entry) return item;
        }
        return nullptr;
    }
    PatchDialog& openPatchDialog() {
        QAction* manage = menuEntry(QStringLiteral("Geräte"), QStringLiteral("Geräte verwalten …"));
        if (!manage) qFatal("no Geräte → Geräte verwalten …");
        manage->trigger();
        auto* dialog = f_.form->findChild<PatchDialog*>(QStringLiteral("GeraeteDialog"));
        // Without the dialog, or without it on screen, the tests below cannot go on, so this
        // aborts.
        if (!dialog || !QTest::qWaitForWindowExposed(dialog)) qFatal("no dialog Geräte");
        // The offscreen platform has no window manager to hand the keyboard over.
        QApplication::processEvents();
        dialog->activateWindow();
        // Keyboard tests need the dialog active, or keys would go to the main window.
        if (!QTest::qWaitForWindowActive(dialog)) qFatal("the dialog Geräte is not active");
        return *dialog;
    }
    // A key as the user presses it: to the control that has the keyboard in the window of `at`.
    static void press(QWidget* at, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        // Falls back to `at` when nothing has focus or the focus lies in another window.
        QTest::keyClick(focus && focus->window() == at->window() ? focus : at, key, modifiers);
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void retypeNumber(QSpinBox* field, const QString& typed) {
        field->setFocus();
        // Selecting all first makes the typed digits replace the value instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, typed);
    }
    // Opens "Hinzufügen …" by its mnemonic and waits for the dialog to take the keyboard.
    static FixtureDialog& openAddByKeyboard(PatchDialog& dialog) {
        press(&dialog, Qt::Key_H, Qt::AltModifier);
        // fixtureDialog stays null until Alt+H has opened the dialog.
        if (!QTest::qWaitFor([&] { return dialog.fixtureDialog() != nullptr; }))
            qFatal("Hinzufügen opened nothing");
        FixtureDialog& adding = *dialog.fixtureDialog();
        // Only a warning here, since the following focus checks fail on their own.
        if (!QTest::qWaitForWindowActive(&adding)) qWarning("add dialog not active");
        return adding;
    }
    void patchPars() {
        // Bar, of type "Dimmer + RGB", covers 8–11, so channel 7 stays unpatched between Par 2 and
        // Bar.
        document().setPatchGrowing(Patch({builtin("RGB", "Par 1", 1), builtin("RGB", "Par 2", 4),
                                          builtin("Dimmer + RGB", "Bar", 8)}));
    }

private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
        f_.create();
    }
    void cleanup() { f_.destroy(); }

    void theMenuComesAfterSchrittAndOpensTheDialogOnce() {
        f_.shown();
        QStringList menus;
        for (QAction* top : f_.form->menuBar()->actions()) menus << top->text();
        const auto devices = menus.indexOf(QStringLiteral("&Geräte"));
        QVERIFY2(devices >= 0, qPrintable(menus.join(u',')));
        // value returns an empty string out of range, so a missing neighbour fails the comparison
        // instead of crashing.
        QCOMPARE(menus.value(devices - 1), QStringLiteral("&Schritt"));
        QCOMPARE(menus.value(devices + 1), QStringLiteral("&Musik"));
        QCOMPARE(menus.value(devices + 2), QStringLiteral("&Ansicht"));
        QCOMPARE(f_.form->menuBar()->findChildren<QMenu*>(QStringLiteral("Geraete1")).size(), 1);
        PatchDialog& first = openPatchDialog();
        QCOMPARE(first.windowTitle(), QStringLiteral("Geräte"));
        // A second open returns the same dialog object rather than a new one.
        QCOMPARE(&openPatchDialog(), &first);
    }

    // Eight RGBW pars by keyboard alone: the search, the tree, the name and the count.
    void addsEightFixturesByKeyboardAsOneUndoStep() {
        f_.shown();
        const int channelsBefore = document().channels();
        PatchDialog& dialog = openPatchDialog();
        FixtureDialog& adding = openAddByKeyboard(dialog);
        // The search field takes the keyboard first.
        QCOMPARE(focused(), adding.searchField);
        QTest::keyClicks(adding.searchField, QStringLiteral("rgbw"));
        press(adding.searchField, Qt::Key_Tab);
        QCOMPARE(focused(), adding.typeTree);
        // Home, then Down, lands on the RGBW type among the filtered entries.
        press(adding.typeTree, Qt::Key_Home);
        press(adding.typeTree, Qt::Key_Down);
        QCOMPARE(adding.typeTree->currentIndex().data().toString(), QStringLiteral("RGBW"));
        // The name field takes the type's name until it is retyped.
        QCOMPARE(adding.nameField->text(), QStringLiteral("RGBW"));
        FormFixture::retype(adding.nameField, QStringLiteral("Par"));
        retypeNumber(adding.countField, QStringLiteral("8"));
        QCOMPARE(adding.startField->value(), 1);
        press(adding.countField, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return dialog.fixtureDialog() == nullptr; }));

        const Patch& patch = document().patch();
        QCOMPARE(patch.size(), 8);
        QCOMPARE(patch.fixtures()[0].name, std::string("Par 1"));
        QCOMPARE(patch.fixtures()[7].name, std::string("Par 8"));
        // Four-channel pars from 1: Par 8 starts at 1 + 7 × 4 = 29 and ends at 32.
        QCOMPARE(patch.fixtures()[7].start, 29);
        // The document grows to cover channel 32, but never shrinks below its earlier count.
        QCOMPARE(document().channels(), std::max(channelsBefore, 32));
        QCOMPARE(dialog.fixtureTable->rowCount(), 8);
        // Column 4 shows the range with an en dash.
        QCOMPARE(dialog.fixtureTable->item(7, 4)->text(), QStringLiteral("29\u201332"));
        QCOMPARE(dialog.fixtureTable->item(0, 1)->text(), QStringLiteral("Allgemein RGBW"));

        // One undo takes all eight fixtures away and restores the channel count, so the add is one
        // step.
        document().undo();
        QVERIFY(document().patch().empty());
        QCOMPARE(document().channels(), channelsBefore);
        QCOMPARE(dialog.fixtureTable->rowCount(), 0);
    }

    void refusesAnOverlapWithTheTextThatNamesTheFixture() {
        f_.shown();
        patchPars();
        PatchDialog& dialog = openPatchDialog();
        FixtureDialog& adding = openAddByKeyboard(dialog);
        QTest::keyClicks(adding.searchField, QStringLiteral("cmy"));
        adding.typeTree->setFocus();
        press(adding.typeTree, Qt::Key_Home);
        press(adding.typeTree, Qt::Key_Down);
        // The proposed start is 12, the first channel after Bar's 8–11.
        QCOMPARE(adding.startField->value(), 12);
        retypeNumber(adding.startField, QStringLiteral("5"));
        press(adding.startField, Qt::Key_Return);
        // Par 2 covers 4–6, so starting at 5 clashes on 5–6. The dialog stays open and the patch
        // stays at three.
        QCOMPARE(adding.problemLabel->text(),
                 QString::fromUtf8("Die Kanäle 5–6 sind schon von „Par 2“ belegt."));
        QVERIFY(adding.isVisible());
        QCOMPARE(document().patch().size(), 3);
        // A start of 503 is refused as well, with some problem text.
        retypeNumber(adding.startField, QStringLiteral("503"));
        press(adding.startField, Qt::Key_Return);
        QVERIFY(!adding.problemLabel->text().isEmpty());
        QCOMPARE(document().patch().size(), 3);
        // Escape closes the dialog without adding anything.
        press(adding.startField, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return dialog.fixtureDialog() == nullptr; }));
    }

    void editsAndRemovesTheCurrentFixture() {
        f_.shown();
        patchPars();
        PatchDialog& dialog = openPatchDialog();
        dialog.fixtureTable->setFocus();
        // Row 1 is Par 2.
        dialog.fixtureTable->setCurrentCell(1, 0);
        press(&dialog, Qt::Key_B, Qt::AltModifier);
        QVERIFY(QTest::qWaitFor([&] { return dialog.fixtureDialog() != nullptr; }));
        FixtureDialog& editing = *dialog.fixtureDialog();
        QCOMPARE(editing.nameField->text(), QStringLiteral("Par 2"));
        // Editing one fixture shows no count field.
        QVERIFY(!editing.countField->isVisible());
        FormFixture::retype(editing.nameField, QStringLiteral("Links"));
        retypeNumber(editing.startField, QStringLiteral("20"));
        press(editing.startField, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return dialog.fixtureDialog() == nullptr; }));
        QCOMPARE(document().patch().fixtures()[1].name, std::string("Links"));
        QCOMPARE(document().patch().fixtures()[1].start, 20);
        // The fixture moves to 20 and keeps its three channels.
        QCOMPARE(document().patch().fixtures()[1].channelCount(), 3);

        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // After the edit dialog closes, the keyboard is back on the table.
        QCOMPARE(focused(), dialog.fixtureTable);
        dialog.fixtureTable->setCurrentCell(0, 0);

        // A mnemonic clicks its button once the button has shown itself pressed.
        press(&dialog, Qt::Key_E, Qt::AltModifier);
        // QTRY polls, because the mnemonic's click arrives later. Alt+E removes the current row,
        // Par 1.
        QTRY_COMPARE(document().patch().size(), 2);
        QCOMPARE(document().patch().fixtures()[0].name, std::string("Links"));
        QCOMPARE(document().nextUndo()->kind, EditKind::Patch);
        document().undo();
        QCOMPARE(document().patch().size(), 3);
        // Undo puts Par 1 back in the first row.
        QCOMPARE(dialog.fixtureTable->item(0, 0)->text(), QStringLiteral("Par 1"));
    }

    void theHeaderShowsTheFixtureAndRoleUnderTheChannel() {
        f_.shown();
        auto* header = static_cast<FixedSizeHeader*>(f_.grid()->horizontalHeader());
        // One row high without a patch, and two rows high once a patch gives the fixture line.
        QCOMPARE(header->height(), StepGrid::kRowHeight);
        patchPars();
        QCOMPARE(header->height(), 2 * StepGrid::kRowHeight);
        QCOMPARE(f_.grid()->verticalHeader()->defaultSectionSize(), StepGrid::kRowHeight);
        auto& model = f_.form->model();
        struct Case {
            int channel;
            const char* line;
        };
        for (const Case& c : {Case{2, "Par 1 / Grün"}, Case{6, "Par 2 / Blau"},
                              Case{8, "Bar / Dimmer"}, Case{9, "Bar / Rot"}}) {
            const int section = sectionOf(c.channel);
            const QString label = QStringLiteral("Kanal %1").arg(c.channel);
            // The display role keeps "Kanal n". The fixture line has its own role, and the
            // accessible text and tooltip join both with ", ".
            QCOMPARE(model.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(), label);
            QCOMPARE(model.headerData(section, Qt::Horizontal, StepTableModel::kFixtureLineRole)
                         .toString(),
                     QString::fromUtf8(c.line));
            QCOMPARE(model.headerData(section, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
                     label + QStringLiteral(", ") + QString::fromUtf8(c.line));
            QCOMPARE(model.headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString(),
                     label + QStringLiteral(", ") + QString::fromUtf8(c.line));
        }
        // Channel 12 lies past Bar's 8–11 and has no fixture line. The guard covers a document
        // with fewer channels.
        if (document().channels() > 11) {
            QCOMPARE(
                model.headerData(sectionOf(12), Qt::Horizontal, StepTableModel::kFixtureLineRole)
                    .toString(),
                QString());
        }
        QCOMPARE(f_.text(kFirstChannelCol + 1, 0), QStringLiteral("Kanal 2"));

        // Neighbouring fixtures lie on bands of different shades, a plain channel on none.
        const QImage picture = header->grab().toImage();
        const auto bandAt = [&](int channel) {
            // Four pixels into the section and two above the header's bottom, inside the fixture
            // band.
            const int x = header->sectionViewportPosition(sectionOf(channel)) + 4;
            return picture.pixelColor(x, header->height() - 2);
        };
        // Channels 1 and 3 share Par 1's band, while neighbouring Par 1 and Par 2 differ. Par 1
        // and Bar share a shade.
        QCOMPARE(bandAt(1), bandAt(3));
        QVERIFY(bandAt(3) != bandAt(4));
        QCOMPARE(bandAt(1), bandAt(8));
        if (document().channels() >= 12) QVERIFY(bandAt(12) != bandAt(1));

        // The fixture's line selects its columns in every step; the label line the one column.
        const QRect section(header->sectionViewportPosition(sectionOf(5)), 0,
                            header->sectionSize(sectionOf(5)), header->height());
        // A click near the bottom of channel 5 hits Par 2's line and selects channels 4–6 in every
        // row.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(section.center().x(), section.bottom() - 4));
        const QItemSelectionRange block = f_.grid()->selectedBlock();
        QCOMPARE(block.left(), sectionOf(4));
        QCOMPARE(block.right(), sectionOf(6));
        QCOMPARE(block.top(), 0);
        QCOMPARE(block.bottom(), f_.form->model().rowCount() - 1);
        // A click near the top hits the label line and selects only channel 5's column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(section.center().x(), section.top() + 4));
        QCOMPARE(f_.grid()->selectedBlock().left(), sectionOf(5));
        QCOMPARE(f_.grid()->selectedBlock().right(), sectionOf(5));

        // With the patch gone, the header drops back to one row.
        document().setPatch({});
        QCOMPARE(header->height(), StepGrid::kRowHeight);
    }

    void thePreviewShowsEachFixtureInItsMixedColour() {
        f_.shown();
        patchPars();
        document().setChannels(12);
        // Par 1 red, Par 2 blue, channel 7 at 0, Bar dimmer 128 with white, and channel 12 at 9.
        const char* values[] = {"255", "0",   "0",   "0",   "0",   "255",
                                "0",   "128", "255", "255", "255", "9"};
        for (int channel = 1; channel <= 12; ++channel)
            f_.put(kFirstChannelCol + channel - 1, 1, values[channel - 1]);
        PreviewWindow& preview = f_.openPreviewByMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        LampField& lamps = *preview.lampField;
        // Par 1, Par 2, channel 7, Bar, channel 12.
        QCOMPARE(lamps.lampCount(), 5);
        QCOMPARE(lamps.lampName(0), QStringLiteral("Par 1"));
        QCOMPARE(lamps.lampDescription(0), QStringLiteral("#ff0000"));
        QCOMPARE(lamps.lampDescription(1), QStringLiteral("#0000ff"));
        QCOMPARE(lamps.lampName(2), QStringLiteral("Kanal 7"));
        QCOMPARE(lamps.lampName(3), QStringLiteral("Bar"));
        // Bar's white at dimmer 128 mixes to #808080.
        QCOMPARE(lamps.lampDescription(3), QStringLiteral("#808080"));
        QCOMPARE(lamps.lampName(4), QStringLiteral("Kanal 12"));
        // A plain channel is described by its value.
        QCOMPARE(lamps.lampDescription(4), QStringLiteral("9"));

        Fixture bar = builtin("RGB", "Leiste", 13);
        // Doubling the RGB channels and naming two heads of three turns one fixture into two
        // lamps, bringing the count to seven.
        bar.channels.insert(bar.channels.end(), bar.channels.begin(), bar.channels.end());
        bar.heads = {{0, 1, 2}, {3, 4, 5}};
        std::vector<Fixture> fixtures = document().patch().fixtures();
        fixtures.push_back(bar);
        document().setPatchGrowing(Patch(fixtures));
        QCOMPARE(lamps.lampCount(), 7);
        QCOMPARE(lamps.lampName(6), QStringLiteral("Leiste, Kopf 2"));

        // Accessibility is switched on only for these checks and off again afterwards.
        QAccessible::setActive(true);
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(&lamps);
        QVERIFY(field);
        QCOMPARE(field->childCount(), 7);
        // Each lamp is an accessible child whose name and description match the lamp.
        QCOMPARE(field->child(1)->text(QAccessible::Name), QStringLiteral("Par 2"));
        QCOMPARE(field->child(1)->text(QAccessible::Description), QStringLiteral("#0000ff"));
        QAccessible::setActive(false);
    }

    void aDraggedLampKeepsItsPlaceOnTheStageAsOneUndoStep() {
        f_.shown();
        patchPars();
        PreviewWindow& preview = f_.openPreviewByMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        LampField& lamps = *preview.lampField;
        const QPoint from = lamps.lampRect(1).center();
        const QPoint to(lamps.width() / 2, lamps.height() / 2);
        QTest::mousePress(&lamps, Qt::LeftButton, {}, from);
        // Press, a short move, then the move to the target, as a user drags.
        QTest::mouseMove(&lamps, from + QPoint(10, 10));
        QTest::mouseMove(&lamps, to);
        QTest::mouseRelease(&lamps, Qt::LeftButton, {}, to);
        const auto& stage = document().patch().fixtures()[1].stage;
        QVERIFY(stage.has_value());
        // The stage position is stored as a fraction of the field's size, within 0.02.
        QVERIFY(std::abs(stage->x - double(to.x()) / lamps.width()) < 0.02);
        QVERIFY(std::abs(stage->y - double(to.y()) / lamps.height()) < 0.02);
        QCOMPARE(document().nextUndo()->kind, EditKind::Patch);
        // The lamp is drawn within two pixels of where it was dropped.
        QVERIFY((lamps.lampRect(1).center() - to).manhattanLength() <= 2);
        // A click without a move places nothing.
        QTest::mouseClick(&lamps, Qt::LeftButton, {}, lamps.lampRect(0).center());
        // Par 1 stays without a stage place after a click without a move.
        QVERIFY(!document().patch().fixtures()[0].stage.has_value());
        // One undo removes Par 2's place from the document and from the patch the lamp field
        // shows.
        document().undo();
        QVERIFY(!document().patch().fixtures()[1].stage.has_value());
        QVERIFY(!lamps.patch().fixtures()[1].stage.has_value());
    }
};

QTEST_MAIN(FixturesWindowTest)
#include "fixtures_window_test.moc"
