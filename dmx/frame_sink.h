#pragma once

#include <cstdint>
#include <span>

#include "dmx/dmx_frame.h"

// Where frames go. The output calls it from its own thread only, one call at a time; any call
// may take long (a daemon that hangs), which is why the window never calls it.
class FrameSink {
public:
    virtual ~FrameSink() = default;

    // Opens a new connection, dropping any old one. False when the receiver cannot be reached.
    [[nodiscard]] virtual bool connect() = 0;
    // False when the connection is closed or lost; the caller connects again before sending.
    [[nodiscard]] virtual bool send(int universe,
                                    std::span<const std::uint8_t, kDmxSlots> frame) = 0;
    virtual void disconnect() = 0;
};
