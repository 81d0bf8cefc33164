#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QStandardPaths>
#include <QTest>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/block_editing.h"
#include "app/grid/step_grid.h"
#include "app/grid/step_table_model.h"
#include "app/main_window.h"
#include "app/panels/spin_control.h"
#include "app/preview/lamp_field.h"
#include "app/preview/preview_window.h"
#include "app/timeline/timeline_view.h"
#include "fixtures/builtin_types.h"
#include "fixtures/patch.h"
#include "named_child.h"
#include "table/step_document.h"
#include "table/step_limits.h"

// How long the window takes, at 1000 steps x 504 channels, from a user's action to the end of
// the repaint that shows its result.
class WindowBench : public QObject {
    Q_OBJECT

private:
    static void fill(MainWindow& form) {
        child<SpinControl>(form, "UpDown1")->setPosition(1000);
        child<SpinControl>(form, "UpDown2")->setPosition(504);
    }
    static void shownAndActive(MainWindow& form) {
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    // Every channel cell a different brightness, so every visible cell is painted with a tint.
    static void fillWithBrightness(MainWindow& form) {
        fill(form);
        StepDocument& document = form.document();
        const int rows = document.table().rowCount();
        const int cols = document.table().columnCount();
        // Written as one paste, so that the window hears of one change and not of every cell.
        std::string text;
        for (int r = 1; r < rows; ++r) {
            for (int c = kFirstChannelCol; c < cols; ++c) {
                text += std::to_string((r * 7 + c * 13) % 256);
                text += c + 1 < cols ? '\t' : '\n';
            }
        }
        document.paste({{kFirstChannelCol, cols - 1}, {1, rows - 1}}, text);
    }
    static void repaintGrid(StepGrid& grid) {
        grid.viewport()->repaint();
        grid.horizontalHeader()->viewport()->repaint();
        grid.verticalHeader()->viewport()->repaint();
    }
    // Moves the current cell up and down with the keys, each move repainted, then `afterMove`.
    static void measureCellMoves(MainWindow& form, const std::function<void()>& afterMove = {}) {
        StepGrid* grid = child<StepGrid>(form, "StringGrid1");
        grid->setFocus();
        grid->setCurrentIndex(form.model().index(10, 10));
        QApplication::processEvents();
        bool down = true;
        QBENCHMARK {
            QWidget* target = grid->editorWidget() ? grid->editorWidget() : grid;
            QTest::keyClick(target, down ? Qt::Key_Down : Qt::Key_Up);
            down = !down;
            repaintGrid(*grid);
            if (afterMove) afterMove();
        }
        QCOMPARE(form.table().rowCount(), 1001);
    }

    enum class BlockStep { Copy, Paste, Undo };
    // The whole block of 1000 steps x 506 columns selected, through the edit menu's actions, the
    // clipboard and the model's notification included, the repaint not.
    static void measureWholeBlock(BlockStep measured) {
        MainWindow form;
        fillWithBrightness(form);
        shownAndActive(form);
        StepGrid* grid = child<StepGrid>(form, "StringGrid1");
        grid->setFocus();
        const StepTableModel& model = form.model();
        grid->selectBlockQuietly(model.index(0, 0), model.index(0, 0),
                                 model.index(model.rowCount() - 1, model.columnCount() - 1));
        QApplication::processEvents();
        BlockEditing& blocks = *child<BlockEditing>(form, "blockEditing");
        QAction* undo = child<QAction>(form, "Rckgngig1");
        constexpr int kRounds = 10;
        qint64 nanoseconds = 0;
        for (int i = 0; i < kRounds; ++i) {
            QElapsedTimer timer;
            timer.start();
            blocks.copyAction->trigger();
            if (measured == BlockStep::Copy) nanoseconds += timer.nsecsElapsed();
        }
        // Each paste brings the values back into the cleared block and each undo clears it again.
        blocks.clearAction->trigger();
        for (int i = 0; i < kRounds && measured != BlockStep::Copy; ++i) {
            QElapsedTimer timer;
            timer.start();
            blocks.pasteAction->trigger();
            if (measured == BlockStep::Paste) nanoseconds += timer.nsecsElapsed();
            QCOMPARE(undo->text().remove(QLatin1Char('&')),
                     QString::fromUtf8("Rückgängig: Einfügen"));
            timer.restart();
            undo->trigger();
            if (measured == BlockStep::Undo) nanoseconds += timer.nsecsElapsed();
            grid->selectBlockQuietly(model.index(0, 0), model.index(0, 0),
                                     model.index(model.rowCount() - 1, model.columnCount() - 1));
        }
        QTest::setBenchmarkResult(double(nanoseconds) / kRounds / 1e6, QTest::WalltimeMilliseconds);
        QCOMPARE(QGuiApplication::clipboard()->text().count(u'\n'), kMaxSteps);
    }

private slots:
    // The preview reads the program's settings; the user's stay out of the measurements.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void copyOfTheWholeBlock() { measureWholeBlock(BlockStep::Copy); }
    void pasteOfTheWholeBlock() { measureWholeBlock(BlockStep::Paste); }
    void undoOfTheWholePaste() { measureWholeBlock(BlockStep::Undo); }

    void cellMoveAtFullSize() {
        MainWindow form;
        fill(form);
        shownAndActive(form);
        measureCellMoves(form);
    }

    // The same with 168 RGB fixtures over the 504 channels: the header's second line and bands.
    void cellMoveAtFullSizeWithFixtures() {
        MainWindow form;
        fill(form);
        std::vector<Fixture> fixtures;
        for (int i = 0; i < kMaxChannels / 3; ++i) {
            Fixture par = builtinFixtureTypes()[1];
            par.name = "Par " + std::to_string(i + 1);
            par.start = 3 * i + 1;
            fixtures.push_back(std::move(par));
        }
        form.document().setPatchGrowing(Patch(std::move(fixtures)));
        QCOMPARE(form.document().patch().size(), 168);
        shownAndActive(form);
        measureCellMoves(form);
    }

    // A digit typed into the open editor and taken out again, each keystroke reaching the
    // document and repainted.
    void typingAtFullSize() {
        MainWindow form;
        fill(form);
        shownAndActive(form);
        StepGrid* grid = child<StepGrid>(form, "StringGrid1");
        grid->setFocus();
        grid->setCurrentIndex(form.model().index(10, 10));
        QApplication::processEvents();
        QWidget* editor = grid->editorWidget();
        QVERIFY(editor);
        bool digit = true;
        QBENCHMARK {
            QTest::keyClick(editor, digit ? Qt::Key_7 : Qt::Key_Backspace);
            digit = !digit;
            repaintGrid(*grid);
        }
        QCOMPARE(form.table().rowCount(), 1001);
    }

    // Insert at step 1 grows 999 steps to 1000; a delete (not timed) takes the table back.
    void insertAtStep1AtFullSize() {
        MainWindow form;
        child<SpinControl>(form, "UpDown1")->setPosition(999);
        child<SpinControl>(form, "UpDown2")->setPosition(504);
        shownAndActive(form);
        StepGrid* grid = child<StepGrid>(form, "StringGrid1");
        QAction* insert = child<QAction>(form, "Zeileeinfgen");
        QAction* remove = child<QAction>(form, "Zeilelschen2");
        grid->setFocus();
        grid->setCurrentIndex(form.model().index(0, 0));
        QApplication::processEvents();
        constexpr int kRounds = 20;
        qint64 nanoseconds = 0;
        for (int i = 0; i < kRounds; ++i) {
            QElapsedTimer timer;
            timer.start();
            insert->trigger();
            repaintGrid(*grid);
            nanoseconds += timer.nsecsElapsed();
            remove->trigger();
            repaintGrid(*grid);
        }
        QTest::setBenchmarkResult(double(nanoseconds) / kRounds / 1e6, QTest::WalltimeMilliseconds);
        QCOMPARE(form.model().rowCount(), 999);
    }

    void tintedCellMoveAtFullSizeIn1920x1080() {
        MainWindow form;
        fillWithBrightness(form);
        form.resize(1920, 1080);
        shownAndActive(form);
        measureCellMoves(form);
        QVERIFY(child<StepGrid>(form, "StringGrid1")->viewport()->width() > 1700);
    }

    // A frame of the playing preview: 504 new values, every lamp visible and repainted.
    void previewFrameWith504Lamps() {
        MainWindow form;
        fill(form);
        shownAndActive(form);
        child<QAction>(form, "Vorschau1")->trigger();
        PreviewWindow& preview = *child<PreviewWindow>(form, "PreviewWindow");
        preview.resize(1600, 1400);
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        LampField& lamps = *preview.lampField;
        QApplication::processEvents();
        QCOMPARE(lamps.lampCount(), 504);
        QVERIFY(lamps.visibleRegion().boundingRect().contains(lamps.lampRect(503)));
        std::array<std::array<std::uint8_t, 504>, 2> frames{};
        for (int i = 0; i < 504; ++i) {
            frames[0][std::size_t(i)] = std::uint8_t(i % 256);
            frames[1][std::size_t(i)] = std::uint8_t(255 - i % 256);
        }
        int frame = 0;
        QBENCHMARK {
            lamps.setValues(frames[std::size_t(frame)]);
            frame ^= 1;
            lamps.repaint();
        }
    }

    // The cell moves above with the timeline docked under the grid: what it repaints of itself
    // on each move (the current step's block) counted too.
    void cellMoveAtFullSizeWithTheTimeline() {
        MainWindow form;
        fill(form);
        shownAndActive(form);
        child<QAction>(form, "Zeitleiste1")->trigger();
        TimelineView* timeline = child<TimelineView>(form, "Timeline");
        QVERIFY(QTest::qWaitForWindowExposed(timeline));
        measureCellMoves(
            form, [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); });
        QCOMPARE(timeline->lanes().laneCount(), 504);
    }

