/*
 * Two test classes check where keyboard focus lands after an interruption. KeyboardReturnTest
 * drives a FormFixture window through a failed load, menus opened and left by keys or by the
 * mouse, and panels opened from a menu. It then checks that the grid's cell editor has focus and
 * takes the next key. MessageBoxReturnTest builds a MainWindow directly and has whenModal answer
 * the next modal box with Return while recording its text. It checks that the window is active
 * again, with focus in the control that had it. The custom main runs both classes in one
 * QApplication and combines their results into the exit status.
 */
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "app/panels/chase_panel.h"
#include "app/panels/colour_sweep_panel.h"
#include "app/panels/generator_panel.h"
#include "form_fixture.h"
#include "table/step_limits.h"
#include "when_modal.h"

// Where the keyboard goes back to after a failed load, a menu used by keys and a message box:
// the grid with its editor open, taking the next key, as before.
class KeyboardReturnTest : public QObject {
    Q_OBJECT

    FormFixture f_;
    // Holds the short file for the failed load, and is removed with the test object.
    QTemporaryDir folder_;

    // A key as the window system delivers it: to the open menu, else to the focus widget. Each
    // key gets the event loop's turn the next one would get, editors closed meanwhile going.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // An open popup menu takes keys before the focus widget, so while a menu is up the click
        // goes to it, and otherwise to whatever has focus.
        QWidget* target = QApplication::activePopupWidget();
        if (!target) target = QApplication::focusWidget();
        // A failure here is recorded but only returns from this helper, so the caller goes on with
        // its next step.
        QVERIFY(target);
        QTest::keyClick(target, key, modifiers);
        QTest::qWait(20);
    }
    // Polls with qWaitFor until the fixture's editor exists and holds focus, because focus can
    // come back only after queued events. It gives up after qWaitFor's default timeout.
    bool keyboardInEditor() const {
        return QTest::qWaitFor([this] {
            QLineEdit* editor = f_.editor();
            return editor && QApplication::focusWidget() == editor;
        });
    }
    // The next key typed lands in the current cell.
    void typingReachesTheCell(int col, int row) {
        // Typing 7 must change the table cell itself at once. That shows the keystroke reached the
        // editor of that cell and not some other widget.
        QVERIFY(keyboardInEditor());
        key(Qt::Key_7);
        QCOMPARE(f_.cell(col, row), std::string("7"));
    }
    QString shortFile() {
        // Each call rewrites the same file inside the temporary folder.
        const QString path = folder_.filePath(QStringLiteral("kurz.dmx"));
        QFile file(path);
        // qFatal ends the whole run, since no test that needs this file can go on without it.
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        // The content only has to be something the load rejects; the test below expects exactly
        // one error from it.
        file.write(QByteArray(700, '\1'));
        return path;
    }

