#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "dmx/frame_source.h"
#include "dmx/ola_frame_sink.h"

namespace ola {
class DmxBuffer;
namespace client {
class OlaClient;
class Result;
struct DMXMetadata;
}  // namespace client
namespace io {
class SelectServer;
}
namespace network {
class TCPSocket;
}
}  // namespace ola

// Frames of one universe from a running olad on this machine. Like the sink it never starts a
// daemon: it connects to the port itself instead of through the client that would start one.
class OlaFrameSource final : public FrameSource {
public:
    explicit OlaFrameSource(std::uint16_t port = kOlaDefaultPort);
    ~OlaFrameSource() override;

    [[nodiscard]] bool connect(int universe) override;
    [[nodiscard]] Wait receive(std::chrono::milliseconds timeout, DmxFrame& frame) override;
    void disconnect() override;

private:
    enum class Answer { Pending, Yes, No };
    class CloseNotice;

    std::uint16_t port_;
    int universe_ = -1;
    std::unique_ptr<ola::io::SelectServer> server_;
    std::unique_ptr<ola::network::TCPSocket> socket_;
    std::unique_ptr<ola::client::OlaClient> client_;
    Answer registration_ = Answer::Pending;
    Answer fetch_ = Answer::Pending;
    bool closed_ = false;
    CloseNotice* closeNotice_ = nullptr;
    std::optional<DmxFrame> received_;

    void dataArrived(const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& data);
    void keep(const ola::DmxBuffer& data);
    void registered(const ola::client::Result& result);
    void fetched(const ola::client::Result& result, const ola::client::DMXMetadata& metadata,
                 const ola::DmxBuffer& data);
    bool waitFor(const Answer& answer);
};