    // 1000 steps of 168 RGB fixtures, the whole animation in a floating timeline 1920 pixels
    // wide: as tall as a full HD screen (the lanes that fit it), or tall enough for every lane.
    static void measureTimelinePaint(int height) {
        MainWindow form;
        fillWithBrightness(form);
        std::vector<Fixture> fixtures;
        for (int i = 0; i < 168; ++i) {
            Fixture par;
            par.name = "Par " + std::to_string(i + 1);
            par.start = 1 + 3 * i;
            for (const ChannelRole role : {ChannelRole::Red, ChannelRole::Green, ChannelRole::Blue})
                par.channels.push_back({role, {}});
            fixtures.push_back(std::move(par));
        }
        form.document().setPatch(Patch(std::move(fixtures)));
        std::vector<StepTime> times;
        for (int i = 0; i < 1000; ++i) times.push_back({i % 7 * 3, i % 5 * 2});
        form.document().setTimes(1, times);
        shownAndActive(form);
        child<QAction>(form, "Zeitleiste1")->trigger();
        auto* dock = child<QDockWidget>(form, "TimelineDock");
        dock->setFloating(true);
        TimelineView* timeline = child<TimelineView>(form, "Timeline");
        dock->resize(1920, height);
        QVERIFY(QTest::qWaitForWindowExposed(dock));
        QApplication::processEvents();
        // Sized by its viewport; without the lanes' scroll bar, where all lanes fit, it widens.
        for (int i = 0; i < 2; ++i) {
            dock->resize(dock->width() - timeline->viewport()->width() + 1920, dock->height());
            QApplication::processEvents();
        }
        timeline->showAll();
        QCOMPARE(timeline->viewport()->width(), 1920);
        QCOMPARE(timeline->lanes().laneCount(), 168);
        QVERIFY(timeline->viewport()->height() > height - 120);
        QBENCHMARK { timeline->viewport()->repaint(); }
    }
    void timelineOf1000StepsAnd168FixturesAt1920x1080() { measureTimelinePaint(1080); }
    void timelineOf1000StepsAnd168FixturesEveryLaneShown() {
        measureTimelinePaint(TimelineView::kRulerHeight + TimelineView::kStripHeight +
                             168 * TimelineView::kLaneHeight + 120);
    }

    void channelCountFrom2To504() {
        MainWindow form;
        child<SpinControl>(form, "UpDown1")->setPosition(1000);
        shownAndActive(form);
        SpinControl* channels = child<SpinControl>(form, "UpDown2");
        StepGrid* grid = child<StepGrid>(form, "StringGrid1");
        constexpr int kRounds = 20;
        qint64 nanoseconds = 0;
        for (int i = 0; i < kRounds; ++i) {
            channels->setPosition(2);
            grid->viewport()->repaint();
            QElapsedTimer timer;
            timer.start();
            channels->setPosition(504);
            grid->viewport()->repaint();
            grid->horizontalHeader()->viewport()->repaint();
            nanoseconds += timer.nsecsElapsed();
        }
        QTest::setBenchmarkResult(double(nanoseconds) / kRounds / 1e6, QTest::WalltimeMilliseconds);
        QCOMPARE(form.model().columnCount(), 506);
    }
};

QTEST_MAIN(WindowBench)
#include "window_bench.moc"
