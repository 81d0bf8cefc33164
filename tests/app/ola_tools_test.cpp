/*
 * Drives the editor's DMX input and its OLA show export against the real ola_set_dmx and
 * ola_recorder tools and a daemon started for each test. main first asks PrivateOlad and
 * enterPrivateNetwork why the test cannot run, and initTestCase turns that reason, or a missing
 * tool, into a skip or a failure. Each test gets a fresh temporary folder and daemon in init and
 * opens the form or its preview through FormFixture. cleanup tears down the form before the
 * daemon. Show files written by the export are parsed back by framesOf, so the tests can compare
 * what the tools report or play with what was exported.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "app/preview/dmx_input_panel.h"
#include "app/preview/dmx_output_panel.h"
#include "app/preview/preview_window.h"
#include "dmx/dmx_output.h"
#include "dmx/ola_frame_sink.h"
#include "dmx/ola_frame_source.h"
#include "form_fixture.h"
#include "ola_receiver.h"
#include "private_network.h"
#include "private_olad.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Upper bound in milliseconds for each QTRY wait on a status text or a button; the restart test
// separately demands two seconds.
constexpr int kWaitMs = 4000;
// Status label texts the input panel is expected to show; kReceiving names universe 2, the
// universe setDmx writes to and the input listens on.
const QString kNoConnection = QStringLiteral("Keine Verbindung zum DMX-Dienst (olad)");
const QString kReceiving = QStringLiteral("Empfang von Universum 2");
const QString kNothingYet = QStringLiteral("Noch keine Werte empfangen");

// Why this test cannot run here, found before any thread started; empty when it can.
std::string unavailable;

// Builds a full frame from the first channels, and every channel not listed stays 0. So {1, 2, 3,
// 4} gives those four values followed by zeros, which the whole-frame comparisons below rely on.
DmxFrame frameOf(const std::vector<int>& channels) {
    DmxFrame frame{};
    std::copy(channels.begin(), channels.end(), frame.begin());
    return frame;
}

// One frame of a parsed show: its channel values and the number read from the line after it.
struct ShowFrame {
    DmxFrame look{};
    long long delay = 0;
};

// The frames of a show file, each with the delay after it.
std::vector<ShowFrame> framesOf(const QString& path) {
    // The first line is skipped as a header, then each pair of lines is a frame line and a delay
    // line. A file that cannot be opened yields no frames, which the callers catch with their
    // non-empty check.
    std::ifstream in(path.toStdString());
    std::string line;
    std::getline(in, line);
    std::vector<ShowFrame> frames;
    while (std::getline(in, line)) {
        ShowFrame frame;
        // Everything up to the first space is dropped, so "1 10,20,30" puts 10, 20 and 30 in the
        // first three slots; values past the frame's size are not read.
        std::istringstream values(line.substr(line.find(' ') + 1));
        std::string slot;
        for (std::size_t i = 0; std::getline(values, slot, ',') && i < frame.look.size(); ++i)
            frame.look[i] = std::uint8_t(std::stoi(slot));
        std::getline(in, line);
        // A delay line must follow every frame line; its number is what the loop sum below adds
        // up.
        frame.delay = std::stoll(line);
        frames.push_back(frame);
    }
    return frames;
}

}  // namespace

// The DMX input and the exported show against OLA's own tools and a private olad. The tools
// reach olad on 127.0.0.1:9010 only, so the test runs in a network of its own (see main), where
// its daemon has that port to itself and nothing leaves the machine.
class OlaToolsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateOlad> olad;
    FormFixture form;
    std::unique_ptr<QTemporaryDir> folder;
    // The preview window opened by openPreview holds these panels, so cleanup clears the pointers
    // before the form goes.
    DmxInputPanel* input = nullptr;
    DmxOutputPanel* output = nullptr;

    // Runs a tool with stdout and stderr merged and kills it after 15 seconds. exitCode gets -1
    // when the tool did not exit normally, including after such a kill, and the merged output is
    // returned for failure messages.
    static QString run(const QStringList& words, int* exitCode = nullptr) {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(words.front(), words.mid(1));
        if (!tool.waitForFinished(15000)) {
            tool.kill();
            tool.waitForFinished();
        }
        if (exitCode) *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        return QString::fromLocal8Bit(tool.readAll());
    }
    // ola_set_dmx starts a daemon of its own when none answers; it runs only while ours does.
    static void setDmx(const QString& values) {
        int exitCode = 0;
        // Sets universe 2 to a comma-separated list such as "10,20,30"; a non-zero exit fails with
        // the tool's own output as the message.
        const QString said = run({"ola_set_dmx", "-u", "2", "-d", values}, &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(said));
    }
    QString status() const { return input->dmxInputStatusLabel->text(); }
    // The channel cells of a step are the columns from 3 on, after hold in 1 and dim in 2, so a
    // step with three channels gives three strings.
    std::vector<std::string> channelsOf(int step) const {
        std::vector<std::string> cells;
        for (int col = 3; col < form.form->table().columnCount(); ++col)
            cells.push_back(form.cell(col, step));
        return cells;
    }

    void openPreview() {
        form.create();
        // Both factories are set before the preview opens, so the panels it creates send and
        // receive through OLA.
        form.form->setFrameSinkFactory([] { return std::make_unique<OlaFrameSink>(); });
        form.form->setFrameSourceFactory([] { return std::make_unique<OlaFrameSource>(); });
        MainWindow& window = form.shown();
        // After the preview opens, focus goes back to the main window and cell (3, 2). This makes
        // step 2 current, which is the step the take-into-step checks read back.
        child<QAction>(window, "Vorschau1")->trigger();
        QVERIFY(openedPreview(window) && QTest::qWaitForWindowExposed(openedPreview(window)));
        input = openedPreview(window)->findChild<DmxInputPanel*>();
        output = openedPreview(window)->findChild<DmxOutputPanel*>();
        QVERIFY(input && output);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(form.focusCell(3, 2));
    }
    // Three steps of three channels, hold 10 and dim 5, exported as a show.
    QString exportThreeSteps() {
        // UpDown2 sets the channel count and UpDown1 the step count, both to 3, before the cells
        // are filled. Each row then gets hold 10, dim 5 and its three channel values.
        form.child<SpinControl>("UpDown2")->setPosition(3);
        form.child<SpinControl>("UpDown1")->setPosition(3);
        const char* values[3][3] = {{"10", "20", "30"}, {"40", "50", "60"}, {"255", "0", "128"}};
        for (int row = 1; row <= 3; ++row) {
            form.put(1, row, "10");
            form.put(2, row, "5");
            for (int ch = 0; ch < 3; ++ch) form.put(ch + 3, row, values[row - 1][ch]);
        }
        // The name has no extension, and the export writes three.olashow, the path returned.
        // Export errors are only logged, so a failed export shows up later as no frames or a
        // failing tool.
        form.dialogs->exportName = folder->filePath(QStringLiteral("three"));
        form.child<QAction>("AlsOLAShowexportieren1")->trigger();
        if (!form.dialogs->errors.isEmpty())
            qWarning("%s", qPrintable(form.dialogs->errors.join(' ')));
        return folder->filePath(QStringLiteral("three.olashow"));
    }

private slots:
    void initTestCase() {
        // unavailable may already hold main's reason. Only when it is empty are the two tools
        // looked up on the PATH; if both are missing, the last one is named.
        if (unavailable.empty()) {
            for (const char* tool : {"ola_set_dmx", "ola_recorder"}) {
                if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                    unavailable = std::string(tool) + " is not installed (Debian package ola)";
            }
        }
        if (!unavailable.empty()) {
            // With VAROLUX_REQUIRE_OLAD set in the environment, a missing prerequisite fails the
            // run instead of skipping it.
            if (std::getenv("VAROLUX_REQUIRE_OLAD")) QFAIL(unavailable.c_str());
            QSKIP(unavailable.c_str());
        }
    }
    void init() {
        // Each test gets its own folder and its own daemon on kOlaDefaultPort, so a daemon killed
        // in one test does not carry over into the next.
        folder = std::make_unique<QTemporaryDir>();
        olad = std::make_unique<PrivateOlad>(kOlaDefaultPort);
        const std::string failure = olad->start();
        QVERIFY2(failure.empty(), failure.c_str());
    }
    void cleanup() {
        // Panel pointers are cleared first because their window goes with the form; the daemon is
        // stopped only after the form is destroyed.
        input = nullptr;
        output = nullptr;
        form.destroy();
        olad.reset();
    }

    void aLookSetWithOlaSetDmxGoesIntoTheStep() {
        openPreview();
        input->dmxInputCheck->setChecked(true);
        // Waiting for kNothingYet first shows the input is listening before any value is sent, so
        // the later kReceiving comes from this set.
        QTRY_COMPARE_WITH_TIMEOUT(status(), kNothingYet, kWaitMs);
        setDmx(QStringLiteral("10,20,30"));
        QTRY_COMPARE_WITH_TIMEOUT(status(), kReceiving, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(input->takeIntoStepButton->isEnabled(), kWaitMs);
        QTest::mouseClick(input->takeIntoStepButton, Qt::LeftButton);
        // The take writes into step 2, the current one, and grows the channel count to the three
        // values received, which LabeledEdit2 then shows.
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"10", "20", "30"}));
        QCOMPARE(form.form->document().channels(), 3);
        QCOMPARE(form.child<QLineEdit>("LabeledEdit2")->text(), QStringLiteral("3"));
    }

    // A desk sends its look once and then stays still: the input ticked afterwards shows the
    // universe's present values at once.
    void aLookSetBeforeTheInputWasTickedArrivesAtOnce() {
        openPreview();
        // Another listener keeps the universe in olad while the editor does not listen yet.
        OlaFrameSource listener;
        QVERIFY(listener.connect(2));
        setDmx(QStringLiteral("10,20,30"));
        // The input is ticked only after the set, with no further sends, so receiving must come
        // from the universe's present values.
        input->dmxInputCheck->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(status(), kReceiving, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(input->takeIntoStepButton->isEnabled(), kWaitMs);
        QVERIFY(input->insertAsStepButton->isEnabled());
        QTest::mouseClick(input->takeIntoStepButton, Qt::LeftButton);
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"10", "20", "30"}));
    }

    void aRestartedDaemonIsHeardAgainWithinTwoSeconds() {
        openPreview();
        // A desk that sends its look 40 times a second, as a lighting console does.
        DmxOutput desk(std::make_unique<OlaFrameSink>());
        desk.setUniverse(2);
        // Once switched on, the desk keeps sending {1, 2, 3, 4} on universe 2. After the daemon
        // returns there is fresh data to hear without another send.
        desk.publish(frameOf({1, 2, 3, 4}));
        desk.setSwitch(OutputSwitch::On);
        input->dmxInputCheck->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(status(), kReceiving, kWaitMs);

        // Killing the daemon must turn the status to kNoConnection and disable taking. The 1500 ms
        // wait then shows the status does not flip back while the daemon stays down.
        olad->kill();
        QTRY_COMPARE_WITH_TIMEOUT(status(), kNoConnection, kWaitMs);
        QVERIFY(!input->takeIntoStepButton->isEnabled());
        QTest::qWait(1500);
        QCOMPARE(status(), kNoConnection);

        const std::string failure = olad->start();
        QVERIFY2(failure.empty(), failure.c_str());
        // Time is measured from the daemon's return. The log line reports it, and the check
        // demands at most two seconds, tighter than kWaitMs.
        const auto returned = Clock::now();
        QTRY_COMPARE_WITH_TIMEOUT(status(), kReceiving, kWaitMs);
        const auto heard = Clock::now() - returned;
        qInfo("daemon back to receiving: %lld ms", static_cast<long long>(heard / 1ms));
        QVERIFY2(heard <= 2s, qPrintable(QStringLiteral("%1 ms").arg(heard / 1ms)));
        QTest::mouseClick(input->takeIntoStepButton, Qt::LeftButton);
        // Four values were received, so step 2 now holds four channels.
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"1", "2", "3", "4"}));
    }

    void theOutputsUniverseIsRefused() {
        openPreview();
        input->dmxInputCheck->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(status(), kNothingYet, kWaitMs);
        // The output is switched to universe 2, the input's own. The input must refuse it at once,
        // while the output still reports sending to universe 2.
        output->universeField->setValue(2);
        output->dmxOutputCheck->setChecked(true);
        QCOMPARE(status(),
                 QString::fromUtf8("Eingang und Ausgabe dürfen nicht dasselbe Universum sein."));
        QTRY_COMPARE_WITH_TIMEOUT(output->dmxStatusLabel->text(),
                                  QStringLiteral("Ausgabe an Universum 2"), kWaitMs);
        setDmx(QStringLiteral("10,20,30"));
        // Half a second after a set, the take button must still be disabled. click() on a disabled
        // button does nothing, so step 2 keeps its two zero channels and the form its four steps.
        QTest::qWait(500);
        QVERIFY(!input->takeIntoStepButton->isEnabled());
        input->takeIntoStepButton->click();
        input->insertAsStepButton->click();
        QCOMPARE(channelsOf(2), (std::vector<std::string>{"0", "0"}));
        QCOMPARE(form.form->document().steps(), 4);
    }

    void ola_recorderAcceptsTheExportedShow() {
        form.create();
        form.shown();
        // The show is exported without a preview, and the delays are summed: three steps of hold
        // 10 plus dim 5 give 3 × 15 = 45, and the sum expected is 4500.
        const QString path = exportThreeSteps();
        const std::vector<ShowFrame> frames = framesOf(path);
        QVERIFY(!frames.empty());
        const long long loop = std::accumulate(
            frames.begin(), frames.end(), 0LL,
            [](long long sum, const ShowFrame& frame) { return sum + frame.delay; });
        QCOMPARE(loop, 4500LL);

        int exitCode = -1;
        // The --verify summary must count as many frames for universe 1, and in total, as framesOf
        // parsed, with a playback time beginning with 4.
        const QString summary = run({"ola_recorder", "--verify", path}, &exitCode);
        QCOMPARE(exitCode, 0);
        const QString count = QString::number(frames.size());
        QVERIFY2(summary.contains(QStringLiteral("Universe 1: %1 frames").arg(count)),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("Total frames: %1\n").arg(count)),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("Playback time: 4.")), qPrintable(summary));
    }

    void ola_recorderPlaysTheStepsValuesIntoTheUniverse() {
        openPreview();
        // The output universe is set to 3 before the export, and the receiver listens on 3 before
        // playback starts, so frames from the first one on can be heard.
        output->universeField->setValue(3);
        const QString path = exportThreeSteps();
        const std::vector<ShowFrame> frames = framesOf(path);
        OlaReceiver receiver;
        QVERIFY(receiver.listen(kOlaDefaultPort, 3));

        int exitCode = -1;
        const QString said =
            run({"ola_recorder", "--playback", path, "--iterations", "1"}, &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(said));
        // The 200 ms wait gives the last frames time to reach the receiver after the tool has
        // exited.
        QTest::qWait(200);
        const std::vector<OlaReceiver::Frame> heard = receiver.frames();
        QVERIFY(heard.size() >= 3);
        // Each step's three values must have arrived as a whole 512-channel frame equal to
        // frameOf's zero-padded look.
        for (const auto& values : {std::vector<int>{10, 20, 30}, std::vector<int>{40, 50, 60},
                                   std::vector<int>{255, 0, 128}}) {
            const DmxFrame held = frameOf(values);
            QVERIFY2(std::any_of(heard.begin(), heard.end(),
                                 [&](const OlaReceiver::Frame& f) {
                                     return f.size == 512u && f.values == held;
                                 }),
                     "a step's values never arrived");
        }
        // Conversely, every frame heard must equal some frame of the parsed show, so frames
        // between steps are accepted only when the file holds them.
        for (const OlaReceiver::Frame& f : heard) {
            QVERIFY2(std::any_of(frames.begin(), frames.end(),
                                 [&](const ShowFrame& s) { return s.look == f.values; }),
                     "a frame arrived that the show does not hold");
        }
    }
};

// The network of its own must be entered before QApplication starts a thread.
int main(int argc, char** argv) {
    // The reason is only stored here, and initTestCase turns it into a skip or failure once QTest
    // runs. The private network is entered only when olad itself is available.
    unavailable = PrivateOlad::unavailableReason();
    if (unavailable.empty()) unavailable = enterPrivateNetwork();
    QApplication app(argc, argv);
    OlaToolsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ola_tools_test.moc"
