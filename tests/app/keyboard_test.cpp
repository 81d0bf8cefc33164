/*
 * Tests keyboard behaviour of a FormFixture window. Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z pressed in
 * count or panel fields reach the document's history rather than the field's own undo, and field
 * context menus carry no undo entry. Deleting steps, cancelling a panel and other grid operations
 * leave the grid's editor open with focus. Helpers send keys to the focus widget, type into cells,
 * click into fields and pick grid menu items by keys. init builds and shows a fresh fixture for
 * each test, and cleanup closes any popup before destroying it.
 */
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>

#include "form_fixture.h"
#include "app/panels/chase_panel.h"
#include "app/panels/colour_sweep_panel.h"
#include "app/panels/generator_panel.h"

// Where the keyboard is after the user's keys and operations: the undo keys reach the program's
// undo from every field, and an operation leaves the grid with its editor open when it had the
// keyboard before.
class KeyboardTest : public QObject {
    Q_OBJECT

    FormFixture f_;
    // Holds keys.dmx, the file the save and load rows write and read.
    QTemporaryDir folder_;

    // Ctrl is the default because most uses are the undo and redo shortcuts.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // Tab leaves the cell, which commits and refreshes the typed text before the next action. The
    // undo test relies on this to get one separate history step.
    void typeIntoCell(int col, int row, const char* typed) {
        QVERIFY(f_.focusCell(col, row));
        QTest::keyClicks(f_.editor(), typed);
        QTest::keyClick(f_.editor(), Qt::Key_Tab);
    }
    void clickInto(QLineEdit* field) {
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        // Focus from a click arrives through the event loop, hence the retrying compare.
        QTRY_COMPARE(QApplication::focusWidget(), field);
    }
    // The grid has the keyboard, and its editor is open on the current cell and takes the keys.
    bool keyboardInEditor() const {
        // Also requires a valid current index, so an editor that is open with no current cell does
        // not count.
        return QTest::qWaitFor([this] {
            QLineEdit* editor = f_.editor();
            return editor && QApplication::focusWidget() == editor &&
                   f_.grid()->currentIndex().isValid();
        });
    }
    // Right-clicks the current cell as the window system sends it and picks the item with the
    // keys, as a user does.
    void chooseFromGridMenu(QAction* item) {
        QMenu* menu = f_.child<QMenu>("popup_liste");
        // The point is the editor's centre in form coordinates, sent to the window handle so the
        // right-click takes the window system's path into the form.
        const QPoint at = f_.editor()->mapTo(f_.form.get(), f_.editor()->rect().center());
        QTest::mouseClick(f_.form->windowHandle(), Qt::RightButton, {}, at);
        QTRY_VERIFY(menu->isVisible());
        // With no active action the first Down selects index 0, so place + 1 presses reach the
        // item. An item at index 2, for example, takes three presses.
        const int place = int(menu->actions().indexOf(item));
        for (int i = 0; i <= place; ++i) QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), item);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
    }
    void putSteps() {
        // Column 3 gets 11, 22, 33 and 44 in steps 1 to 4, so moved or deleted steps can be told
        // apart; refresh puts them on screen.
        for (int r = 1; r <= 4; ++r) f_.form->document().setCell(3, r, std::to_string(11 * r));
        f_.form->document().refresh();
    }

