/*
 * Times two stages of audio work on one five-minute synthetic track: decoding an MP3 together with
 * its waveform peaks, and finding its beats with a check that the tempo comes out near 128. The
 * track is built once: a click track plus two quiet tones is written as WAV and converted by the
 * sox program. The MP3 path is cached in function-local statics, so both benchmarks use the same
 * file, and an empty path makes them skip. decode makes the decoder's signal-driven reading
 * blocking with a local event loop, and main sets up the Qt application and meta type before any
 * benchmark runs.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>

#include "audio/beat_tracker.h"
#include "audio/music_decoder.h"
#include "audio/waveform_peaks.h"
#include "test_music.h"

namespace {

// Track length in seconds; at 128 BPM this is 640 beats.
constexpr double kFiveMinutes = 300.0;

// Five minutes of a beat at 128 BPM over a chord, as an MP3 that sox makes once.
const QString& fiveMinuteMp3() {
    // Kept for the whole run so the WAV and MP3 stay on disk; the folder is removed when the
    // program ends.
    static QTemporaryDir folder;
    // The lambda runs only on the first call, so a failed conversion is cached as an empty string
    // as well.
    static const QString mp3 = [] {
        std::vector<float> samples = test_music::clickTrack(128, 0.2, kFiveMinutes);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = double(i) / test_music::kRate;
            // Two sines at 220 and 277 Hz, each of amplitude 0.1, so the beats sit over a
            // sustained chord.
            samples[i] += float(0.1 * std::sin(2 * std::numbers::pi * 220 * t) +
                                0.1 * std::sin(2 * std::numbers::pi * 277 * t));
        }
        const QString wav = folder.filePath(QStringLiteral("fuenf.wav"));
        const QString made = folder.filePath(QStringLiteral("fuenf.mp3"));
        if (!test_music::writeWav(wav, samples)) return QString();
        const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
        // QProcess::execute returns a negative value when sox cannot start or crashes, so only
        // exit code 0 keeps the MP3.
        if (sox.isEmpty() || QProcess::execute(sox, {wav, made}) != 0) return QString();
        return made;
    }();
    return mp3;
}

std::shared_ptr<const DecodedMusic> decode(const QString& path) {
    MusicDecoder decoder;
    std::shared_ptr<const DecodedMusic> music;
    QEventLoop loop;
    // Capturing the locals by reference holds because loop.exec() below does not return until one
    // of the two signals quits it.
    QObject::connect(&decoder, &MusicDecoder::finished, &loop,
                     [&](const QString&, std::shared_ptr<const DecodedMusic> read) {
                         music = std::move(read);
                         loop.quit();
                     });
    // On failure the loop quits with music still empty, so the caller receives a null pointer.
    QObject::connect(&decoder, &MusicDecoder::failed, &loop, &QEventLoop::quit);
    decoder.read(path);
    loop.exec();
    return music;
}

void readFiveMinutesOfMp3(benchmark::State& state) {
    const QString& mp3 = fiveMinuteMp3();
    if (mp3.isEmpty()) {
        state.SkipWithError("sox cannot make the MP3");
        return;
    }
    // Each iteration decodes the file anew, so the wall-clock time covers reading plus peak
    // computation; Iterations(3) caps the slow runs.
    for (auto _ : state) {
        const auto music = decode(mp3);
        if (!music) state.SkipWithError("the MP3 does not read");
        const WaveformPeaks peaks = waveformPeaks(*music);
        benchmark::DoNotOptimize(peaks.values.data());
    }
}
BENCHMARK(readFiveMinutesOfMp3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void findBeatsInFiveMinutes(benchmark::State& state) {
    const QString& mp3 = fiveMinuteMp3();
    // Decoded once outside the timed loop, so only the beat search is measured.
    const auto music = mp3.isEmpty() ? nullptr : decode(mp3);
    if (!music) {
        state.SkipWithError("no music to search");
        return;
    }
    // Never set, so the search is never asked to stop.
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        const std::optional<FoundBeats> found = findBeats(*music, {}, cancel);
        // Allows 0.5 BPM either side: 127.6 passes, 128.6 fails.
        if (!found || std::abs(found->tempo - 128) > 0.5) state.SkipWithError("wrong tempo");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(findBeatsInFiveMinutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Registered before any benchmark runs, so the decoder's finished signal can carry the shared
    // pointer through Qt's meta-type system.
    qRegisterMetaType<std::shared_ptr<const DecodedMusic>>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
