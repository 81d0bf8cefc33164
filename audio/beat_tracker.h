#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "audio/decoded_music.h"

struct FoundBeats {
    // Beats per minute.
    double tempo = 0;
    // Seconds from the music's start, ascending.
    std::vector<double> beats;
};

// Finds the music's beats with aubio's beat tracker, and its tempo as the steady beat that fits
// them best. `progress` hears 0 ... 100 now and then; nothing comes back once `cancel` is set, nor
// for music without a beat.
[[nodiscard]] std::optional<FoundBeats> findBeats(const DecodedMusic& music,
                                                  const std::function<void(int)>& progress,
                                                  const std::atomic<bool>& cancel);
