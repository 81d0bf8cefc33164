#pragma once

#include <cstdint>
#include <memory>

#include "dmx/frame_sink.h"

namespace ola {
class DmxBuffer;
namespace client {
class StreamingClient;
}
}  // namespace ola

inline constexpr std::uint16_t kOlaDefaultPort = 9010;

// Frames to a running olad on this machine. It never starts a daemon: the default client
// would start one with the user's own configuration, network plugins included.
class OlaFrameSink final : public FrameSink {
public:
    explicit OlaFrameSink(std::uint16_t port = kOlaDefaultPort);
    ~OlaFrameSink() override;

    [[nodiscard]] bool connect() override;
    [[nodiscard]] bool send(int universe, std::span<const std::uint8_t, kDmxSlots> frame) override;
    void disconnect() override;

private:
    std::uint16_t port_;
    std::unique_ptr<ola::client::StreamingClient> client_;
    std::unique_ptr<ola::DmxBuffer> buffer_;
};
