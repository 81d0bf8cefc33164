/*
 * Each test starts from a fresh, shown form in the C locale with four steps and two channels,
 * opens a panel through its menu action, types into its count rows and presses generate or cancel.
 * Results are checked in the document, the model and the grid texts. everyCell snapshots a fixed
 * block of cells, so a refused or undone generation can be compared with the state before it. A
 * generation that succeeds hides its panel and leaves one undo step named after it. A refused one
 * shows an information text, keeps its panel open and leaves no undo step.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <string>
#include <vector>

#include "app/panels/chase_panel.h"
#include "app/panels/colour_sweep_panel.h"
#include "app/panels/generator_panel.h"
#include "app/panels/spin_control.h"
#include "form_fixture.h"
#include "table_test_support.h"

// The chase and the colour sweep, from the menu Verläufe through their panels to the table, the
// information boxes and undo.
class PatternPanelsTest : public QObject {
    Q_OBJECT

private:
    FormFixture f_;

    // Writes with the fixture's put from kHoldCol on, so the first two entries are hold and dim
    // and the rest are channels 1, 2 and so on.
    void putStep(int row, std::initializer_list<const char*> cells) {
        int c = kHoldCol;
        for (const char* text : cells) f_.put(c++, row, text);
    }
    std::vector<std::string> channelsOf(int row) const {
        return ::channelsOf(f_.form->table(), row);
    }
    // Every cell of the first rows and columns, a row and a column past the table included.
    std::vector<std::string> everyCell() const {
        std::vector<std::string> cells;
        for (int r = 0; r < 24; ++r)
            for (int c = 0; c < 14; ++c) cells.push_back(f_.cell(c, r));
        return cells;
    }
    static void enter(PatternPanel::CountRow row, const char* text) {
        FormFixture::retype(row.field, QString::fromUtf8(text));
    }
    // Sends the key to whichever widget has focus, with Ctrl held by default, so press(Qt::Key_Z)
    // is Ctrl+Z; it fails when nothing has focus.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // Checks a panel as the menu opens it: visible alone, at the random panel's place and size.
    void checkOpenedLikeTheRandomPanel(QTabWidget* panel, const char* caption) {
        // A panel must sit at (144, 160) with height 265, width at least 321 and one tab, and
        // every other tab widget of the form must be hidden.
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->pos(), QPoint(144, 160));
        QCOMPARE(panel->height(), 265);
        QVERIFY(panel->width() >= 321);
        QCOMPARE(panel->count(), 1);
        QCOMPARE(panel->tabText(0), QString::fromUtf8(caption));
        for (QTabWidget* other : f_.form->findChildren<QTabWidget*>()) {
            if (other != panel) QVERIFY2(!other->isVisible(), qPrintable(other->objectName()));
        }
    }

private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
        f_.create();
        f_.shown();
    }
    void cleanup() { f_.destroy(); }

    void menuHoldsBothAfterTheRandomGenerator() {
        // Verlufe1 must be the first menu of the bar, listing its three entries in this order once
        // the ampersands are removed.
        QCOMPARE(f_.form->menuBar()->actions().constFirst()->menu(), f_.child<QMenu>("Verlufe1"));
        QStringList entries;
        for (const QAction* action : f_.child<QMenu>("Verlufe1")->actions())
            entries << action->text().remove('&');
        QCOMPARE(entries, (QStringList{QString::fromUtf8("zufällig einschalten"), "Lauflicht",
                                       "Farbverlauf"}));
    }

    void panelsOpenAtTheRandomPanelsPlaceOneAtATime() {
        // Six channels make the chase's last channel default to 6, and each panel opened must hide
        // the one opened before it.
        f_.child<SpinControl>("UpDown2")->setPosition(6);
        f_.child<QAction>("zuflligeinschalten1")->trigger();
        f_.child<QAction>("Lauflicht1")->trigger();
        ChasePanel* chase = f_.child<ChasePanel>("ChasePageControl");
        checkOpenedLikeTheRandomPanel(chase, "Lauflicht");
        QCOMPARE(chase->firstChannel.field->text(), QString("1"));
        QCOMPARE(chase->lastChannel.field->text(), QString("6"));
        QCOMPARE(chase->width.field->text(), QString("1"));
        QCOMPARE(chase->brightness.field->text(), QString("255"));
        QStringList directions;
        for (int i = 0; i < chase->directionChoice->count(); ++i)
            directions << chase->directionChoice->itemText(i);
        QCOMPARE(directions, (QStringList{"nach rechts", "nach links", "hin und her"}));
        QCOMPARE(chase->directionChoice->currentText(), QString("nach rechts"));

        f_.child<QAction>("Farbverlauf1")->trigger();
        ColourSweepPanel* sweep = f_.child<ColourSweepPanel>("SweepPageControl");
        checkOpenedLikeTheRandomPanel(sweep, "Farbverlauf");
        QCOMPARE(sweep->steps.field->text(), QString("12"));
        QCOMPARE(sweep->offset.field->text(), QString("0"));
        QCOMPARE(sweep->offsetUnit->text(), QString::fromUtf8("°"));
        QVERIFY(sweep->offsetUnit->isVisible());
        // The degree sign must sit right of the offset spin box and inside the page.
        QVERIFY(sweep->offsetUnit->geometry().left() > sweep->offset.spin->geometry().right());
        QVERIFY(sweep->offsetUnit->geometry().right() < sweep->page->width());
        QCOMPARE(sweep->brightness.field->text(), QString("255"));

        f_.child<QAction>("zuflligeinschalten1")->trigger();
        checkOpenedLikeTheRandomPanel(f_.child<GeneratorPanel>("PageControl1"),
                                      "zufällig einschalten");
    }

    void lastChannelKeepsWhatItHoldsOnceOpened() {
        f_.child<QAction>("Lauflicht1")->trigger();
        // 7 is typed and then cancelled. After the channel count changes to 9 and the panel
        // reopens, the last channel still holds 7 rather than the new count.
        enter(f_.child<ChasePanel>("ChasePageControl")->lastChannel, "7");
        QTest::mouseClick(f_.child<ChasePanel>("ChasePageControl")->cancelButton, Qt::LeftButton);
        f_.child<SpinControl>("UpDown2")->setPosition(9);
        f_.child<QAction>("Lauflicht1")->trigger();
        QCOMPARE(f_.child<ChasePanel>("ChasePageControl")->lastChannel.spin->position(), 7);
    }

    void chaseWritesItsStepsAndIsOneUndoStep_data() {
        // Each row gives the direction index and the expected step 1. With channels 2 to 5, width
        // 2 and brightness 100, rightward and back and forth start with channels 2 and 3 at 100,
        // and leftward with channels 2 and 5.
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("firstChannel");
        // hold, dim, channels 1 to 5 of step 1
        QTest::addRow("nach rechts") << 0 << QStringList{"12", "34", "0", "100", "100", "0", "0"};
        QTest::addRow("nach links") << 1 << QStringList{"12", "34", "0", "100", "0", "0", "100"};
        QTest::addRow("hin und her") << 2 << QStringList{"12", "34", "0", "100", "100", "0", "0"};
    }
    void chaseWritesItsStepsAndIsOneUndoStep() {
        QFETCH(int, direction);
        QFETCH(QStringList, firstChannel);
        f_.child<SpinControl>("UpDown2")->setPosition(3);
        // The form has three channels, step 1 hold 12 and dim 34, and step 2 has a channel 4
        // beyond the count; all of these are in the snapshot.
        putStep(1, {"12", "34", "7", "8", "9"});
        putStep(3, {"1", "1", "200", "200", "200"});
        f_.put(kFirstChannelCol + 3, 2, "44");  // channel 4, outside the count
        const auto before = everyCell();
        f_.child<QAction>("Lauflicht1")->trigger();
        ChasePanel* panel = f_.child<ChasePanel>("ChasePageControl");
        enter(panel->firstChannel, "2");
        enter(panel->lastChannel, "5");
        enter(panel->width, "2");
        enter(panel->brightness, "100");
        panel->directionChoice->setCurrentIndex(direction);
        QTest::mouseClick(panel->generateButton, Qt::LeftButton);

        QVERIFY(f_.dialogs->informations.isEmpty());
        QVERIFY(!panel->isVisible());
        // The four channels from 2 to 5 give four steps in one direction and six back and forth.
        // The channel count grows to the last channel, 5, so the model has 7 columns.
        const int steps = direction == 2 ? 6 : 4;
        QCOMPARE(f_.form->document().steps(), steps);
        QCOMPARE(f_.form->document().channels(), 5);
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit1")->text(), QString::number(steps));
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit2")->text(), QString("5"));
        QCOMPARE(f_.form->model().rowCount(), steps);
        QCOMPARE(f_.form->model().columnCount(), 7);
        QStringList shown;
        for (int c = 1; c <= 7; ++c) shown << f_.text(c, 1);
        QCOMPARE(shown, firstChannel);
        // Every step takes hold 12 and dim 34 from step 1 and has exactly two of its five channels
        // at 100.
        for (int r = 1; r <= steps; ++r) {
            QCOMPARE(f_.text(1, r), QString("12"));
            QCOMPARE(f_.text(2, r), QString("34"));
            const auto lit = channelsOf(r);
            QCOMPARE(std::count(lit.begin(), lit.end(), "100"), 2);
            QCOMPARE(std::count(lit.begin(), lit.end(), "0"), 3);
        }

        // The whole generation is one undo step named after the chase. Ctrl+Z with focus in the
        // grid restores the snapshot, three channels and five columns, and offers redo under the
        // same name.
        QCOMPARE(f_.child<QAction>("Rckgngig1")->text().remove('&'),
                 QString::fromUtf8("Rückgängig: Lauflicht"));
        f_.grid()->setFocus();
        press(Qt::Key_Z);
        QCOMPARE(everyCell(), before);
        QCOMPARE(f_.form->document().channels(), 3);
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit2")->text(), QString("3"));
        QCOMPARE(f_.form->model().columnCount(), 5);
        QCOMPARE(f_.child<QAction>("Wiederherstellen1")->text().remove('&'),
                 QString::fromUtf8("Wiederherstellen: Lauflicht"));
    }

    void chaseWithTheFirstChannelAfterTheLastChangesNothing() {
        f_.child<QAction>("Lauflicht1")->trigger();
        ChasePanel* panel = f_.child<ChasePanel>("ChasePageControl");
        // With the default two channels the last channel is 2, so a first channel of 3 lies after
        // it. The chase is refused, no cell or undo step changes, and the panel stays open.
        enter(panel->firstChannel, "3");
        const auto before = everyCell();
        QTest::mouseClick(panel->generateButton, Qt::LeftButton);
        QCOMPARE(f_.dialogs->informations,
                 QStringList{"Achtung: Der erste Kanal liegt hinter dem letzten."});
        QCOMPARE(everyCell(), before);
        QCOMPARE(f_.form->document().steps(), 4);
        QCOMPARE(f_.form->document().nextUndo(), nullptr);
        QVERIFY(panel->isVisible());
    }

    void chaseWiderThanItsChannelsIsFittedAndGoesOn() {
        f_.child<QAction>("Lauflicht1")->trigger();
        ChasePanel* panel = f_.child<ChasePanel>("ChasePageControl");
        enter(panel->firstChannel, "1");
        enter(panel->lastChannel, "3");
        // Width 5 over channels 1 to 3 is cut to 3 with a notice, and generation continues: three
        // steps, each with all three channels at the default 255.
        enter(panel->width, "5");
        QTest::mouseClick(panel->generateButton, Qt::LeftButton);
        QCOMPARE(f_.dialogs->informations, QStringList{"Achtung: Breite wurde angepasst"});
        QCOMPARE(panel->width.field->text(), QString("3"));
        QCOMPARE(f_.form->document().steps(), 3);
        QCOMPARE(f_.form->document().channels(), 3);
        for (int r = 1; r <= 3; ++r) QCOMPARE(channelsOf(r), (Texts{"255", "255", "255"}));
    }

    void colourSweepWritesItsStepsAndIsOneUndoStep() {
        // The form has seven channels, and step 1 has hold 5, dim 6 and channels 1 to 7.
        f_.child<SpinControl>("UpDown2")->setPosition(7);
        putStep(1, {"5", "6", "1", "2", "3", "4", "5", "6", "7"});
        const auto before = everyCell();
        f_.child<QAction>("Farbverlauf1")->trigger();
        ColourSweepPanel* panel = f_.child<ColourSweepPanel>("SweepPageControl");
        // Six steps with a 120° offset. The rows are checked literally, such as step 1 = {255, 0,
        // 0, 0, 255, 0, 0}, and step 1's hold 5 and dim 6 appear on all six.
        enter(panel->steps, "6");
        enter(panel->offset, "120");
        QTest::mouseClick(panel->generateButton, Qt::LeftButton);

        QVERIFY(f_.dialogs->informations.isEmpty());
        QVERIFY(!panel->isVisible());
        QCOMPARE(f_.form->document().steps(), 6);
        QCOMPARE(f_.form->document().channels(), 7);
        QCOMPARE(f_.form->model().rowCount(), 6);
        QCOMPARE(channelsOf(1), (Texts{"255", "0", "0", "0", "255", "0", "0"}));
        QCOMPARE(channelsOf(2), (Texts{"255", "255", "0", "0", "255", "255", "0"}));
        QCOMPARE(channelsOf(6), (Texts{"255", "0", "255", "255", "255", "0", "0"}));
        for (int r = 1; r <= 6; ++r) {
            QCOMPARE(f_.text(1, r), QString("5"));
            QCOMPARE(f_.text(2, r), QString("6"));
        }
        // Undo restores the snapshot and the four steps in the document, in LabeledEdit1 and in
        // the model.
        QCOMPARE(f_.child<QAction>("Rckgngig1")->text().remove('&'),
                 QString::fromUtf8("Rückgängig: Farbverlauf"));
        f_.grid()->setFocus();
        press(Qt::Key_Z);
        QCOMPARE(everyCell(), before);
        QCOMPARE(f_.form->document().steps(), 4);
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit1")->text(), QString("4"));
        QCOMPARE(f_.form->model().rowCount(), 4);
    }

    void colourSweepOverTooFewChannelsChangesNothing() {
        // The default two channels are fewer than a sweep needs, so an information text appears,
        // nothing changes, no undo step is added and the panel stays open.
        f_.child<QAction>("Farbverlauf1")->trigger();
        const auto before = everyCell();
        QTest::mouseClick(f_.child<ColourSweepPanel>("SweepPageControl")->generateButton,
                          Qt::LeftButton);
        QCOMPARE(f_.dialogs->informations,
                 QStringList{QString::fromUtf8(
                     "Für einen Farbverlauf mindestens drei Kanäle einstellen.")});
        QCOMPARE(everyCell(), before);
        QCOMPARE(f_.form->document().channels(), 2);
        QCOMPARE(f_.form->document().nextUndo(), nullptr);
        QVERIFY(f_.child<ColourSweepPanel>("SweepPageControl")->isVisible());
    }

    void cancelHidesAPanelAndChangesNothing() {
        f_.child<SpinControl>("UpDown2")->setPosition(3);
        // Channels are set to 3 and endVisit is called before the snapshot. The undo step taken
        // then must still be next after both panels are opened and cancelled.
        f_.form->document().endVisit();
        const auto before = everyCell();
        const EditStep* lastStep = f_.form->document().nextUndo();
        for (QAction* open : {f_.child<QAction>("Lauflicht1"), f_.child<QAction>("Farbverlauf1")}) {
            open->trigger();
            // The cast gives both branches of the conditional one pointer type, through which
            // cancelButton and isVisible are reached.
            PatternPanel* panel =
                open == f_.child<QAction>("Lauflicht1")
                    ? static_cast<PatternPanel*>(f_.child<ChasePanel>("ChasePageControl"))
                    : f_.child<ColourSweepPanel>("SweepPageControl");
            QTest::mouseClick(panel->cancelButton, Qt::LeftButton);
            QVERIFY(!panel->isVisible());
        }
        QCOMPARE(everyCell(), before);
        QCOMPARE(f_.form->document().nextUndo(), lastStep);
        QVERIFY(f_.dialogs->informations.isEmpty());
    }
};

QTEST_MAIN(PatternPanelsTest)
#include "pattern_panels_test.moc"
