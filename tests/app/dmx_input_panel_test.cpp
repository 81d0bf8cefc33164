/*
 * Drives the DMX input panel inside the main window's preview, using a fake frame source whose
 * shared log records connects and disconnects and whose deliver() hands a frame to the panel.
 * openPreview fills a four-step grid, opens the preview, finds its input and output panels and
 * puts the current cell on step 2, so every take or insert works on or after step 2. receive()
 * must run before any take or insert: it switches the input on, waits for the waiting text,
 * delivers a frame, then waits for the reception text and the enabled take button. The tests then
 * compare the grid, the document counts and the undo entry.
 */
#include "app/preview/dmx_input_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <memory>
#include <vector>

#include "app/preview/dmx_output_panel.h"
#include "fake_frame_sink.h"
#include "fake_frame_source.h"
#include "form_fixture.h"
#include "app/preview/preview_window.h"

namespace {

// Upper bound for every QTRY wait, which spins the event loop until the condition holds or this
// many milliseconds pass.
constexpr int kWaitMs = 3000;

// Builds a full frame whose first slots are the given values and whose later slots are zero, so
// frameOf({10, 20, 30}) reads 10, 20, 30, 0, 0 and so on.
DmxFrame frameOf(std::initializer_list<std::uint8_t> firstSlots) {
    DmxFrame frame{};
    std::copy(firstSlots.begin(), firstSlots.end(), frame.begin());
    return frame;
}

// Status text expected while the input's universe equals the output's; it appears at once on the
// universe change, so the tests compare it without waiting.
const QString kRefused =
    QString::fromUtf8("Eingang und Ausgabe dürfen nicht dasselbe Universum sein.");

}  // namespace

// The input panel in the preview of the main window, listening to a fake source that delivers
// what the test gives it. Four steps of two channels, step n holding n in every cell.
class DmxInputPanelTest : public QObject {
    Q_OBJECT

    FormFixture f_;
    // Shared with each fake source the factory makes, so the test can deliver frames and read
    // events whichever source the panel holds.
    std::shared_ptr<SourceLog> source;
    DmxInputPanel* input = nullptr;
    DmxOutputPanel* output = nullptr;

    void openPreview() {
        f_.create();
        source = std::make_shared<SourceLog>();
        // Both factories are set before f_.shown() and before the preview opens.
        f_.form->setFrameSourceFactory(
            [log = source] { return std::make_unique<FakeFrameSource>(log); });
        auto sink = std::make_shared<SinkLog>();
        f_.form->setFrameSinkFactory([sink] { return std::make_unique<FakeFrameSink>(sink); });
        MainWindow& window = f_.shown();
        for (int row = 1; row <= 4; ++row)
            for (int col = 1; col <= 4; ++col) f_.put(col, row, std::to_string(row).c_str());
        child<QAction>(window, "Vorschau1")->trigger();
        QVERIFY(openedPreview(window) && QTest::qWaitForWindowExposed(openedPreview(window)));
        input = openedPreview(window)->findChild<DmxInputPanel*>();
        output = openedPreview(window)->findChild<DmxOutputPanel*>();
        QVERIFY(input && output);
        // Focus returns to the main window so focusCell can select step 2, the step that receive
        // and the buttons then work on.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(f_.focusCell(3, 2));
    }
    QString status() const { return input->dmxInputStatusLabel->text(); }
    void receive(const DmxFrame& frame) {
        input->dmxInputCheck->setChecked(true);
        // Switching on connects the fake source; this text means connected, with no frame received
        // yet.
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Noch keine Werte empfangen"), kWaitMs);
        source->deliver(frame);
        // Universe 2 is the input's default, as startsSwitchedOffOnUniverseTwo checks.
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Empfang von Universum 2"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(input->takeIntoStepButton->isEnabled(), kWaitMs);
    }
    // Reads one step's channel cells from column 3 to the table's last column, so the vector's
    // length follows the document's channel count.
    std::vector<std::string> channelsOf(int step) const {
        std::vector<std::string> cells;
        for (int col = 3; col < f_.form->table().columnCount(); ++col)
            cells.push_back(f_.cell(col, step));
        return cells;
    }

private slots:
    void init() { openPreview(); }
    void cleanup() {
        input = nullptr;
        output = nullptr;
        f_.destroy();
    }

    void startsSwitchedOffOnUniverseTwo() {
        QCOMPARE(input->dmxInputCheck->text(), QStringLiteral("DMX-Eingang"));
        QVERIFY(!input->dmxInputCheck->isChecked());
        QCOMPARE(input->inputUniverseLabel->text(), QStringLiteral("Universum"));
        QCOMPARE(input->inputUniverseField->value(), 2);
        QCOMPARE(input->inputUniverseField->minimum(), 1);
        QCOMPARE(input->inputUniverseField->maximum(), 32767);
        QCOMPARE(input->takeIntoStepButton->text(), QString::fromUtf8("In den Schritt übernehmen"));
        QCOMPARE(input->insertAsStepButton->text(),
                 QString::fromUtf8("Als neuen Schritt einfügen"));
        QVERIFY(!input->takeIntoStepButton->isEnabled());
        QVERIFY(!input->insertAsStepButton->isEnabled());
        QCOMPARE(status(), QString());
        // Gives the panel time to start a connect it might make late; the log must still be empty
        // afterwards.
        QTest::qWait(100);
        QVERIFY(source->events().empty());
    }

