/*
 * Runs the main window through the keyboard alone, each test on a fresh window that cleanup
 * destroys again. The tests check the menu bar's order and texts, and the step menu's two
 * shortcuts per entry. They check that each menu level has distinct mnemonics and that no shortcut
 * appears twice anywhere. Each step operation is run by its button or context action, by both its
 * keys and by its menu entry, and every way must give the same outcome. Further tests cover Ctrl+S
 * and Ctrl+O from the editor, the proposed save name, Ctrl+Tab focus order, and the panel staying
 * whole in a small window.
 */
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "form_fixture.h"
#include "table_test_support.h"

// The window used with the keyboard alone: the step operations and the file buttons on keys and
// in menus, mnemonics on every menu, Ctrl+Tab out of the grid, and a window too narrow for its
// panel.
class MenuKeysTest : public QObject {
    Q_OBJECT

    FormFixture f_;

    // Four steps of four channels with distinct values, the editor open on step 2.
    void prepare() {
        // Every test that calls prepare gets a newly created window, so values left by an earlier
        // case cannot leak into the next one.
        f_.create();
        f_.shown();
        f_.child<SpinControl>("UpDown2")->setPosition(4);
        for (int r = 1; r <= 4; ++r)
            for (int c = kFirstChannelCol; c < kFirstChannelCol + 4; ++c)
                f_.put(c, r, std::to_string(10 * r + c).c_str());
        // The colour dialog double answers with this colour, so the colour operation can finish
        // without a real dialog.
        f_.dialogs->colour = Rgb{7, 8, 9};
        // The editor opens on the second channel of step 2, so operations have neighbours on both
        // sides and both above and below.
        QVERIFY(f_.focusCell(kFirstChannelCol + 1, 2));
    }
    bool keyboardInEditor() const {
        // qWaitFor polls until the condition holds or its timeout passes, because focus can move
        // through queued events after a key or action.
        return QTest::qWaitFor([this] {
            QLineEdit* editor = f_.editor();
            return editor && QApplication::focusWidget() == editor;
        });
    }
    // Collects everything an operation may change: the cell texts, the current step, the start
    // colours handed to the colour dialog, and the information messages shown.
    struct Outcome {
        Texts cells;
        int current = 0;
        std::vector<Rgb> colourStarts;
        QStringList informations;
    };
    Outcome outcome() const {
        return {snapshot(f_.form->table()), f_.form->currentStep(), f_.dialogs->colourStarts,
                f_.dialogs->informations};
    }

