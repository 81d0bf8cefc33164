/*
 * Exercises the TimelineView docked in the main window through a FormFixture, as the user meets
 * it. showSteps sets the document's step count, channels and times, shows the form, opens the dock
 * through the Zeitleiste action and fits the whole animation; the other helpers then work in
 * viewport pixels, adding kLabelWidth to the scale's time positions. Clicks, drags and keys on the
 * view are checked against the grid's selection, the hold and dim columns and the undo entry.
 * Changes to MusicState, PlayPosition and the document are checked to reach the view's lanes,
 * waveform and play line. Each test builds a fresh window in init and destroys it in cleanup.
 */
#include <QDockWidget>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <vector>

#include "app/common/current_step.h"
#include "app/common/music_state.h"
#include "app/common/play_position.h"
#include "app/timeline/timeline_view.h"
#include "fixtures/patch.h"
#include "form_fixture.h"
#include "table/step_limits.h"

// The timeline in the window as a user meets it: opened from the view menu, picking steps with
// the mouse and the keys, dragging their times, following the grid and the document.
class TimelineTest : public QObject {
    Q_OBJECT

private:
    FormFixture fixture;

    TimelineView& view() const { return *fixture.child<TimelineView>("Timeline"); }
    QWidget* area() const { return view().viewport(); }
    // Steps of (hold, dim) in tenths, the timeline opened through its menu entry and shown.
    void showSteps(const std::vector<StepTime>& times, int channels = 2) {
        fixture.form->document().setSteps(static_cast<int>(times.size()));
        fixture.form->document().setChannels(channels);
        // Times are set from step 1 on, after the step count and channels.
        fixture.form->document().setTimes(1, times);
        fixture.shown();
        fixture.child<QAction>("Zeitleiste1")->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
        QTRY_VERIFY(view().isVisible());
        // The fit runs once the dock is visible, so each test starts at the fewest pixels per
        // second.
        view().showAll();
        QApplication::processEvents();
    }
    QString hold(int step) const { return fixture.text(kHoldCol, step); }
    QString dim(int step) const { return fixture.text(kDimCol, step); }
    // Block 1's vertical centre serves as the y of the step strip for every step.
    int stripY() const { return view().blockRect(1).center().y(); }
    void clickStep(int step, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(area(), Qt::LeftButton, modifiers, view().blockRect(step).center());
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        // The move halfway makes the press a drag; a press released in place counts as a click, as
        // the edge check in the click test shows.
        QTest::mousePress(area(), Qt::LeftButton, modifiers, from);
        QTest::mouseMove(area(), (from + to) / 2);
        QTest::mouseRelease(area(), Qt::LeftButton, modifiers, to);
    }
    // Scale positions start after the lane labels, so kLabelWidth turns them into viewport x; any
    // fraction is cut off.
    int x(double timeX) const { return TimelineView::kLabelWidth + static_cast<int>(timeX); }
    // The rows of the grid's selection, first and last step.
    std::pair<int, int> gridSteps() const {
        const QItemSelectionRange block = fixture.grid()->selectedBlock();
        // Grid rows count from 0 and steps from 1, hence the + 1.
        return {block.top() + 1, block.bottom() + 1};
    }
    void undo() const { fixture.child<QAction>("Rckgngig1")->trigger(); }
    QString undoText() const { return fixture.child<QAction>("Rckgngig1")->text(); }

private slots:
    void init() { fixture.create(); }
    void cleanup() { fixture.destroy(); }

