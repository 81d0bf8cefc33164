/*
 * Checks the preview dock that the main window opens from its Vorschau menu entry: where it docks
 * and how the window makes room, what it shows paused and playing, its keyboard and accessibility
 * behaviour, its lamps, and a DMX output panel. Each test builds a main window with the form
 * fixture, usually fills a four-step animation, opens the preview by the menu, and drives the grid
 * or the preview's buttons. Tests that play give the preview a clock over a local counter. Tests
 * that check DMX swap in a sink factory whose sinks write each event into a shared log, which
 * frameText and lastSent turn into comparable text.
 */
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/common/program_settings.h"
#include "app/preview/dmx_output_panel.h"
#include "app/preview/lamp_field.h"
#include "app/preview/preview_window.h"
#include "fake_frame_sink.h"
#include "form_fixture.h"

namespace {

using Values = std::vector<int>;

Values valuesOf(const PreviewWindow& preview) {
    const auto shown = preview.shownValues();
    return Values(shown.begin(), shown.end());
}

// A frame's slots up to its last one that is not 0, "zeros" for a dark one.
QString frameText(const DmxFrame& frame) {
    // Searching from the back finds the last nonzero slot, and base() is one past it, so the loop
    // stops after that slot. A frame starting 100, 0, 0 gives "100", and a frame of zeros leaves
    // the list empty.
    const auto lit = std::find_if(frame.rbegin(), frame.rend(), [](auto v) { return v != 0; });
    QStringList shown;
    for (auto at = frame.begin(); at != lit.base(); ++at) shown << QString::number(*at);
    return shown.isEmpty() ? QStringLiteral("zeros") : shown.join(QLatin1Char(' '));
}

QString frameText(const Values& channels) {
    // Builds a zero-filled frame from the expected channels, each cast to uint8_t, so expected and
    // sent frames go through the same trimming: 1, 2 and 1, 2, 0 both give "1 2".
    DmxFrame frame{};
    for (std::size_t i = 0; i < channels.size(); ++i) frame[i] = std::uint8_t(channels[i]);
    return frameText(frame);
}

// The frame a fake sink was last asked to send, "none" before the first.
QString lastSent(const SinkLog& log) {
    // Copies the events, then takes the newest Send found searching from the back.
    const auto events = log.events();
    const auto last = std::find_if(events.rbegin(), events.rend(),
                                   [](const auto& e) { return e.kind == SinkLog::Kind::Send; });
    return last == events.rend() ? QStringLiteral("none") : frameText(last->frame);
}

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private:
    FormFixture f_;

    // Three channels; step 1 holds 1 s, step 2 fades 1 s and holds 0.5 s, steps 3 and 4 last a
    // frame each. Step 2's third channel is typed text that the refresh has not limited yet.
    MainWindow& animation() {
        // UpDown2 at 3 gives the three channels. Column 1 holds and column 2 fades, both in tenths
        // of a second, and columns 3 to 5 are the values. The tests expect the preview to show
        // step 2's 300 as 255.
        MainWindow& form = f_.shown();
        child<SpinControl>(form, "UpDown2")->setPosition(3);
        const char* cells[][5] = {{"10", "0", "100", "0", "0"},
                                  {"5", "10", "200", "50", "300"},
                                  {"0", "0", "1", "2", "3"},
                                  {"0", "0", "4", "5", "6"}};
        for (int row = 1; row <= 4; ++row)
            for (int col = 1; col <= 5; ++col) f_.put(col, row, cells[row - 1][col - 1]);
        return form;
    }
    PreviewWindow& openPreview() { return f_.openPreviewByMenu(); }
    // The preview's DMX output sends to a fake sink that writes down every frame.
    std::shared_ptr<SinkLog> sendToFakeSink() {
        // The factory lambda and each sink share the log, so it outlives the sinks and still holds
        // their Destroyed events after the window is gone.
        auto log = std::make_shared<SinkLog>();
        f_.form->setFrameSinkFactory([log] { return std::make_unique<FakeFrameSink>(log); });
        return log;
    }
    static DmxOutputPanel& dmxPanelOf(PreviewWindow& preview) {
        auto* panel = preview.findChild<DmxOutputPanel*>();
        // qFatal ends the whole test run, not just this test.
        if (!panel) qFatal("the preview has no DMX output");
        return *panel;
    }
    // The user clicks back into the main window.
    void backToMainWindow() {
        // QVERIFY in this void helper only returns from the helper, so the calling test goes on
        // after recording the failure.
        f_.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f_.form.get()));
    }

