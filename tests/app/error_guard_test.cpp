/*
 * Makes every route from the window into the core fail once and checks that the window survives
 * it. makeWindow fills a 4 by 4 grid and hooks the model's documentChanged signal to fault_, and
 * throwNext arms fault_ with a bad_alloc that the next announced change throws. kEntries pairs
 * each route with a prepare step that brings the window to where the route is possible; the test
 * runs prepare, arms the fault, enters the route and expects exactly the out-of-memory text in the
 * error box. goesOn then compares the grid, the count fields and the undo actions with the
 * document and proves that an insert and a typed cell still work. File errors and DMX takes get
 * the same check.
 */
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

#include "app/preview/dmx_input_panel.h"
#include "app/preview/preview_window.h"
#include "fake_frame_source.h"
#include "file/recovery_folder.h"
#include "form_fixture.h"
#include "table/step_limits.h"

namespace {

// The only message the error box may hold after a bad_alloc.
const QString kOutOfMemory = QString::fromUtf8("Zu wenig Arbeitsspeicher.");
constexpr int kWaitMs = 5000;

// How a user reaches the core, and how the window is made ready for it first.
struct Entry {
    // Used in failure messages to tell which entry broke.
    const char* name;
    // Runs before the fault is armed, so any change it makes goes through.
    std::function<void(FormFixture&)> prepare;
    // Must announce a document change, or fault_ stays armed and the test fails.
    std::function<void(FormFixture&)> enter;
};

// A widget or an entry of the window, found by its object name.
template <typename T>
T* named(FormFixture& f, const char* name) {
    // A missing name aborts the run with qFatal rather than passing null on to a test step.
    T* found = f.form->findChild<T*>(QLatin1String(name));
    if (!found) qFatal("no %s", name);
    return found;
}

void trigger(FormFixture& f, const char* name) { named<QAction>(f, name)->trigger(); }
void click(FormFixture& f, const char* name) { named<QAbstractButton>(f, name)->click(); }
QLineEdit* stepCountEdit(FormFixture& f) { return named<QLineEdit>(f, "LabeledEdit1"); }
QLineEdit* channelCountEdit(FormFixture& f) { return named<QLineEdit>(f, "LabeledEdit2"); }
void threeChannels(FormFixture& f) { FormFixture::retype(channelCountEdit(f), "3"); }

// Steps firstRow ... lastRow across the first three channels.
void selectBlock(FormFixture& f, int firstRow, int lastRow) {
    // Three channels come first, so the block's columns 3 to 5 exist.
    threeChannels(f);
    StepTableModel& model = f.form->model();
    // Model indices are 0-based: row firstRow - 1 and columns 2 to 4 are grid columns 3 to 5, the
    // three channels.
    named<StepGrid>(f, "StringGrid1")
        ->selectBlockQuietly(model.index(firstRow - 1, 2), model.index(firstRow - 1, 2),
                             model.index(lastRow - 1, 4));
}

void nothing(FormFixture&) {}

// Where prepare is nothing, the route works on the window as makeWindow left it.
const Entry kEntries[] = {
    {"typing", [](FormFixture& f) { QVERIFY(f.focusCell(3, 2)); },
     [](FormFixture& f) { QTest::keyClicks(f.editor(), "9"); }},
    {"moving to another cell", [](FormFixture& f) { QVERIFY(f.focusCell(3, 2)); },
     [](FormFixture& f) { f.click(4, 3); }},
    {"leaving the grid", [](FormFixture& f) { QVERIFY(f.focusCell(3, 2)); },
     [](FormFixture& f) { stepCountEdit(f)->setFocus(); }},
    {"step count", nothing, [](FormFixture& f) { FormFixture::retype(stepCountEdit(f), "7"); }},
    {"channel count", nothing,
     [](FormFixture& f) { FormFixture::retype(channelCountEdit(f), "6"); }},
    {"undo", [](FormFixture& f) { trigger(f, "Zeileeinfgen1"); },
     [](FormFixture& f) { trigger(f, "Rckgngig1"); }},
    {"redo",
     [](FormFixture& f) {
         trigger(f, "Zeileeinfgen1");
         trigger(f, "Rckgngig1");
     },
     [](FormFixture& f) { trigger(f, "Wiederherstellen1"); }},
    {"shift right", nothing, [](FormFixture& f) { click(f, "SpeedButton1"); }},
    {"rotate left", nothing, [](FormFixture& f) { trigger(f, "Kanlenachlinksrotieren1"); }},
    {"copy down", nothing, [](FormFixture& f) { click(f, "SpeedButton3"); }},
    {"copy up", [](FormFixture& f) { f.click(3, 3); },
     [](FormFixture& f) { trigger(f, "IndenSchrittdarberkopieren1"); }},
    {"insert from the grid's menu", nothing, [](FormFixture& f) { trigger(f, "Zeileeinfgen"); }},
    {"delete", nothing, [](FormFixture& f) { trigger(f, "Zeilelschen1"); }},
    {"colour", [](FormFixture& f) { threeChannels(f); },
     [](FormFixture& f) { click(f, "SpeedButton7"); }},
    {"random switching", [](FormFixture& f) { trigger(f, "zuflligeinschalten1"); },
     [](FormFixture& f) { click(f, "Button3"); }},
    {"chase", [](FormFixture& f) { trigger(f, "Lauflicht1"); },
     [](FormFixture& f) { click(f, "ChaseGenerateButton"); }},
    {"colour sweep",
     [](FormFixture& f) {
         threeChannels(f);
         trigger(f, "Farbverlauf1");
     },
     [](FormFixture& f) { click(f, "SweepGenerateButton"); }},
    {"load",
     [](FormFixture& f) {
         // Saving under the open name first gives the load a file to read.
         f.dialogs->saveName = f.dialogs->openName;
         trigger(f, "Speichern1");
     },
     [](FormFixture& f) { click(f, "Button1"); }},
    {"cut", [](FormFixture& f) { selectBlock(f, 1, 3); },
     [](FormFixture& f) { trigger(f, "Ausschneiden1"); }},
    {"paste",
     [](FormFixture& f) {
         // Two rows of two tab-separated values, pasted at step 4.
         QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t4\n"));
         selectBlock(f, 4, 4);
     },
     [](FormFixture& f) { trigger(f, "Einfgen1"); }},
    {"clear", [](FormFixture& f) { selectBlock(f, 1, 3); },
     [](FormFixture& f) { trigger(f, "Lschen1"); }},
    {"set values",
     [](FormFixture& f) {
         f.dialogs->value = QStringLiteral("9");
         selectBlock(f, 1, 3);
     },
     [](FormFixture& f) { trigger(f, "Wertesetzen1"); }},
    {"ramp over the steps", [](FormFixture& f) { selectBlock(f, 1, 3); },
     [](FormFixture& f) { trigger(f, "VerlaufberdieSchritte1"); }},
    {"ramp over the channels", [](FormFixture& f) { selectBlock(f, 1, 3); },
     [](FormFixture& f) { trigger(f, "VerlaufberdieKanle1"); }},
    {"steps down", [](FormFixture& f) { selectBlock(f, 1, 2); },
     [](FormFixture& f) { trigger(f, "Schrittenachunten1"); }},
    {"steps up", [](FormFixture& f) { selectBlock(f, 2, 3); },
     [](FormFixture& f) { trigger(f, "Schrittenachoben1"); }},
    {"session restore",
     [](FormFixture& f) {
         {
             // The session is written in its own scope, so it is closed before the menu looks at
             // the folder built from XDG_STATE_HOME and HOME.
             RecoverySession ended(
                 recoveryFolderPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
             ended.write({4, 2, 1, f.form->table().snapshot(), {}});
         }
         // Emitting aboutToShow lets the menu update the restore action, which must be enabled
         // before the fault is armed.
         emit named<QMenu>(f, "Datei1")->aboutToShow();
         QVERIFY(named<QAction>(f, "LetzteSitzungwiederherstellen1")->isEnabled());
     },
     [](FormFixture& f) { trigger(f, "LetzteSitzungwiederherstellen1"); }},
};

}  // namespace

// Each entry from the window into the core, made to fail: the error box says what failed, and
// the window goes on with a grid, counts and undo entry that match the document.
class ErrorGuardTest : public QObject {
    Q_OBJECT

