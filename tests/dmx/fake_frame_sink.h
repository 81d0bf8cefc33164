#pragma once

#include <memory>
#include <utility>

#include "dmx/frame_sink.h"
#include "sink_log.h"

// A sink that does what its log says and writes down every call.
class FakeFrameSink final : public FrameSink {
public:
    explicit FakeFrameSink(std::shared_ptr<SinkLog> log) : log_(std::move(log)) {}
    ~FakeFrameSink() override { log_->note(SinkLog::Kind::Destroyed); }

    bool connect() override { return log_->connect(); }
    bool send(int universe, std::span<const std::uint8_t, kDmxSlots> frame) override {
        return log_->send(universe, frame);
    }
    void disconnect() override { log_->note(SinkLog::Kind::Disconnect); }

private:
    std::shared_ptr<SinkLog> log_;
};
