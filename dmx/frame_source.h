#pragma once

#include <chrono>

#include "dmx/dmx_frame.h"

// Where received frames come from. The input calls it from its own thread only, one call at a
// time; any call may take long (a daemon that hangs), which is why the window never calls it.
class FrameSource {
public:
    enum class Wait { Frame, Quiet, Lost };

    virtual ~FrameSource() = default;

    // Opens a new connection, dropping any old one, and asks for the frames of the universe.
    // False when the daemon cannot be reached or refuses.
    [[nodiscard]] virtual bool connect(int universe) = 0;
    // Waits at most `timeout` for the next frame of the universe. Frame: `frame` holds it, slots
    // past what was received 0. Lost: the connection is gone; the caller connects again.
    [[nodiscard]] virtual Wait receive(std::chrono::milliseconds timeout, DmxFrame& frame) = 0;
    virtual void disconnect() = 0;
};