    FormFixture f_;
    // Holds the files that the load and file-error cases read and write.
    QTemporaryDir folder_;
    // Thrown by the next change the document announces.
    std::function<void()> fault_;

    void makeWindow() {
        f_.create();
        f_.dialogs->openName = folder_.filePath(QStringLiteral("steps.dmx"));
        f_.dialogs->colour = Rgb{10, 20, 30};
        f_.shown();
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c) f_.put(c, r, std::to_string(r * 10 + c).c_str());
        f_.form->document().refresh();
        // std::exchange empties fault_ before calling it, so only one change throws and later
        // changes, including any the error handling causes, go through.
        connect(&f_.form->model(), &StepTableModel::documentChanged, f_.form.get(), [this] {
            if (const auto fault = std::exchange(fault_, nullptr)) fault();
        });
    }
    void throwNext() {
        // bad_alloc is the failure the error box reports with kOutOfMemory.
        fault_ = [] { throw std::bad_alloc(); };
    }
    // The grid, the count fields and the undo entry show the document, and the next operation
    // works.
    void goesOn() {
        MainWindow& form = *f_.form;
        const StepDocument& document = form.document();
        QCOMPARE(form.model().rowCount(), document.steps());
        QCOMPARE(form.model().columnCount(), document.channels() + kExtraCols - 1);
        QCOMPARE(f_.text(3, 1), QString::fromStdString(f_.cell(3, 1)));
        QCOMPARE(stepCountEdit(f_)->text().toInt(), document.steps());
        QCOMPARE(channelCountEdit(f_)->text().toInt(), document.channels());
        QCOMPARE(named<QAction>(f_, "Rckgngig1")->isEnabled(), document.nextUndo() != nullptr);
        QCOMPARE(named<QAction>(f_, "Wiederherstellen1")->isEnabled(),
                 document.nextRedo() != nullptr);

        // The error count is read before the insert and the typed value, so both must go through
        // without adding a message.
        const int errors = f_.dialogs->errors.size();
        const int steps = document.steps();
        trigger(f_, "Zeileeinfgen1");
        // The insert adds one step unless the document is already at kMaxSteps.
        QCOMPARE(document.steps(), std::min(steps + 1, kMaxSteps));
        QCOMPARE(form.model().rowCount(), document.steps());
        QVERIFY(
            named<QAction>(f_, "Rckgngig1")->text().contains(QString::fromUtf8("Zeile einfügen")));
        f_.put(3, 1, "77");
        QCOMPARE(f_.text(3, 1), QStringLiteral("77"));
        QCOMPARE(f_.dialogs->errors.size(), errors);
    }

private slots:
    void init() { makeWindow(); }
    void cleanup() {
        fault_ = nullptr;
        f_.destroy();
    }

