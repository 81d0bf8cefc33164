/*
 * Tests the audio layer on music made while it runs. WAV files written by test_music into a
 * temporary folder go through MusicDecoder, and the decoded music feeds waveformPeaks. Click
 * tracks built in memory go straight to findBeats. MusicPlayer runs with a silent output and an
 * injected millisecond clock. readMusic turns the decoder's finished or failed signal into a
 * return value by running the event loop until one of them arrives. The shared pointer to
 * DecodedMusic is declared and registered as a metatype so that signal spies can record it and
 * hand it back.
 */
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "audio/beat_tracker.h"
#include "audio/music_decoder.h"
#include "audio/music_player.h"
#include "audio/waveform_peaks.h"
#include "test_music.h"

namespace {

// Ten seconds, enough for the decoder on a loaded machine; past it readMusic gives no music and
// "no answer" as the reason.
constexpr int kReadWaitMillis = 10000;

// The music the decoder reads from the file; none when it fails.
std::shared_ptr<const DecodedMusic> readMusic(const QString& path, QString* failure = nullptr) {
    MusicDecoder decoder;
    // The spies attach before read() starts, so an answer emitted at once is still caught;
    // argument 1 of failed carries the reason and argument 1 of finished the music.
    QSignalSpy finished(&decoder, &MusicDecoder::finished);
    QSignalSpy failed(&decoder, &MusicDecoder::failed);
    decoder.read(path);
    // qWaitFor runs the event loop, which the decoder's queued signals need in order to arrive; a
    // timeout only warns, and the checks below then return no music.
    if (!QTest::qWaitFor([&] { return !finished.isEmpty() || !failed.isEmpty(); }, kReadWaitMillis))
        qWarning("the decoder gave no answer");
    if (finished.isEmpty() && failed.isEmpty()) {
        if (failure) *failure = QStringLiteral("no answer");
        return nullptr;
    }
    // Failed is checked before finished, so when both spies recorded something the failure is what
    // counts.
    if (!failed.isEmpty()) {
        if (failure) *failure = failed.first().at(1).toString();
        return nullptr;
    }
    return finished.first().at(1).value<std::shared_ptr<const DecodedMusic>>();
}

}  // namespace

// The declaration lets QVariant hold the shared pointer and value<>() unwrap it; qRegisterMetaType
// in initTestCase also registers it at run time, which QSignalSpy needs to record the signal's
// arguments.
Q_DECLARE_METATYPE(std::shared_ptr<const DecodedMusic>)

class AudioTest : public QObject {
    Q_OBJECT

private:
    // Deleted with its contents when the test object goes; the tests write here under fixed names,
    // so a later test overwrites or reuses an earlier test's file.
    QTemporaryDir folder_;
    QString path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase() {
        qRegisterMetaType<std::shared_ptr<const DecodedMusic>>();
        QVERIFY(folder_.isValid());
    }

    void aToneInSilenceReadsWithItsLengthAndItsLoudParts() {
        const QString wav = path("ton.wav");
        QVERIFY(test_music::writeWav(wav, test_music::toneInSilence(1.0, 2.0, 3.0)));
        const auto music = readMusic(wav);
        QVERIFY(music);
        // The file holds 3 s at 44100 Hz, 132300 samples; 0.01 s leaves room for rounding the
        // length.
        QVERIFY(std::abs(music->seconds() - 3.0) < 0.01);
        // Windows of 0.1 s over 3 s give 30 peaks; the tone runs from 1 s to 2 s, which is windows
        // 10 to 19, where its amplitude 0.5 is the expected peak, while every silent window must
        // stay under 0.01.
        const WaveformPeaks peaks = waveformPeaks(*music, 0.1);
        QCOMPARE(peaks.values.size(), std::size_t(30));
        for (std::size_t i = 0; i < peaks.values.size(); ++i) {
            const bool loud = i >= 10 && i < 20;
            QVERIFY2(loud ? std::abs(peaks.values[i] - 0.5f) < 0.02f : peaks.values[i] < 0.01f,
                     qPrintable(QString::number(i)));
        }
    }

    // Every format Debian's Qt Multimedia reads, each made by sox from the same tone.
    void theUsualFormatsRead_data() {
        QTest::addColumn<QString>("suffix");
        // Each row is named by its suffix.
        for (const char* suffix : {"flac", "ogg", "mp3"}) QTest::newRow(suffix) << suffix;
    }
    void theUsualFormatsRead() {
        QFETCH(QString, suffix);
        const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
        if (sox.isEmpty()) QSKIP("sox makes the files; it is not installed");
        const QString wav = path("quelle.wav");
        QVERIFY(test_music::writeWav(wav, test_music::toneInSilence(0.5, 1.5, 2.0)));
        const QString made = path("lied.") + suffix;
        // sox picks the output format from the target file's suffix, and exit status 0 means it
        // wrote the file.
        QCOMPARE(QProcess::execute(sox, {wav, made}), 0);
        const auto music = readMusic(made);
        QVERIFY(music);
        // MP3 adds its encoder's delay and padding.
        QVERIFY2(std::abs(music->seconds() - 2.0) < 0.1,
                 qPrintable(QString::number(music->seconds())));
    }

