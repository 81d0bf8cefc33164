/*
 * Tests how the main window loads, saves and uses the patch. Saving writes "<name>.varolux.json"
 * beside the animation, and loading reads that file back as one undo step. The file also covers
 * session restore, "Farbe setzen …", and chase and colour sweep over fixtures. Each test gets a
 * fresh window from init and has it destroyed in cleanup. saveAs and load set the fake dialog's
 * answer before triggering the menu action, so the window receives a path inside the temporary
 * folder without any real dialog.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "app/panels/chase_panel.h"
#include "app/panels/colour_sweep_panel.h"
#include "file/show_file.h"
#include "file_test_support.h"
#include "form_fixture.h"
#include "table/step_limits.h"

namespace {

Fixture rgbPar(std::string name, int start) {
    // A three-channel red, green, blue fixture, so a start of s covers channels s to s+2.
    Fixture fixture;
    fixture.name = std::move(name);
    fixture.start = start;
    fixture.manufacturer = "Generic";
    fixture.model = "Generic RGB";
    fixture.mode = "RGB";
    fixture.channels = {{ChannelRole::Red, {}}, {ChannelRole::Green, {}}, {ChannelRole::Blue, {}}};
    return fixture;
}

// Par 1 covers channels 1–3 and Par 2 covers 4–6, filling the six channels of fillSixChannels with
// no gap.
Patch twoPars() { return Patch({rgbPar("Par 1", 1), rgbPar("Par 2", 4)}); }

void writeText(const QString& path, const std::string& text) {
    // Binary and truncating, so the file holds exactly the given bytes even where a saved show
    // file was there before.
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

// The patch as the window loads, saves, keeps and uses it: the show file beside the animation,
// "Farbe setzen …" and the patterns over fixtures.
class FixtureWindowTest : public QObject {
    Q_OBJECT

    FormFixture f_;
    QTemporaryDir folder_;

    [[nodiscard]] QString path(const char* name) const {
        // A file name inside the per-test temporary folder.
        return folder_.filePath(QLatin1String(name));
    }
    // Actions are found by object name, as the window's menus and popup name them.
    void trigger(const char* name) { f_.child<QAction>(name)->trigger(); }
    void saveAs(const char* name) {
        f_.dialogs->saveName = path(name);
        trigger("Speichern1");
    }
    void load(const char* name) {
        f_.dialogs->openName = path(name);
        trigger("Laden1");
    }
    // Four steps of six channels, each cell its own value.
    void fillSixChannels() {
        // Cell value is r*10 plus the column index. For example, channel 5 in step 2 sits in
        // column kFirstChannelCol+4 and holds 20+kFirstChannelCol+4, so any changed cell stands
        // out.
        StepDocument& document = f_.form->document();
        document.setSteps(4);
        document.setChannels(6);
        for (int r = 1; r <= 4; ++r)
            for (int c = kFirstChannelCol; c < kFirstChannelCol + 6; ++c)
                f_.put(c, r, std::to_string(r * 10 + c).c_str());
        document.refresh();
    }
    void selectBlock(int firstCol, int firstRow, int lastCol, int lastRow) {
        auto& model = f_.form->model();
        // The arguments count rows and columns from 1, as f_.put does, while model indexes count
        // from 0, hence the minus ones.
        f_.grid()->selectionModel()->select(QItemSelection(model.index(firstRow - 1, firstCol - 1),
                                                           model.index(lastRow - 1, lastCol - 1)),
                                            QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current cell to the block's corner without replacing the selection
        // just made.
        f_.grid()->selectionModel()->setCurrentIndex(model.index(firstRow - 1, firstCol - 1),
                                                     QItemSelectionModel::NoUpdate);
    }
    [[nodiscard]] QString undoText() const {
        // Mnemonic ampersands are dropped so the text compares to a plain "Rückgängig: …".
        return f_.child<QAction>("Rckgngig1")->text().remove('&');
    }

private slots:
    void init() {
        f_.create();
        f_.shown();
    }
    void cleanup() { f_.destroy(); }

    // First, so that the session it leaves is the newest one this process has ended.
    void restoredSessionBringsThePatchBack() {
        f_.form->document().setPatch(twoPars());
        fillSixChannels();
        // Closing the window ends the session that the next window may restore.
        f_.form->close();
        f_.create();
        f_.shown();
        // The Datei menu is told it is about to show, as it would be when opened, before the
        // restore entry is checked.
        emit f_.child<QMenu>("Datei1")->aboutToShow();
        QVERIFY(f_.child<QAction>("LetzteSitzungwiederherstellen1")->isEnabled());
        trigger("LetzteSitzungwiederherstellen1");
        QVERIFY(f_.form->document().patch() == twoPars());
        QCOMPARE(f_.form->document().channels(), 6);
        // A single undo empties the patch again, so the restore is one undo step.
        trigger("Rckgngig1");
        QVERIFY(f_.form->document().patch().empty());
    }

    void saveWritesTheShowFileAndLoadBringsItBackAsOneStep() {
        fillSixChannels();
        // Saved without a patch or music, as the reference for the animation bytes.
        saveAs("plain.dmx");
        f_.form->document().setPatch(twoPars());
        f_.form->document().setMusic(path("Lied.ogg").toStdString());
        saveAs("Show.dmx");
        // The show file takes the animation's base name.
        QVERIFY(QFileInfo::exists(path("Show.varolux.json")));
        // The animation file is byte-equal to the one saved without a patch, so patch and music go
        // into the show file only.
        QCOMPARE(readBytes(path("Show.dmx").toStdString()),
                 readBytes(path("plain.dmx").toStdString()));

        // A fresh window, so the load cannot reuse state left in the document.
        f_.create();
        f_.shown();
        load("Show.dmx");
        // A complete show file loads without any box.
        QVERIFY(f_.dialogs->informations.isEmpty());
        QCOMPARE(f_.form->document().channels(), 6);
        QVERIFY(f_.form->document().patch() == twoPars());
        QCOMPARE(QString::fromStdString(f_.form->document().music()), path("Lied.ogg"));
        QCOMPARE(undoText(), QStringLiteral("Rückgängig: laden"));

        // A fixture over channels the animation leaves dark stays in sight after a load.
        Patch patch = twoPars();
        // Par 3 covers channels 10–12, beyond the six channels of the animation.
        patch = Patch({patch.fixtures()[0], patch.fixtures()[1], rgbPar("Par 3", 10)});
        f_.form->document().setPatch(patch);
        saveAs("Show.dmx");
        f_.create();
        f_.shown();
        load("Show.dmx");
        // The document grows to 12 channels, so Par 3's channels are in the grid after the load.
        QCOMPARE(f_.form->document().channels(), 12);
        // The animation file still equals plain.dmx, so the twelve channels come from the patch at
        // load and not from the file.
        QCOMPARE(readBytes(path("Show.dmx").toStdString()),
                 readBytes(path("plain.dmx").toStdString()));
        QCOMPARE(undoText(), QStringLiteral("Rückgängig: laden"));
        // Undoing the load returns to the fresh window's state: no patch and kInitialChannels.
        trigger("Rckgngig1");
        QVERIFY(f_.form->document().patch().empty());
        QCOMPARE(f_.form->document().channels(), kInitialChannels);
    }

    void loadWithoutAShowFileDropsThePatchAndSaysNothing() {
        fillSixChannels();
        saveAs("plain.dmx");
        // Leaves an animation with no show file beside it.
        QFile::remove(path("plain.varolux.json"));
        f_.form->document().setPatch(twoPars());
        // The patch set before the load does not survive a load that finds no show file.
        load("plain.dmx");
        QVERIFY(f_.form->document().patch().empty());
        QVERIFY(f_.dialogs->informations.isEmpty());
        // A save with no patch writes an empty list, so that an old patch does not come back.
        saveAs("plain.dmx");
        // A show file exists after the save even with no fixtures, and it holds an empty patch.
        const auto written = loadShowFile(path("plain.dmx").toStdString());
        QVERIFY(written.has_value());
        QVERIFY(written->setup.patch.empty());
    }

    void brokenShowFileIsOneBoxThatNamesItAndTheAnimationLoads_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fixturesKept");
        QTest::addColumn<QString>("named");
        // Cut-off JSON, so no fixture is kept and the box names the parse failure.
        QTest::newRow("not JSON") << QStringLiteral("{\"varolux\": 1, \"fixtures\": [") << 0
                                  << QStringLiteral("kein gültiges JSON");
        // Par 1 covers 1–3, so Par 2 starting at 2 clashes on 2–3. Par 3 is also refused, which
        // leaves only Par 1.
        QTest::newRow("overlap")
            << QString::fromUtf8(R"({"varolux": 1, "fixtures": [
                {"name": "Par 1", "start": 1, "channels": ["red", "green", "blue"]},
                {"name": "Par 2", "start": 2, "channels": ["red", "green", "blue"]},
                {"name": "Par 3", "start": 500, "channels": ["red", "green", "blue", "white", "uv", "amber"]}]})")
            << 1
            << QString::fromUtf8(
                   "„Par 2“ wurde weggelassen: Die Kanäle 2–3 sind schon von „Par 1“ belegt.");
    }
    void brokenShowFileIsOneBoxThatNamesItAndTheAnimationLoads() {
        QFETCH(QString, text);
        QFETCH(int, fixturesKept);
        QFETCH(QString, named);
        fillSixChannels();
        saveAs("Show.dmx");
        // Overwrites the show file that the save just wrote.
        writeText(path("Show.varolux.json"), text.toStdString());
        f_.create();
        f_.shown();
        load("Show.dmx");
        // All problems of the show file are reported in one information box.
        QCOMPARE(f_.dialogs->informations.size(), 1);
        const QString box = f_.dialogs->informations.front();
        QVERIFY2(box.contains(QString::fromUtf8("„Show.varolux.json“")), qPrintable(box));
        QVERIFY2(box.contains(named), qPrintable(box));
        // Where Par 1 is kept, the same box also names why Par 3 was left out.
        if (fixturesKept == 1)
            QVERIFY2(
                box.contains(QString::fromUtf8("„Par 3“ wurde weggelassen: „Par 3“ passt nicht")),
                qPrintable(box));
        // No error box: a broken show file does not stop the animation from loading.
        QVERIFY(f_.dialogs->errors.isEmpty());
        QCOMPARE(f_.form->document().channels(), 6);
        QCOMPARE(f_.form->document().patch().size(), fixturesKept);
    }

    void fixturesMenuComesAfterSchrittAndHoldsFarbeSetzen() {
        const QList<QAction*> entries = f_.form->menuBar()->actions();
        QStringList titles;
        for (const QAction* entry : entries) titles << entry->text();
        const auto at = titles.indexOf(QString::fromUtf8("&Geräte"));
        // Greater than 0, so that titles[at - 1] exists.
        QVERIFY2(at > 0, qPrintable(titles.join(' ')));
        QCOMPARE(titles[at - 1], QStringLiteral("&Schritt"));
        QCOMPARE(titles[at + 1], QStringLiteral("&Musik"));
        QCOMPARE(titles[at + 2], QStringLiteral("&Ansicht"));
        auto* menu = f_.child<QMenu>("Geraete1");
        QCOMPARE(entries[at]->menu(), menu);
        // Exactly one menu of that name, so the menu is not built twice.
        QCOMPARE(f_.form->menuBar()->findChildren<QMenu*>(QStringLiteral("Geraete1")).size(), 1);
        QVERIFY(menu->actions().contains(f_.child<QAction>("Farbesetzen1")));
        QCOMPARE(f_.child<QAction>("Farbesetzen1")->text(), QString::fromUtf8("&Farbe setzen …"));
        // The grid's popup menu carries its own entry, Farbesetzen2, for the same command.
        QVERIFY(
            f_.child<QMenu>("popup_liste")->actions().contains(f_.child<QAction>("Farbesetzen2")));
    }

    void farbeSetzenColoursTheFixturesOfTheBlockInItsSteps_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("menu") << QStringLiteral("Farbesetzen1");
        QTest::newRow("grid menu") << QStringLiteral("Farbesetzen2");
    }
    void farbeSetzenColoursTheFixturesOfTheBlockInItsSteps() {
        QFETCH(QString, entry);
        fillSixChannels();
        f_.form->document().setPatch(twoPars());
        // Channel 5 (Par 2's green) in steps 2 and 3.
        selectBlock(kFirstChannelCol + 4, 2, kFirstChannelCol + 4, 3);
        f_.dialogs->colour = Rgb{255, 0, 0};
        trigger(qPrintable(entry));
        QCOMPARE(f_.dialogs->colourStarts.size(), size_t(1));
        // The colour dialog starts from Par 2's channels 4–6 in step 2, the first selected step.
        // Each value is 20 plus its column.
        QCOMPARE(f_.dialogs->colourStarts.front(), (Rgb{26, 27, 28}));
        for (int r = 1; r <= 4; ++r) {
            const bool coloured = r == 2 || r == 3;
            for (int c = 0; c < 6; ++c) {
                const int col = kFirstChannelCol + c;
                // Channels 4–6 (c from 3) are Par 2. In steps 2 and 3 they become red 255, green 0
                // and blue 0, and every other cell keeps its fill value, Par 1 included.
                const std::string expected =
                    c >= 3 && coloured ? (c == 3 ? "255" : "0") : std::to_string(r * 10 + col);
                QCOMPARE(f_.cell(col, r), expected);
            }
        }
        QCOMPARE(undoText(), QStringLiteral("Rückgängig: Farbe setzen"));
        trigger("Rckgngig1");
        // A single undo brings back Par 2's red in step 2.
        QCOMPARE(f_.cell(kFirstChannelCol + 3, 2), std::to_string(20 + kFirstChannelCol + 3));
    }

    void farbeSetzenWithoutAFixtureSaysSoAndAsksNothing() {
        fillSixChannels();
        // Channels 1–3 in steps 1–2, with no patch set.
        selectBlock(kFirstChannelCol, 1, kFirstChannelCol + 2, 2);
        f_.dialogs->colour = Rgb{255, 0, 0};
        trigger("Farbesetzen1");
        QCOMPARE(f_.dialogs->informations,
                 QStringList{QString::fromUtf8("Im markierten Bereich liegt kein Gerät.")});
        // The colour dialog is never asked and the cells stay as filled.
        QVERIFY(f_.dialogs->colourStarts.empty());
        QCOMPARE(f_.cell(kFirstChannelCol, 1), std::to_string(10 + kFirstChannelCol));
    }

    void panelsOfferFixturesWhileAPatchExists() {
        auto* chase = f_.child<ChasePanel>("ChasePageControl");
        auto* sweep = f_.child<ColourSweepPanel>("SweepPageControl");
        trigger("Lauflicht1");
        // Positions are taken before the choice appears, to show that it moves nothing.
        const QRect generatePlace = chase->generateButton->geometry();
        const QRect firstPlace = chase->firstChannel.field->geometry();
        QVERIFY(!chase->overFixturesButton->isVisible());
        f_.form->document().setPatch(twoPars());
        QVERIFY(chase->overFixturesButton->isVisible());
        QVERIFY(chase->overChannelsButton->isChecked());
        QCOMPARE(chase->overFixturesButton->text(), QString::fromUtf8("über Geräte"));
        QCOMPARE(chase->overChannelsButton->text(), QString::fromUtf8("über Kanäle"));
        QCOMPARE(chase->generateButton->geometry(), generatePlace);
        QCOMPARE(chase->firstChannel.field->geometry(), firstPlace);
        // Each choice lies inside the panel and overlaps no visible direct child of the page
        // except the title label.
        for (QWidget* choice : {chase->overChannelsButton, chase->overFixturesButton}) {
            QVERIFY(chase->rect().contains(choice->mapTo(chase, choice->rect().bottomRight())));
            for (QWidget* other : chase->page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other == choice || other == chase->titleLabel) continue;
                QVERIFY2(!other->isVisible() || !other->geometry().intersects(choice->geometry()),
                         qPrintable(other->objectName()));
            }
        }
        // On the keyboard the choice comes after the settings, before "Verlauf erzeugen".
        const auto nextByTab = [chase](QWidget* widget) {
            // Skips widgets without tab focus or hidden within the panel. The loop runs until it
            // finds one that has both.
            do {
                widget = widget->nextInFocusChain();
            } while (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(chase));
            return widget;
        };
        QCOMPARE(nextByTab(chase->directionChoice), chase->overChannelsButton);
        QCOMPARE(nextByTab(chase->overChannelsButton), chase->overFixturesButton);
        QCOMPARE(nextByTab(chase->overFixturesButton), chase->generateButton);
        chase->overFixturesButton->setChecked(true);
        // Running over fixtures disables the first-channel field.
        QVERIFY(!chase->firstChannel.field->isEnabled());
        // Undoing setPatch removes the patch, which hides the choice, resets it to channels and
        // enables the field again.
        trigger("Rckgngig1");
        QVERIFY(!chase->overFixturesButton->isVisible());
        QVERIFY(!chase->overFixtures());
        QVERIFY(chase->firstChannel.field->isEnabled());
        f_.form->document().setPatch(twoPars());
        // isVisibleTo, because the sweep page is not the one on show.
        QVERIFY(sweep->overFixturesButton->isVisibleTo(sweep));
    }

    void chaseAndSweepRunOverTheFixtures() {
        f_.form->document().setPatch(twoPars());
        auto* chase = f_.child<ChasePanel>("ChasePageControl");
        trigger("Lauflicht1");
        chase->overFixturesButton->setChecked(true);
        // Width 5 over two fixtures is adjusted to 2, with a box saying so.
        FormFixture::retype(chase->width.field, QStringLiteral("5"));
        QTest::mouseClick(chase->generateButton, Qt::LeftButton);
        QCOMPARE(f_.dialogs->informations,
                 QStringList{QStringLiteral("Achtung: Breite wurde angepasst")});
        QCOMPARE(chase->width.spin->position(), 2);
        StepDocument& document = f_.form->document();
        QCOMPARE(document.steps(), 2);
        // Six channels: the two pars' three each.
        QCOMPARE(document.channels(), 6);
        f_.dialogs->informations.clear();
        trigger("Lauflicht1");
        FormFixture::retype(chase->width.field, QStringLiteral("1"));
        QTest::mouseClick(chase->generateButton, Qt::LeftButton);
        QCOMPARE(document.steps(), 2);
        // Width 1, step 1: Par 1 at full on all three channels and Par 2 dark. Step 2 lights Par
        // 2.
        const std::vector<std::string> firstStep = {"255", "255", "255", "0", "0", "0"};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(f_.cell(kFirstChannelCol + c, 1), firstStep[std::size_t(c)]);
        QCOMPARE(f_.cell(kFirstChannelCol + 3, 2), std::string("255"));
        QCOMPARE(undoText(), QStringLiteral("Rückgängig: Lauflicht"));

        auto* sweep = f_.child<ColourSweepPanel>("SweepPageControl");
        trigger("Farbverlauf1");
        sweep->overFixturesButton->setChecked(true);
        // With offset 120 the sweep takes 12 steps and starts with Par 1 red and Par 2 green.
        FormFixture::retype(sweep->offset.field, QStringLiteral("120"));
        QTest::mouseClick(sweep->generateButton, Qt::LeftButton);
        QVERIFY(f_.dialogs->informations.isEmpty());
        QCOMPARE(document.steps(), 12);
        const std::vector<std::string> red_green = {"255", "0", "0", "0", "255", "0"};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(f_.cell(kFirstChannelCol + c, 1), red_green[std::size_t(c)]);
        QCOMPARE(undoText(), QStringLiteral("Rückgängig: Farbverlauf"));
    }
};

QTEST_MAIN(FixtureWindowTest)
#include "fixture_window_test.moc"
