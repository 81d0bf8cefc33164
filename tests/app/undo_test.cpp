/*
 * Drives undo and redo the way a user would, through Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z and the edit
 * menu's actions, on a window built fresh by the fixture before each test and torn down after it.
 * The helpers either write cells straight into the document or take snapshots of the table: one
 * snapshot is the first channel column, the other a fixed 30 by 8 block. Each test makes one kind
 * of change, such as typing, deleting a row, generating, changing the step count or starting a new
 * table. It then checks that one undo brings back the steps, channels, cells and current step, and
 * that the menu text names that change.
 */
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <string>
#include <utility>
#include <vector>

#include "app/panels/generator_panel.h"
#include "form_fixture.h"
#include "table/step_document.h"
#include "table/step_limits.h"

// Undo and redo through the keys and the edit menu, as a user reaches them.
class UndoTest : public QObject {
    Q_OBJECT

    FormFixture f_;

    // Sends the key to whatever widget has focus, so the shortcut is handled wherever the user's
    // keyboard would be; a failed QVERIFY here returns from this helper only, not from the calling
    // test.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // Writes the values into consecutive channel columns of one row, starting at kFirstChannelCol,
    // straight through the document rather than through the grid's editor.
    void putStep(int row, const std::vector<std::string>& channels) {
        for (std::size_t i = 0; i < channels.size(); ++i)
            f_.form->document().setCell(kFirstChannelCol + int(i), row, channels[i]);
    }
    // Reads column 3 for rows 1 up to the document's step count, so the vector's length follows
    // steps() and shrinks or grows when a row is deleted or restored.
    std::vector<std::string> channelOne() const {
        std::vector<std::string> values;
        for (int r = 1; r <= f_.form->document().steps(); ++r) values.push_back(f_.cell(3, r));
        return values;
    }
    // Takes a fixed 30 by 8 block whatever the table's shape, so two snapshots can be compared
    // even when undo changes the number of steps or channels.
    std::vector<std::string> everyCell() const {
        std::vector<std::string> cells;
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 8; ++c) cells.push_back(f_.cell(c, r));
        return cells;
    }

