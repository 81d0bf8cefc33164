/*
 * Drives the preview's playback against a fake clock. Each test fills the grid with a short
 * animation through the form fixture and opens the preview by its menu entry. It then gives the
 * preview a clock that reads now_, moves now_ forward and waits for frames. The checks cover the
 * played-step mark in the grid and its scrolling, the tempo field's scaling of both the lamps and
 * a fake DMX sink, looping over a selected span, and the step line's times. The clock moves only
 * when a test changes now_, so each expected value can be worked out from the cell contents.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/preview/dmx_output_panel.h"
#include "app/preview/preview_window.h"
#include "fake_frame_sink.h"
#include "form_fixture.h"

namespace {

using Values = std::vector<int>;

// Copies the preview's shown values into a vector so that QCOMPARE can check them against a braced
// list.
Values valuesOf(const PreviewWindow& preview) {
    const auto shown = preview.shownValues();
    return Values(shown.begin(), shown.end());
}

// Walks the sink's events from the newest back and renders the first Send it meets as its first
// three slots, for example "150 25 128". It returns "none" when nothing was sent yet. Only three
// slots are read because the animation has three channels.
QString lastSent(const SinkLog& log) {
    const auto events = log.events();
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
        if (e->kind != SinkLog::Kind::Send) continue;
        QStringList shown;
        for (int channel = 0; channel < 3; ++channel) shown << QString::number(e->frame[channel]);
        return shown.join(u' ');
    }
    return QStringLiteral("none");
}

// The two labels are joined with nothing between them, so the expected texts take the time label's
// text to begin with " – ".
QString stepLine(const PreviewWindow& preview) {
    return preview.stepLabel->text() + preview.timeLabel->text();
}

}  // namespace

class PlaybackWindowTest : public QObject {
    Q_OBJECT

private:
    FormFixture f_;
    // Fake time in milliseconds, read by each preview whose clock openPreview sets. init resets
    // it, so each test starts at the same instant.
    std::int64_t now_ = 1'000'000;

    // Three channels; step 1 holds 1 s, step 2 fades 1 s and holds 0.5 s, steps 3 and 4 last a
    // frame each.
    MainWindow& animation() {
        // Setting UpDown2 to 3 gives the three channels. Column 1 is read as the hold and column 2
        // as the fade, both in tenths of a second, and columns 3 to 5 are the channel values. The
        // step line test bears this out: 65535 in step 1's hold puts step 2 at 6553.5 s, shown as
        // 109:13,5.
        MainWindow& form = f_.shown();
        child<SpinControl>(form, "UpDown2")->setPosition(3);
        const char* cells[][5] = {{"10", "0", "100", "0", "0"},
                                  {"5", "10", "200", "50", "255"},
                                  {"0", "0", "1", "2", "3"},
                                  {"0", "0", "4", "5", "6"}};
        for (int row = 1; row <= 4; ++row)
            for (int col = 1; col <= 5; ++col) f_.put(col, row, cells[row - 1][col - 1]);
        return form;
    }
    PreviewWindow& openPreview() {
        PreviewWindow& preview = f_.openPreviewByMenu();
        // The lambda captures this, so each later change to now_ is what the preview reads at its
        // next frame.
        preview.setClock([this] { return now_; });
        return preview;
    }
    void backToMainWindow() {
        f_.form->activateWindow();
        // QVERIFY inside this void helper records the failure but only returns from the helper, so
        // the calling test goes on.
        QVERIFY(QTest::qWaitForWindowActive(f_.form.get()));
    }
    // Waits for the preview to show a frame at the clock's present time.
    static bool nextFrame(PreviewWindow& preview) {
        // The spy is made before waiting so that a frame emitted during the wait is counted. wait
        // returns false if no frame came within 1000 ms.
        QSignalSpy shown(&preview, &PreviewWindow::shownValuesChanged);
        return shown.wait(1000);
    }
    // The played step the grid marks, 0 for none.
    int markedStep() const { return f_.grid()->playedRow() + 1; }
    bool rowInView(int step) const {
        StepGrid* grid = f_.grid();
        // A step is in view only when its whole row height, taken at x 0 in column 0, lies inside
        // the viewport. A half-scrolled row fails, and so does the invalid rect of an index that
        // has no visible cell.
        const QRect cell = grid->visualRect(f_.form->model().index(step - 1, 0));
        return cell.isValid() &&
               grid->viewport()->rect().contains(QRect(0, cell.top(), 1, cell.height()));
    }

private slots:
    void init() {
        // Makes C the default locale, so anything formatted through the default QLocale comes out
        // the same on every machine.
        QLocale::setDefault(QLocale::c());
        f_.create();
        now_ = 1'000'000;
    }
    void cleanup() { f_.destroy(); }

    void theControlsStartAsDescribed() {
        animation();
        PreviewWindow& preview = openPreview();
        // The tempo field is expected to range from 25 to 400 percent and start at 100. The
        // caption's ampersand is its mnemonic marker and is removed before comparing.
        QCOMPARE(preview.tempoField->objectName(), QStringLiteral("TempoField"));
        QCOMPARE(preview.tempoField->value(), 100);
        QCOMPARE(preview.tempoField->minimum(), 25);
        QCOMPARE(preview.tempoField->maximum(), 400);
        QCOMPARE(preview.tempoField->suffix(), QStringLiteral(" %"));
        const auto* caption = preview.findChild<QLabel*>(QStringLiteral("TempoLabel"));
        QVERIFY(caption && caption->buddy() == preview.tempoField);
        QCOMPARE(caption->text().remove('&'), QStringLiteral("Tempo"));
        QCOMPARE(preview.loopCheckBox->text(), QStringLiteral("Auswahl wiederholen"));
        QVERIFY(!preview.loopCheckBox->isChecked());
    }

    // The mark changes once per played step, not per frame, and goes when the playing does.
    void theMarkFollowsThePlayedStepAndGoesOnPauseAndClose() {
        animation();
        PreviewWindow& preview = openPreview();
        QSignalSpy marks(&preview, &PreviewWindow::playedStepChanged);
        // Nothing is marked before playing. Clicking the play button marks step 1 at once, without
        // waiting for a frame.
        QCOMPARE(markedStep(), 0);
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        QCOMPARE(markedStep(), 1);
        // At 999 ms into step 1's 1 s hold, three frame periods still show step 1. The next
        // millisecond reaches step 2, and the spy then holds exactly two changes, not one per
        // frame.
        now_ += 999;
        QTest::qWait(3 * PreviewWindow::kFrameMillis);
        QCOMPARE(markedStep(), 1);
        now_ += 1;
        QTRY_COMPARE(markedStep(), 2);
        QCOMPARE(marks.count(), 2);
        // The row header of the marked step still reads "Schritt 2" while it is marked.
        QCOMPARE(f_.text(0, 2), QStringLiteral("Schritt 2"));
        // Pausing emits a third change that carries 0, the value for no played step.
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        QCOMPARE(markedStep(), 0);
        QCOMPARE(marks.count(), 3);
        QCOMPARE(marks.last().constFirst().toInt(), 0);

        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        // Playing resumes in step 2, so 1500 ms later, after its 1 s fade and 0.5 s hold, step 3
        // is marked. Closing the preview then clears the mark.
        now_ += 1500;
        QTRY_COMPARE(markedStep(), 3);
        f_.closePreview();
        QCOMPARE(markedStep(), 0);
    }

    // Sixty steps of a second: the grid scrolls to the played step while the user watches, but
    // not while the user is at a cell of it.
    void theGridKeepsThePlayedStepInViewUnlessWorkedIn() {
        MainWindow& form = f_.shown();
        // UpDown1 at 60 gives sixty steps, and a hold of 10 tenths makes each one second long.
        child<SpinControl>(form, "UpDown1")->setPosition(60);
        for (int row = 1; row <= 60; ++row) f_.put(1, row, "10");
        PreviewWindow& preview = openPreview();
        backToMainWindow();
        // Focus goes into the grid first and is then handed to LabeledEdit1, so the grid does not
        // count as worked in when playing starts.
        QVERIFY(f_.focusCell(3, 1));
        // The keyboard goes to another control, as it goes to the preview with a click there.
        child<QLineEdit>(form, "LabeledEdit1")->setFocus();
        QTRY_VERIFY(!child<StepGrid>(form, "StringGrid1")->isWorkedIn());
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        QVERIFY(rowInView(1));
        QVERIFY(!rowInView(50));
        // 49 s of one-second steps moves from step 1 to step 50, which was out of view. The grid
        // scrolls it in, vertically only.
        now_ += 49'000;
        QTRY_COMPARE(markedStep(), 50);
        QVERIFY(rowInView(50));
        QCOMPARE(child<StepGrid>(form, "StringGrid1")->horizontalScrollBar()->value(), 0);

        backToMainWindow();
        // Focusing a cell of step 50 makes the grid worked in. Its scroll position is kept as the
        // reference.
        QVERIFY(f_.focusCell(3, 50));
        QVERIFY(child<StepGrid>(form, "StringGrid1")->isWorkedIn());
        const int scrolled = child<StepGrid>(form, "StringGrid1")->verticalScrollBar()->value();
        now_ += 5'000;
        QTRY_COMPARE(markedStep(), 55);
        // Typing into the editor while steps 55 to 59 play must not move the scroll bar, so step
        // 50 stays visible.
        QTest::keyClicks(f_.editor(), QStringLiteral("7"));
        now_ += 4'000;
        QTRY_COMPARE(markedStep(), 59);
        QCOMPARE(child<StepGrid>(form, "StringGrid1")->verticalScrollBar()->value(), scrolled);
        QVERIFY(rowInView(50));

        // With the keyboard elsewhere, the grid follows again.
        child<QLineEdit>(form, "LabeledEdit1")->setFocus();
        QTRY_VERIFY(!child<StepGrid>(form, "StringGrid1")->isWorkedIn());
        // From 58 s, ten more seconds over the 60 s animation wrap to 8 s, which is step 9, and
        // the grid scrolls back to it.
        now_ += 10'000;
        QTRY_COMPARE(markedStep(), 9);
        QTRY_VERIFY(rowInView(9));
    }

    // At 200 % a step of 1.0 s is over after 500 ms, in the lamps and in the DMX output.
    void theTempoScalesThePlaybackAndTheOutput() {
        auto log = std::make_shared<SinkLog>();
        // The factory is set before the preview opens. Each sink it makes appends to the same
        // shared log.
        f_.form->setFrameSinkFactory([log] { return std::make_unique<FakeFrameSink>(log); });
        animation();
        PreviewWindow& preview = openPreview();
        auto* panel = preview.findChild<DmxOutputPanel*>();
        QVERIFY(panel);
        panel->dmxOutputCheck->setChecked(true);
        // At 200 % step 1's 1 s hold ends after 500 ms of clock: at 499 ms it is still step 1, at
        // 500 ms it is step 2.
        preview.tempoField->setValue(200);
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        now_ += 499;
        QTest::qWait(3 * PreviewWindow::kFrameMillis);
        QCOMPARE(preview.shownStep(), 1);
        now_ += 1;
        QTRY_COMPARE(preview.shownStep(), 2);
        // 250 ms of clock is 500 ms of animation, half of step 2's fade from 100, 0, 0 to 200, 50,
        // 255. That gives 150, 25 and 127.5 shown as 128. The DMX frame carries the same values,
        // and the position reads 1.0 + 0.5 = 1.5 s.
        now_ += 250;
        QTRY_COMPARE(valuesOf(preview), (Values{150, 25, 128}));
        QTRY_COMPARE(lastSent(*log), QStringLiteral("150 25 128"));
        QCOMPARE(stepLine(preview), QString::fromUtf8("Schritt 2 von 4 – 0:01,5 von 0:02,5"));

        // A new tempo goes on from the position shown: no jump.
        preview.tempoField->setValue(25);
        // A tempo change keeps the position. At 25 % the remaining 0.5 s of fade takes 2000 ms of
        // clock, so 1999 ms falls short and the next millisecond reaches the fade's end at 0:02,0.
        QCOMPARE(valuesOf(preview), (Values{150, 25, 128}));
        now_ += 1999;
        QTest::qWait(3 * PreviewWindow::kFrameMillis);
        QVERIFY(valuesOf(preview) != (Values{200, 50, 255}));
        QCOMPARE(preview.shownStep(), 2);
        now_ += 1;
        QTRY_COMPARE(valuesOf(preview), (Values{200, 50, 255}));
        QCOMPARE(stepLine(preview), QString::fromUtf8("Schritt 2 von 4 – 0:02,0 von 0:02,5"));
        // At 400 % step 2's 0.5 s hold lasts 125 ms of clock, and step 3 shows after it.
        preview.tempoField->setValue(400);
        now_ += 125;
        QTRY_COMPARE(preview.shownStep(), 3);
        // The tempo does not change the grid's cells: step 1's hold still reads 10.
        QCOMPARE(f_.cell(1, 1), std::string("10"));
    }

    // Steps 2 and 3 selected: step 2 fades from step 3, the loop's last, and steps 1 and 4 are
    // never played.
    void aLoopedSelectionPlaysOnlyTheSelectedSteps() {
        animation();
        PreviewWindow& preview = openPreview();
        backToMainWindow();
        // Focusing step 2 and shift-clicking step 3 selects the span from 2 to 3, which the loop
        // check then plays. The line gives the time within the loop, which is 1.5 s long.
        QVERIFY(f_.focusCell(3, 2));
        f_.click(4, 3, Qt::ShiftModifier);
        preview.loopCheckBox->setChecked(true);
        QCOMPARE(preview.playedSpan(), (StepSpan{2, 3}));
        QCOMPARE(stepLine(preview), QString::fromUtf8("Schritt 2 von 4 – 0:00,0 von 0:01,5"));
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        // Play starts at step 2, whose fade begins from step 3's values, the loop's last step,
        // rather than from step 1's.
        QCOMPARE(valuesOf(preview), (Values{1, 2, 3}));
        // Times are milliseconds after play started, and the table takes one pass as 1525 ms: step
        // 2's 1500 plus step 3's single frame. At 500 the fade is halfway from 1, 2, 3 to 200, 50,
        // 255, giving 100.5 shown as 101, then 26 and 129. At 1525 step 2 starts again from step
        // 3's values. 1525 * 9 + 1500 is step 3 in the tenth pass.
        const struct {
            std::int64_t at;
            int step;
            Values values;
        } cases[] = {
            {500, 2, {101, 26, 129}},
            {1499, 2, {200, 50, 255}},
            {1500, 3, {1, 2, 3}},
            {1524, 3, {1, 2, 3}},
            {1525, 2, {1, 2, 3}},
            {2025, 2, {101, 26, 129}},
            {1525 * 9 + 1500, 3, {1, 2, 3}},
        };
        const std::int64_t started = now_;
        for (const auto& c : cases) {
            now_ = started + c.at;
            // Each case waits for a frame at the new clock time before comparing.
            QVERIFY(nextFrame(preview));
            QCOMPARE(valuesOf(preview), c.values);
            QCOMPARE(preview.shownStep(), c.step);
        }
        // 500 ms into a pass is 0.5 s into the loop, whose length is step 2's 1.5 s.
        now_ = started + 500;
        QTRY_COMPARE(stepLine(preview), QString::fromUtf8("Schritt 2 von 4 – 0:00,5 von 0:01,5"));

        // Unchecked, the whole animation goes on from the same place.
        preview.loopCheckBox->setChecked(false);
        // Without the loop the line counts from step 1: 1.0 s for step 1 plus 0.5 s into step 2
        // gives 1.5 of 2.5 s.
        QCOMPARE(stepLine(preview), QString::fromUtf8("Schritt 2 von 4 – 0:01,5 von 0:02,5"));
        // The remaining 1.0 s of step 2, plus step 3's frame, leads to step 4. One more frame
        // wraps round to step 1.
        now_ += 1000 + PreviewWindow::kFrameMillis;
        QTRY_COMPARE(preview.shownStep(), 4);
        now_ += PreviewWindow::kFrameMillis;
        QTRY_COMPARE(preview.shownStep(), 1);
    }

    void oneSelectedStepPlaysTheWholeAnimation() {
        animation();
        PreviewWindow& preview = openPreview();
        backToMainWindow();
        QVERIFY(f_.focusCell(3, 3));
        // A single focused cell is no span, so checking the loop plays all four steps. From step
        // 3, two frames pass steps 3 and 4 and come back to step 1.
        preview.loopCheckBox->setChecked(true);
        QCOMPARE(preview.playedSpan(), (StepSpan{1, 4}));
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        now_ += 2 * PreviewWindow::kFrameMillis;
        QTRY_COMPARE(preview.shownStep(), 1);
    }

    // Pausing and "Zum Anfang" move the current step, and the grid's current cell follows it in
    // its column, without the refresh a cell selection runs: a typed 300 stays unlimited.
    void thePreviewMovesTheCurrentStepWithoutACellSelection() {
        animation();
        PreviewWindow& preview = openPreview();
        backToMainWindow();
        // 300 is typed into column 4 of step 1. It stays 300 because no cell selection runs to
        // limit it, and the spy on selectingCell checks that neither pausing nor rewinding runs
        // one.
        QVERIFY(f_.focusCell(4, 1));
        f_.editor()->selectAll();
        QTest::keyClicks(f_.editor(), QStringLiteral("300"));
        QCOMPARE(f_.cell(4, 1), std::string("300"));
        QSignalSpy selecting(f_.grid(), &StepGrid::selectingCell);
        preview.playButton->click();
        now_ += 1000;
        QTRY_COMPARE(preview.shownStep(), 2);
        // Pausing in step 2 moves the current cell to row index 1, in column index 3, the column
        // focused before. Rewinding moves it to row index 0.
        preview.playButton->click();
        QCOMPARE(f_.form->currentStep(), 2);
        QCOMPARE(f_.grid()->currentIndex().row(), 1);
        QCOMPARE(f_.grid()->currentIndex().column(), 3);
        preview.rewindButton->click();
        QCOMPARE(f_.form->currentStep(), 1);
        QCOMPARE(f_.grid()->currentIndex().row(), 0);
        QCOMPARE(selecting.count(), 0);
        QCOMPARE(f_.cell(4, 1), std::string("300"));
        QCOMPARE(stepLine(preview), QString::fromUtf8("Schritt 1 von 4 – 0:00,0 von 0:02,5"));
    }

    // Paused, the line gives the start of the shown step; the minutes are as many as there are.
    void theStepLineGivesTheTimeInTheLoop() {
        animation();
        PreviewWindow& preview = openPreview();
        const struct {
            int step;
            const char* line;
        } paused[] = {
            {1, "Schritt 1 von 4 – 0:00,0 von 0:02,5"},
            {2, "Schritt 2 von 4 – 0:01,0 von 0:02,5"},
            {3, "Schritt 3 von 4 – 0:02,5 von 0:02,5"},
            {4, "Schritt 4 von 4 – 0:02,5 von 0:02,5"},
        };
        backToMainWindow();
        // Paused, each focused step shows its start time. The expected lines put steps 3 and 4
        // both at 0:02,5, so their single frames add nothing to the times shown.
        for (const auto& c : paused) {
            QVERIFY(f_.focusCell(3, c.step));
            QCOMPARE(stepLine(preview), QString::fromUtf8(c.line));
        }
        // 65535 tenths in step 1's hold is 6553.5 s, 109 minutes 13.5 s. Adding step 2's 1.5 s
        // gives the total of 109:15,0, with the minutes not wrapped into hours.
        f_.put(1, 1, "65535");
        QVERIFY(f_.focusCell(3, 2));
        QCOMPARE(stepLine(preview), QString::fromUtf8("Schritt 2 von 4 – 109:13,5 von 109:15,0"));
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        // 1.234 s after playing from step 2's start gives 109:14.734, shown to one decimal as
        // 14,7.
        now_ += 1234;
        QTRY_COMPARE(stepLine(preview),
                     QString::fromUtf8("Schritt 2 von 4 – 109:14,7 von 109:15,0"));
    }
};

QTEST_MAIN(PlaybackWindowTest)
#include "playback_window_test.moc"
