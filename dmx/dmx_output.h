#pragma once

#include <chrono>
#include <memory>

#include "dmx/dmx_frame.h"

class FrameSink;
class LinkWorker;

enum class OutputSwitch { Off, On };

enum class OutputStatus {
    Off,
    Connecting,
    Sending,
    NoConnection,
};

struct OutputTiming {
    std::chrono::milliseconds framePeriod{25};
    std::chrono::milliseconds retryInterval{1000};
    // The daemon may drop what a client sent just before it closed the connection.
    std::chrono::milliseconds lingerAfterLastFrame{20};
    // A connection attempt or a frame that takes longer than this means the receiver hangs.
    std::chrono::milliseconds hangingAfter{250};
    std::chrono::milliseconds shutdownWait{250};
};

// Sends the latest published frame to a universe at a steady rate while switched on, and one
// frame of zeros when switched off or destroyed, so that no lamp stays lit. The sink lives on
// a thread of its own: connecting to a daemon that hangs can block for minutes, and the
// window's thread only ever copies a frame in and reads the status. While the sink refuses or
// loses the connection, the output tries again once per retry interval.
class DmxOutput {
public:
    explicit DmxOutput(std::unique_ptr<FrameSink> sink, OutputTiming timing = {});
    ~DmxOutput();
    DmxOutput(const DmxOutput&) = delete;
    DmxOutput& operator=(const DmxOutput&) = delete;

    // What the destructor does, for an owner that is not destroyed in time: sends the frame of
    // zeros if the output is on and ends the sending, waiting at most the shutdown wait.
    // Afterwards nothing is sent any more.
    void close();

    void setSwitch(OutputSwitch position);
    void setUniverse(int universe);
    void publish(const DmxFrame& frame);

    [[nodiscard]] OutputSwitch position() const { return position_; }
    [[nodiscard]] int universe() const { return universe_; }
    [[nodiscard]] OutputStatus status() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<LinkWorker> worker_;
    OutputSwitch position_ = OutputSwitch::Off;
    int universe_ = kInitialUniverse;
};
