/*
 * Runs the DMX output against a real olad started for each test on its own port, with an
 * OlaReceiver registered to universe 1 recording every frame and its arrival time. A standalone
 * panel reads its values from the vector shown through a FrameProvider; the preview tests instead
 * open the main window with a three-step, five-channel animation whose sink factory points at the
 * same daemon. The timing tests compare arrival times with steady clock readings taken just before
 * each change. initTestCase skips the whole class when no olad can run, unless
 * VAROLUX_REQUIRE_OLAD is set, which turns that into a failure.
 */
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "app/preview/dmx_output_panel.h"
#include "form_fixture.h"
#include "dmx/ola_frame_sink.h"
#include "ola_receiver.h"
#include "app/preview/preview_window.h"
#include "private_olad.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Frames = std::vector<OlaReceiver::Frame>;

// The universe the receiver registers to and the panel sends to by default.
constexpr int kUniverse = 1;
constexpr int kWaitMs = 3000;
// Two patterns that differ in every channel, so a frame shows which step it came from; 255 and 0
// reach the ends of the byte range.
const std::vector<int> kStepTwo = {11, 22, 33, 44, 255};
const std::vector<int> kStepThree = {0, 128, 1, 200, 9};

// Slots past the given channels stay zero, matching the zeros the output sends beyond the shown
// channels.
DmxFrame frameOf(const std::vector<int>& channels) {
    DmxFrame frame{};
    std::copy(channels.begin(), channels.end(), frame.begin());
    return frame;
}

// Returns the earliest recorded frame, in recording order, that arrived at or after the given time
// and carries exactly these values; the default time point lets any frame match.
std::optional<OlaReceiver::Frame> firstShowing(const Frames& frames, const DmxFrame& values,
                                               Clock::time_point after = {}) {
    for (const auto& frame : frames) {
        if (frame.arrived >= after && frame.values == values) return frame;
    }
    return std::nullopt;
}

}  // namespace

// The output against a real olad of the test's own, heard by a receiver registered to the
// universe. The panel's timer runs on this thread, so every wait here spins the event loop.
class DmxOladTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateOlad> olad;
    // Reset before the daemon is killed, then registered anew by listen() once the daemon runs
    // again.
    std::unique_ptr<OlaReceiver> receiver;
    // Values the standalone panel sends; assigning a new vector changes the next frame without
    // telling the panel.
    std::vector<int> shown;
    std::unique_ptr<DmxOutputPanel> panel;

    void listen() {
        receiver = std::make_unique<OlaReceiver>();
        QVERIFY2(receiver->listen(olad->port(), kUniverse), "the receiver cannot register");
    }
    // Channels are numbered from 1, so channel 1 reads shown[0]; both lambdas capture this, so
    // shown must outlive the panel.
    void createPanel() {
        panel = std::make_unique<DmxOutputPanel>(
            FrameProvider{[this] { return static_cast<int>(shown.size()); },
                          [this](int channel) { return shown[channel - 1]; }},
            std::make_unique<OlaFrameSink>(olad->port()));
        panel->show();
    }
    void switchOn() { panel->dmxOutputCheck->setChecked(true); }
    // True once the receiver holds a frame with exactly these values, at or after the given time.
    bool heard(const DmxFrame& values, Clock::time_point after = {}) const {
        return firstShowing(receiver->frames(), values, after).has_value();
    }
    QString status() const { return panel->dmxStatusLabel->text(); }

    // The main window with a small animation, its preview open and its output sending to the
    // test's daemon: five channels, step 2 holding kStepTwo and step 3 kStepThree.
    FormFixture form;
    PreviewWindow* preview = nullptr;
    DmxOutputPanel* previewPanel = nullptr;

    void openPreviewOfAnAnimation() {
        form.create();
        form.form->setFrameSinkFactory(
            [port = olad->port()] { return std::make_unique<OlaFrameSink>(port); });
        MainWindow& window = form.shown();
        // UpDown2 is set to five, the length of kStepTwo, and UpDown1 to three before the cells
        // are filled.
        child<SpinControl>(window, "UpDown2")->setPosition(static_cast<int>(kStepTwo.size()));
        child<SpinControl>(window, "UpDown1")->setPosition(3);
        const std::vector<int> stepOne = {1, 2, 3, 4, 5};
        const std::vector<int>* steps[] = {&stepOne, &kStepTwo, &kStepThree};
        // Row r takes 10 in column 1 and the r-th pattern in columns 3 to 7.
        for (int row = 1; row <= 3; ++row) {
            form.put(1, row, "10");
            for (std::size_t ch = 0; ch < kStepTwo.size(); ++ch)
                form.put(int(ch) + 3, row, std::to_string((*steps[row - 1])[ch]).c_str());
        }
        child<QAction>(window, "Vorschau1")->trigger();
        preview = openedPreview(window);
        QVERIFY(preview && QTest::qWaitForWindowExposed(preview));
        previewPanel = preview->findChild<DmxOutputPanel*>();
        QVERIFY(previewPanel);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focusing step 2 makes the paused preview show step 2, as the next two checks require.
        QVERIFY(form.focusCell(3, 2));
        QCOMPARE(preview->playState(), PreviewWindow::PlayState::Paused);
        QCOMPARE(preview->shownStep(), 2);
    }