private slots:
    void init() {
        // The C locale keeps numbers free of thousands separators, so cells and fields compare as
        // plain digits.
        QLocale::setDefault(QLocale::c());
        f_.create();
        f_.shown();
    }
    void cleanup() {
        // A popup left open by a failing test would catch the next test's keys, so it is closed
        // before the form is destroyed.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        f_.destroy();
    }

    void aFailedLoadKeepsTheRefreshOfEveryLaterCellMove() {
        // The fixture's dialogs answer the next open request with the short file.
        f_.dialogs->openName = shortFile();
        QVERIFY(f_.focusCell(kHoldCol, 1));
        // Ctrl+O starts the load. The error goes to the fixture's dialogs rather than to a real
        // box, so exactly one entry must appear.
        key(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(f_.dialogs->errors.size(), 1);
        QVERIFY(keyboardInEditor());
        // Each round types 70000 and presses Down, and the cell left behind shows 65535. So the
        // clamp runs on every move after the failed load, not just the first. From step 1, two
        // Down presses end on step 3.
        for (int round = 1; round <= 2; ++round) {
            QTest::keyClicks(f_.editor(), "70000");
            key(Qt::Key_Down);
            QCOMPARE(f_.cell(kHoldCol, round), std::string("65535"));
        }
        QCOMPARE(f_.form->currentStep(), 3);
    }

    void aMenuUsedByKeysGivesTheKeyboardBackToTheEditor_data() {
        // Each row is a sequence of keys sent through key(), plus whether the sequence ends by
        // running the channel shift.
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<bool>("shifted");
        // Alt+B opens Bearbeiten, the first Escape closes the menu and the second leaves the bar,
        // with nothing run.
        QTest::newRow("Bearbeiten closed unused")
            << QList<QKeyCombination>{Qt::ALT | Qt::Key_B, QKeyCombination(Qt::Key_Escape),
                                      QKeyCombination(Qt::Key_Escape)}
            << false;
        QTest::newRow("Alt alone and Escape")
            << QList<QKeyCombination>{QKeyCombination(Qt::Key_Alt), QKeyCombination(Qt::Key_Escape)}
            << false;
        // Down then Return runs the second entry of the Schritt menu, which the check below
        // expects to shift the channels.
        QTest::newRow("Schritt, second entry")
            << QList<QKeyCombination>{Qt::ALT | Qt::Key_S, QKeyCombination(Qt::Key_Down),
                                      QKeyCombination(Qt::Key_Return)}
            << true;
        // The same entry is chosen by its letter L instead of by arrow and Return.
        QTest::newRow("Schritt, entry by its letter")
            << QList<QKeyCombination>{Qt::ALT | Qt::Key_S, QKeyCombination(Qt::Key_L)} << true;
        // A second menu opened from the bar that still has the keyboard after the first.
        QTest::newRow("Hilfe twice, then out of the bar")
            << QList<QKeyCombination>{Qt::ALT | Qt::Key_H, QKeyCombination(Qt::Key_Escape),
                                      Qt::ALT | Qt::Key_H, QKeyCombination(Qt::Key_Escape),
                                      QKeyCombination(Qt::Key_Escape)}
            << false;
        QTest::newRow("Hilfe, then Datei from the bar")
            << QList<QKeyCombination>{Qt::ALT | Qt::Key_H, QKeyCombination(Qt::Key_Escape),
                                      Qt::ALT | Qt::Key_D, QKeyCombination(Qt::Key_Escape),
                                      QKeyCombination(Qt::Key_Escape)}
            << false;
    }
    void aMenuUsedByKeysGivesTheKeyboardBackToTheEditor() {
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(bool, shifted);
        // Channel 2 of step 2 gets 9, so a shift to the left shows up in the typed cell, which
        // stays 0 when nothing ran.
        f_.put(kFirstChannelCol + 1, 2, "9");
        QVERIFY(f_.focusCell(kFirstChannelCol, 2));
        // Each combination is split into key and modifiers because key() takes them separately.
        for (const QKeyCombination& pressed : keys) key(pressed.key(), pressed.keyboardModifiers());
        // The editor is checked only once every popup has closed.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // "Kanäle nach links schieben" moved channel 2's value into the typed cell.
        QCOMPARE(f_.cell(kFirstChannelCol, 2), std::string(shifted ? "9" : "0"));
        typingReachesTheCell(kFirstChannelCol, 2);
    }

    void aMenuUsedByKeysLeavesTheTypedTextAsTheMouseDoes() {
        QVERIFY(f_.focusCell(kFirstChannelCol, 1));
        // The 300 stays as typed and unrefreshed; menus opened and left by keys must keep it both
        // in the cell and in the editor's text.
        QTest::keyClicks(f_.editor(), "300");
        // Only B carries Alt; the two Escapes close the menu and then leave the bar.
        for (Qt::Key pressed : {Qt::Key_B, Qt::Key_Escape, Qt::Key_Escape})
            key(pressed, pressed == Qt::Key_B ? Qt::AltModifier : Qt::NoModifier);
        QCOMPARE(f_.cell(kFirstChannelCol, 1), std::string("300"));
        QVERIFY(keyboardInEditor());
        QCOMPARE(f_.editor()->text(), QStringLiteral("300"));
    }

    // The menu bar took the keyboard from the editor; a click hands it on to a count field, which
    // leaves the grid as a click from the editor itself would.
    void leavingTheMenuBarForAFieldLeavesTheGrid() {
        QVERIFY(f_.focusCell(kFirstChannelCol, 1));
        QTest::keyClicks(f_.editor(), "300");
        key(Qt::Key_B, Qt::AltModifier);
        key(Qt::Key_Escape);
        // After Alt+B and one Escape the menu is closed but the bar still holds focus, which is
        // the state this test starts from.
        QVERIFY(f_.form->menuBar()->hasFocus());
        auto* steps = f_.child<QLineEdit>("LabeledEdit1");
        QTest::mouseClick(steps, Qt::LeftButton, {}, steps->rect().center());
        QTRY_COMPARE(QApplication::focusWidget(), steps);
        // The click ends editing as leaving the grid does, so the typed 300 is refreshed to 255.
        QCOMPARE(f_.cell(kFirstChannelCol, 1), std::string("255"));
        // The editor closes through the event loop, hence the retrying check.
        QTRY_VERIFY(!f_.editor());
    }

    void aPanelOpenedByKeysHasTheKeyboardInItsFirstField_data() {
        QTest::addColumn<int>("letter");
        QTest::addColumn<QString>("field");
        // Alt+V opens the menu whose letters Z, L and F open the generator, chase and sweep
        // panels. Each row names the field that must then have focus.
        QTest::newRow("zufällig einschalten") << int(Qt::Key_Z) << QStringLiteral("Edit1");
        QTest::newRow("Lauflicht") << int(Qt::Key_L) << QStringLiteral("FirstChannelEdit");
        QTest::newRow("Farbverlauf") << int(Qt::Key_F) << QStringLiteral("SweepStepsEdit");
    }
    void aPanelOpenedByKeysHasTheKeyboardInItsFirstField() {
        QFETCH(int, letter);
        QFETCH(QString, field);
        QVERIFY(f_.focusCell(kFirstChannelCol, 1));
        key(Qt::Key_V, Qt::AltModifier);
        key(Qt::Key(letter));
        // The field is looked up by object name after the panel opened, and must be visible before
        // focus can be on it.
        auto* first = f_.form->findChild<QLineEdit*>(field);
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), first);
    }

    void aPanelOpenedByTheMouseLeavesTheKeyboardInTheGrid() {
        QVERIFY(f_.focusCell(kFirstChannelCol, 1));
        // Menu and entry are found by object name, and the clicks go to their geometry so they
        // arrive as a user's mouse would.
        QMenu* menu = f_.child<QMenu>("Verlufe1");
        QMenuBar* bar = f_.form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
        QAction* chase = f_.child<QAction>("Lauflicht1");
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chase).center());
        QTRY_VERIFY(f_.child<ChasePanel>("ChasePageControl")->isVisible());
        // Unlike the keyed path, a panel opened by the mouse leaves focus in the grid's editor.
        QVERIFY(keyboardInEditor());
    }
};