    // Describes one step operation, with its data row name, the object name of its menu action,
    // both keys, and the manual way to run it.
    struct StepCase {
        const char* name;
        const char* action;
        // The key the menu shows, and the Ctrl+Alt one beside it.
        QKeyCombination key;
        QKeyCombination alternative;
        // What the panel's button or the grid's context menu runs.
        std::function<void(MainWindow&)> byHand;
    };
    // Builds the list anew on each call; the data function and the test function both index it by
    // position, so the two must agree on order.
    static std::vector<StepCase> stepCases() {
        // Makes a manual trigger that clicks the named tool button with the left mouse button.
        const auto button = [](const char* which) {
            return [which](MainWindow& form) {
                QTest::mouseClick(child<QToolButton>(form, which), Qt::LeftButton);
            };
        };
        // Makes a manual trigger that fires the named action directly; insert and delete run from
        // the grid's context menu rather than from a button.
        const auto item = [](const char* which) {
            return [which](MainWindow& form) { child<QAction>(form, which)->trigger(); };
        };
        constexpr auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
        constexpr auto ctrlShiftAlt = ctrlAlt | Qt::ShiftModifier;
        constexpr auto altShift = Qt::AltModifier | Qt::ShiftModifier;
        constexpr auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        return {
            {"shift right", "Kanlenachrechtsschieben1", altShift | Qt::Key_Right,
             ctrlAlt | Qt::Key_Right, button("SpeedButton1")},
            {"shift left", "Kanlenachlinksschieben1", altShift | Qt::Key_Left,
             ctrlAlt | Qt::Key_Left, button("SpeedButton4")},
            {"rotate right", "Kanlenachrechtsrotieren1", ctrlShift | Qt::Key_R,
             ctrlShiftAlt | Qt::Key_Right, button("SpeedButton2")},
            {"rotate left", "Kanlenachlinksrotieren1", ctrlShift | Qt::Key_L,
             ctrlShiftAlt | Qt::Key_Left, button("SpeedButton5")},
            {"copy down", "IndenSchrittdarunterkopieren1", altShift | Qt::Key_Down,
             ctrlAlt | Qt::Key_Down, button("SpeedButton3")},
            {"copy up", "IndenSchrittdarberkopieren1", altShift | Qt::Key_Up, ctrlAlt | Qt::Key_Up,
             button("SpeedButton6")},
            {"insert step", "Zeileeinfgen1", ctrlShift | Qt::Key_I, ctrlAlt | Qt::Key_I,
             item("Zeileeinfgen")},
            {"delete step", "Zeilelschen1", ctrlShift | Qt::Key_D, ctrlAlt | Qt::Key_D,
             item("Zeilelschen2")},
            {"colour", "RGBFarbeeinstellen1", ctrlShift | Qt::Key_F, ctrlAlt | Qt::Key_F,
             button("SpeedButton7")},
        };
    }
    // The mnemonic letters of the entries, each entry's once; an entry without one counts as "".
    static QStringList mnemonics(const QList<QAction*>& actions) {
        // Takes the character after the first '&' in lowercase, so "&Datei" gives "d". Separators
        // are skipped so they don't count as entries without a mnemonic.
        QStringList letters;
        for (const QAction* action : actions) {
            if (action->isSeparator()) continue;
            const QString text = action->text();
            const qsizetype at = text.indexOf(u'&');
            // An '&' as the last character gives an empty string, just like a text without any
            // '&'.
            letters << (at >= 0 && at + 1 < text.size() ? text.mid(at + 1, 1).toLower()
                                                        : QString());
        }
        return letters;
    }

private slots:
    // Uses the C locale for every test, so number texts do not depend on the machine's settings.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanup() {
        // An active popup left open by a test would keep hold of the input, so it is closed before
        // the window is destroyed.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        f_.destroy();
    }

    void stepMenuHoldsTheOperationsWithTheirKeys() {
        f_.create();
        QStringList menus;
        // Menu titles are compared with their '&' removed, so the mnemonics don't affect the
        // expected texts.
        for (const QAction* action : f_.form->menuBar()->actions())
            menus << action->text().remove('&');
        QCOMPARE(menus,
                 (QStringList{QString::fromUtf8("Verläufe"), "Datei", "Bearbeiten", "Schritt",
                              QString::fromUtf8("Geräte"), "Musik", "Ansicht", "Hilfe"}));
        QStringList entries;
        // Each entry is joined with its first shortcut in portable text form, such as
        // "Ctrl+Shift+R".
        for (const QAction* action : f_.child<QMenu>("Schritt1")->actions())
            if (!action->isSeparator())
                entries << action->text().remove('&') + " " + action->shortcut().toString();
        QCOMPARE(entries,
                 (QStringList{QString::fromUtf8("Kanäle nach rechts schieben Alt+Shift+Right"),
                              QString::fromUtf8("Kanäle nach links schieben Alt+Shift+Left"),
                              QString::fromUtf8("Kanäle nach rechts rotieren Ctrl+Shift+R"),
                              QString::fromUtf8("Kanäle nach links rotieren Ctrl+Shift+L"),
                              "In den Schritt darunter kopieren Alt+Shift+Down",
                              QString::fromUtf8("In den Schritt darüber kopieren Alt+Shift+Up"),
                              QString::fromUtf8("Zeile einfügen Ctrl+Shift+I"),
                              QString::fromUtf8("Zeile löschen Ctrl+Shift+D"),
                              QString::fromUtf8("RGB-Farbe einstellen … Ctrl+Shift+F")}));
        // The Ctrl+Alt keys of earlier versions stay, second.
        for (const QAction* action : f_.child<QMenu>("Schritt1")->actions()) {
            if (action->isSeparator()) continue;
            // Each step entry carries exactly two shortcuts: the one shown in the menu first, and
            // the Ctrl+Alt one second.
            QCOMPARE(action->shortcuts().size(), 2);
            QVERIFY(action->shortcuts().at(1).toString().startsWith("Ctrl+Alt+"));
        }
        QStringList file;
        // Only the first three entries of the file menu are checked: new, load and save.
        for (const QAction* action : f_.child<QMenu>("Datei1")->actions().mid(0, 3))
            file << action->text().remove('&') + " " + action->shortcut().toString();
        QCOMPARE(file, (QStringList{"Neu Ctrl+N", QString::fromUtf8("Laden … Ctrl+O"),
                                    QString::fromUtf8("Speichern … Ctrl+S")}));
    }

    void everyMenuAndEntryHasItsOwnMnemonic() {
        f_.create();
        // The levels are the menu bar itself, the grid's context menu, and each top-level menu's
        // entries. Mnemonics only need to be unique within a level.
        QList<QList<QAction*>> levels{f_.form->menuBar()->actions(),
                                      f_.child<QMenu>("popup_liste")->actions()};
        // Assumes every menu bar action has a menu attached.
        for (const QAction* menu : f_.form->menuBar()->actions()) levels << menu->menu()->actions();
        // Shared across all levels, so a shortcut found on any two actions in any menus fails the
        // test.
        QSet<QString> keys;
        for (const QList<QAction*>& level : levels) {
            const QStringList letters = mnemonics(level);
            // An empty string stands for an entry without a mnemonic; the failure message lists
            // the level's letters.
            QVERIFY2(!letters.contains(QString()), qPrintable(letters.join(',')));
            // The set is smaller than the list only when some letter repeats within the level.
            QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
            // No key does two things either.
            for (const QAction* action : level) {
                for (const QKeySequence& key : action->shortcuts()) {
                    QVERIFY2(!keys.contains(key.toString()), qPrintable(key.toString()));
                    keys.insert(key.toString());
                }
            }
        }
    }

    void stepKeysRunWhatTheirButtonsRun_data() {
        QTest::addColumn<int>("which");
        const auto cases = stepCases();
        // Each row carries only an index into stepCases and is named after the case.
        for (int i = 0; i < int(cases.size()); ++i) QTest::newRow(cases[std::size_t(i)].name) << i;
    }
    // The manual run sets the reference outcome. Each key and the menu entry then run on a freshly
    // prepared window and must match it.
    void stepKeysRunWhatTheirButtonsRun() {
        QFETCH(int, which);
        const StepCase step = stepCases()[std::size_t(which)];
        prepare();
        const Texts before = snapshot(f_.form->table());
        step.byHand(*f_.form);
        const Outcome byHand = outcome();
        // Ensures the operation really changes the cells, so the equality checks below cannot pass
        // trivially.
        QVERIFY(byHand.cells != before);

        for (const QKeyCombination key : {step.key, step.alternative}) {
            prepare();
            // The key goes to the open line editor, so the shortcut must reach the window even
            // while typing has the focus.
            QTest::keyClick(f_.editor(), key.key(), key.keyboardModifiers());
            const Outcome byKey = outcome();
            QCOMPARE(byKey.cells, byHand.cells);
            QCOMPARE(byKey.current, byHand.current);
            QCOMPARE(byKey.colourStarts, byHand.colourStarts);
            QCOMPARE(byKey.informations, byHand.informations);
            // The keyboard stays in the grid, as it does with the buttons.
            QVERIFY(keyboardInEditor());
        }

        // The menu entry is the same key.
        prepare();
        // Only the cells are compared for the menu entry; the keys already covered the other
        // outcome fields.
        f_.child<QAction>(step.action)->trigger();
        QCOMPARE(outcome().cells, byHand.cells);
        QVERIFY(keyboardInEditor());
    }

    // The count field keeps the focus while both keys shift the channels of the current step.
    void stepKeysWorkFromACountField() {
        prepare();
        QLineEdit* steps = f_.child<QLineEdit>("LabeledEdit1");
        steps->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), steps);
        QTest::keyClick(steps, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
        // The first channel is kept, the others move one to the right and the last one drops out.
        // The expected 23, 23, 24, 25 implies the row started as 23, 24, 25, 26.
        QCOMPARE(channelsOf(f_.form->table(), 2), (Texts{"23", "23", "24", "25"}));
        QTest::keyClick(steps, Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(channelsOf(f_.form->table(), 2), (Texts{"23", "23", "23", "24"}));
        QCOMPARE(QApplication::focusWidget(), steps);
        // The field's text stays "4", so the key combinations did not type into it.
        QCOMPARE(steps->text(), QString("4"));
    }

    void ctrlSSavesWhatTheButtonSavesFromTheEditor() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        prepare();
        // Typed but not committed; the value is over the range and is expected to end up as 255.
        QTest::keyClicks(f_.editor(), "300");
        f_.dialogs->saveName = dir.filePath("show");
        QTest::keyClick(f_.editor(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(f_.dialogs->errors.isEmpty());
        // The button would have taken the keyboard from the grid, which refreshes.
        QCOMPARE(f_.text(kFirstChannelCol + 1, 2), QString("255"));
        QFile saved(dir.filePath("show.dmx"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // Four steps of 512 bytes each.
        QCOMPARE(bytes.size(), 4 * 512);
        // The byte lies in the second 512-byte block, the block of step 2, whose cell was edited.
        QCOMPARE(quint8(bytes[512 + 9]), quint8(255));
        QVERIFY(keyboardInEditor());

        // The step count is set to 9 before loading, so the later check of 4 shows that the loaded
        // file set the count.
        f_.child<SpinControl>("UpDown1")->setPosition(9);
        f_.dialogs->openName = dir.filePath("show.dmx");
        // Moves the editor away from step 2, so the check of that cell reads the loaded value
        // rather than an open edit.
        QVERIFY(f_.focusCell(kFirstChannelCol, 1));
        QTest::keyClick(f_.editor(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(f_.dialogs->errors.isEmpty());
        QCOMPARE(f_.form->document().steps(), 4);
        QCOMPARE(f_.text(kFirstChannelCol + 1, 2), QString("255"));
        QVERIFY(keyboardInEditor());
    }

    // The trace runs as follows. The first save proposes nothing and saves "a". The second
    // proposes a.dmx and saves "b". Loading a.dmx then replaces b.dmx as the proposal. The two
    // saves after saveName.reset() both propose a.dmx, so a save without an answer keeps the name.
    void speichernProposesTheNameLastLoadedOrSaved() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        prepare();
        const auto ctrlS = [this] { QTest::keyClick(f_.editor(), Qt::Key_S, Qt::ControlModifier); };
        f_.dialogs->saveName = dir.filePath("a");
        ctrlS();
        f_.dialogs->saveName = dir.filePath("b");
        ctrlS();
        f_.dialogs->openName = dir.filePath("a.dmx");
        QTest::keyClick(f_.editor(), Qt::Key_O, Qt::ControlModifier);
        f_.dialogs->saveName.reset();
        ctrlS();
        ctrlS();
        QVERIFY(f_.dialogs->errors.isEmpty());
        // Nothing at first; a cancelled dialog keeps the name.
        QCOMPARE(f_.dialogs->saveProposals,
                 (QStringList{QString(), dir.filePath("a.dmx"), dir.filePath("a.dmx"),
                              dir.filePath("a.dmx")}));
    }

    // Ctrl+Tab leaves the grid for the first panel button. Plain Tab then walks the panel in its
    // order and comes back to the grid's editor.
    void ctrlTabLeavesTheGridAndTabComesBack() {
        prepare();
        QTest::keyClicks(f_.editor(), "300");
        // "300" is left uncommitted, so that leaving with Ctrl+Tab has to commit it.
        QTest::keyClick(f_.editor(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget(), f_.child<QPushButton>("Button1"));
        // Left as by a click elsewhere: the grid refreshed.
        QCOMPARE(f_.text(kFirstChannelCol + 1, 2), QString("255"));
        // The panel in its reading order, then the grid again with its editor.
        QTest::keyClick(f_.child<QPushButton>("Button1"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f_.child<QLineEdit>("LabeledEdit1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f_.child<QLineEdit>("LabeledEdit2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f_.child<QPushButton>("Button2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(keyboardInEditor());
        // Coming back through Tab keeps step 2 as the current step.
        QCOMPARE(f_.form->currentStep(), 2);

        // Ctrl+Shift+Tab leaves the grid backwards, to the last panel button.
        QTest::keyClick(f_.editor(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), f_.child<QPushButton>("Button2"));
        // From the grid itself, its editor closed.
        QTest::keyClick(f_.child<QPushButton>("Button2"), Qt::Key_Tab);
        QVERIFY(keyboardInEditor());
        // With the editor closed, the grid itself has the focus, and Ctrl+Tab must still leave it.
        f_.grid()->closeEditorKeepingKeyboard();
        QCOMPARE(QApplication::focusWidget(), f_.grid());
        QTest::keyClick(f_.grid(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget(), f_.child<QPushButton>("Button1"));
        // Sent there on purpose, the keyboard stays with the button after its operation.
        QTest::keyClick(f_.child<QPushButton>("Button1"), Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), f_.child<QPushButton>("Button1"));
    }

    void theWindowKeepsItsPanelWhole() {
        f_.create();
        MainWindow& form = f_.shown();
        // This is the window's default size once shown.
        QCOMPARE(form.size(), QSize(783, 540));
        form.resize(200, 150);
        // The resize is applied through events, and the window may keep a minimum size above 200 ×
        // 150, so the test only waits for it to get narrower than its default.
        QTRY_VERIFY(form.width() < 783);
        const QRect panel = child<QWidget>(form, "Panel1")->rect();
        // Each visible child of the panel must lie inside the panel's own rectangle; a failure
        // names the child.
        for (const QWidget* child : child<QWidget>(form, "Panel1")->findChildren<QWidget*>())
            if (child->isVisible())
                QVERIFY2(panel.contains(child->geometry()), qPrintable(child->objectName()));
        // The panel keeps a height of 121 while the grid still gets some of the remaining height.
        QCOMPARE(child<QWidget>(form, "Panel1")->height(), 121);
        QVERIFY(child<StepGrid>(form, "StringGrid1")->height() > 0);
    }
};

// Creates the application object and runs the private slots in order, calling init and cleanup
// around each test.
QTEST_MAIN(MenuKeysTest)
#include "menu_keys_test.moc"