private slots:
    void initTestCase() {
        const std::string reason = PrivateOlad::unavailableReason();
        if (!reason.empty()) {
            // With VAROLUX_REQUIRE_OLAD set, a missing daemon fails the run instead of skipping
            // it.
            if (std::getenv("VAROLUX_REQUIRE_OLAD")) QFAIL(reason.c_str());
            QSKIP(reason.c_str());
        }
    }
    void init() {
        olad = std::make_unique<PrivateOlad>();
        const std::string failure = olad->start();
        QVERIFY2(failure.empty(), failure.c_str());
        listen();
        // shown is set before the panel exists, so the panel's first frame already carries
        // kStepTwo.
        shown = kStepTwo;
        createPanel();
    }
    // Everything that sends to or listens at the daemon is torn down before the daemon itself.
    void cleanup() {
        form.destroy();
        preview = nullptr;
        previewPanel = nullptr;
        panel.reset();
        receiver.reset();
        olad.reset();
    }

    void framesCarryTheShownValuesAndZerosBeyond() {
        switchOn();
        QTRY_VERIFY_WITH_TIMEOUT(!receiver->frames().empty(), kWaitMs);
        const OlaReceiver::Frame frame = receiver->frames().back();
        // A frame carries the full 512 slots of a universe, though only five channels are shown.
        QCOMPARE(frame.size, 512u);
        QVERIFY(frame.values == frameOf(kStepTwo));
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Ausgabe an Universum 1"), kWaitMs);
    }

    void aChangeShowsWithinATenthOfASecond() {
        switchOn();
        QTRY_VERIFY_WITH_TIMEOUT(heard(frameOf(kStepTwo)), kWaitMs);
        // The clock is read before the vector changes, so the measured delay includes the wait for
        // the panel's next timer tick.
        const auto changed = Clock::now();
        shown = kStepThree;
        QTRY_VERIFY_WITH_TIMEOUT(heard(frameOf(kStepThree)), kWaitMs);
        const auto arrived = firstShowing(receiver->frames(), frameOf(kStepThree))->arrived;
        qInfo("change to frame: %lld ms", static_cast<long long>((arrived - changed) / 1ms));
        QVERIFY2(arrived - changed <= 100ms,
                 qPrintable(QStringLiteral("%1 ms").arg((arrived - changed) / 1ms)));
    }

    void fortyFramesASecond() {
        switchOn();
        QTRY_VERIFY_WITH_TIMEOUT(!receiver->frames().empty(), kWaitMs);
        const auto begin = receiver->frames().front().arrived;
        // 2.1 s covers the two-second window counted from the first frame, plus a margin for the
        // last frames to be recorded.
        QTest::qWait(2100);
        const Frames frames = receiver->frames();
        const auto inTwoSeconds = std::count_if(frames.begin(), frames.end(), [&](const auto& f) {
            return f.arrived >= begin && f.arrived < begin + 2s;
        });
        qInfo("frames in 2 s: %lld", static_cast<long long>(inTwoSeconds));
        // Forty frames a second make 80 in two seconds; the range 72 to 88 allows ten percent
        // either way.
        QVERIFY2(inTwoSeconds >= 72 && inTwoSeconds <= 88,
                 qPrintable(QStringLiteral("%1 frames in 2 s").arg(inTwoSeconds)));
    }

    void aRestartedDaemonGetsFramesAgainWithinTwoSeconds() {
        switchOn();
        QTRY_VERIFY_WITH_TIMEOUT(heard(frameOf(kStepTwo)), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Ausgabe an Universum 1"), kWaitMs);
        receiver.reset();
        // Killing the daemon must turn the status to the no-connection text, and the 1.5 s wait
        // shows the status stays there while the daemon is down.
        olad->kill();
        QTRY_COMPARE_WITH_TIMEOUT(
            status(), QStringLiteral("Keine Verbindung zum DMX-Dienst (olad)"), kWaitMs);
        QTest::qWait(1500);
        QCOMPARE(status(), QStringLiteral("Keine Verbindung zum DMX-Dienst (olad)"));

        const std::string failure = olad->start();
        QVERIFY2(failure.empty(), failure.c_str());
        // Measured from the moment start() returns, so the two seconds cover the panel's reconnect
        // and its first frame after it.
        const auto returned = Clock::now();
        listen();
        QTRY_VERIFY_WITH_TIMEOUT(heard(frameOf(kStepTwo)), kWaitMs);
        const auto resumed = firstShowing(receiver->frames(), frameOf(kStepTwo))->arrived;
        qInfo("daemon back to frame: %lld ms", static_cast<long long>((resumed - returned) / 1ms));
        QVERIFY2(resumed - returned <= 2s,
                 qPrintable(QStringLiteral("%1 ms").arg((resumed - returned) / 1ms)));
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Ausgabe an Universum 1"), kWaitMs);
    }

    void switchingOffSendsAFrameOfZeros() {
        switchOn();
        QTRY_VERIFY_WITH_TIMEOUT(heard(frameOf(kStepTwo)), kWaitMs);
        panel->dmxOutputCheck->setChecked(false);
        QTRY_VERIFY_WITH_TIMEOUT(heard(DmxFrame{}), kWaitMs);
        // After the zero frame, 200 ms more must bring no frame with values, so the last recorded
        // frame is still all zeros.
        QTest::qWait(200);
        QVERIFY(receiver->frames().back().values == DmxFrame{});
    }

    // The same through the preview in the window: paused on step 2, then a move of the grid.
    void thePausedPreviewSendsItsStepAndFollowsTheGrid() {
        openPreviewOfAnAnimation();
        previewPanel->dmxOutputCheck->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(heard(frameOf(kStepTwo)), kWaitMs);
        QTest::qWait(100);
        const OlaReceiver::Frame frame = receiver->frames().back();
        QCOMPARE(frame.size, 512u);
        QVERIFY(frame.values == frameOf(kStepTwo));
        QCOMPARE(previewPanel->dmxStatusLabel->text(), QStringLiteral("Ausgabe an Universum 1"));

        const auto moved = Clock::now();
        // Down moves the current cell to step 3, and the paused preview follows at once, with no
        // event loop run in between.
        QTest::keyClick(form.editor(), Qt::Key_Down);
        QCOMPARE(preview->shownStep(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(heard(frameOf(kStepThree), moved), kWaitMs);
        const auto arrived = firstShowing(receiver->frames(), frameOf(kStepThree), moved)->arrived;
        qInfo("grid move to frame: %lld ms", static_cast<long long>((arrived - moved) / 1ms));
        // The 100 ms limit counts from just before the key press.
        QVERIFY2(arrived - moved <= 100ms,
                 qPrintable(QStringLiteral("%1 ms").arg((arrived - moved) / 1ms)));

        const auto switchedOff = Clock::now();
        previewPanel->dmxOutputCheck->setChecked(false);
        QTRY_VERIFY_WITH_TIMEOUT(heard(DmxFrame{}, switchedOff), kWaitMs);
        QTest::qWait(200);
        QVERIFY(receiver->frames().back().values == DmxFrame{});
    }

    void closingThePreviewOrTheProgramSendsAFrameOfZeros() {
        openPreviewOfAnAnimation();
        previewPanel->dmxOutputCheck->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(heard(frameOf(kStepTwo)), kWaitMs);
        const auto closed = Clock::now();
        // Closing the preview must send zeros; after 200 ms no frame with values may follow.
        form.closePreview();
        QTRY_VERIFY_WITH_TIMEOUT(heard(DmxFrame{}, closed), kWaitMs);
        QTest::qWait(200);
        QVERIFY(receiver->frames().back().values == DmxFrame{});

        // The preview is opened again from the window's action, and the output is switched on
        // before the clock is read.
        form.child<QAction>("Vorschau1")->trigger();
        previewPanel->dmxOutputCheck->setChecked(true);
        const auto reopened = Clock::now();
        QTRY_VERIFY_WITH_TIMEOUT(heard(frameOf(kStepTwo), reopened), kWaitMs);
        const auto ended = Clock::now();
        // Destroying the form ends the window and with it the preview's output, which must send
        // zeros as it goes.
        form.destroy();
        QTRY_VERIFY_WITH_TIMEOUT(heard(DmxFrame{}, ended), kWaitMs);
        QVERIFY(receiver->frames().back().values == DmxFrame{});
    }

    void closingThePanelSendsAFrameOfZeros() {
        switchOn();
        QTRY_VERIFY_WITH_TIMEOUT(heard(frameOf(kStepTwo)), kWaitMs);
        // Destroying the panel alone, with the daemon still running, must send zeros.
        panel.reset();
        QTRY_VERIFY_WITH_TIMEOUT(heard(DmxFrame{}), kWaitMs);
        QVERIFY(receiver->frames().back().values == DmxFrame{});
    }
};

QTEST_MAIN(DmxOladTest)
#include "dmx_olad_test.moc"
