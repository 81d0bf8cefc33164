/*
 * Checks the DMX output panel on its own, with a FakeFrameSink whose shared SinkLog records each
 * connect, send and disconnect and can refuse connects. The values come from ShownValues through a
 * FrameProvider, so a test changes the output just by assigning channels. init gives each test a
 * fresh log and panel, and cleanup destroys the panel, which is why several tests check the dark
 * frame sent as it goes.
 */
#include "app/preview/dmx_output_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "fake_frame_sink.h"

namespace {

using Kind = SinkLog::Kind;
using Events = std::vector<SinkLog::Event>;

constexpr int kWaitMs = 2000;

// The host's side: the values it shows now.
struct ShownValues {
    // Read live by the provider's lambdas; its size is the channel count.
    std::vector<int> channels;

    // Channels are 1-based, so channel 2 reads channels[1]; this is captured, so the ShownValues
    // must outlive the panel, which holds because shown is declared before panel.
    FrameProvider provider() {
        return {[this] { return static_cast<int>(channels.size()); },
                [this](int channel) { return channels[channel - 1]; }};
    }
};

// Slots past the given channels stay zero, so {0, 7} gives 0, 7 and then zeros.
DmxFrame frameOf(const std::vector<int>& channels) {
    DmxFrame frame{};
    for (std::size_t i = 0; i < channels.size(); ++i) frame[i] = channels[i];
    return frame;
}

std::vector<SinkLog::Event> sends(const Events& events) {
    std::vector<SinkLog::Event> found;
    for (const auto& e : events) {
        if (e.kind == Kind::Send) found.push_back(e);
    }
    return found;
}

}  // namespace

class DmxOutputPanelTest : public QObject {
    Q_OBJECT

    std::shared_ptr<SinkLog> log;
    ShownValues shown;
    std::unique_ptr<DmxOutputPanel> panel;

    void create() {
        log = std::make_shared<SinkLog>();
        panel = std::make_unique<DmxOutputPanel>(shown.provider(),
                                                 std::make_unique<FakeFrameSink>(log));
        panel->show();
    }
    QString status() const { return panel->dmxStatusLabel->text(); }
    // Only send events count; connects and disconnects in between are skipped.
    bool lastSendIs(const DmxFrame& frame, int universe) const {
        const auto all = sends(log->events());
        return !all.empty() && all.back().frame == frame && all.back().universe == universe;
    }
    // Clicks near the left edge, halfway down, on the check box's indicator rather than its text.
    void clickCheck() {
        QTest::mouseClick(panel->dmxOutputCheck, Qt::LeftButton, {},
                          QPoint(8, panel->dmxOutputCheck->height() / 2));
    }

private slots:
    void init() {
        shown.channels = {10, 20, 255};
        create();
    }
    void cleanup() { panel.reset(); }

    void startsSwitchedOffOnUniverseOne() {
        QCOMPARE(panel->dmxOutputCheck->text(), QStringLiteral("DMX-Ausgabe"));
        QVERIFY(!panel->dmxOutputCheck->isChecked());
        QCOMPARE(panel->universeField->value(), 1);
        QCOMPARE(panel->universeField->minimum(), 1);
        QCOMPARE(panel->universeField->maximum(), 32767);
        QCOMPARE(status(), QString());
        QTest::qWait(100);
        QVERIFY(log->events().empty());
    }