private slots:
    void init() {
        // Makes C the default locale, so anything formatted through the default QLocale comes out
        // the same on every machine.
        QLocale::setDefault(QLocale::c());
        f_.create();
    }
    void cleanup() { f_.destroy(); }

    // First of all, so that no window of this process has come up before: a screen reader that
    // is on from the start meets the preview as a window and every lamp as a child of the field.
    void aScreenReaderOnFromTheStartSeesAWindowWithLamps() {
        // The fixture's window is destroyed and recreated after accessibility is switched on, so
        // the preview is built while a screen reader is already active.
        f_.destroy();
        QAccessible::setActive(true);
        f_.create();
        animation();
        PreviewWindow& preview = openPreview();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&f_.previewDock());
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Vorschau"));
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(preview.lampField);
        QVERIFY(field);
        // Step 1 is current, so the first lamp's description is its value 100. Accessibility is
        // switched off again before the next test.
        QCOMPARE(field->childCount(), 3);
        QCOMPARE(field->child(2)->text(QAccessible::Name), QStringLiteral("Kanal 3"));
        QCOMPARE(field->child(0)->text(QAccessible::Description), QStringLiteral("100"));
        QAccessible::setActive(false);
    }

    // It hides none of the main window's top controls and lies over none of the grid.
    void opensClearOfTheTopControls() {
        MainWindow& form = f_.shown();
        PreviewWindow& preview = openPreview();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const QDockWidget& dock = f_.previewDock();
        // The dock's frame, in global coordinates, must lie inside the screen's available area and
        // miss each visible control of Panel1, the menu bar and the grid.
        const QRect frame(dock.mapToGlobal(QPoint(0, 0)), dock.size());
        QVERIFY(form.screen()->availableGeometry().contains(frame));
        QWidget* panel = child<QWidget>(form, "Panel1");
        for (QWidget* control : panel->findChildren<QWidget*>()) {
            if (!control->isVisible()) continue;
            const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
            QVERIFY2(!frame.intersects(onScreen), qPrintable(control->objectName()));
        }
        const QRect bar(form.menuBar()->mapToGlobal(QPoint(0, 0)), form.menuBar()->size());
        QVERIFY(!frame.intersects(bar));
        const QWidget* grid = f_.grid();
        QVERIFY(!frame.intersects(QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size())));
    }

    // A place and size the user gives the preview are where it opens next time, also after the
    // program has ended; closing it where it opened keeps nothing.
    void opensWhereTheUserLeftIt() {
        f_.shown();
        QVERIFY(QTest::qWaitForWindowExposed(&openPreview()));
        QDockWidget* first = &f_.previewDock();
        // The first geometry and side are kept to compare against after the fixture recreates the
        // main window.
        const QRect opened = first->geometry();
        const Qt::DockWidgetArea side = f_.form->dockWidgetArea(first);
        QVERIFY(side != Qt::NoDockWidgetArea);
        first->close();
        // Recreating the window stands for a new start of the program, and the preview must open
        // with the same geometry.
        f_.create();
        f_.shown();
        QVERIFY(QTest::qWaitForWindowExposed(&openPreview()));
        QDockWidget& second = f_.previewDock();
        QCOMPARE(second.geometry(), opened);

        const QRect room = second.screen()->availableGeometry();
        // A floating rectangle of 500 x 300, set 50 and 60 px in from the available area's corner,
        // must come back both when the dock reopens and after another recreation.
        const QRect given(room.topLeft() + QPoint(50, 60), QSize(500, 300));
        second.setFloating(true);
        second.setGeometry(given);
        second.close();
        openPreview();
        QVERIFY(second.isFloating());
        QCOMPARE(second.geometry(), given);
        second.close();
        f_.create();
        f_.shown();
        openPreview();
        QDockWidget& third = f_.previewDock();
        QVERIFY(third.isFloating());
        QCOMPARE(third.geometry(), given);
        // Docked again at the other side and the program ended with it open.
        third.setFloating(false);
        // The dock is put at whichever side was not chosen first and the window is recreated with
        // it open. That side must be restored, and the window must grow across or down for it.
        const Qt::DockWidgetArea other =
            side == Qt::RightDockWidgetArea ? Qt::BottomDockWidgetArea : Qt::RightDockWidgetArea;
        f_.form->addDockWidget(other, &third);
        f_.create();
        const QRect plain = f_.shown().frameGeometry();
        openPreview();
        QDockWidget& fourth = f_.previewDock();
        QVERIFY(!fourth.isFloating());
        QCOMPARE(f_.form->dockWidgetArea(&fourth), other);
        // The window makes room for it there too.
        const bool across = other == Qt::RightDockWidgetArea;
        QTRY_VERIFY(across ? f_.form->frameGeometry().width() > plain.width()
                           : f_.form->frameGeometry().height() > plain.height());
        fourth.close();
        // Clearing the settings keeps the stored placement from reaching later tests.
        programSettings().clear();
    }

    void opensFromTheMenuBesideAUsableMainWindow() {
        f_.shown();
        QStringList entries;
        // Entry texts lose their ampersand mnemonic marker. Ansicht must come after Verläufe in
        // the menu bar.
        for (QAction* entry : f_.form->menuBar()->actions()) entries << entry->text().remove('&');
        QVERIFY(entries.indexOf(QStringLiteral("Ansicht")) >
                entries.indexOf(QString::fromUtf8("Verläufe")));
        PreviewWindow& preview = openPreview();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QDockWidget& dock = f_.previewDock();
        QCOMPARE(dock.windowTitle(), QStringLiteral("Vorschau"));
        QCOMPARE(dock.parentWidget(), f_.form.get());
        QVERIFY(f_.form->dockWidgetArea(&dock) != Qt::NoDockWidgetArea);
        // The dock is not modal and no modal widget is active, so the main window keeps taking
        // input.
        QVERIFY(!dock.isModal());
        QVERIFY(f_.child<QAction>("Vorschau1")->isChecked());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(preview.playButton->text(), QStringLiteral("Abspielen"));
        QCOMPARE(preview.rewindButton->text(), QStringLiteral("Zum Anfang"));
        QCOMPARE(preview.rgbCheckBox->text(), QStringLiteral("RGB"));
        QCOMPARE(preview.stepLabel->text(), QStringLiteral("Schritt 1 von 4"));
        // The form as shown, without the animation, is expected to give step 1 of 4 and two lamps.
        QCOMPARE(preview.lampField->lampCount(), 2);
        // The main window goes on working while the preview is open.
        backToMainWindow();
        QVERIFY(f_.focusCell(3, 1));
        QTest::keyClicks(f_.editor(), "9");
        QCOMPARE(f_.cell(3, 1), std::string("9"));
        // Opening again returns the same preview object.
        QCOMPARE(&openPreview(), &preview);
    }

    void pausedShowsTheCurrentStepAndFollowsTheGrid() {
        animation();
        PreviewWindow& preview = openPreview();
        backToMainWindow();
        // Focusing a cell shows that step, with step 2's typed 300 appearing as 255.
        QVERIFY(f_.focusCell(3, 2));
        QCOMPARE(valuesOf(preview), (Values{200, 50, 255}));
        QCOMPARE(preview.stepLabel->text(), QStringLiteral("Schritt 2 von 4"));
        QTest::keyClick(f_.editor(), Qt::Key_Down);
        QCOMPARE(valuesOf(preview), (Values{1, 2, 3}));
        QCOMPARE(preview.stepLabel->text(), QStringLiteral("Schritt 3 von 4"));
        // Waits for the editor to reopen on step 3 before typing. 1234 in channel 1 is then shown
        // as 255.
        QTRY_VERIFY(f_.editor());
        QTest::keyClicks(f_.editor(), "1234");
        QCOMPARE(valuesOf(preview), (Values{255, 2, 3}));
        // Two channels drop the third value. Two steps remove step 3, so the current step becomes
        // 2 and shows step 2's first two values.
        f_.child<SpinControl>("UpDown2")->setPosition(2);
        QCOMPARE(valuesOf(preview), (Values{255, 2}));
        f_.child<SpinControl>("UpDown1")->setPosition(2);
        QCOMPARE(preview.stepLabel->text(), QStringLiteral("Schritt 2 von 2"));
        QCOMPARE(valuesOf(preview), (Values{200, 50}));
    }

    // The one row a shift changes, an inserted row and removed rows reach the preview as the
    // model announces them.
    void pausedFollowsAShiftAnInsertAndADelete() {
        animation();
        PreviewWindow& preview = openPreview();
        backToMainWindow();
        QVERIFY(f_.focusCell(3, 3));
        QCOMPARE(valuesOf(preview), (Values{1, 2, 3}));
        // The expected values show SpeedButton2 moving step 3's values one place to the right, the
        // last to the front.
        f_.child<QToolButton>("SpeedButton2")->click();
        QCOMPARE(valuesOf(preview), (Values{3, 1, 2}));
        // After the insert, the current step is still 3, now of 5, with the same values. Two
        // deletions leave 3 steps, and step 3 then holds 4, 5, 6.
        f_.child<QAction>("Zeileeinfgen")->trigger();
        QCOMPARE(f_.form->currentStep(), 3);
        QCOMPARE(preview.stepLabel->text(), QStringLiteral("Schritt 3 von 5"));
        QCOMPARE(valuesOf(preview), (Values{3, 1, 2}));
        f_.child<QAction>("Zeilelschen2")->trigger();
        f_.child<QAction>("Zeilelschen2")->trigger();
        QCOMPARE(preview.stepLabel->text(), QStringLiteral("Schritt 3 von 3"));
        QCOMPARE(valuesOf(preview), (Values{4, 5, 6}));
    }

    void playsFromTheClockAndPausesOnThePlayedStep() {
        animation();
        PreviewWindow& preview = openPreview();
        std::int64_t now = 1'000'000;
        // The lambda captures the local counter by reference, so each increment is read at the
        // preview's next frame.
        preview.setClock([&now] { return now; });
        // Playing starts from step 2, whose fade starts from step 1's 100, 0, 0. 500 ms later the
        // fade is halfway and shows 150, 25, 128.
        QVERIFY(f_.focusCell(1, 2));
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        QCOMPARE(preview.playButton->text(), QStringLiteral("Pause"));
        QCOMPARE(valuesOf(preview), (Values{100, 0, 0}));
        now += 500;
        QTRY_COMPARE(valuesOf(preview), (Values{150, 25, 128}));
        QCOMPARE(preview.stepLabel->text(), QStringLiteral("Schritt 2 von 4"));
        // One pass lasts 1000 + 1500 + 2 frames; 4000 passes later (16 000 steps) the position is
        // where it was, and a frame into step 3 is one frame further.
        constexpr std::int64_t kPass = 2500 + 2 * PreviewWindow::kFrameMillis;
        // From 1.5 s into a pass, 4000 passes return to the same place. 1000 ms more reaches 2.5
        // s, the start of step 3, and one frame less a millisecond is its last moment. So step 3
        // shows, and the next millisecond gives step 4.
        now += 4000 * kPass + 1000 + PreviewWindow::kFrameMillis - 1;
        QTRY_COMPARE(valuesOf(preview), (Values{1, 2, 3}));
        now += 1;
        QTRY_COMPARE(valuesOf(preview), (Values{4, 5, 6}));
        QCOMPARE(preview.stepLabel->text(), QStringLiteral("Schritt 4 von 4"));

        // Pausing makes step 4 current in column index 0, from the focused column 1. After that,
        // the clock moves on without changing what is shown.
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        QCOMPARE(preview.playButton->text(), QStringLiteral("Abspielen"));
        QCOMPARE(f_.form->currentStep(), 4);
        QCOMPARE(f_.grid()->currentIndex().column(), 0);
        now += 10'000;
        QTest::qWait(3 * PreviewWindow::kFrameMillis);
        QCOMPARE(valuesOf(preview), (Values{4, 5, 6}));
    }

    void rewindStartsOverOrSelectsStepOne() {
        animation();
        PreviewWindow& preview = openPreview();
        std::int64_t now = 0;
        preview.setClock([&now] { return now; });
        QVERIFY(f_.focusCell(3, 3));
        // Plays from step 3 with the clock at 0. Rewinding while playing, 1200 ms later, restarts
        // at step 1 without pausing. 1250 ms later it is 0.25 s into step 2's fade: 125, then 12.5
        // shown as 13, and 63.75 shown as 64, because the fade heads for 255, not 300.
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        QCOMPARE(valuesOf(preview), (Values{1, 2, 3}));
        now += 1200;
        QTest::mouseClick(preview.rewindButton, Qt::LeftButton);
        QCOMPARE(preview.stepLabel->text(), QStringLiteral("Schritt 1 von 4"));
        now += 1250;
        QTRY_COMPARE(valuesOf(preview), (Values{125, 13, 64}));

        // Paused in step 2, rewind moves the current step to 1 in the focused column, index 2, and
        // shows step 1's values.
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        QCOMPARE(f_.form->currentStep(), 2);
        QTest::mouseClick(preview.rewindButton, Qt::LeftButton);
        QCOMPARE(f_.form->currentStep(), 1);
        QCOMPARE(f_.grid()->currentIndex().column(), 2);
        QCOMPARE(valuesOf(preview), (Values{100, 0, 0}));
    }

    void closingStopsThePlaybackMinimisingDoesNot() {
        animation();
        PreviewWindow& preview = openPreview();
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        // Minimising the main window keeps the preview playing and its entry checked. Closing the
        // dock pauses it and resets the button's text.
        f_.form->showMinimized();
        QCOMPARE(preview.playState(), PreviewWindow::PlayState::Playing);
        QVERIFY(f_.child<QAction>("Vorschau1")->isChecked());
        f_.form->showNormal();
        f_.closePreview();
        QCOMPARE(preview.playState(), PreviewWindow::PlayState::Paused);
        QCOMPARE(preview.playButton->text(), QStringLiteral("Abspielen"));
    }

    // The keyboard closes the preview from any of its controls, as the frame's button does.
    void escapeOrCtrlWClosesIt_data() {
        // Each row names a control by object name and gives a key with its modifiers, stored as
        // ints for the data table.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape in the tempo field") << "TempoField" << int(Qt::Key_Escape) << 0;
        QTest::newRow("Ctrl+W on Abspielen")
            << "PlayButton" << int(Qt::Key_W) << int(Qt::ControlModifier);
    }
    void escapeOrCtrlWClosesIt() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        animation();
        PreviewWindow& preview = openPreview();
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        QVERIFY(preview.isVisible());
        // After the key, the preview is hidden and paused, its entry is unchecked, and focus
        // returns to the grid's open editor.
        QTest::keyClick(child<QWidget>(preview, control.toLatin1().constData()), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        QVERIFY(!preview.isVisible());
        QCOMPARE(preview.playState(), PreviewWindow::PlayState::Paused);
        QVERIFY(!f_.child<QAction>("Vorschau1")->isChecked());
        // The keyboard goes back to the grid, its editor open.
        QTRY_VERIFY(f_.editor());
        QCOMPARE(QApplication::focusWidget(), f_.editor());
    }

    // "Vorschau" is a check entry, ticked while the preview is open; choosing it again closes
    // it. The window grows for the docked preview as far as the screen allows and gets its size
    // back when the preview closes.
    void theEntryShowsAndHidesItAndTheWindowMakesRoom() {
        animation();
        QAction* entry = f_.child<QAction>("Vorschau1");
        QVERIFY(entry->isCheckable());
        QVERIFY(!entry->isChecked());
        // The frame and the grid size before opening are the references for the growth and for the
        // restore on closing.
        const QRect before = f_.form->frameGeometry();
        const QSize gridBefore = f_.grid()->size();
        PreviewWindow& preview = openPreview();
        QVERIFY(entry->isChecked());
        const QRect room = f_.form->screen()->availableGeometry();
        QTRY_VERIFY(f_.form->frameGeometry() != before);
        const QRect grown = f_.form->frameGeometry();
        QVERIFY(room.contains(grown));
        // The grown frame is not smaller in either direction and stays in the available area. The
        // grid size check is skipped when the frame reached the area's width or height.
        QVERIFY(grown.width() >= before.width() && grown.height() >= before.height());
        // The grid keeps its size unless the screen ran out.
        if (grown.width() < room.width() && grown.height() < room.height())
            QTRY_COMPARE(f_.grid()->size(), gridBefore);
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        // Triggering the checked entry closes and pauses the preview, and the frame returns to its
        // first geometry. Triggering it again restores the grown frame.
        entry->trigger();
        QVERIFY(!entry->isChecked());
        QVERIFY(!preview.isVisible());
        QCOMPARE(preview.playState(), PreviewWindow::PlayState::Paused);
        QTRY_COMPARE(f_.form->frameGeometry(), before);
        entry->trigger();
        QVERIFY(entry->isChecked());
        QVERIFY(preview.isVisible());
        QTRY_COMPARE(f_.form->frameGeometry(), grown);
        // Dragged out, it gives the room back; docked again, it takes it.
        f_.previewDock().setFloating(true);
        QTRY_COMPARE(f_.form->frameGeometry(), before);
        f_.previewDock().setFloating(false);
        // The redocked frame may be off by a pixel or two, so position and size are each allowed a
        // summed difference of at most 2.
        const auto near = [](const QRect& a, const QRect& b) {
            return (a.topLeft() - b.topLeft()).manhattanLength() <= 2 &&
                   std::abs(a.width() - b.width()) + std::abs(a.height() - b.height()) <= 2;
        };
        QTRY_VERIFY(near(f_.form->frameGeometry(), grown));
    }

    void rgbGroupsThreesAndLeavesTheRemainderSingle() {
        animation();
        // With five channels, RGB mode makes channels 1 to 3 one lamp coloured by step 2's values,
        // 300 shown as 255. Channels 4 and 5 stay single, three lamps in all. Six channels give
        // two triple lamps.
        f_.child<SpinControl>("UpDown2")->setPosition(5);
        PreviewWindow& preview = openPreview();
        backToMainWindow();
        QVERIFY(f_.focusCell(1, 2));
        LampField& lamps = *preview.lampField;
        QCOMPARE(lamps.lampCount(), 5);
        QTest::mouseClick(preview.rgbCheckBox, Qt::LeftButton);
        QCOMPARE(lamps.grouping(), LampGrouping::Rgb);
        QCOMPARE(lamps.lampCount(), 3);
        QCOMPARE(lamps.lampColour(0), QColor(200, 50, 255));
        QCOMPARE(lamps.lampName(0), QString::fromUtf8("Kanal 1–3"));
        QCOMPARE(lamps.lampName(1), QStringLiteral("Kanal 4"));
        QCOMPARE(lamps.lampName(2), QStringLiteral("Kanal 5"));
        f_.child<SpinControl>("UpDown2")->setPosition(6);
        QCOMPARE(lamps.lampCount(), 2);
        QCOMPARE(lamps.lampName(1), QString::fromUtf8("Kanal 4–6"));
    }

    void everyLampIsAnAccessibleElement() {
        animation();
        PreviewWindow& preview = openPreview();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        backToMainWindow();
        QVERIFY(f_.focusCell(1, 2));
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(preview.lampField);
        QVERIFY(field);
        // Each lamp is a child of the field's accessible interface, named for its channel and
        // described by step 2's value. childAt at a lamp's centre must return that same interface.
        QCOMPARE(field->childCount(), 3);
        const QString names[] = {"Kanal 1", "Kanal 2", "Kanal 3"};
        const QString descriptions[] = {"200", "50", "255"};
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* lamp = field->child(i);
            QVERIFY(lamp && lamp->isValid());
            QCOMPARE(lamp->text(QAccessible::Name), names[i]);
            QCOMPARE(lamp->text(QAccessible::Description), descriptions[i]);
            QCOMPARE(lamp->parent(), field);
            QCOMPARE(field->indexOfChild(lamp), i);
            QCOMPARE(field->childAt(lamp->rect().center().x(), lamp->rect().center().y()), lamp);
        }
        // In RGB mode the three channels become one child whose description lists all three
        // values, and asking for a second child gives null.
        preview.rgbCheckBox->setChecked(true);
        QCOMPARE(field->childCount(), 1);
        QCOMPARE(field->child(0)->text(QAccessible::Name), QString::fromUtf8("Kanal 1–3"));
        QCOMPARE(field->child(0)->text(QAccessible::Description), QStringLiteral("200, 50, 255"));
        QVERIFY(!field->child(1));
    }

    // What an output beside the preview needs: the values shown now, word of every change, and
    // room for its own controls.
    void offersTheShownValuesAndRoomForAPanel() {
        animation();
        PreviewWindow& preview = openPreview();
        backToMainWindow();
        QVERIFY(f_.focusCell(3, 3));
        // Typing 9 into step 3's channel 1 emits at least one change and shows 9, 2, 3.
        QSignalSpy changes(&preview, &PreviewWindow::shownValuesChanged);
        QTest::keyClicks(f_.editor(), "9");
        QVERIFY(changes.count() >= 1);
        QCOMPARE(valuesOf(preview), (Values{9, 2, 3}));
        auto* panel = new QLabel(QStringLiteral("Ausgabe"));
        // addPanel makes the label a descendant of the preview, placed below the lamp scroll area.
        preview.addPanel(panel);
        QVERIFY(preview.isAncestorOf(panel));
        QTRY_VERIFY(panel->isVisible());
        const auto* lamps = preview.findChild<QWidget*>(QStringLiteral("LampScrollArea"));
        QVERIFY(lamps && panel->geometry().top() > lamps->geometry().bottom());
        changes.clear();
        std::int64_t now = 0;
        preview.setClock([&now] { return now; });
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        // With the clock at 0 and playback started, ten frame periods must produce at least three
        // change signals.
        now += 10 * PreviewWindow::kFrameMillis;
        QTRY_VERIFY(changes.count() >= 3);
    }

    // Paused, the frames carry the current step and follow the grid; playing, they carry the
    // playback's frame, also between two steps.
    void theDmxOutputSendsWhatThePreviewShows() {
        const auto log = sendToFakeSink();
        animation();
        PreviewWindow& preview = openPreview();
        DmxOutputPanel& panel = dmxPanelOf(preview);
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QVERIFY(panel.isVisible());
        const auto* lamps = preview.findChild<QWidget*>(QStringLiteral("LampScrollArea"));
        QVERIFY(lamps && panel.geometry().top() > lamps->geometry().bottom());
        backToMainWindow();
        QVERIFY(f_.focusCell(3, 2));
        // Checking the output sends the focused step's frame, and the status reports universe 1.
        // Moving down or changing the channel count sends again.
        panel.dmxOutputCheck->setChecked(true);
        QTRY_COMPARE(lastSent(*log), frameText(Values{200, 50, 255}));
        QTRY_COMPARE(panel.dmxStatusLabel->text(), QStringLiteral("Ausgabe an Universum 1"));
        QTest::keyClick(f_.editor(), Qt::Key_Down);
        QTRY_COMPARE(lastSent(*log), frameText(Values{1, 2, 3}));
        // With two channels the frame sent is "1 2". Three channels are restored before playing.
        f_.child<SpinControl>("UpDown2")->setPosition(2);
        QTRY_COMPARE(lastSent(*log), frameText(Values{1, 2}));
        f_.child<SpinControl>("UpDown2")->setPosition(3);

        std::int64_t now = 1'000'000;
        preview.setClock([&now] { return now; });
        // Playing from step 2 first sends step 1's values, where its fade starts, then 150 25 128
        // after 500 ms. The current step reads 2 while playing.
        QVERIFY(f_.focusCell(1, 2));
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        QTRY_COMPARE(lastSent(*log), frameText(Values{100, 0, 0}));
        now += 500;
        QTRY_COMPARE(lastSent(*log), frameText(Values{150, 25, 128}));
        QCOMPARE(f_.form->currentStep(), 2);
    }

    void closingThePreviewOrTheProgramSendsAFrameOfZeros() {
        const auto log = sendToFakeSink();
        animation();
        PreviewWindow& preview = openPreview();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        DmxOutputPanel& panel = dmxPanelOf(preview);
        QTest::mouseClick(preview.playButton, Qt::LeftButton);
        panel.dmxOutputCheck->setChecked(true);
        // Waits until a lit frame has been sent. Closing the preview unchecks the output and sends
        // zeros, and four frame periods later nothing lit has followed.
        QTRY_VERIFY(lastSent(*log) != QStringLiteral("none") &&
                    lastSent(*log) != QStringLiteral("zeros"));
        f_.closePreview();
        QVERIFY(!panel.dmxOutputCheck->isChecked());
        QTRY_COMPARE(lastSent(*log), QStringLiteral("zeros"));
        QTest::qWait(4 * PreviewWindow::kFrameMillis);
        QCOMPARE(lastSent(*log), QStringLiteral("zeros"));

        // Reopening gives the same preview and panel, and checking the output again sends step 1's
        // 100, 0, 0.
        QCOMPARE(&openPreview(), &preview);
        QCOMPARE(&dmxPanelOf(preview), &panel);
        panel.dmxOutputCheck->setChecked(true);
        QTRY_COMPARE(lastSent(*log), frameText(Values{100, 0, 0}));
        // Destroying the fixture sends zeros last and destroys the sink, whose Destroyed is the
        // log's final event.
        f_.destroy();
        QCOMPARE(lastSent(*log), QStringLiteral("zeros"));
        QCOMPARE(log->events().back().kind, SinkLog::Kind::Destroyed);
    }

    // Built with olad, the preview sends to the olad on this machine.
    void hasADmxOutputWhenBuiltWithOlad() {
        f_.shown();
        PreviewWindow& preview = openPreview();
        // Only builds with VAROLUX_DMX_OLA defined have a panel, unchecked and named
        // dmxOutputPanel. Other builds have none.
        auto* panel = preview.findChild<DmxOutputPanel*>();
#ifdef VAROLUX_DMX_OLA
        QVERIFY(panel);
        QCOMPARE(panel->dmxOutputCheck->text(), QStringLiteral("DMX-Ausgabe"));
        QVERIFY(!panel->dmxOutputCheck->isChecked());
        QCOMPARE(panel->objectName(), QStringLiteral("dmxOutputPanel"));
#else
        QCOMPARE(panel, nullptr);
#endif
    }

    void allLampsCanBeScrolledTo() {
        f_.shown();
        // 504 channels need scrolling. The field takes its height for its width, the last lamp,
        // index 503, lies inside it, and the scroll range is the field height minus the viewport
        // height.
        f_.child<SpinControl>("UpDown2")->setPosition(504);
        PreviewWindow& preview = openPreview();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto* area = preview.findChild<QScrollArea*>(QStringLiteral("LampScrollArea"));
        LampField& lamps = *preview.lampField;
        QCOMPARE(lamps.lampCount(), 504);
        QTRY_COMPARE(lamps.height(), lamps.heightForWidth(lamps.width()));
        QVERIFY(lamps.rect().contains(lamps.lampRect(503)));
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        QCOMPARE(area->verticalScrollBar()->maximum(), lamps.height() - area->viewport()->height());
    }

    void lampsAreLitInProportion() {
        animation();
        PreviewWindow& preview = openPreview();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        backToMainWindow();
        QVERIFY(f_.focusCell(1, 2));
        LampField& lamps = *preview.lampField;
        // The pixel at each lamp's centre in the grabbed image must equal that lamp's colour. Step
        // 2's values 200, 50, 255 order the lightness as lamp 1 below lamp 0 below lamp 2, with
        // lamps 1 and 2 more than 100 apart.
        const QImage picture = lamps.grab().toImage();
        const auto centre = [&](int lamp) {
            return picture.pixelColor(lamps.lampRect(lamp).center());
        };
        QCOMPARE(centre(0), lamps.lampColour(0));
        QCOMPARE(centre(2), lamps.lampColour(2));
        const auto lightness = [&](int lamp) { return lamps.lampColour(lamp).lightness(); };
        QVERIFY(lightness(1) < lightness(0));
        QVERIFY(lightness(0) < lightness(2));
        QVERIFY(lightness(2) - lightness(1) > 100);
    }
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