    void everyEntryShowsOutOfMemoryInTheBoxAndGoesOn() {
        // Each entry starts from a new window, so one entry's damage cannot hide another's.
        for (const Entry& entry : kEntries) {
            makeWindow();
            entry.prepare(f_);
            QVERIFY2(f_.dialogs->errors.isEmpty(), entry.name);
            throwNext();
            entry.enter(f_);
            // A fault still armed means the entry never reached a document change.
            QVERIFY2(!fault_, entry.name);
            QVERIFY2(f_.dialogs->errors == QStringList{kOutOfMemory}, entry.name);
            goesOn();
            // currentTestFailed stays set once any check has failed, and a failed check inside
            // goesOn leaves only goesOn, so the first warning names the entry that broke.
            if (QTest::currentTestFailed()) qWarning("failed after %s", entry.name);
        }
    }

    // Each case names a file that cannot be read or written; the box must show that case's own
    // text, and the document must keep cell (3, 2) and its initial step count.
    void fileErrorsShowTheirTextsAndChangeNothing() {
        const struct {
            const char* name;
            std::function<void()> enter;
            QString shown;
        } cases[] = {
            {"load of a missing file",
             [this] {
                 f_.dialogs->openName = folder_.filePath(QStringLiteral("missing.dmx"));
                 trigger(f_, "Laden1");
             },
             QString::fromUtf8("Datei nicht gefunden.")},
            {"save into a missing folder",
             [this] {
                 f_.dialogs->saveName = folder_.filePath(QStringLiteral("nowhere/x.dmx"));
                 click(f_, "Button2");
             },
             QString::fromUtf8("Ungültiger Dateiname.")},
            {"export into a missing folder",
             [this] {
                 f_.dialogs->exportName = folder_.filePath(QStringLiteral("nowhere/x.olashow"));
                 trigger(f_, "AlsOLAShowexportieren1");
             },
             QString::fromUtf8("Ungültiger Dateiname.")},
        };
        for (const auto& c : cases) {
            makeWindow();
            // Compared after the error to show that the failing case left the cell alone.
            const std::string before = f_.cell(3, 2);
            c.enter();
            QVERIFY2(f_.dialogs->errors == QStringList{c.shown}, c.name);
            QCOMPARE(f_.cell(3, 2), before);
            QCOMPARE(f_.form->document().steps(), kInitialSteps);
            goesOn();
        }
    }

