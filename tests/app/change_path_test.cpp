/*
 * Checks how each grid operation reaches the table model: which of rowsInserted, rowsRemoved,
 * dataChanged and modelReset it emits, and for which rows. It also checks whether a step count set
 * by an operation runs the step field's handler, and that the model stays consistent under
 * QAbstractItemModelTester. Tests trigger the window's actions and buttons by object name. They
 * record the model's signals with QSignalSpy from just before the operation and compare the
 * recorded row ranges with the expected ones.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/panels/control_panel.h"
#include "app/panels/generator_panel.h"
#include "form_fixture.h"

using Rows = QList<QPair<int, int>>;

// How a change reaches the grid: each operation tells the model exactly what it changed, and a
// count set by an operation reaches its field without running the field's handler.
class ChangePathTest : public QObject {
    Q_OBJECT

private:
    FormFixture f_;

    // The signals of the model that tell a view what changed, as (first row, last row) pairs.
    struct ModelSignals {
        // Each spy records from its construction on, so only signals emitted afterwards count.
        explicit ModelSignals(StepTableModel& model)
            : inserted(&model, &QAbstractItemModel::rowsInserted),
              removed(&model, &QAbstractItemModel::rowsRemoved),
              changed(&model, &QAbstractItemModel::dataChanged),
              reset(&model, &QAbstractItemModel::modelReset) {}
        // Static so it serves both the inserted and the removed spy; their arguments are parent,
        // first row and last row, hence indexes 1 and 2.
        static Rows rowsOf(const QSignalSpy& spy) {
            Rows rows;
            for (const QList<QVariant>& args : spy) rows.append({args[1].toInt(), args[2].toInt()});
            return rows;
        }
        // dataChanged carries the top-left and bottom-right indexes, so the pair is their rows;
        // columns and the roles argument are ignored here.
        Rows changedRows() const {
            Rows rows;
            for (const QList<QVariant>& args : changed)
                rows.append({args[0].toModelIndex().row(), args[1].toModelIndex().row()});
            return rows;
        }
        QSignalSpy inserted;
        QSignalSpy removed;
        QSignalSpy changed;
        QSignalSpy reset;
    };

    // Distinct hold times too: the model tester tells rows apart by their first column.
    void markSteps() {
        // Column 1 gets r and column 3 gets r × 10, so step 4 holds "4" and "40";
        // insertKeepsTheSelectionOnItsStep looks for that "40".
        for (int r = 1; r <= f_.form->document().steps(); ++r) {
            f_.form->document().setCell(1, r, std::to_string(r));
            f_.form->document().setCell(3, r, std::to_string(r * 10));
        }
    }
    // Steps count from 1 and model rows from 0; the step's first column is selected.
    void selectStep(int step) { f_.grid()->selectCellQuietly(f_.form->model().index(step - 1, 0)); }

private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
        f_.create();
    }
    void cleanup() { f_.destroy(); }

    void rowOperationsReachTheViewAtTheirRows_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Rows>("inserted");
        QTest::addColumn<Rows>("removed");
        QTest::addColumn<Rows>("changed");
        // With step 2 (model row 1) selected: insert adds row 2 after it, delete removes row 1,
        // copy down overwrites row 2, and shift and rotate change row 1 alone.
        QTest::newRow("insert at step 2") << "insert" << Rows{{2, 2}} << Rows{} << Rows{};
        QTest::newRow("delete step 2") << "delete" << Rows{} << Rows{{1, 1}} << Rows{};
        QTest::newRow("copy step 2 down") << "copy down" << Rows{} << Rows{} << Rows{{2, 2}};
        QTest::newRow("shift step 2") << "shift" << Rows{} << Rows{} << Rows{{1, 1}};
        QTest::newRow("rotate step 2") << "rotate" << Rows{} << Rows{} << Rows{{1, 1}};
    }
    void rowOperationsReachTheViewAtTheirRows() {
        QFETCH(QString, operation);
        QFETCH(Rows, inserted);
        QFETCH(Rows, removed);
        QFETCH(Rows, changed);
        f_.shown();
        markSteps();
        selectStep(2);
        // Spies made after the setup, so markSteps and the selection are not counted.
        ModelSignals spies(f_.form->model());
        if (operation == "insert") f_.child<QAction>("Zeileeinfgen")->trigger();
        if (operation == "delete") f_.child<QAction>("Zeilelschen2")->trigger();
        if (operation == "copy down")
            QTest::mouseClick(f_.child<QToolButton>("SpeedButton3"), Qt::LeftButton);
        if (operation == "shift")
            QTest::mouseClick(f_.child<QToolButton>("SpeedButton1"), Qt::LeftButton);
        if (operation == "rotate")
            QTest::mouseClick(f_.child<QToolButton>("SpeedButton5"), Qt::LeftButton);
        QCOMPARE(ModelSignals::rowsOf(spies.inserted), inserted);
        QCOMPARE(ModelSignals::rowsOf(spies.removed), removed);
        QCOMPARE(spies.changedRows(), changed);
        // None of these row operations may fall back to a model reset.
        QCOMPARE(spies.reset.count(), 0);
    }

    void insertKeepsTheSelectionOnItsStep() {
        f_.shown();
        markSteps();
        selectStep(3);
        // Persistent index on step 4's row, which the model must move along when a row is inserted
        // above it.
        const QPersistentModelIndex fourth = f_.form->model().index(3, 0);
        f_.child<QAction>("Zeileeinfgen")->trigger();
        // The current step stays 3, and the old step 4 now sits at model row 4, fixture row 5,
        // still holding "40" in column 3.
        QCOMPARE(f_.form->currentStep(), 3);
        QCOMPARE(fourth.row(), 4);
        QCOMPARE(f_.text(3, fourth.row() + 1), QString("40"));
    }

    void fillChangesItsRowAndGenerationAndLoadResetTheModel() {
        QTemporaryDir dir;
        f_.shown();
        f_.child<SpinControl>("UpDown2")->setPosition(4);
        selectStep(3);
        ModelSignals spies(f_.form->model());
        f_.dialogs->colour = Rgb{1, 2, 3};
        // Filling step 3 with the dialog's colour Rgb{1, 2, 3} changes model row 2 alone, with no
        // reset.
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton7"), Qt::LeftButton);
        QCOMPARE(spies.changedRows(), (Rows{{2, 2}}));
        QCOMPARE(spies.reset.count(), 0);

        f_.child<QAction>("zuflligeinschalten1")->trigger();
        // Generation replaces the whole table and shows as one reset.
        QTest::mouseClick(f_.child<GeneratorPanel>("PageControl1")->generateButton, Qt::LeftButton);
        QCOMPARE(spies.reset.count(), 1);

        // Saved under "show"; the open below expects "show.dmx", so saving adds that extension.
        f_.dialogs->saveName = dir.filePath("show");
        QTest::mouseClick(f_.child<QPushButton>("Button2"), Qt::LeftButton);
        // Saving leaves the model alone; opening the saved file resets it once more, and a failed
        // open of a missing file does not.
        QCOMPARE(spies.reset.count(), 1);
        f_.dialogs->openName = dir.filePath("show.dmx");
        QTest::mouseClick(f_.child<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(spies.reset.count(), 2);
        f_.dialogs->openName = dir.filePath("missing.dmx");
        QTest::mouseClick(f_.child<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(spies.reset.count(), 2);
        // Neither generation nor loading emits row insertions or removals; both go through a reset
        // only.
        QCOMPARE(spies.inserted.count() + spies.removed.count(), 0);
    }

    void countsSetByAnOperationRunNoFieldHandler() {
        f_.shown();
        // Starts at four steps: insert makes 5, two deletes make 3 and generation makes 21, and
        // each count is written into the field.
        QLineEdit* steps = f_.child<QLineEdit>("LabeledEdit1");
        QSignalSpy edited(f_.child<ControlPanel>("Panel1"), &ControlPanel::stepsEdited);
        QSignalSpy texts(steps, &QLineEdit::textChanged);
        ModelSignals spies(f_.form->model());
        f_.child<QAction>("Zeileeinfgen")->trigger();
        QCOMPARE(steps->text(), QString("5"));
        f_.child<QAction>("Zeilelschen2")->trigger();
        f_.child<QAction>("Zeilelschen2")->trigger();
        QCOMPARE(steps->text(), QString("3"));
        f_.child<QAction>("zuflligeinschalten1")->trigger();
        QTest::mouseClick(f_.child<GeneratorPanel>("PageControl1")->generateButton, Qt::LeftButton);
        QCOMPARE(steps->text(), QString("21"));
        // Neither the panel's stepsEdited nor the field's textChanged fires for these counts,
        // while the model still reports one insertion and two removals.
        QCOMPARE(edited.count(), 0);
        QCOMPARE(texts.count(), 0);
        QCOMPARE(spies.inserted.count(), 1);
        QCOMPARE(spies.removed.count(), 2);
    }

    void aTypedCountRunsItsHandlerOnce() {
        f_.shown();
        QSignalSpy edited(f_.child<ControlPanel>("Panel1"), &ControlPanel::stepsEdited);
        ModelSignals spies(f_.form->model());
        FormFixture::retype(f_.child<QLineEdit>("LabeledEdit1"), "12");
        // Delete, 1, 2: three edits; the model drops three rows, then adds eleven.
        QCOMPARE(edited.count(), 3);
        // Rows 1 to 3 go and row 0 stays as the single step; the intermediate "1" adds nothing,
        // and "12" adds rows 1 to 11.
        QCOMPARE(ModelSignals::rowsOf(spies.removed), (Rows{{1, 3}}));
        QCOMPARE(ModelSignals::rowsOf(spies.inserted), (Rows{{1, 11}}));
        QCOMPARE(f_.form->document().steps(), 12);
    }

    void everyOperationPassesTheModelTester() {
        QTemporaryDir dir;
        // Attached before the window is shown, the tester checks every model signal from then on
        // and fails the test through QtTest on any inconsistency.
        QAbstractItemModelTester tester(&f_.form->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        f_.shown();
        // Eight steps and six channels, so step 8 exists for the insert and delete loop below.
        f_.child<SpinControl>("UpDown1")->setPosition(8);
        f_.child<SpinControl>("UpDown2")->setPosition(6);
        markSteps();
        QVERIFY(f_.focusCell(4, 3));
        // 300 in a channel cell, committed by moving down a row, so the later operations also
        // carry a text above the byte range.
        QTest::keyClicks(f_.editor(), "300");
        QTest::keyClick(f_.editor(), Qt::Key_Down);
        // The six speed buttons run in this order on the step the Down key made current.
        for (QToolButton* button :
             {f_.child<QToolButton>("SpeedButton1"), f_.child<QToolButton>("SpeedButton2"),
              f_.child<QToolButton>("SpeedButton4"), f_.child<QToolButton>("SpeedButton5"),
              f_.child<QToolButton>("SpeedButton3"), f_.child<QToolButton>("SpeedButton6")}) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        f_.dialogs->colour = Rgb{9, 8, 7};
        QTest::mouseClick(f_.child<QToolButton>("SpeedButton7"), Qt::LeftButton);
        // Insert then two deletes at steps 1, 4 and 8; each pass leaves one step fewer.
        for (int step : {1, 4, 8}) {
            selectStep(step);
            f_.child<QAction>("Zeileeinfgen")->trigger();
            f_.child<QAction>("Zeilelschen2")->trigger();
            f_.child<QAction>("Zeilelschen2")->trigger();
        }
        f_.dialogs->saveName = dir.filePath("show");
        QTest::mouseClick(f_.child<QPushButton>("Button2"), Qt::LeftButton);
        f_.child<QAction>("zuflligeinschalten1")->trigger();
        QTest::mouseClick(f_.child<GeneratorPanel>("PageControl1")->generateButton, Qt::LeftButton);
        f_.dialogs->openName = dir.filePath("show.dmx");
        QTest::mouseClick(f_.child<QPushButton>("Button1"), Qt::LeftButton);
        // After the whole sequence, neither the save nor the load may have shown an error.
        QVERIFY(f_.dialogs->errors.isEmpty());
        QCOMPARE(f_.form->model().rowCount(), f_.form->document().steps());
        // One model row per step, and two leading columns besides the channel columns.
        QCOMPARE(f_.form->model().columnCount(), f_.form->document().channels() + 2);
    }
};

QTEST_MAIN(ChangePathTest)
#include "change_path_test.moc"