    void opensFromTheViewMenuDockedUnderTheGrid() {
        QAction* entry = fixture.child<QAction>("Zeitleiste1");
        // Unchecked until opened, then docked at the bottom below the grid, floatable and movable;
        // triggering the checked entry again hides the dock.
        QVERIFY(entry->isCheckable());
        QVERIFY(!entry->isChecked());
        QCOMPARE(entry->text(), QStringLiteral("&Zeitleiste"));
        showSteps({{10, 0}, {10, 5}});
        auto* dock = fixture.child<QDockWidget>("TimelineDock");
        QVERIFY(entry->isChecked());
        QCOMPARE(fixture.form->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
        QVERIFY(dock->features() & QDockWidget::DockWidgetFloatable);
        QVERIFY(dock->features() & QDockWidget::DockWidgetMovable);
        QVERIFY(dock->mapTo(fixture.form.get(), QPoint(0, 0)).y() >
                fixture.grid()->mapTo(fixture.form.get(), QPoint(0, 0)).y());
        entry->trigger();
        QVERIFY(!dock->isVisible());
    }

    // Where the user put it, it comes back in the next window; shown or not, it starts hidden.
    void itsPlaceIsKeptForTheNextWindow() {
        showSteps({{10, 0}});
        auto* dock = fixture.child<QDockWidget>("TimelineDock");
        fixture.form->addDockWidget(Qt::TopDockWidgetArea, dock);
        // create builds a new window in the fixture; the dock's area, floating state and return to
        // the bottom each carry over while the entry starts unchecked.
        fixture.create();
        dock = fixture.child<QDockWidget>("TimelineDock");
        QCOMPARE(fixture.form->dockWidgetArea(dock), Qt::TopDockWidgetArea);
        QVERIFY(!fixture.child<QAction>("Zeitleiste1")->isChecked());
        dock->setFloating(true);
        fixture.create();
        QVERIFY(fixture.child<QDockWidget>("TimelineDock")->isFloating());
        fixture.child<QDockWidget>("TimelineDock")->setFloating(false);
        fixture.form->addDockWidget(Qt::BottomDockWidgetArea,
                                    fixture.child<QDockWidget>("TimelineDock"));
        fixture.create();
        QCOMPARE(fixture.form->dockWidgetArea(fixture.child<QDockWidget>("TimelineDock")),
                 Qt::BottomDockWidgetArea);
    }

    // Hold 10 and dim 5 is 1,5 s wide, what the zoom; the whole animation fits after "Alles
    // zeigen".
    void blocksAreDrawnToScaleAndZoomWithinTheirLimits() {
        // Block 1 is 20 s and block 3 has no time; after the fit the total lands on the right edge
        // of the time area.
        showSteps({{200, 0}, {10, 5}, {0, 0}, {100, 0}});
        const TimelineScale& scale = view().scale();
        const int width = area()->width() - TimelineView::kLabelWidth;
        QCOMPARE(scale.xOfTenths(scale.totalTenths()), double(width));
        view().setFocus();
        // After three zoom-ins, block 2's rect is its scaled edges floored after adding
        // kLabelWidth, and the empty block 3 stays at least 3 px wide.
        for (int i = 0; i < 3; ++i) QTest::keyClick(&view(), Qt::Key_Plus);
        QVERIFY(scale.pixelsPerSecond() > scale.fewestPixelsPerSecond());
        QCOMPARE(view().blockRect(2).width(),
                 int(std::floor(scale.blockRight(2) + TimelineView::kLabelWidth)) -
                     int(std::floor(scale.blockLeft(2) + TimelineView::kLabelWidth)));
        QCOMPARE(scale.blockRight(2) - scale.blockLeft(2), 1.5 * scale.pixelsPerSecond());
        QVERIFY(view().blockRect(3).width() >= 3);
        // 30 zoom-ins reach kMostPixelsPerSecond and need a scroll bar; 30 zoom-outs return to the
        // fewest.
        for (int i = 0; i < 30; ++i) QTest::keyClick(&view(), Qt::Key_Plus);
        QCOMPARE(scale.pixelsPerSecond(), TimelineScale::kMostPixelsPerSecond);
        QVERIFY(view().horizontalScrollBar()->maximum() > 0);
        for (int i = 0; i < 30; ++i) QTest::keyClick(&view(), Qt::Key_Minus);
        QCOMPARE(scale.pixelsPerSecond(), scale.fewestPixelsPerSecond());
        QTest::keyClick(&view(), Qt::Key_Plus);
        // AllesZeigen refits after a zoom-in and scrolls back to 0 s.
        fixture.child<QPushButton>("AllesZeigen1")->click();
        QCOMPARE(scale.pixelsPerSecond(), scale.fewestPixelsPerSecond());
        QCOMPARE(scale.leftSeconds(), 0.0);
    }

    void aClickSelectsTheStepInTheGridAndShiftClickARange() {
        showSteps({{10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}});
        // A click selects the whole row across every grid column and makes it current; shift-click
        // then extends from 4 to 2 and moves the current step to 2.
        clickStep(4);
        QCOMPARE(gridSteps(), std::make_pair(4, 4));
        QCOMPARE(fixture.form->currentStep(), 4);
        QCOMPARE(fixture.grid()->selectedBlock().left(), 0);
        QCOMPARE(fixture.grid()->selectedBlock().right(), fixture.form->model().columnCount() - 1);
        QCOMPARE(view().currentStep(), 4);
        clickStep(2, Qt::ShiftModifier);
        QCOMPARE(gridSteps(), std::make_pair(2, 4));
        QCOMPARE(fixture.form->currentStep(), 2);
        QCOMPARE(std::make_pair(view().selectedFirst(), view().selectedLast()),
                 std::make_pair(2, 4));
        // A step's edge pressed and let go without moving is a click on the step.
        const QPoint edge(x(view().scale().blockRight(5)) - 1, stripY());
        QTest::mouseClick(area(), Qt::LeftButton, {}, edge);
        QCOMPARE(gridSteps(), std::make_pair(5, 5));
        // The unchanged hold shows that the press on the edge did not drag it.
        QCOMPARE(hold(5), QStringLiteral("10"));
    }

    void theGridsSelectionIsMarkedInTheTimeline() {
        showSteps({{10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}});
        // Cells in two channel columns, rows 2 to 5, mark steps 2 to 5 and make the first of them
        // current.
        fixture.click(kFirstChannelCol, 2);
        fixture.click(kFirstChannelCol + 1, 5, Qt::ShiftModifier);
        QCOMPARE(std::make_pair(view().selectedFirst(), view().selectedLast()),
                 std::make_pair(2, 5));
        QCOMPARE(view().currentStep(), 2);
    }

    void draggingTheRightEdgeSetsTheHoldAsOneUndoableStep() {
        showSteps({{10, 0}, {10, 5}, {10, 0}});
        const TimelineScale& scale = view().scale();
        const double perTenth = scale.pixelsPerSecond() / 10;
        const QPoint edge(x(scale.blockRight(2)) - 1, stripY());
        // Dragging 4 tenths to the right from just inside block 2's right edge raises hold 10 to
        // 14 while dim 5 stays.
        drag(edge, edge + QPoint(int(std::lround(4 * perTenth)), 0));
        QCOMPARE(hold(2), QStringLiteral("14"));
        QCOMPARE(dim(2), QStringLiteral("5"));
        QCOMPARE(undoText(), QString::fromUtf8("&Rückgängig: Zeit ändern"));
        // Far to the left: never below 0.
        const QPoint moved(x(view().scale().blockRight(2)) - 1, stripY());
        // Dragged back to block 1's left edge the hold clamps at 0; each drag is one undo step, so
        // two undos restore 14 and then 10, and the scale follows.
        drag(moved, QPoint(x(scale.blockLeft(1)) + 1, stripY()));
        QCOMPARE(hold(2), QStringLiteral("0"));
        undo();
        QCOMPARE(hold(2), QStringLiteral("14"));
        undo();
        QCOMPARE(hold(2), QStringLiteral("10"));
        QCOMPARE(view().scale().time(2), (StepTime{10, 5}));
    }

    void draggingTheSlopesEndSetsTheDim() {
        showSteps({{10, 0}, {10, 10}, {10, 0}});
        const TimelineScale& scale = view().scale();
        const QPoint boundary(x(scale.slopeEnd(2)) + 1, stripY());
        // Just right of step 2's slope end grabs the dim; 5 tenths to the left lowers dim 10 to 5
        // and keeps the hold.
        drag(boundary, boundary - QPoint(int(std::lround(5 * scale.pixelsPerSecond() / 10)), 0));
        QCOMPARE(dim(2), QStringLiteral("5"));
        QCOMPARE(hold(2), QStringLiteral("10"));
    }

    void aDraggedEdgeSnapsToTheBeatsUnlessShiftIsHeld() {
        showSteps({{10, 0}, {10, 0}, {10, 0}, {10, 0}});
        auto* music = fixture.form->findChild<MusicState*>();
        QVERIFY(music);
        music->setMusic(QStringLiteral("lied.mp3"), 8);
        music->setBeats(100, {0.6, 1.2, 1.8, 2.4, 3.0, 3.6});
        QApplication::processEvents();
        // Four seconds fit: the closest zoom, a pixel each hundredth.
        const TimelineScale& scale = view().scale();
        QCOMPARE(scale.pixelsPerSecond(), TimelineScale::kMostPixelsPerSecond);
        const auto at = [&](double seconds) { return QPoint(x(scale.x(seconds)), stripY()); };
        const auto rightEdge = [&] { return QPoint(x(scale.blockRight(1)) - 1, stripY()); };
        // Beats every 0,6 s at 100 px a second: dropping at 1,25 s snaps to the beat at 1,2 s,
        // hold 12; with shift 1,74 s keeps its tenth, 1,7 s, hold 17; without shift it snaps to
        // 1,8 s, hold 18.
        drag(rightEdge(), at(1.25));
        QCOMPARE(hold(1), QStringLiteral("12"));
        drag(rightEdge(), at(1.74), Qt::ShiftModifier);
        QCOMPARE(hold(1), QStringLiteral("17"));
        drag(rightEdge(), at(1.74));
        QCOMPARE(hold(1), QStringLiteral("18"));
    }

    // The music's waveform under the lanes, its loud part higher than its quiet one, and the
    // played position as a line only while the preview plays.
    void theMusicAndThePlayedPositionAreShown() {
        showSteps({{20, 0}, {20, 0}});
        const int withoutMusic = view().viewport()->height();
        auto* music = fixture.form->findChild<MusicState*>();
        music->setMusic(QStringLiteral("lied.mp3"), 4);
        MusicState::Peaks peaks;
        peaks.seconds = 0.1;
        // 40 peaks of 0,1 s cover 4 s: the first 2 s at 0,1 and the last 2 s at 1,0.
        peaks.values.assign(40, 0.1f);
        std::fill(peaks.values.begin() + 20, peaks.values.end(), 1.0f);
        music->setPeaks(peaks);
        QApplication::processEvents();
        const TimelineScale& scale = view().scale();
        // The waveform is sought in the kMusicHeight rows ending at the viewport's bottom as
        // measured before the music was set.
        const int bottom = withoutMusic - 1;
        const auto reach = [&](const QImage& shot, double seconds) {
            int lit = 0;
            for (int y = bottom - TimelineView::kMusicHeight + 1; y <= bottom; ++y)
                if (qGreen(shot.pixel(x(scale.x(seconds)), y)) > 150) ++lit;
            return lit;
        };
        QImage shot = area()->grab().toImage();
        QVERIFY(reach(shot, 1.0) >= 1);
        // At 3 s the peak of 1,0 lights more than four times the rows lit at 1 s with 0,1.
        QVERIFY(reach(shot, 3.0) > 4 * reach(shot, 1.0));
        auto* played = fixture.form->findChild<PlayPosition*>();
        QVERIFY(played);
        // The play line is sought at 2,5 s, 3 px into the first lane, as a strong red; it appears
        // on setSeconds and goes away on stop.
        const auto red = [&](const QImage& image) {
            const QRgb pixel = image.pixel(x(scale.x(2.5)), view().laneTop(0) + 3);
            return qRed(pixel) > 180 && qGreen(pixel) < 80;
        };
        QVERIFY(!red(shot));
        played->setSeconds(2.5);
        QApplication::processEvents();
        QVERIFY(red(area()->grab().toImage()));
        played->stop();
        QApplication::processEvents();
        QVERIFY(!red(area()->grab().toImage()));
    }

    void keysMoveBetweenStepsAndChangeHoldAndDimByATenth() {
        showSteps({{10, 2}, {10, 0}, {10, 0}});
        clickStep(1);
        // Right moves to step 2; Shift+Right raises its hold by a tenth and Shift+Alt+Right its
        // dim.
        QTest::keyClick(&view(), Qt::Key_Right);
        QCOMPARE(fixture.form->currentStep(), 2);
        QCOMPARE(gridSteps(), std::make_pair(2, 2));
        QTest::keyClick(&view(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(hold(2), QStringLiteral("11"));
        QCOMPARE(undoText(), QString::fromUtf8("&Rückgängig: Zeit ändern"));
        QTest::keyClick(&view(), Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
        QCOMPARE(dim(2), QStringLiteral("1"));
        QTest::keyClick(&view(), Qt::Key_Left);
        // Back on step 1 three Shift+Alt+Left take dim 2 to 1 and 0, where it stays, and the view
        // keeps the focus.
        QTest::keyClick(&view(), Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier);
        QTest::keyClick(&view(), Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier);
        QTest::keyClick(&view(), Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier);
        QCOMPARE(dim(1), QStringLiteral("0"));
        QCOMPARE(fixture.form->currentStep(), 1);
        QVERIFY(view().hasFocus());
    }

    // Step 2 fades from step 1's dark to full over its dim: the lane's band grows from nothing
    // at the block's start to full height at the slope's end.
    void theDimIsASlopeFromThePreviousStepsValues() {
        showSteps({{10, 0}, {10, 10}}, 1);
        fixture.put(kFirstChannelCol, 2, "255");
        QApplication::processEvents();
        const QImage shot = area()->grab().toImage();
        const TimelineScale& scale = view().scale();
        const int top = view().laneTop(0);
        const LaneLight lit = TimelineLanes::kChannelColour;
        const auto filled = [&](double timeX) {
            int rows = 0;
            for (int y = top; y < top + TimelineView::kLaneHeight - 1; ++y)
                if (shot.pixel(x(timeX), y) == qRgb(lit.red, lit.green, lit.blue)) ++rows;
            return rows;
        };
        // Step 1 is dark and step 2 full, with a dim of 1 s; rows are counted in the lane's colour
        // over kLaneHeight - 1 rows.
        QCOMPARE(filled(scale.blockLeft(2) + 1), 1);
        // Midway the band fills half of the kLaneHeight - 1 rows, rounded up.
        QCOMPARE(filled((scale.blockLeft(2) + scale.slopeEnd(2)) / 2),
                 (TimelineView::kLaneHeight - 1 + 1) / 2);
        QCOMPARE(filled(scale.slopeEnd(2) + 1), TimelineView::kLaneHeight - 1);
        QCOMPARE(filled(scale.blockRight(2) - 2), TimelineView::kLaneHeight - 1);
    }

    void aCellChangeRepaintsOnlyTheStepsItTouches() {
        showSteps(std::vector<StepTime>(40, {10, 0}));
        QApplication::processEvents();
        fixture.put(kFirstChannelCol, 10, "200");
        QApplication::processEvents();
        const auto [from, to] = view().lastPaintedColumns();
        // Changing step 10's first channel repaints no more than blocks 10 and 11, the step after
        // it, within a few pixels.
        QVERIFY(from >= x(view().scale().blockLeft(10)) - 2);
        QVERIFY(to <= x(view().scale().blockRight(11)) + 3);
        QCOMPARE(view().lanes().light(10, 0).level, 200);
    }

    void lanesFollowThePatchAndTheChannelCount() {
        showSteps({{10, 0}}, 6);
        // Six plain channels give six lanes; a fixture on channels 1 to 3 merges them into one,
        // leaving 4, and cutting the count to 2 leaves only the fixture's lane.
        QCOMPARE(view().lanes().laneCount(), 6);
        Fixture par;
        par.name = "Par 1";
        par.start = 1;
        for (const ChannelRole role : {ChannelRole::Red, ChannelRole::Green, ChannelRole::Blue})
            par.channels.push_back({role, {}});
        fixture.form->document().setPatch(Patch({par}));
        QApplication::processEvents();
        QCOMPARE(view().lanes().laneCount(), 4);
        QCOMPARE(view().lanes().lanes()[0].name, std::string("Par 1"));
        fixture.form->document().setChannels(2);
        QApplication::processEvents();
        QCOMPARE(view().lanes().laneCount(), 1);
    }

    void manyLanesScrollUpAndDown() {
        showSteps({{10, 0}}, 200);
        QScrollBar* down = view().verticalScrollBar();
        QVERIFY(down->maximum() > 0);
        const int top = view().laneTop(10);
        QTest::mouseMove(area(), QPoint(x(10), view().laneTop(0) + 2));
        // 200 lanes overflow the height; a shifted wheel over the lanes scrolls them vertically,
        // moving lane 10 up.
        QWheelEvent wheel(QPointF(x(10), view().laneTop(0) + 2), area()->mapToGlobal(QPointF()), {},
                          {0, -120}, Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area(), &wheel);
        QVERIFY(view().laneTop(10) < top);
    }
};

QTEST_MAIN(TimelineTest)
#include "timeline_test.moc"