    void aMissingOrBrokenFileFailsWithAReason_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        // The explicit length of 28 is needed because the bytes contain NULs, where construction
        // from a plain C string would stop; the content begins like a WAV header but carries no
        // audio.
        QTest::newRow("broken") << QByteArray("RIFF\x10\0\0\0WAVEnot music at all", 28);
    }
    void aMissingOrBrokenFileFailsWithAReason() {
        QFETCH(QByteArray, content);
        const QString file = path("kaputt.mp3");
        // Removing first keeps the "missing" row free of whatever an earlier row left there; the
        // suffix is .mp3 whatever the content.
        QFile::remove(file);
        if (!content.isEmpty()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        QString failure;
        QVERIFY(!readMusic(file, &failure));
        QVERIFY(!failure.isEmpty());
    }

    void aCancelledReadGivesNoMusic() {
        const QString wav = path("lang.wav");
        // A 60 s tone keeps the read busy long enough for cancel() to come while reading() is
        // still true.
        QVERIFY(test_music::writeWav(wav, test_music::toneInSilence(0, 60, 60)));
        MusicDecoder decoder;
        QSignalSpy finished(&decoder, &MusicDecoder::finished);
        QSignalSpy cancelled(&decoder, &MusicDecoder::cancelled);
        decoder.read(wav);
        QVERIFY(decoder.reading());
        decoder.cancel();
        // The count is checked without running the event loop, so cancel() must emit cancelled
        // before it returns.
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(!decoder.reading());
        // Gives any finished signal already queued 200 ms to arrive; none may.
        QTest::qWait(200);
        QVERIFY(finished.isEmpty());
    }

    void clickTracksGiveTheirTempoAndBeats_data() {
        QTest::addColumn<double>("bpm");
        QTest::addColumn<double>("firstBeat");
        QTest::newRow("120") << 120.0 << 0.25;
        // A beat on the music's first sample is a beat too.
        QTest::newRow("120 from the first sample") << 120.0 << 0.0;
        QTest::newRow("128") << 128.0 << 0.6;
    }
    void clickTracksGiveTheirTempoAndBeats() {
        QFETCH(double, bpm);
        QFETCH(double, firstBeat);
        // Half the usual rate, 22050 Hz, with the click track made at that same rate, so the beat
        // times depend on findBeats using the music's own sample rate.
        DecodedMusic music{test_music::kRate / 2, {}};
        music.samples = test_music::clickTrack(bpm, firstBeat, 30.0, music.sampleRate);
        // Never set, so the search runs to its end.
        const std::atomic<bool> cancel{false};
        int lastProgress = -1;
        const std::optional<FoundBeats> found = findBeats(
            music, [&](int percent) { lastProgress = percent; }, cancel);
        QVERIFY(found);
        // The last value passed to the progress callback must be 100.
        QCOMPARE(lastProgress, 100);
        QVERIFY2(std::abs(found->tempo - bpm) < 0.5, qPrintable(QString::number(found->tempo)));
        const double period = 60.0 / bpm;
        // Counts every beat found, so at the end extra beats fail as well as missing ones: 120 bpm
        // from 0.25 s needs ceil(29.75/0.5) = 60 beats, 128 bpm from 0.6 s needs
        // ceil(29.4/0.46875) = 63.
        int checked = 0;
        for (double beat : found->beats) {
            // Snaps a found beat to the nearest multiple of the period counted from firstBeat: at
            // 120 bpm from 0.25 s, a beat at 10.26 s gives round(20.02) = 20 and nearest 10.25, 10
            // ms off, inside 30 ms.
            const double nearest = firstBeat + std::round((beat - firstBeat) / period) * period;
            QVERIFY2(std::abs(beat - nearest) < 0.03,
                     qPrintable(QStringLiteral("%1 against %2").arg(beat).arg(nearest)));
            ++checked;
        }
        // Every beat from the first one on.
        QCOMPARE(checked, int(std::ceil((30.0 - firstBeat) / period)));
    }

    void silenceHasNoBeatAndACancelledSearchGivesNothing() {
        // Five seconds of zeros hold no beat, so findBeats gives no result even though the cancel
        // flag is false.
        DecodedMusic silence{test_music::kRate, std::vector<float>(test_music::kRate * 5, 0.0f)};
        const std::atomic<bool> go{false};
        QVERIFY(!findBeats(silence, {}, go));
        DecodedMusic clicks{test_music::kRate, test_music::clickTrack(120, 0, 10)};
        // Set before the call, so the search gives nothing even for a clean click track.
        const std::atomic<bool> cancelled{true};
        QVERIFY(!findBeats(clicks, {}, cancelled));
    }

    // Without a sound output the clock runs as the music would, at its rate and past its end.
    void theClockOfNoSoundOutputRunsAsTheMusicWould() {
        MusicPlayer player(MusicPlayer::Output::Silent);
        std::int64_t now = 5000;
        // The player reads time in milliseconds from this function, so the test moves time by
        // changing now.
        player.setClock([&now] { return now; });
        QCOMPARE(player.status(), QStringLiteral("Keine Tonausgabe"));
        player.setSource(path("ton.wav"), 3.0);
        // From 1.0 s at rate 1.5, 1000 ms later the position is 1.0 + 1.5 × 1.0 = 2.5 s.
        player.play(1.0, 1.5);
        now += 1000;
        QCOMPARE(player.position(), 2.5);
        player.pause();
        now += 1000;
        QCOMPARE(player.position(), 2.5);
        // 300000 ms at rate 1 gives 2.5 + 300 = 302.5 s, far past the 3 s passed to setSource; the
        // position is not held at the end.
        player.play(2.5, 1.0);
        now += 300'000;
        QCOMPARE(player.position(), 302.5);
    }
};

QTEST_GUILESS_MAIN(AudioTest)
#include "audio_test.moc"
