/*
 * Sends frames to olad through a streaming client made anew on each connect, with auto start off
 * and the given port.
 */
#include "dmx/ola_frame_sink.h"

#include <ola/DmxBuffer.h>
#include <ola/client/StreamingClient.h>

OlaFrameSink::OlaFrameSink(std::uint16_t port)
    : port_(port), buffer_(std::make_unique<ola::DmxBuffer>()) {}

OlaFrameSink::~OlaFrameSink() = default;

// The old client goes first; a new one is kept only when Setup succeeds, otherwise client_ stays
// empty and send() returns false.
bool OlaFrameSink::connect() {
    disconnect();
    ola::client::StreamingClient::Options options;
    options.auto_start = false;
    options.server_port = port_;
    auto client = std::make_unique<ola::client::StreamingClient>(options);
    if (!client->Setup()) return false;
    client_ = std::move(client);
    return true;
}

bool OlaFrameSink::send(int universe, std::span<const std::uint8_t, kDmxSlots> frame) {
    // A negative universe is refused, since it is cast to unsigned.
    if (!client_ || universe < 0) return false;
    buffer_->Set(frame.data(), static_cast<unsigned int>(frame.size()));
    if (client_->SendDmx(static_cast<unsigned int>(universe), *buffer_)) return true;
    // A failed send drops the client, so the next connect starts fresh.
    disconnect();
    return false;
}

void OlaFrameSink::disconnect() {
    if (!client_) return;
    client_->Stop();
    client_.reset();
}