    void takesTheFrameIntoTheCurrentStepAsOneUndoStep() {
        receive(frameOf({10, 20, 30}));
        QTest::mouseClick(input->takeIntoStepButton, Qt::LeftButton);
        // After the take the document has three channels, one more than before, and the channel
        // count field shows it.
        QCOMPARE(f_.form->document().channels(), 3);
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit2")->text(), QStringLiteral("3"));
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"10", "20", "30"}));
        QCOMPARE(f_.text(5, 2), QStringLiteral("30"));
        // Step 1 keeps its own values and gets 0 in the added third channel.
        QCOMPARE(channelsOf(1), (std::vector<std::string>{"1", "1", "0"}));
        // Column 1 lies outside the channels and keeps step 2's own value.
        QCOMPARE(f_.cell(1, 2), std::string("2"));
        QCOMPARE(f_.preview()->shownValues()[2], std::uint8_t{30});
        QCOMPARE(f_.child<QAction>("Rckgngig1")->text().remove('&'),
                 QString::fromUtf8("Rückgängig: DMX übernehmen"));

        // One undo removes both the taken values and the added channel; redo restores all three
        // values.
        f_.child<QAction>("Rckgngig1")->trigger();
        QCOMPARE(f_.form->document().channels(), 2);
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"2", "2"}));
        f_.child<QAction>("Wiederherstellen1")->trigger();
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"10", "20", "30"}));
    }

    void insertsTheFrameAsANewStepAfterTheCurrentOne() {
        receive(frameOf({7, 8}));
        QTest::mouseClick(input->insertAsStepButton, Qt::LeftButton);
        QCOMPARE(f_.form->document().steps(), 5);
        QCOMPARE(f_.child<QLineEdit>("LabeledEdit1")->text(), QStringLiteral("5"));
        // The new step 3 carries 2 in column 1, the value of step 2 it was inserted after, and the
        // old step 3 moves down to step 4.
        QCOMPARE(f_.cell(1, 3), std::string("2"));
        QCOMPARE(channelsOf(3), (std::vector<std::string>{"7", "8"}));
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"2", "2"}));
        QCOMPARE(channelsOf(4), (std::vector<std::string>{"3", "3"}));
        // The current step moves onto the inserted step.
        QCOMPARE(f_.form->currentStep(), 3);
        QCOMPARE(f_.child<QAction>("Rckgngig1")->text().remove('&'),
                 QString::fromUtf8("Rückgängig: DMX übernehmen"));
        f_.child<QAction>("Rckgngig1")->trigger();
        QCOMPARE(f_.form->document().steps(), 4);
        QCOMPARE(channelsOf(3), (std::vector<std::string>{"3", "3"}));
    }

    void theOutputsUniverseIsRefusedAndNothingIsTaken() {
        receive(frameOf({99}));
        // Setting the output to the input's universe 2 refuses the input at once: both buttons go
        // off and the source ends with a disconnect.
        output->universeField->setValue(2);
        QCOMPARE(status(), kRefused);
        QVERIFY(!input->takeIntoStepButton->isEnabled());
        QVERIFY(!input->insertAsStepButton->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(source->events().back().kind == SourceLog::Kind::Disconnect,
                                 kWaitMs);
        // Clicks on the disabled buttons change nothing, and no DMX entry reaches the undo text.
        input->takeIntoStepButton->click();
        input->insertAsStepButton->click();
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"2", "2"}));
        QCOMPARE(f_.form->document().steps(), 4);
        QVERIFY(
            !f_.child<QAction>("Rckgngig1")->text().remove('&').contains(QString::fromUtf8("DMX")));

        // Moving the input to 3 ends the clash and it reconnects; the output then follows to 3 and
        // is refused again, and moving the output to 1 lets the input wait again.
        input->inputUniverseField->setValue(3);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Noch keine Werte empfangen"), kWaitMs);
        output->universeField->setValue(3);
        QCOMPARE(status(), kRefused);
        output->universeField->setValue(1);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Noch keine Werte empfangen"), kWaitMs);
    }

    void saysSoWhenTheDaemonCannotBeReached() {
        // With connects refused the panel shows the daemon text; once connects are allowed it
        // reaches the waiting text by itself, with no new switch, and switching off empties the
        // status.
        source->refuseConnects(true);
        input->dmxInputCheck->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(
            status(), QStringLiteral("Keine Verbindung zum DMX-Dienst (olad)"), kWaitMs);
        QVERIFY(!input->takeIntoStepButton->isEnabled());
        source->refuseConnects(false);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Noch keine Werte empfangen"), kWaitMs);
        input->dmxInputCheck->setChecked(false);
        QCOMPARE(status(), QString());
    }

    void closingThePreviewStopsListening() {
        receive(frameOf({5}));
        // Closing the preview unchecks the input, and its source's last event is a disconnect.
        f_.closePreview();
        QVERIFY(!input->dmxInputCheck->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(source->events().back().kind == SourceLog::Kind::Disconnect,
                                 kWaitMs);
    }
};

QTEST_MAIN(DmxInputPanelTest)
#include "dmx_input_panel_test.moc"
