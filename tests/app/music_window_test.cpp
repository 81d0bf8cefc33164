/*
 * Tests the music feature of the main window. It covers the menu's place and entries, loading and
 * removing music as undo steps, one warning for a bad file, and placing steps on a tempo or on
 * found beats. It also covers lights staying with the music during a long run, taps moving step
 * boundaries, and the waveform's accessible text. Music is read in the background and announced by
 * workDone, so tests wait on a QSignalSpy made before the trigger. The preview and the player read
 * the test's now_ clock, so time only moves when a test advances it.
 */
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cmath>

#include "app/common/music_state.h"
#include "app/common/play_position.h"
#include "app/edit_names.h"
#include "app/music_feature.h"
#include "app/preview/music_bar.h"
#include "app/preview/waveform_view.h"
#include "audio/music_player.h"
#include "form_fixture.h"
#include "table/edit_history.h"
#include "table/playback.h"
#include "table/step_limits.h"
#include "table/value_rules.h"
#include "test_music.h"

namespace {

// Upper bound in milliseconds for background reading of music.
constexpr int kWaitMillis = 10000;
// One frame of 25 ms plus a tiny margin, so a difference of exactly one frame still passes despite
// floating rounding.
constexpr double kOneFrame = 0.025 + 1e-9;
// Holds are stored in tenths of a second, so a placed start can miss its target by up to half a
// tenth, 0.05 s.
constexpr double kHalfTenth = 0.05 + 1e-9;

// Lists the texts of the non-separator entries with their '&' removed.
QStringList menuTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions)
        if (!action->isSeparator()) texts << action->text().remove(u'&');
    return texts;
}

}  // namespace

class MusicWindowTest : public QObject {
    Q_OBJECT

private:
    FormFixture f_;
    // Holds the generated wave files for the whole test case.
    QTemporaryDir folder_;
    // The test clock in milliseconds; init resets it before each test.
    std::int64_t now_ = 1'000'000;

    MusicFeature& feature() const {
        auto* found = f_.form->findChild<MusicFeature*>(QStringLiteral("MusicFeature"));
        // Stops the whole test run if the window has no music feature.
        if (!found) qFatal("no MusicFeature");
        return *found;
    }
    MusicState& music() const { return *f_.form->findChild<MusicState*>(); }
    QString wav(const char* name, double seconds) const {
        const QString path = folder_.filePath(QString::fromLatin1(name));
        // A file is only written if it does not yet exist, so repeated calls with the same name
        // reuse the first call's file and length.
        if (!QFileInfo::exists(path))
            test_music::writeWav(path, test_music::toneInSilence(0.5, seconds - 0.5, seconds));
        return path;
    }
    // Loads the music as a user does and waits until it is read.
    bool loadMusic(const QString& path) {
        // The spy is made before the trigger, so a fast workDone signal cannot be missed.
        QSignalSpy done(&feature(), &MusicFeature::workDone);
        f_.dialogs->musicName = path;
        feature().loadMusicAction->trigger();
        // Returns false when reading does not finish within kWaitMillis.
        return done.wait(kWaitMillis);
    }
    // Steps 1 ... n with the given hold time in tenths and no dim.
    void steps(int count, int hold) {
        // The first spin control sets the step count before the cells are written.
        f_.child<SpinControl>("UpDown1")->setPosition(count);
        for (int step = 1; step <= count; ++step) {
            f_.put(kHoldCol, step, std::to_string(hold).c_str());
            f_.put(kDimCol, step, "0");
        }
        // Clears the history, so these edits are not undo steps and undoName only sees the action
        // under test.
        f_.form->document().clearHistory();
    }
    PreviewWindow& preview() {
        PreviewWindow& shown = f_.openPreviewByMenu();
        // The preview reads time from now_, so a frame only advances when the test moves the
        // clock.
        shown.setClock([this] { return now_; });
        return shown;
    }
    // The music goes on the test's clock, whatever the machine's sound.
    void musicOnTheTestClock() {
        // The player is silenced and put on the same clock, so its position depends on now_ rather
        // than on real sound output.
        feature().player().silence();
        feature().player().setClock([this] { return now_; });
    }
    static bool nextFrame(PreviewWindow& shown) {
        QSignalSpy frame(&shown, &PreviewWindow::shownValuesChanged);
        // Waits up to a second for the preview to show new values once.
        return frame.wait(1000);
    }
    // Where each step starts, in seconds.
    std::vector<double> stepStarts() const {
        const StepDocument& document = f_.form->document();
        const Playback played(document.table(), document.steps(), 0, 1);
        std::vector<double> starts;
        for (int step = 1; step <= document.steps(); ++step)
            starts.push_back(double(played.fileStart(step)) / 1000);
        return starts;
    }
    QString undoName() const {
        const EditStep* next = f_.form->document().nextUndo();
        // Empty when nothing is left to undo.
        return next ? editName(next->kind) : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        // Registers the decoded music type, so queued signals carrying it can be delivered and
        // recorded.
        qRegisterMetaType<std::shared_ptr<const DecodedMusic>>();
    }
    void init() {
        QLocale::setDefault(QLocale::c());
        f_.create();
        now_ = 1'000'000;
    }
    void cleanup() { f_.destroy(); }

