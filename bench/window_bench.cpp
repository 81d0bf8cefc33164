#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QTest>

#include "count_field.h"
#include "main_window.h"
#include "spin_control.h"
#include "step_grid.h"
#include "step_table_model.h"

// How long the window takes, at 1000 steps x 504 channels, from a user's action to the end of
// the repaint that shows its result.
class WindowBench : public QObject {
    Q_OBJECT

private:
    static void fill(MainWindow& form) {
        form.stepCountField->enter(1000);
        form.channelCountField->enter(504);
    }
    static void shownAndActive(MainWindow& form) {
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    static void repaintGrid(StepGrid& grid) {
        grid.viewport()->repaint();
        grid.horizontalHeader()->viewport()->repaint();
        grid.verticalHeader()->viewport()->repaint();
    }

private slots:
    void cellMoveAtFullSize() {
        MainWindow form;
        fill(form);
        shownAndActive(form);
        StepGrid* grid = form.grid;
        grid->setFocus();
        grid->setCurrentIndex(form.model().index(10, 10));
        QApplication::processEvents();
        bool down = true;
        QBENCHMARK {
            QWidget* target = grid->editorWidget() ? grid->editorWidget() : grid;
            QTest::keyClick(target, down ? Qt::Key_Down : Qt::Key_Up);
            down = !down;
            grid->viewport()->repaint();
            grid->horizontalHeader()->viewport()->repaint();
            grid->verticalHeader()->viewport()->repaint();
        }
        QCOMPARE(form.table().rowCount(), 1001);
    }

    // Insert at step 1 grows 999 steps to 1000; a delete (not timed) takes the table back.
    void insertAtStep1AtFullSize() {
        MainWindow form;
        form.stepCountField->enter(999);
        form.channelCountField->enter(504);
        shownAndActive(form);
        StepGrid* grid = form.grid;
        grid->setFocus();
        grid->setCurrentIndex(form.model().index(0, 0));
        QApplication::processEvents();
        constexpr int kRounds = 20;
        qint64 nanoseconds = 0;
        for (int i = 0; i < kRounds; ++i) {
            QElapsedTimer timer;
            timer.start();
            form.insertStepAction->trigger();
            repaintGrid(*grid);
            nanoseconds += timer.nsecsElapsed();
            form.deleteStepAction->trigger();
            repaintGrid(*grid);
        }
        QTest::setBenchmarkResult(double(nanoseconds) / kRounds / 1e6, QTest::WalltimeMilliseconds);
        QCOMPARE(form.model().rowCount(), 999);
    }

    void channelCountFrom2To504() {
        MainWindow form;
        form.stepCountField->enter(1000);
        shownAndActive(form);
        constexpr int kRounds = 20;
        qint64 nanoseconds = 0;
        for (int i = 0; i < kRounds; ++i) {
            form.channelCountField->enter(2);
            form.grid->viewport()->repaint();
            QElapsedTimer timer;
            timer.start();
            form.channelCountField->enter(504);
            form.grid->viewport()->repaint();
            form.grid->horizontalHeader()->viewport()->repaint();
            nanoseconds += timer.nsecsElapsed();
        }
        QTest::setBenchmarkResult(double(nanoseconds) / kRounds / 1e6, QTest::WalltimeMilliseconds);
        QCOMPARE(form.model().columnCount(), 506);
    }
};

QTEST_MAIN(WindowBench)
#include "window_bench.moc"
