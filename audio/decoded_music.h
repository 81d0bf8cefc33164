#pragma once

#include <vector>

// A piece of music read into memory: its samples mixed down to one channel, -1 to 1.
struct DecodedMusic {
    int sampleRate = 0;
    std::vector<float> samples;

    [[nodiscard]] double seconds() const noexcept {
        return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0;
    }
};