    void sendsTheShownValuesAndFollowsThem() {
        clickCheck();
        QVERIFY(panel->dmxOutputCheck->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(lastSendIs(frameOf({10, 20, 255}), 1), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Ausgabe an Universum 1"), kWaitMs);

        // With two channels left, the next frame drops 255 and carries 0, 7 and then zeros.
        shown.channels = {0, 7};
        QTRY_VERIFY_WITH_TIMEOUT(lastSendIs(frameOf({0, 7}), 1), kWaitMs);
    }

    void aTypedUniverseTakesTheFrames() {
        clickCheck();
        QTRY_VERIFY_WITH_TIMEOUT(lastSendIs(frameOf(shown.channels), 1), kWaitMs);
        panel->universeField->setFocus();
        panel->universeField->selectAll();
        // The typed digits replace the selected 1, and the panel moves to universe 4711 while
        // still switched on.
        QTest::keyClicks(panel->universeField, QStringLiteral("4711"));
        QTRY_VERIFY_WITH_TIMEOUT(lastSendIs(frameOf(shown.channels), 4711), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Ausgabe an Universum 4711"), kWaitMs);

        panel->universeField->selectAll();
        QTest::keyClicks(panel->universeField, QStringLiteral("40000"));
        // A fifth digit would make 40000, above the maximum 32767, so the spin box refuses it and
        // keeps 4000.
        QCOMPARE(panel->universeField->value(), 4000);
    }

    void saysSoWhenTheDaemonCannotBeReached() {
        log->answerConnects(SinkLog::Answer::Refuse);
        clickCheck();
        QTRY_COMPARE_WITH_TIMEOUT(
            status(), QStringLiteral("Keine Verbindung zum DMX-Dienst (olad)"), kWaitMs);
        // A refused connect sends nothing; once connects are accepted the panel gets through by
        // itself.
        QVERIFY(sends(log->events()).empty());

        log->answerConnects(SinkLog::Answer::Accept);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Ausgabe an Universum 1"), kWaitMs);
    }

    void switchingOffSendsDarkness() {
        clickCheck();
        QTRY_VERIFY_WITH_TIMEOUT(lastSendIs(frameOf(shown.channels), 1), kWaitMs);
        clickCheck();
        QVERIFY(!panel->dmxOutputCheck->isChecked());
        QCOMPARE(status(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(
            !log->events().empty() && log->events().back().kind == Kind::Disconnect, kWaitMs);
        // Before the disconnect, the last send is an all-zero frame on universe 1.
        QVERIFY(lastSendIs(DmxFrame{}, 1));
    }

    void closingItsWindowSwitchesOffAndSendsDarkness() {
        QWidget host;
        panel->setParent(&host);
        // The host now owns the panel as its Qt child and deletes it, so the unique_ptr gives it
        // up.
        DmxOutputPanel* hosted = panel.release();
        host.show();
        QTest::mouseClick(hosted->dmxOutputCheck, Qt::LeftButton, {},
                          QPoint(8, hosted->dmxOutputCheck->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(lastSendIs(frameOf(shown.channels), 1), kWaitMs);
        // Closing the host window unchecks the panel and ends with zeros and a disconnect.
        QVERIFY(host.close());
        QVERIFY(!hosted->dmxOutputCheck->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(
            !log->events().empty() && log->events().back().kind == Kind::Disconnect, kWaitMs);
        QVERIFY(lastSendIs(DmxFrame{}, 1));
    }

    void theProgramsEndSendsDarknessThoughThePanelLives() {
        clickCheck();
        QTRY_VERIFY_WITH_TIMEOUT(lastSendIs(frameOf(shown.channels), 1), kWaitMs);
        // exit(), unlike quit(), asks no window to close.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        // exec returns once exit(0) runs; the zero frame must already be logged by then and still
        // be the last send 100 ms later.
        QCoreApplication::exec();
        QVERIFY(lastSendIs(DmxFrame{}, 1));
        QTest::qWait(100);
        QVERIFY(lastSendIs(DmxFrame{}, 1));
    }

    void closingThePanelSendsDarkness() {
        clickCheck();
        QTRY_VERIFY_WITH_TIMEOUT(lastSendIs(frameOf(shown.channels), 1), kWaitMs);
        panel.reset();
        // Checked with no wait: the zero frame is out by the time destruction ends.
        QVERIFY(lastSendIs(DmxFrame{}, 1));
    }
};

QTEST_MAIN(DmxOutputPanelTest)
#include "dmx_output_panel_test.moc"
