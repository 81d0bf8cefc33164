#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dmx/dmx_frame.h"

namespace ola {
class DmxBuffer;
namespace client {
class OlaClient;
struct DMXMetadata;
class Result;
}  // namespace client
namespace io {
class SelectServer;
}
namespace network {
class TCPSocket;
}
}  // namespace ola

// Listens to one universe of a running olad, as a lighting console would, and keeps every
// frame with the time it arrived. Its client runs on a thread of its own.
class OlaReceiver {
public:
    using Clock = std::chrono::steady_clock;
    struct Frame {
        Clock::time_point arrived;
        unsigned int size;
        DmxFrame values;
    };
    using Condition = std::function<bool(const std::vector<Frame>&)>;

    OlaReceiver();
    ~OlaReceiver();
    OlaReceiver(const OlaReceiver&) = delete;
    OlaReceiver& operator=(const OlaReceiver&) = delete;

    // False when olad cannot be reached or refuses the registration.
    [[nodiscard]] bool listen(std::uint16_t port, int universe);
    [[nodiscard]] bool waitFor(const Condition& condition, std::chrono::milliseconds timeout);
    [[nodiscard]] std::vector<Frame> frames() const;

private:
    std::unique_ptr<ola::io::SelectServer> server_;
    std::unique_ptr<ola::network::TCPSocket> socket_;
    std::unique_ptr<ola::client::OlaClient> client_;
    std::thread loop_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Frame> frames_;
    enum class Registration { Pending, Done, Refused } registration_ = Registration::Pending;

    void received(const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& data);
    void registered(const ola::client::Result& result);
};
