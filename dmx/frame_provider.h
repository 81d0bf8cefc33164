#pragma once

#include <functional>

#include "dmx/dmx_frame.h"

// What the output asks for at each frame: how many channels there are and the value each one
// shows at this moment (channels counted from 1). Both are called on the window's thread.
struct FrameProvider {
    std::function<int()> channelCount;
    std::function<int(int channel)> valueShownNow;

    // Slot i carries channel i limited to 0..255; slots past the channel count are 0.
    [[nodiscard]] DmxFrame frame() const;
};
