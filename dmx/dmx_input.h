#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "dmx/dmx_frame.h"

class FrameSource;
class LinkWorker;

enum class InputSwitch { Off, On };

enum class InputStatus {
    Off,
    Connecting,
    // Connected and listening, but nothing has arrived on the universe yet.
    Listening,
    Receiving,
    NoConnection,
};

inline constexpr int kInitialInputUniverse = 2;

struct InputTiming {
    std::chrono::milliseconds retryInterval{1000};
    // How long one wait for a frame lasts; a switch or a new universe is seen after at most this.
    std::chrono::milliseconds receiveSlice{50};
    // A connection attempt that takes longer than this means the daemon hangs.
    std::chrono::milliseconds hangingAfter{250};
    std::chrono::milliseconds shutdownWait{250};
};

// Listens to a universe while switched on and keeps the last frame that arrived on it. The
// source lives on a thread of its own, as the output's sink does: the window's thread only ever
// copies the last frame out and reads the status. While the source refuses or loses the
// connection, the input tries again once per retry interval. A frame belongs to its connection
// and its universe: switching off, moving to another universe and losing the connection forget
// it.
class DmxInput {
public:
    explicit DmxInput(std::unique_ptr<FrameSource> source, InputTiming timing = {});
    ~DmxInput();
    DmxInput(const DmxInput&) = delete;
    DmxInput& operator=(const DmxInput&) = delete;

    // Ends the listening, waiting at most the shutdown wait; afterwards nothing is received.
    void close();

    void setSwitch(InputSwitch position);
    void setUniverse(int universe);

    [[nodiscard]] InputSwitch position() const { return position_; }
    [[nodiscard]] int universe() const { return universe_; }
    [[nodiscard]] InputStatus status() const;
    // The last frame received on the universe, or nothing.
    [[nodiscard]] std::optional<DmxFrame> lastFrame() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<LinkWorker> worker_;
    InputSwitch position_ = InputSwitch::Off;
    int universe_ = kInitialInputUniverse;
};