    void theMenuComesBeforeAnsichtWithItsFourEntries() {
        const QStringList menus = menuTexts(f_.form->menuBar()->actions());
        const qsizetype at = menus.indexOf(QStringLiteral("Musik"));
        QVERIFY(at > menus.indexOf(QStringLiteral("Schritt")));
        QCOMPARE(menus.at(at + 1), QStringLiteral("Ansicht"));
        // The music menu is a separate object inside the feature, found by its object name.
        QCOMPARE(feature().musicMenu->objectName(), QStringLiteral("Musik1"));
        QCOMPARE(menuTexts(feature().musicMenu->actions()),
                 QStringList({QString::fromUtf8("Musik laden …"), QStringLiteral("Musik entfernen"),
                              QStringLiteral("Takt erkennen"),
                              QString::fromUtf8("Schritte auf den Takt …")}));
        // Removing is disabled while no music is loaded.
        QVERIFY(!feature().removeMusicAction->isEnabled());
    }

    void loadingAndRemovingAreUndoSteps() {
        const QString path = wav("lied.wav", 3.0);
        QVERIFY(loadMusic(path));
        QCOMPARE(music().name(), QStringLiteral("lied.wav"));
        QVERIFY(std::abs(music().lengthSeconds() - 3.0) < 0.01);
        QVERIFY(!music().peaks().values.empty());
        QCOMPARE(music().transport(), static_cast<MusicTransport*>(&feature()));
        // The load is the undo step just made.
        QCOMPARE(undoName(), QString::fromUtf8("Musik ändern"));
        feature().removeMusicAction->trigger();
        QVERIFY(!music().hasMusic());
        // Removing the music also takes the transport away from the shared music state.
        QCOMPARE(music().transport(), nullptr);
        QSignalSpy done(&feature(), &MusicFeature::workDone);
        f_.form->document().undo();
        // Undoing the removal reads the file again in the background, hence the wait.
        QVERIFY(done.wait(kWaitMillis));
        QCOMPARE(music().name(), QStringLiteral("lied.wav"));
        // The second undo undoes the load. It takes effect at once, and the document is left
        // without a music path.
        f_.form->document().undo();
        QVERIFY(!music().hasMusic());
        QVERIFY(f_.form->document().music().empty());
        QVERIFY(f_.dialogs->errors.isEmpty());
    }