private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
        f_.create();
        f_.shown();
    }
    void cleanup() {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        f_.destroy();
    }

    void undoInTheCountFieldTakesBackTheLastStepFirst() {
        // Channels go from 2 to 504 and Tab commits that, then cell (3,1) becomes 77. That gives
        // two history entries, which are undone in reverse order.
        FormFixture::retype(f_.child<QLineEdit>("LabeledEdit2"), "504");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeIntoCell(3, 1, "77");
        clickInto(f_.child<QLineEdit>("LabeledEdit2"));

        // Focus is in the channel field, yet Ctrl+Z takes back the cell edit first while the
        // channels stay at 504.
        press(Qt::Key_Z);
        QCOMPARE(f_.cell(3, 1), std::string("0"));
        QCOMPARE(f_.form->document().channels(), 504);
        press(Qt::Key_Z);
        QCOMPARE(f_.form->document().channels(), 2);
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit2")->text(), QString("2"));
        // Ctrl+Y redoes the channel count and Ctrl+Shift+Z redoes the cell as well, while focus
        // stays in the field throughout.
        press(Qt::Key_Y);
        QCOMPARE(f_.form->document().channels(), 504);
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f_.cell(3, 1), std::string("77"));
        QCOMPARE(QApplication::focusWidget(), f_.child<QLineEdit>("LabeledEdit2"));
    }

    void undoAfterAGenerationTakesItBack() {
        // The action opens the generator panel, and its button generates more than the four
        // starting steps.
        f_.child<QAction>("zuflligeinschalten1")->trigger();
        QTest::mouseClick(f_.child<GeneratorPanel>("PageControl1")->generateButton, Qt::LeftButton);
        QVERIFY(f_.form->document().steps() > 4);
        // The panel had the keyboard; hidden, it hands it to the grid, not to the step count.
        QVERIFY(f_.editor());
        QCOMPARE(QApplication::focusWidget(), f_.editor());
        // One Ctrl+Z brings back all four steps, and the step count field follows.
        press(Qt::Key_Z);
        QCOMPARE(f_.form->document().steps(), 4);
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit1")->text(), QString("4"));
    }

    // The panel of the field opened from its menu entry.
    QLineEdit* generatorField(int which) {
        // 0 and 1 are two fields of the same generator panel, 2 is the chase brightness and any
        // other value is the sweep offset. Each case first triggers the panel's action so the
        // field is shown.
        switch (which) {
            case 0:
            case 1:
                f_.child<QAction>("zuflligeinschalten1")->trigger();
                return which == 0 ? f_.child<GeneratorPanel>("PageControl1")->litField
                                  : f_.child<GeneratorPanel>("PageControl1")->changesField;
            case 2:
                f_.child<QAction>("Lauflicht1")->trigger();
                return f_.child<ChasePanel>("ChasePageControl")->brightness.field;
            default:
                f_.child<QAction>("Farbverlauf1")->trigger();
                return f_.child<ColourSweepPanel>("SweepPageControl")->offset.field;
        }
    }

    void cancellingAPanelGivesTheKeyboardToTheGrid() {
        QLineEdit* field = generatorField(2);
        clickInto(field);
        // Cancelling hides the panel; focus must go to the grid's editor, not to the next control
        // in tab order.
        QTest::mouseClick(f_.child<ChasePanel>("ChasePageControl")->cancelButton, Qt::LeftButton);
        QVERIFY(!f_.child<ChasePanel>("ChasePageControl")->isVisible());
        QVERIFY(f_.editor());
        QCOMPARE(QApplication::focusWidget(), f_.editor());
    }

    void generatorFieldsLeaveTheirTextToTheWindowsUndo_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("lit channels") << 0;
        QTest::newRow("changing channels") << 1;
        QTest::newRow("chase brightness") << 2;
        QTest::newRow("sweep offset") << 3;
    }
    void generatorFieldsLeaveTheirTextToTheWindowsUndo() {
        QFETCH(int, which);
        // Cell (3,2) gets 9 and the panel field is then retyped to 3. Ctrl+Z in the field undoes
        // the cell but leaves the field's text, and Ctrl+Y restores the cell.
        typeIntoCell(3, 2, "9");
        QLineEdit* field = generatorField(which);
        clickInto(field);
        FormFixture::retype(field, "3");

        press(Qt::Key_Z);
        QCOMPARE(f_.cell(3, 2), std::string("0"));
        QCOMPARE(field->text(), QString("3"));
        press(Qt::Key_Y);
        QCOMPARE(f_.cell(3, 2), std::string("9"));
        QCOMPARE(field->text(), QString("3"));
        // With nothing to undo the keys still leave the field's text alone.
        f_.form->document().clearHistory();
        press(Qt::Key_Z);
        QCOMPARE(field->text(), QString("3"));
    }

    void fieldMenusOfferNoUndoOfTheirOwn_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("step count") << 0;
        QTest::newRow("channel count") << 1;
        QTest::newRow("lit channels") << 2;
        QTest::newRow("changing channels") << 3;
        QTest::newRow("chase brightness") << 4;
        QTest::newRow("sweep offset") << 5;
    }
    void fieldMenusOfferNoUndoOfTheirOwn() {
        QFETCH(int, which);
        // 0 and 1 are the count fields; the rest map onto generatorField's 0 to 3.
        QLineEdit* field = which == 0   ? f_.child<QLineEdit>("LabeledEdit1")
                           : which == 1 ? f_.child<QLineEdit>("LabeledEdit2")
                                        : generatorField(which - 2);
        clickInto(field);
        // The typed 1 gives the field an undo step of its own, so an undo entry would be live if
        // the menu had one.
        QTest::keyClicks(field, "1");
        QContextMenuEvent request(QContextMenuEvent::Mouse, field->rect().center(),
                                  field->mapToGlobal(field->rect().center()));
        // Sending the event directly opens the field's menu, which then is the active popup.
        QApplication::sendEvent(field, &request);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList names;
        // Separators are skipped, and the names must match in this order.
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) names << action->objectName();
        QCOMPARE(names, (QStringList{"cutAction", "copyAction", "pasteAction", "deleteAction",
                                     "selectAllAction"}));
        // The field's own undo would take back the typed "1".
        QVERIFY(field->isUndoAvailable());
        // Texts are checked too, in German and English, so an undo entry under some other object
        // name is also caught.
        for (const QAction* action : menu->actions())
            QVERIFY2(!action->text().contains(QString::fromUtf8("Rückgängig")) &&
                         !action->text().contains(QStringLiteral("Undo")),
                     qPrintable(action->text()));
        // Select all must still act on the field itself.
        menu->findChild<QAction*>("selectAllAction")->trigger();
        QCOMPARE(field->selectedText(), field->text());
        // Closed here so the next row starts without a popup.
        menu->close();
    }

    void deleteLeavesTheEditorOpenWithTheKeyboard_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("step 2") << 2;
        QTest::newRow("the last step") << 4;
    }
    void deleteLeavesTheEditorOpenWithTheKeyboard() {
        QFETCH(int, row);
        // Step 4 covers deleting the last row, step 2 a row in the middle.
        putSteps();
        QVERIFY(f_.focusCell(3, row));
        // The grid menu's Zeilelschen2 entry removes the current step, leaving 3 of the 4.
        chooseFromGridMenu(f_.child<QAction>("Zeilelschen2"));
        QCOMPARE(f_.form->document().steps(), 3);
        QVERIFY(keyboardInEditor());
        // The current step stays on the deleted row's number unless that row was the last.
        // Deleting step 4 leaves step 3 current, and the typed 5 lands there.
        QCOMPARE(f_.form->currentStep(), std::min(row, 3));
        QTest::keyClicks(QApplication::focusWidget(), "5");
        QCOMPARE(f_.cell(3, std::min(row, 3)), std::string("5"));
    }

    void deleteOfTheOnlyStepKeepsTheKeyboard() {
        // The count goes to one step first; after the delete, a cell at (4,1) still exists and
        // takes the typed 8.
        f_.child<SpinControl>("UpDown1")->setPosition(1);
        QVERIFY(f_.focusCell(4, 1));
        chooseFromGridMenu(f_.child<QAction>("Zeilelschen2"));
        QVERIFY(keyboardInEditor());
        QTest::keyClicks(QApplication::focusWidget(), "8");
        QCOMPARE(f_.cell(4, 1), std::string("8"));
    }

    void everyOperationLeavesTheEditorOpen_data() {
        // Each row is an operation on the form, stored as a std::function so rows can mix
        // triggered actions and clicked buttons.
        QTest::addColumn<std::function<void(MainWindow&)>>("operation");
        // Builds a row that finds an action by object name and triggers it. The name must be a
        // literal, since the lambda keeps only the pointer.
        const auto trigger = [](const char* action) {
            return std::function<void(MainWindow&)>(
                [action](MainWindow& form) { child<QAction>(form, action)->trigger(); });
        };
        QTest::newRow("insert") << trigger("Zeileeinfgen");
        QTest::newRow("undo from the menu") << trigger("Rckgngig1");
        // Redo needs something undone first, so this row undoes and then redoes.
        QTest::newRow("redo from the menu")
            << std::function<void(MainWindow&)>([](MainWindow& form) {
                   child<QAction>(form, "Rckgngig1")->trigger();
                   child<QAction>(form, "Wiederherstellen1")->trigger();
               });
        QTest::newRow("shift right") << std::function<void(MainWindow&)>([](MainWindow& form) {
            QTest::mouseClick(child<QToolButton>(form, "SpeedButton1"), Qt::LeftButton);
        });
        QTest::newRow("copy down") << std::function<void(MainWindow&)>([](MainWindow& form) {
            QTest::mouseClick(child<QToolButton>(form, "SpeedButton3"), Qt::LeftButton);
        });
        QTest::newRow("copy up") << std::function<void(MainWindow&)>([](MainWindow& form) {
            QTest::mouseClick(child<QToolButton>(form, "SpeedButton6"), Qt::LeftButton);
        });
        QTest::newRow("colour") << std::function<void(MainWindow&)>([](MainWindow& form) {
            // The channel count is set to 3 and the grid refocused before the colour button, which
            // the fixture's dialogs answer with Rgb{1, 2, 3}.
            child<SpinControl>(form, "UpDown2")->setPosition(3);
            child<StepGrid>(form, "StringGrid1")->setFocus();
            QTest::mouseClick(child<QToolButton>(form, "SpeedButton7"), Qt::LeftButton);
        });
        QTest::newRow("save") << std::function<void(MainWindow&)>([](MainWindow& form) {
            QTest::mouseClick(child<QPushButton>(form, "Button2"), Qt::LeftButton);
        });
        QTest::newRow("load") << std::function<void(MainWindow&)>([](MainWindow& form) {
            // Saves first so keys.dmx exists, then refocuses the grid before loading it.
            QTest::mouseClick(child<QPushButton>(form, "Button2"), Qt::LeftButton);
            child<StepGrid>(form, "StringGrid1")->setFocus();
            QTest::mouseClick(child<QPushButton>(form, "Button1"), Qt::LeftButton);
        });
    }
    void everyOperationLeavesTheEditorOpen() {
        QFETCH(std::function<void(MainWindow&)>, operation);
        putSteps();
        f_.dialogs->colour = Rgb{1, 2, 3};
        // Save and open both use the same file inside the temporary folder, so the load row reads
        // what its save wrote.
        f_.dialogs->saveName = f_.dialogs->openName = folder_.filePath("keys.dmx");
        QVERIFY(f_.focusCell(3, 2));
        // A typed 6 is left in the editor when the operation runs.
        QTest::keyClicks(f_.editor(), "6");
        operation(*f_.form);
        QVERIFY(keyboardInEditor());
        // The current cell may move during the operation, so it is read afterward. Model indices
        // count from 0 and cell() from 1, hence the +1 on both.
        const QModelIndex current = f_.grid()->currentIndex();
        QTest::keyClicks(QApplication::focusWidget(), "7");
        // Only the last character is checked, since the cell may keep text from before the 7.
        QCOMPARE(f_.cell(current.column() + 1, current.row() + 1).back(), '7');
    }
};

// Creates the QApplication and runs KeyboardTest.
QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
