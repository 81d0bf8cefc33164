/*
 * Drives the main window's OLA-Show export action through a form fixture and compares the written
 * file with olaShowText for the same table. Each test starts in init with a fresh temporary folder
 * and a shown form filled with three steps of three channels. The fake dialogs' exportName chooses
 * the target path, or stands for a cancelled dialog when reset, while errors and informations
 * collect the messages shown. The tests cover the menu entry, the universe taken from the
 * preview's DMX panel, an oversized show being refused, a cancel, and file errors that leave the
 * folder as it was.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/preview/dmx_output_panel.h"
#include "app/preview/preview_window.h"
#include "fake_frame_sink.h"
#include "file/ola_show.h"
#include "form_fixture.h"

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, so the
// comparison fails instead of throwing.
std::string contentOf(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Datei -> Als OLA-Show exportieren: three steps of three channels, hold 10 and dim 5.
class ShowExportTest : public QObject {
    Q_OBJECT

    FormFixture f_;
    // Replaced in each init, which deletes the previous folder, so every test writes into an empty
    // folder of its own; the isEmpty checks rely on that.
    std::unique_ptr<QTemporaryDir> folderOfTest_;

    // Column 1 takes hold 10, column 2 dim 5 and columns 3 to 5 the channel values of each of the
    // three rows; row 3 holds 255, 0, 128, which the universe-one test finds at the start of the
    // file.
    void fillThreeSteps() {
        f_.child<SpinControl>("UpDown2")->setPosition(3);
        f_.child<SpinControl>("UpDown1")->setPosition(3);
        const char* values[3][3] = {{"10", "20", "30"}, {"40", "50", "60"}, {"255", "0", "128"}};
        for (int row = 1; row <= 3; ++row) {
            f_.put(1, row, "10");
            f_.put(2, row, "5");
            for (int ch = 0; ch < 3; ++ch) f_.put(ch + 3, row, values[row - 1][ch]);
        }
    }
    QTemporaryDir& folder() { return *folderOfTest_; }
    // Built from the same table through olaShowText, with both counts set to 3 for the filled
    // steps and channels, so the export is compared with the library's text rather than a fixed
    // string.
    std::string expectedShow(int universe) const {
        return olaShowText(f_.form->table(), 3, 3, universe);
    }

private slots:
    // Every test gets a new folder and a new form with the three steps already filled; cleanup
    // destroys only the form.
    void init() {
        folderOfTest_ = std::make_unique<QTemporaryDir>();
        f_.create();
        f_.shown();
        fillThreeSteps();
    }
    void cleanup() { f_.destroy(); }

    // Menu titles are compared with their mnemonic ampersands removed; the export action must be
    // the last entry of the Datei menu.
    void theEntryIsInDateiAfterVerlaeufe() {
        QStringList menus;
        for (QAction* action : f_.form->menuBar()->actions()) menus << action->text().remove('&');
        QCOMPARE(menus,
                 (QStringList{QString::fromUtf8("Verläufe"), "Datei", "Bearbeiten", "Schritt",
                              QString::fromUtf8("Geräte"), "Musik", "Ansicht", "Hilfe"}));
        QCOMPARE(f_.child<QMenu>("Datei1")->actions().last(),
                 f_.child<QAction>("AlsOLAShowexportieren1"));
        QCOMPARE(f_.child<QAction>("AlsOLAShowexportieren1")->text().remove('&'),
                 QString::fromUtf8("Als OLA-Show exportieren …"));
    }

    // With no preview opened the show goes to universe 1; the name without a suffix is written as
    // loop.olashow.
    void withoutAPreviewTheShowPlaysOnUniverseOne() {
        f_.dialogs->exportName = folder().filePath(QStringLiteral("loop"));
        f_.child<QAction>("AlsOLAShowexportieren1")->trigger();
        QVERIFY(f_.dialogs->errors.isEmpty());
        const std::string written = contentOf(folder().filePath(QStringLiteral("loop.olashow")));
        QCOMPARE(written, expectedShow(1));
        QVERIFY(written.starts_with("OLA Show\n1 255,0,128,0,"));
        // The undo entry still names the last cell input, so the export adds no undo step of its
        // own.
        QCOMPARE(f_.child<QAction>("Rckgngig1")->text().remove('&'),
                 QString::fromUtf8("Rückgängig: Eingabe"));
    }

    // The fake frame sink factory lets the preview open without real output; the universe set in
    // its DMX panel, 5, is the one written, and a name ending in .txt is kept as given.
    void theShowPlaysOnTheUniverseOfTheDmxPanel() {
        auto sink = std::make_shared<SinkLog>();
        f_.form->setFrameSinkFactory([sink] { return std::make_unique<FakeFrameSink>(sink); });
        f_.child<QAction>("Vorschau1")->trigger();
        auto* output = f_.preview()->findChild<DmxOutputPanel*>();
        QVERIFY(output);
        output->universeField->setValue(5);
        f_.dialogs->exportName = folder().filePath(QStringLiteral("show.txt"));
        f_.child<QAction>("AlsOLAShowexportieren1")->trigger();
        QCOMPARE(contentOf(folder().filePath(QStringLiteral("show.txt"))), expectedShow(5));
    }

    void aShowTooLargeIsRefusedWithAMessage() {
        // Three steps of three channels cannot get there; 1000 steps of long fades do.
        f_.child<SpinControl>("UpDown2")->setPosition(504);
        // 1000 rows of 504 channel columns, each with dim 65535, push the size past the limit; the
        // refusal arrives as an information, not an error, and no file appears.
        f_.child<SpinControl>("UpDown1")->setPosition(1000);
        for (int row = 1; row <= 1000; ++row) {
            f_.put(2, row, "65535");
            // Two channels 250 apart are lit in each row, so neighbouring steps differ.
            f_.put(3 + row % 504, row, "255");
            f_.put(3 + (row + 250) % 504, row, "255");
        }
        f_.dialogs->exportName = folder().filePath(QStringLiteral("long.olashow"));
        f_.child<QAction>("AlsOLAShowexportieren1")->trigger();
        QVERIFY(f_.dialogs->errors.isEmpty());
        QCOMPARE(f_.dialogs->informations,
                 QStringList{QString::fromUtf8(
                     "Die Show wäre größer als 1 GB und wurde nicht exportiert. Kürzere "
                     "Dimmzeiten machen sie kleiner.")});
        QVERIFY(QDir(folder().path()).isEmpty());
    }

    // A reset exportName stands for a cancelled file dialog: no error and no file.
    void aCancelledExportWritesNothing() {
        f_.dialogs->exportName.reset();
        f_.child<QAction>("AlsOLAShowexportieren1")->trigger();
        QVERIFY(f_.dialogs->errors.isEmpty());
        QVERIFY(QDir(folder().path()).isEmpty());
    }

    // First a path inside a folder that does not exist, then a folder in place of the file; each
    // gives its own message, neither leaves a file, and the document keeps its three steps.
    void aFailedExportShowsTheFileErrorAndLeavesTheFile() {
        f_.dialogs->exportName = folder().filePath(QStringLiteral("nowhere/x.olashow"));
        f_.child<QAction>("AlsOLAShowexportieren1")->trigger();
        QCOMPARE(f_.dialogs->errors, QStringList{QString::fromUtf8("Ungültiger Dateiname.")});

        QVERIFY(QDir(folder().path()).mkdir(QStringLiteral("sub.olashow")));
        f_.dialogs->exportName = folder().filePath(QStringLiteral("sub.olashow"));
        f_.child<QAction>("AlsOLAShowexportieren1")->trigger();
        QCOMPARE(f_.dialogs->errors.last(), QStringLiteral("Dateizugriff verweigert."));
        QVERIFY(QDir(folder().filePath(QStringLiteral("sub.olashow"))).isEmpty());
        QCOMPARE(f_.form->document().steps(), 3);
    }
};

QTEST_MAIN(ShowExportTest)
#include "show_export_test.moc"