    void aMissingOrBrokenFileWarnsOnceAndLeavesNoMusic_data() {
        QTest::addColumn<bool>("broken");
        QTest::newRow("missing") << false;
        QTest::newRow("broken") << true;
    }
    void aMissingOrBrokenFileWarnsOnceAndLeavesNoMusic() {
        QFETCH(bool, broken);
        const QString path = folder_.filePath(QStringLiteral("weg.mp3"));
        // Removed first, so the missing row really has no file and the broken row writes a new
        // one.
        QFile::remove(path);
        if (broken) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is no music, only text that calls itself mp3");
        }
        QSignalSpy done(&feature(), &MusicFeature::workDone);
        f_.form->document().setMusic(path.toStdString());
        // Only the broken file reaches background reading; the missing one is reported without
        // waiting for workDone.
        if (broken) QVERIFY(done.wait(kWaitMillis));
        QCOMPARE(f_.dialogs->errors.size(), 1);
        QVERIFY(f_.dialogs->errors.first().contains(path));
        QVERIFY(!music().hasMusic());
        QCOMPARE(music().transport(), nullptr);
        // A progress of -1 stands for no reading in progress.
        QCOMPARE(music().progress(), -1);
    }

    void stepsGoOnATempoAskedForWithoutMusic() {
        // 200 steps of 0.3 s each, with no music loaded, so the tempo has to be asked for.
        steps(200, 3);
        f_.dialogs->onBeat = OnBeatChoice{1, 25, 128.0};
        feature().stepsOnBeatAction->trigger();
        QVERIFY(f_.dialogs->tempoAsked);
        QCOMPARE(undoName(), QStringLiteral("Auf den Takt"));
        const std::vector<double> starts = stepStarts();
        // Step k + 1 should start at k × 60 / 128 s. For k = 2 that is 0.9375 s, and the stored
        // 0.9 s is within half a tenth.
        for (std::size_t k = 0; k < starts.size(); ++k)
            QVERIFY2(std::abs(starts[k] - double(k) * 60 / 128) <= kHalfTenth,
                     qPrintable(QString::number(k)));
        f_.form->document().undo();
        // Undo brings back the old hold of 3 tenths.
        QCOMPARE(f_.cell(kHoldCol, 7), std::string("3"));
    }

    void stepsGoOnTheFoundBeatsOfTheSelectedSteps() {
        // Ten steps of 0.3 s start at 0, 0.3, 0.6 and so on. The found beats are 0.5 s apart from
        // 0.3 s.
        steps(10, 3);
        music().setBeats(120, {0.3, 0.8, 1.3, 1.8, 2.3, 2.8, 3.3, 3.8});
        // Steps 3 ... 6 selected: step 3 starts at 0.6 s, the nearest beat is 0.8 s.
        f_.grid()->selectionModel()->select(
            QItemSelection(f_.form->model().index(2, 0), f_.form->model().index(5, 3)),
            QItemSelectionModel::ClearAndSelect);
        // Leaves the dialog's tempo at 0, because with found beats the tempo must not be asked
        // for.
        f_.dialogs->onBeat = OnBeatChoice{2, 0, 0};
        feature().stepsOnBeatAction->trigger();
        QVERIFY(!f_.dialogs->tempoAsked);
        const std::vector<double> starts = stepStarts();
        // Steps 1 to 3 keep their starts, and steps 4, 5 and 6 start at 1.8, 2.8 and 3.8. Step 6
        // also lasts 1.0 s, and steps 7 and 8 keep their 0.3 s, so they start at 4.8 and 5.1.
        const double expected[] = {0.0, 0.3, 0.6, 1.8, 2.8, 3.8, 4.8, 5.1};
        for (std::size_t k = 0; k < std::size(expected); ++k)
            QVERIFY2(std::abs(starts[k] - expected[k]) < 1e-9, qPrintable(QString::number(k)));
    }

    void theLightsFollowTheMusicAfterALongRun_data() {
        QTest::addColumn<int>("tempo");
        QTest::addColumn<int>("offset");
        QTest::newRow("as written") << 100 << 0;
        // The tempo and the offset in milliseconds that the preview uses for the run.
        QTest::newRow("faster, lights ahead") << 150 << 120;
        QTest::newRow("slower, lights behind") << 50 << -300;
    }
    void theLightsFollowTheMusicAfterALongRun() {
        QFETCH(int, tempo);
        QFETCH(int, offset);
        f_.shown();
        // Seven steps of 0.7 s give a loop of 4.9 s.
        steps(7, 7);
        QVERIFY(loadMusic(wav("lang.wav", 3.0)));
        musicOnTheTestClock();
        PreviewWindow& shown = preview();
        QVERIFY(shown.musicBar && shown.musicBar->isVisible());
        // With the player silenced, the bar reports that there is no sound output.
        QCOMPARE(shown.musicBar->statusLabel->text(), QStringLiteral("Keine Tonausgabe"));
        shown.tempoField->setValue(tempo);
        shown.musicBar->offsetField->setValue(offset);
        const PlayPosition& position = *f_.form->findChild<PlayPosition*>();
        shown.playButton->click();
        const std::int64_t end = now_ + 300'000;
        while (now_ < end) {
            // Advances 300 s of test time in uneven 7.013 s steps and waits for a frame after
            // each.
            now_ += 7'013;
            QVERIFY(nextFrame(shown));
        }
        const double heard = feature().player().position();
        // The expected light position is the heard position plus the offset, wrapped into the 4.9
        // s loop. For example, 2.2 s gives step int(2.2 / 0.7) + 1 = 4.
        const double lights = std::fmod(heard + offset / 1000.0, 4.9);
        QVERIFY(position.playing());
        QVERIFY2(std::abs(position.seconds() - lights) <= kOneFrame,
                 qPrintable(QStringLiteral("%1 against %2").arg(position.seconds()).arg(lights)));
        QCOMPARE(shown.shownStep(), int(lights / 0.7) + 1);
        // The second click stops both the lights and the music.
        shown.playButton->click();
        QVERIFY(!position.playing());
        QVERIFY(!feature().player().playing());
    }

    void tapsPutTheBoundariesOnThemAsOneUndoStep() {
        f_.shown();
        // Eight steps of 2.0 s, with step 2 given a dim of 0.3 s.
        steps(8, 20);
        f_.put(kDimCol, 2, "3");
        f_.form->document().clearHistory();
        QVERIFY(loadMusic(wav("takt.wav", 3.0)));
        musicOnTheTestClock();
        // The history is cleared again after loading, so one undo later has to remove all the
        // taps.
        f_.form->document().clearHistory();
        music().setBeats(120, {0.4, 0.9, 1.4, 1.9, 2.4, 2.9, 4.0});
        PreviewWindow& shown = preview();
        QVERIFY(QTest::qWaitForWindowActive(&shown));
        shown.playButton->click();
        QCOMPARE(shown.playState(), PreviewWindow::PlayState::Playing);
        // The last tap with the button, the others with the key.
        const double taps[] = {0.437, 0.951, 1.402, 1.9, 2.333, 2.9};
        const std::int64_t start = now_;
        for (double tap : taps) {
            // Tap times are in seconds after the start of play; for example, 0.437 sets now_ to
            // start + 437.
            now_ = start + std::llround(tap * 1000);
            if (tap == taps[std::size(taps) - 1])
                shown.musicBar->tapButton->click();
            else
                QTest::keyClick(shown.playButton, Qt::Key_T);
        }
        shown.playButton->click();
        const std::vector<double> starts = stepStarts();
        for (std::size_t k = 0; k < std::size(taps); ++k)
            QVERIFY2(std::abs(starts[k + 1] - taps[k]) <= kHalfTenth,
                     qPrintable(QStringLiteral("%1 against %2").arg(starts[k + 1]).arg(taps[k])));
        // Step 2 runs from 0.4 s to 1.0 s and keeps its dim of 0.3 s.
        QCOMPARE(f_.cell(kDimCol, 2), std::string("3"));
        // Step 2 spans 0.6 s, and with the dim of 0.3 s kept, its hold becomes 3 tenths.
        QCOMPARE(f_.cell(kHoldCol, 2), std::string("3"));
        QCOMPARE(undoName(), QStringLiteral("Takt getippt"));
        // The taps moved the found beats near them to where they were heard.
        const std::vector<double> moved{0.437, 0.951, 1.402, 1.9, 2.333, 2.9, 4.0};
        QCOMPARE(music().beats().size(), moved.size());
        for (std::size_t k = 0; k < moved.size(); ++k)
            QVERIFY(std::abs(music().beats()[k] - moved[k]) < 1e-6);
        f_.form->document().undo();
        // The taps were the only undo step, so nothing is left to undo.
        QVERIFY(f_.form->document().nextUndo() == nullptr);
        // Step 3 is back at its old hold.
        QCOMPARE(f_.cell(kHoldCol, 3), std::string("20"));
    }

    void theWaveformIsAnImageNamedForTheMusic() {
        QVERIFY(loadMusic(wav("lied.wav", 3.0)));
        PreviewWindow& shown = preview();
        WaveformView* view = shown.musicBar->waveform;
        QAccessibleInterface* image = QAccessible::queryAccessibleInterface(view);
        QVERIFY(image);
        QCOMPARE(image->role(), QAccessible::Graphic);
        QCOMPARE(image->text(QAccessible::Name), QStringLiteral("Wellenform"));
        // The description gives the file name and its length, with a decimal comma.
        QCOMPARE(image->text(QAccessible::Description), QStringLiteral("lied.wav, 0:03,0"));
        // Tempo text also uses a decimal comma, although init sets the default locale to C.
        QCOMPARE(tempoText(128), QStringLiteral("128,0 BPM"));
    }
};

// Creates the application object and runs the private slots, with init and cleanup around each
// test.
QTEST_MAIN(MusicWindowTest)
#include "music_window_test.moc"