private slots:
    void init() { f_.create(); }
    void cleanup() { f_.destroy(); }

    void typedValueUndoesAndRedoesWithTheKeys() {
        f_.shown();
        QVERIFY(f_.focusCell(3, 2));
        QTest::keyClicks(f_.editor(), "300");
        QTest::keyClick(f_.editor(), Qt::Key_Tab);
        // Typing 300 and leaving the cell with Tab stores 255, so the first undo has to reach back
        // past that clamped value to the original 0.
        QCOMPARE(f_.text(3, 2), QString("255"));
        press(Qt::Key_Z);
        QCOMPARE(f_.text(3, 2), QString("0"));
        // The undone cell becomes current again; the model counts its rows and columns differently
        // from the fixture's cell coordinates, hence index(1, 2) for cell (3, 2).
        QCOMPARE(f_.grid()->currentIndex(), f_.form->model().index(1, 2));
        press(Qt::Key_Y);
        QCOMPARE(f_.text(3, 2), QString("255"));
        press(Qt::Key_Z);
        // After undoing once more, Ctrl+Shift+Z redoes just as Ctrl+Y does.
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f_.text(3, 2), QString("255"));
    }

    void undoWhileTypingTakesBackWhatWasTyped() {
        f_.shown();
        QVERIFY(f_.focusCell(4, 3));
        QTest::keyClicks(f_.editor(), "42");
        QCOMPARE(f_.cell(4, 3), std::string("42"));
        // Undo is pressed while the editor is still open, so it takes back the uncommitted typing;
        // the editor then reappears showing the restored 0.
        press(Qt::Key_Z);
        QCOMPARE(f_.cell(4, 3), std::string("0"));
        QTRY_VERIFY(f_.editor());
        QCOMPARE(f_.editor()->text(), QString("0"));
        press(Qt::Key_Y);
        QCOMPARE(f_.cell(4, 3), std::string("42"));
    }

    void deletedStepComesBackWithTheCurrentCellOnIt() {
        f_.shown();
        for (int r = 1; r <= 4; ++r) putStep(r, {std::to_string(11 * r), "0"});
        // Follows the direct document writes before the grid is focused and clicked.
        f_.form->document().refresh();
        QVERIFY(f_.focusCell(3, 3));
        // Focus is on step 3, so deleting removes 33 and leaves 11, 22 and 44.
        f_.child<QAction>("Zeilelschen2")->trigger();
        QCOMPARE(channelOne(), (std::vector<std::string>{"11", "22", "44"}));
        // Moves the current cell away to step 1 so that the check at the end proves undo puts it
        // back on step 3 itself.
        f_.click(3, 1);
        press(Qt::Key_Z);
        QCOMPARE(f_.form->document().steps(), 4);
        QCOMPARE(f_.form->model().rowCount(), 4);
        QCOMPARE(channelOne(), (std::vector<std::string>{"11", "22", "33", "44"}));
        QCOMPARE(f_.form->currentStep(), 3);
    }

    void generationUndoesToTheOldTableAndCounts() {
        f_.shown();
        putStep(2, {"abc", "300"});
        // Channels become 5 before the snapshot, so the undone table is expected to keep 5
        // channels, not the initial count.
        f_.child<SpinControl>("UpDown2")->setPosition(5);
        const auto before = everyCell();
        f_.child<QAction>("zuflligeinschalten1")->trigger();
        QTest::mouseClick(f_.child<GeneratorPanel>("PageControl1")->generateButton, Qt::LeftButton);
        QCOMPARE(f_.form->document().steps(), 1 / 1 + 10 * 5);
        QVERIFY(everyCell() != before);
        f_.grid()->setFocus();
        press(Qt::Key_Z);
        // Undo returns to the 4 steps that existed before generating, and the step count field
        // follows the document.
        QCOMPARE(f_.form->document().steps(), 4);
        QCOMPARE(f_.form->document().channels(), 5);
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit1")->text(), QString("4"));
        QCOMPARE(f_.form->model().rowCount(), 4);
        QCOMPARE(everyCell(), before);
    }

    void typedCountsOfOneVisitAreOneStep() {
        f_.shown();
        // Both digits of 12 are typed in one visit to the field; a single undo must then return
        // all the way to 4, not to 1.
        FormFixture::retype(f_.child<QLineEdit>("LabeledEdit1"), "12");
        QCOMPARE(f_.form->document().steps(), 12);
        QVERIFY(f_.focusCell(3, 1));
        // Focus is moved into the grid before reading the menu text, so the count is checked as
        // already committed and named in the entry.
        QCOMPARE(f_.child<QAction>("Rckgngig1")->text().remove('&'),
                 QString::fromUtf8("Rückgängig: Anzahl der Schritte"));
        press(Qt::Key_Z);
        QCOMPARE(f_.form->document().steps(), 4);
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit1")->text(), QString("4"));
    }

    void menuNamesTheStepAndIsDisabledWithoutOne() {
        f_.shown();
        QStringList menus;
        for (QAction* action : f_.form->menuBar()->actions()) menus << action->text().remove('&');
        QCOMPARE(menus.mid(0, 3),
                 (QStringList{QString::fromUtf8("Verläufe"), "Datei", "Bearbeiten"}));
        QAction* undo = f_.child<QAction>("Rckgngig1");
        QAction* redo = f_.child<QAction>("Wiederherstellen1");
        // On a fresh window there is no history, so both entries start disabled and carry their
        // bare names.
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QCOMPARE(undo->text().remove('&'), QString::fromUtf8("Rückgängig"));
        QCOMPARE(redo->text().remove('&'), QString("Wiederherstellen"));

        putStep(2, {"7", "8"});
        // History is cleared after the direct writes so that the deletion is the only step that
        // undo can name.
        f_.form->document().clearHistory();
        f_.form->document().refresh();
        QVERIFY(f_.focusCell(3, 2));
        f_.child<QAction>("Zeilelschen2")->trigger();
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text().remove('&'), QString::fromUtf8("Rückgängig: Zeile löschen"));
        // The step's name leaves the entry its mnemonic.
        QVERIFY(undo->text().startsWith(QString::fromUtf8("&Rückgängig")));
        undo->trigger();
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        QCOMPARE(redo->text().remove('&'), QString::fromUtf8("Wiederherstellen: Zeile löschen"));
        QCOMPARE(f_.form->currentStep(), 2);
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton2"), Qt::LeftButton);
        // Redo stays disabled once any new step is recorded after an undo.
        QVERIFY2(!redo->isEnabled(), "a new step ends what could be redone");
        // Each of the four buttons names what it did.
        const std::pair<const char*, const char*> moves[] = {
            {"SpeedButton1", "Nach rechts verschieben"},
            {"SpeedButton2", "Nach rechts rotieren"},
            {"SpeedButton4", "Nach links verschieben"},
            {"SpeedButton5", "Nach links rotieren"},
        };
        for (const auto& [button, name] : moves) {
            // Row 2 is set to 5, 6, 5 before each button, so the button has an uneven row to move
            // and a step to record.
            for (int c = kFirstChannelCol; c < kFirstChannelCol + 3; ++c) f_.put(c, 2, "5");
            f_.put(kFirstChannelCol + 1, 2, "6");
            QTest::mouseClick(f_.child<QToolButton>(button), Qt::LeftButton);
            QCOMPARE(undo->text().remove('&'), QString::fromUtf8("Rückgängig: ") + name);
        }
    }

    // Ctrl+N in the cell editor: the table of a first start, the name "speichern" proposed
    // forgotten, the keyboard still in the grid; one step "Neu" that Ctrl+Z takes back.
    void newByItsKeyIsAFirstTableAndOneStep() {
        // The temporary folder is removed with this test, so the save that Button2 makes leaves no
        // file behind.
        QTemporaryDir folder;
        const QString saved = folder.filePath(QStringLiteral("show.dmx"));
        f_.shown();
        f_.child<SpinControl>("UpDown2")->setPosition(6);
        f_.child<SpinControl>("UpDown1")->setPosition(9);
        putStep(7, {"abc", "300", "5", "6", "7"});
        f_.dialogs->saveName = saved;
        // Saves a 9 step, 6 channel table to the proposed file name before channels are cut to 3;
        // the snapshot after typing 77 is what undo must bring back.
        QTest::mouseClick(f_.child<QPushButton>("Button2"), Qt::LeftButton);
        f_.child<SpinControl>("UpDown2")->setPosition(3);
        QVERIFY(f_.focusCell(4, 2));
        QTest::keyClicks(f_.editor(), "77");
        const auto before = everyCell();

        // Ctrl+N goes to the open editor, not to a menu, which checks that the shortcut works
        // while a cell is being edited.
        QTest::keyClick(f_.editor(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(f_.form->document().steps(), kInitialSteps);
        QCOMPARE(f_.form->document().channels(), kInitialChannels);
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit1")->text(), QString("4"));
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit2")->text(), QString("2"));
        // A document freshly given the initial counts is the reference for the first start table,
        // cell by cell over the same 30 by 8 block.
        StepDocument started;
        started.setSteps(kInitialSteps);
        started.setChannels(kInitialChannels);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 8; ++c) QCOMPARE(f_.cell(c, r), started.table().cell(c, r));
        QCOMPARE(f_.text(3, 0), QString("Kanal 1"));
        QCOMPARE(f_.text(0, 4), QString("Schritt 4"));
        QTRY_VERIFY(f_.editor());
        QCOMPARE(f_.form->currentStep(), 1);
        QCOMPARE(f_.child<QAction>("Rckgngig1")->text().remove('&'),
                 QString::fromUtf8("Rückgängig: Neu"));
        f_.dialogs->saveName.reset();
        // With no save name set the dialog is cancelled; both proposals recorded so far are empty,
        // so the name saved earlier is not proposed again after Neu.
        QTest::keyClick(f_.editor(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f_.dialogs->saveProposals, (QStringList{QString(), QString()}));

        QTRY_VERIFY(f_.editor());
        press(Qt::Key_Z);
        // Undoing Neu restores 9 steps and 3 channels and every cell of the snapshot, including
        // the typed 77.
        QCOMPARE(f_.form->document().steps(), 9);
        QCOMPARE(f_.form->document().channels(), 3);
        QCOMPARE(everyCell(), before);
        // Widening back to 6 channels shows that the fifth channel value of step 7, written before
        // channels were cut to 3, is still held.
        f_.child<SpinControl>("UpDown2")->setPosition(6);
        QCOMPARE(f_.cell(7, 7), std::string("7"));
    }

    void savingAndCancelledDialogsAreNoSteps() {
        f_.shown();
        // Resetting the colour and open name makes the colour dialog and the load dialog cancel,
        // so neither button changes anything.
        f_.dialogs->colour.reset();
        f_.child<SpinControl>("UpDown2")->setPosition(3);
        // The channel change just made is cleared from history, so undo can become enabled only
        // through the two buttons that follow.
        f_.form->document().clearHistory();
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton7"), Qt::LeftButton);
        f_.dialogs->openName.reset();
        QTest::mouseClick(f_.child<QPushButton>("Button1"), Qt::LeftButton);
        QVERIFY(!f_.child<QAction>("Rckgngig1")->isEnabled());
    }
};

// Each test gets its own window, because init creates the fixture and cleanup destroys it.
QTEST_MAIN(UndoTest)
#include "undo_test.moc"
