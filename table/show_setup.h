#pragma once

#include <string>

#include "fixtures/patch.h"

// What the animation is shown and played with beside its steps: the patch of fixtures over its
// channels, and its music.
struct ShowSetup {
    Patch patch;
    // The music file's full path; empty without music.
    std::string music;

    friend bool operator==(const ShowSetup&, const ShowSetup&) = default;
};