    void aDmxFrameTakenShowsOutOfMemoryInTheBoxAndGoesOn() {
        // Runs both the take into the current step and the insert as a new step.
        for (const FrameUse use : {FrameUse::IntoStep, FrameUse::AsNewStep}) {
            f_.create();
            auto source = std::make_shared<SourceLog>();
            f_.form->setFrameSourceFactory(
                [source] { return std::make_unique<FakeFrameSource>(source); });
            // The sink factory is set empty; only the input is used here.
            f_.form->setFrameSinkFactory({});
            makeWindowShownWithPreview();
            auto* input = f_.form->findChild<DmxInputPanel*>();
            QVERIFY(input);
            input->dmxInputCheck->setChecked(true);
            QTRY_COMPARE_WITH_TIMEOUT(input->dmxInputStatusLabel->text(),
                                      QStringLiteral("Noch keine Werte empfangen"), kWaitMs);
            // A frame holding 5, 6, 7 in its first slots, then zeros.
            source->deliver(DmxFrame{{5, 6, 7}});
            QTRY_VERIFY_WITH_TIMEOUT(input->takeIntoStepButton->isEnabled(), kWaitMs);
            // Armed after the frame has arrived, so the take itself must be the change that
            // throws.
            throwNext();
            (use == FrameUse::IntoStep ? input->takeIntoStepButton : input->insertAsStepButton)
                ->click();
            QVERIFY(!fault_);
            QCOMPARE(f_.dialogs->errors, QStringList{kOutOfMemory});
            goesOn();
        }
    }

private:
    // Connects the same one-shot fault hook as makeWindow, since this window comes from
    // f_.create() and not from makeWindow.
    void makeWindowShownWithPreview() {
        f_.shown();
        connect(&f_.form->model(), &StepTableModel::documentChanged, f_.form.get(), [this] {
            if (const auto fault = std::exchange(fault_, nullptr)) fault();
        });
        // Opens the preview, where the DMX input panel is then found.
        trigger(f_, "Vorschau1");
        QVERIFY(f_.form->findChild<PreviewWindow*>());
        f_.form->activateWindow();
    }
};

QTEST_MAIN(ErrorGuardTest)
#include "error_guard_test.moc"