// The real boxes, closed with Return as a user does: the window they came up over has the
// keyboard again, in the control that had it.
class MessageBoxReturnTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> form_;

    // Looks the grid up on every call, so it always belongs to the current form_.
    StepGrid* grid() const { return child<StepGrid>(*form_, "StringGrid1"); }
    // Null while no editor is open, and also when the editor widget is not a QLineEdit.
    QLineEdit* editor() const { return qobject_cast<QLineEdit*>(grid()->editorWidget()); }
    // Registers the handler before the action that raises the box. The handler copies a message
    // box's text into text and presses Return on the box, so text must outlive it.
    static void closeNextBoxWithReturn(QString* text) {
        whenModal([text](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) *text = box->text();
            QTest::keyClick(modal, Qt::Key_Return);
        });
    }
    void openPanel(const char* action) {
        child<QAction>(*form_, action)->trigger();
        // Lets the panel show before its controls are used.
        QApplication::processEvents();
    }

private slots:
    void init() {
        keepSettingsInATestFolder();
        QLocale::setDefault(QLocale::c());
        form_ = std::make_unique<MainWindow>();
        form_->show();
        form_->activateWindow();
        // Focus checks need an active window; the test stops here if it never becomes active.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void aRefusalBoxGivesTheKeyboardBack_data() {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Farbverlauf with two channels")
            << "Farbverlauf1"
            << "SweepGenerateButton"
            << QString::fromUtf8("Für einen Farbverlauf mindestens drei Kanäle einstellen.");
        QTest::newRow("Lauflicht, first channel after the last")
            << "Lauflicht1"
            << "ChaseGenerateButton"
            << QString::fromUtf8("Achtung: Der erste Kanal liegt hinter dem letzten.");
    }
    void aRefusalBoxGivesTheKeyboardBack() {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        // Object names are plain ASCII, so toLatin1 gives the char pointer that openPanel and
        // child take.
        openPanel(panel.toLatin1().constData());
        if (panel == QStringLiteral("Lauflicht1"))
            child<SpinControl>(*form_, "FirstChannelUpDown")->setPosition(3);
        auto* generate = child<QPushButton>(*form_, button.toLatin1().constData());
        generate->setFocus();
        QString shown;
        closeNextBoxWithReturn(&shown);
        // Space clicks the focused button as a user would; the refusal box opens and the handler
        // answers it.
        QTest::keyClick(generate, Qt::Key_Space);
        QTRY_COMPARE(shown, expected);
        // Both the active window and the focused button must come back after the box.
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
        QCOMPARE(QApplication::focusWidget(), generate);
    }

    void theColourFillRefusalGivesTheKeyboardBackToTheEditor() {
        grid()->setFocus();
        grid()->takeKeyboard();
        // The editor is opened and focused through the event loop, so the wait comes before any
        // key is sent to it.
        QTRY_VERIFY(editor() && QApplication::focusWidget() == editor());
        QString shown;
        closeNextBoxWithReturn(&shown);
        // Ctrl+Alt+F asks for the colour fill, which is refused. Any box text proves the box
        // appeared, and the editor must have the keyboard again afterward.
        QTest::keyClick(editor(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(!shown.isEmpty());
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
        QTRY_VERIFY(editor() && QApplication::focusWidget() == editor());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Each class lives in its own scope, so its window is gone before the next class starts. qExec
    // returns the number of failures, so ORing makes the exit status nonzero if either class
    // failed.
    int status = 0;
    {
        KeyboardReturnTest keys;
        status |= QTest::qExec(&keys, argc, argv);
    }
    {
        MessageBoxReturnTest boxes;
        status |= QTest::qExec(&boxes, argc, argv);
    }
    return status;
}

#include "keyboard_return_test.moc"
