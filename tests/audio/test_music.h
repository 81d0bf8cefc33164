/*
 * Builds test signals as float sample vectors between -1 and 1 and writes them as 16-bit mono PCM
 * WAV files, so the audio tests need no stored recordings. clickTrack and toneInSilence make the
 * samples; writeWav turns them into a file, with putLittleEndian writing each header field and
 * sample.
 */
#pragma once

#include <QFile>
#include <QString>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// Music the tests make themselves, as 16-bit mono samples.
namespace test_music {

inline constexpr int kRate = 44100;

// A click (a short decaying burst of 1 kHz) on every beat from `firstBeat` on.
inline std::vector<float> clickTrack(double bpm, double firstBeat, double seconds,
                                     int rate = kRate) {
    std::vector<float> samples(std::size_t(seconds * rate), 0.0f);
    const double period = 60.0 / bpm;
    // 30 ms, 1323 samples at 44100 Hz; exp(-150 t) has fallen to about 1 % by its end, and a click
    // near the end is cut at the last sample.
    const std::size_t clickLength = std::size_t(0.03 * rate);
    for (double beat = firstBeat; beat < seconds; beat += period) {
        // Rounded to the nearest sample: a beat at 0.25 s lands on sample 11025 at 44100 Hz.
        const auto start = std::size_t(std::llround(beat * rate));
        for (std::size_t i = 0; i < clickLength && start + i < samples.size(); ++i) {
            const double t = double(i) / rate;
            samples[start + i] =
                float(0.8 * std::exp(-t * 150) * std::sin(2 * std::numbers::pi * 1000 * t));
        }
    }
    return samples;
}

// A tone of 440 Hz at half the full level from `from` to `to` seconds, silence around it.
inline std::vector<float> toneInSilence(double from, double to, double seconds, int rate = kRate) {
    std::vector<float> samples(std::size_t(seconds * rate), 0.0f);
    // The phase counts from the start of the file, not from `from`; `to` must not be past
    // `seconds`, since the loop writes with no bound check.
    for (std::size_t i = std::size_t(from * rate); i < std::size_t(to * rate); ++i)
        samples[i] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
    return samples;
}

inline void putLittleEndian(QByteArray& out, std::uint32_t value, int bytes) {
    // Lowest byte first: 0x12345678 with 4 bytes gives 78 56 34 12.
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xff));
}

inline bool writeWav(const QString& path, const std::vector<float>& samples, int rate = kRate) {
    QByteArray out;
    // Two bytes per 16-bit mono sample.
    const auto data = std::uint32_t(samples.size() * 2);
    out.append("RIFF");
    // The RIFF size counts everything after its own field: 36 bytes of header from "WAVE" on, plus
    // the data.
    putLittleEndian(out, 36 + data, 4);
    out.append("WAVEfmt ");
    // A 16-byte fmt chunk: PCM format 1, one channel, the rate, rate × 2 bytes per second, 2 bytes
    // per block, 16 bits per sample.
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, std::uint32_t(rate), 4);
    putLittleEndian(out, std::uint32_t(rate * 2), 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    out.append("data");
    putLittleEndian(out, data, 4);
    // The cast goes through int16_t so negative samples keep their two's complement bits: -0.5
    // gives lround(-16383.5) = -16384, stored as 0xC000, bytes 00 C0.
    for (float sample : samples)
        putLittleEndian(out, std::uint16_t(std::int16_t(std::lround(sample * 32767))), 2);
    QFile file(path);
    // False when the file cannot be opened or not every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

}  // namespace test_music
