/*
 * Drives the editing tool buttons, the step context menu, the colour fill, the random generator
 * panel and the load and save buttons through the main window built by FormFixture. init sets the
 * C locale and creates a fresh form. Each test shows the form, writes cells straight into the
 * document and checks both the document's cells and the grid's shown texts, which differ until the
 * grid refreshes. The fixture's dialogs object answers the file and colour dialogs: tests set
 * names or a colour before a click, then read back the errors, information texts and colour starts
 * it recorded.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "form_fixture.h"
#include "app/panels/generator_panel.h"
#include "app/panels/spin_control.h"
#include "table_test_support.h"

// The editing buttons, the context menu, the colour fill, the generator panel and the file
// buttons, driven through the window.
class OperationsTest : public QObject {
    Q_OBJECT

private:
    FormFixture f_;

    // UpDown2 holds the channel count, so moving it changes how many channel columns the table
    // has.
    void setChannels(int channels) { f_.child<SpinControl>("UpDown2")->setPosition(channels); }
    // Writes straight into the document from kFirstChannelCol on, bypassing the grid, so the grid
    // shows the values only once it refreshes; several checks below depend on that lag.
    void putStep(int row, std::initializer_list<const char*> channels) {
        int c = kFirstChannelCol;
        for (const char* text : channels) f_.form->document().setCell(c++, row, text);
    }
    std::vector<std::string> channelsOf(int row) const {
        return ::channelsOf(f_.form->table(), row);
    }

private slots:
    void init() {
        // The default locale is set to C, so numbers are read and written the same way whatever
        // the system's locale.
        QLocale::setDefault(QLocale::c());
        f_.create();
    }
    void cleanup() { f_.destroy(); }

    void pictureButtonsActOnTheTopRowAndKeepTheFocus() {
        f_.shown();
        setChannels(3);
        putStep(2, {"10", "20", "30"});
        putStep(4, {"1", "2", "3"});
        // Focus goes to step 2, then a shift-click on step 4 extends the selection. The current
        // step stays 2, the top row, and the click opens the editor on step 4, where "abc" is
        // typed.
        QVERIFY(f_.focusCell(3, 2));
        f_.click(3, 4, Qt::ShiftModifier);
        QCOMPARE(f_.form->currentStep(), 2);
        QTRY_VERIFY(f_.editor());
        QTest::keyClicks(f_.editor(), "abc");
        QCOMPARE(f_.cell(3, 4), std::string("abc"));

        // SpeedButton2 turns {10, 20, 30} into {30, 10, 20} on step 2, while the "abc" typed on
        // step 4 stays as it was.
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton2"), Qt::LeftButton);
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"30", "10", "20"}));
        // a picture button does not refresh
        QCOMPARE(f_.cell(3, 4), std::string("abc"));
        // Focus stays in the grid, and the grid's text for step 2 already shows the new 30.
        QVERIFY(f_.grid()->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(f_.text(3, 2), QString("30"));

        // Each button works on the last result: SpeedButton4 turns {30, 10, 20} into {10, 20, 20},
        // SpeedButton1 turns {10, 20, 20} into {10, 10, 20}, and SpeedButton5 turns {10, 10, 20}
        // into {10, 20, 10}.
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton4"), Qt::LeftButton);
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"10", "20", "20"}));
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"10", "10", "20"}));
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton5"), Qt::LeftButton);
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"10", "20", "10"}));
    }

    void hintsAsWritten() {
        // Tooltips are compared character for character as the form holds them, and SpeedButton7
        // has none.
        QCOMPARE(f_.child<QToolButton>("SpeedButton1")->toolTip(),
                 QString("1 Feld nach rechts verschieben"));
        QCOMPARE(f_.child<QToolButton>("SpeedButton5")->toolTip(),
                 QString(" Feld nach links rotieren"));
        QCOMPARE(f_.child<QToolButton>("SpeedButton6")->toolTip(),
                 QString::fromUtf8("aktuelle Zeile in die darüber liegende Zeile kopieren"));
        QVERIFY(f_.child<QToolButton>("SpeedButton7")->toolTip().isEmpty());
        for (QToolButton* b :
             {f_.child<QToolButton>("SpeedButton1"), f_.child<QToolButton>("SpeedButton3"),
              f_.child<QToolButton>("SpeedButton7")}) {
            // These buttons are 25 by 25, carry icons and take no focus. That is why clicking them
            // leaves the focus in the grid, as the first test checks.
            QCOMPARE(b->size(), QSize(25, 25));
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
            QVERIFY(!b->icon().isNull());
        }
    }

    void copyMovesTheSelectionToTheCopy() {
        f_.shown();
        putStep(2, {"7", "8"});
        QVERIFY(f_.focusCell(4, 2));
        // SpeedButton3 copies step 2 into step 3 and moves there. The grid's current index is
        // model row 2, because model rows count from 0 and steps from 1.
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton3"), Qt::LeftButton);
        QCOMPARE(channelsOf(3), (std::vector<std::string>{"7", "8"}));
        QCOMPARE(f_.form->currentStep(), 3);
        QCOMPARE(f_.grid()->currentIndex(), f_.form->model().index(2, 0));
        QCOMPARE(f_.text(0, 3), QString("Schritt 3"));

        // SpeedButton6 copies the current step 2 into step 1 above it and makes step 1 current.
        f_.click(1, 2);
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton6"), Qt::LeftButton);
        QCOMPARE(channelsOf(1), (std::vector<std::string>{"7", "8"}));
        QCOMPARE(f_.form->currentStep(), 1);
    }

    void copyPastTheEndsKeepsTheSelectionOnAStep() {
        f_.shown();
        putStep(1, {"5", "6"});
        putStep(4, {"40", "41"});
        QVERIFY(f_.focusCell(3, 1));
        // At step 1 there is no step above to copy into, and the current step must stay 1 rather
        // than move to the header row 0.
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton6"), Qt::LeftButton);
        QCOMPARE(f_.form->currentStep(), 1);
        // What follows acts on step 1, not on the header row above it.
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton1"), Qt::LeftButton);
        // SpeedButton1 then turns {5, 6} into {5, 5} on step 1, while the header text "Kanal 1"
        // stays.
        QCOMPARE(channelsOf(1), (std::vector<std::string>{"5", "5"}));
        QCOMPARE(f_.text(3, 0), QString("Kanal 1"));

        f_.click(3, 4);
        // From the last step 4, the copy goes to step 5, past the four-step table: the document
        // holds "40" there, but the current step stays 4.
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton3"), Qt::LeftButton);
        QCOMPARE(f_.form->currentStep(), 4);
        // the copy waits past the table
        QCOMPARE(f_.cell(3, 5), std::string("40"));
        // Deleting step 4 leaves three steps. Raising the step count back to 4 shows {40, 41} in
        // row 4, while step 1 keeps {5, 5}.
        f_.child<QAction>("Zeilelschen2")->trigger();
        QCOMPARE(f_.form->document().steps(), 3);
        QCOMPARE(channelsOf(1), (std::vector<std::string>{"5", "5"}));
        f_.child<SpinControl>("UpDown1")->setPosition(4);
        QCOMPARE(channelsOf(4), (std::vector<std::string>{"40", "41"}));
    }

    void contextMenuActsOnTheCurrentStep() {
        f_.shown();
        // Steps 1 to 4 get channel 1 = 1, 2, 3, 4 and channel 2 = 0.
        for (int r = 1; r <= 4; ++r) putStep(r, {std::array{"1", "2", "3", "4"}[r - 1], "0"});
        QVERIFY(f_.focusCell(3, 3));
        QTest::mouseClick(f_.grid()->viewport(), Qt::RightButton, {}, f_.cellCentre(3, 1));
        // a right click leaves the selection
        QCOMPARE(f_.form->currentStep(), 3);
        // Inserting at step 3 duplicates it, giving 1, 2, 3, 3, 4 with five rows in both document
        // and model.
        f_.child<QAction>("Zeileeinfgen")->trigger();
        QCOMPARE(f_.form->document().steps(), 5);
        QCOMPARE(f_.form->model().rowCount(), 5);
        const char* inserted[] = {"1", "2", "3", "3", "4"};
        for (int r = 1; r <= 5; ++r) QCOMPARE(f_.cell(3, r), std::string(inserted[r - 1]));
        // labels move with their rows until a refresh
        QCOMPARE(f_.text(0, 5), QString("Schritt 4"));

        // Two deletes at step 3 remove both copies of 3, leaving 1, 2, 4, and the labels are
        // renumbered so row 3 reads "Schritt 3".
        f_.child<QAction>("Zeilelschen2")->trigger();
        f_.child<QAction>("Zeilelschen2")->trigger();
        QCOMPARE(f_.form->document().steps(), 3);
        QCOMPARE(f_.form->model().rowCount(), 3);
        const char* deleted[] = {"1", "2", "4"};
        for (int r = 1; r <= 3; ++r) QCOMPARE(f_.text(3, r), QString(deleted[r - 1]));
        QCOMPARE(f_.text(0, 3), QString("Schritt 3"));
    }

    void colourFill() {
        f_.shown();
        setChannels(5);
        // Step 1 holds out-of-range and non-numeric text, and "300" is typed on channel 1 before
        // the click. The colour dialog must be started once, with {44, 255, 0} for these cells.
        putStep(1, {"300", "-1", "abc", "9", "9"});
        f_.dialogs->colour = Rgb{10, 20, 30};
        QVERIFY(f_.focusCell(3, 1));
        QTest::keyClicks(f_.editor(), "300");
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton7"), Qt::LeftButton);
        QCOMPARE(f_.dialogs->colourStarts.size(), size_t(1));
        QCOMPARE(f_.dialogs->colourStarts[0], (Rgb{44, 255, 0}));
        // The chosen {10, 20, 30} repeats across all five channels: 10, 20, 30, then 10, 20 for
        // channels 4 and 5.
        QCOMPARE(channelsOf(1), (std::vector<std::string>{"10", "20", "30", "10", "20"}));

        // With no colour set the dialog counts as cancelled: step 2 keeps its values and no
        // information box appears.
        f_.dialogs->colour.reset();
        putStep(2, {"1", "2", "3", "4", "5"});
        f_.click(3, 2);
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton7"), Qt::LeftButton);
        // cancel
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
        QVERIFY(f_.dialogs->informations.isEmpty());
    }

    void colourFillNeedsThreeChannels() {
        f_.shown();
        // The default form has two channels, and fewer than three stops the fill with an
        // information text before any dialog starts, leaving the cells unchanged and raising no
        // error.
        putStep(1, {"1", "2"});
        f_.dialogs->colour = Rgb{10, 20, 30};
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton7"), Qt::LeftButton);
        QCOMPARE(f_.dialogs->informations,
                 QStringList{QString::fromUtf8(
                     "Um eine Farbe einzustellen müssen mindestens 3 Kanäle angesteuert werden.")});
        QVERIFY(f_.dialogs->colourStarts.empty());
        QCOMPARE(channelsOf(1), (std::vector<std::string>{"1", "2"}));
        QVERIFY(f_.dialogs->errors.isEmpty());
    }

    void generatorPanel() {
        f_.shown();
        GeneratorPanel* panel = f_.child<GeneratorPanel>("PageControl1");
        // The panel stays hidden until the menu action shows it, with its lit and changes fields
        // starting at 1.
        QVERIFY(!panel->isVisible());
        f_.child<QAction>("zuflligeinschalten1")->trigger();
        QVERIFY(panel->isVisible());
        // at its designed place, as wide as its texts need and at least as designed
        QCOMPARE(panel->pos(), QPoint(144, 160));
        QCOMPARE(panel->height(), 265);
        QVERIFY(panel->width() >= 321);
        QCOMPARE(panel->tabText(0), QString::fromUtf8("zufällig einschalten"));
        QCOMPARE(panel->litField->text(), QString("1"));
        QCOMPARE(panel->changesField->text(), QString("1"));

        // With the step count already where generation puts it, no refresh runs first, so the
        // times of step 1 are copied as the text they are.
        f_.child<SpinControl>("UpDown1")->setPosition(21);
        // Lit is set to 2 and step 1's hold to "abc". Generation fits the channel count with an
        // information text, resets the lit field to 1 and hides the panel.
        FormFixture::retype(panel->litField, "2");
        f_.form->document().setCell(1, 1, "abc");
        QTest::mouseClick(panel->generateButton, Qt::LeftButton);
        QCOMPARE(f_.dialogs->informations,
                 QStringList{QString::fromUtf8("Achtung: Anzahl der Kanäle wurde angepasst")});
        QCOMPARE(panel->litField->text(), QString("1"));
        QVERIFY(!panel->isVisible());
        // The result has 21 rows, each with hold "abc" and exactly one channel at 255 and one at
        // 0.
        QCOMPARE(f_.form->document().steps(), 1 / 1 + 10 * 2);
        QCOMPARE(f_.form->model().rowCount(), 21);
        for (int r = 1; r <= 21; ++r) {
            QCOMPARE(f_.cell(1, r), std::string("abc"));
            const auto lit = channelsOf(r);
            QCOMPARE(std::count(lit.begin(), lit.end(), "255"), 1);
            QCOMPARE(std::count(lit.begin(), lit.end(), "0"), 1);
        }
    }

    void generatorCancelChangesNothing() {
        f_.shown();
        f_.child<QAction>("zuflligeinschalten1")->trigger();
        // Values are written after the panel opened, and cancel must hide the panel and leave them
        // and the four steps as they were.
        putStep(1, {"3", "4"});
        QTest::mouseClick(f_.child<GeneratorPanel>("PageControl1")->cancelButton, Qt::LeftButton);
        QVERIFY(!f_.child<GeneratorPanel>("PageControl1")->isVisible());
        QCOMPARE(channelsOf(1), (std::vector<std::string>{"3", "4"}));
        QCOMPARE(f_.form->document().steps(), 4);
    }

    void saveAndLoadThroughTheButtons() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        f_.shown();
        QVERIFY(f_.focusCell(4, 1));
        // 300 is typed into channel 2 of step 1. Saving through Button2 to the name "show" writes
        // show.dmx, and the grid then shows 255 there.
        QTest::keyClicks(f_.editor(), "300");
        f_.dialogs->saveName = dir.filePath("show");
        QTest::mouseClick(f_.child<QPushButton>("Button2"), Qt::LeftButton);
        QVERIFY(f_.dialogs->errors.isEmpty());
        // the button took the focus: the grid refreshed
        QCOMPARE(f_.text(4, 1), QString("255"));
        QFile saved(dir.filePath("show.dmx"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // The file holds 512 bytes per step, so four steps give 2048 bytes.
        QCOMPARE(bytes.size(), 4 * 512);
        QCOMPARE(quint8(bytes[9]), quint8(255));
        QCOMPARE(quint8(bytes[4]), quint8(0x10));
        QCOMPARE(quint8(bytes[3 * 512 + 4]), quint8(0x20));

        // Steps and channels are set to 9 and 30 first, so the load must visibly bring them back
        // to 4 and 2. The model then has 4 columns, two more than the channels, and channel 2 of
        // step 1 shows 255.
        f_.child<SpinControl>("UpDown1")->setPosition(9);
        f_.child<SpinControl>("UpDown2")->setPosition(30);
        f_.dialogs->openName = dir.filePath("show.dmx");
        QTest::mouseClick(f_.child<QPushButton>("Button1"), Qt::LeftButton);
        QVERIFY(f_.dialogs->errors.isEmpty());
        QCOMPARE(f_.form->document().steps(), 4);
        QCOMPARE(f_.form->document().channels(), 2);
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit1")->text(), QString("4"));
        QCOMPARE(f_.form->model().columnCount(), 4);
        QCOMPARE(f_.text(4, 1), QString("255"));
    }

    void cancelledDialogsChangeNothing() {
        f_.shown();
        QVERIFY(f_.focusCell(3, 2));
        putStep(1, {"abc", "300"});
        // With no open or save name set, both dialogs count as cancelled: no error, and the form
        // keeps its four steps.
        QTest::mouseClick(f_.child<QPushButton>("Button1"), Qt::LeftButton);
        QTest::mouseClick(f_.child<QPushButton>("Button2"), Qt::LeftButton);
        QVERIFY(f_.dialogs->errors.isEmpty());
        QCOMPARE(f_.form->document().steps(), 4);
        // only the refresh of leaving the grid
        QCOMPARE(f_.text(3, 1), QString("0"));
    }

    void fileErrorsReachTheErrorBox() {
        QTemporaryDir dir;
        f_.shown();
        putStep(2, {"77", "78"});
        // A missing file gives the not-found error and leaves the document, the model's columns
        // and step 2's 77 untouched.
        f_.dialogs->openName = dir.filePath("missing.dmx");
        QTest::mouseClick(f_.child<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(f_.dialogs->errors, QStringList{"Datei nicht gefunden."});
        QCOMPARE(f_.form->document().steps(), 4);
        QCOMPARE(f_.form->model().columnCount(), 4);
        QCOMPARE(f_.text(3, 2), QString("77"));

        f_.dialogs->errors.clear();
        QFile broken(dir.filePath("broken.dmx"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // 1300 bytes are not a whole number of 512-byte steps (2 × 512 + 276), so reading runs
        // past the end. The grid keeps 77 and the document keeps two channels.
        broken.write(QByteArray(1300, '\1'));
        broken.close();
        f_.dialogs->openName = broken.fileName();
        QTest::mouseClick(f_.child<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(f_.dialogs->errors, QStringList{"Versuch hinter dem Dateiende zu lesen."});
        QCOMPARE(f_.text(3, 2), QString("77"));
        QCOMPARE(f_.form->document().channels(), 2);

        f_.dialogs->errors.clear();
        // Saving into a folder that does not exist reports an invalid file name.
        f_.dialogs->saveName = dir.filePath("no/such/folder/show");
        QTest::mouseClick(f_.child<QPushButton>("Button2"), Qt::LeftButton);
        QCOMPARE(f_.dialogs->errors, QStringList{QString::fromUtf8("Ungültiger Dateiname.")});
    }
};

QTEST_MAIN(OperationsTest)
#include "operations_test.moc"
