/*
 * Runs the output's sending loop on a worker thread. The window writes the frame, universe and
 * switch into Shared under the mutex. run() copies them under the lock and sends without it at the
 * frame period, so a slow sink never blocks the window. The connection and the lit universe are
 * touched only by the loop thread. Switching off or quitting sends one dark frame to the lit
 * universe before disconnecting.
 */
#include "dmx/dmx_output.h"

#include <optional>
#include <utility>

#include "dmx/frame_sink.h"
#include "dmx/link_worker.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr DmxFrame kDarkFrame{};

}  // namespace

// The link is Flowing while frames go out.
struct DmxOutput::Shared : LinkShared {
    Shared(std::unique_ptr<FrameSink> frameSink, OutputTiming outputTiming)
        : timing(outputTiming), sink(std::move(frameSink)) {}

    const OutputTiming timing;
    const std::unique_ptr<FrameSink> sink;

    DmxFrame frame{};
    int universe = kInitialUniverse;
    OutputSwitch position = OutputSwitch::Off;

    void run();

private:
    enum class Connection { Closed, Open };
    Connection connection = Connection::Closed;
    // The universe that last got a frame on the open connection, empty after a failure or close;
    // it is darkened when left.
    std::optional<int> litUniverse;

    bool wanted() const { return position == OutputSwitch::On && !quitting; }
    void waitWhileOff(std::unique_lock<std::mutex>& lock);
    bool open();
    bool sendFrame(int universe, const DmxFrame& frame);
    void fail();
    void darkenAndClose();
};

void DmxOutput::Shared::run() {
    std::unique_lock lock(mutex);
    // The deadline for the next frame.
    auto next = Clock::now();
    while (true) {
        if (!wanted()) {
            lock.unlock();
            darkenAndClose();
            lock.lock();
            if (quitting) break;
            waitWhileOff(lock);
            // Pacing restarts from now after being off.
            next = Clock::now();
            continue;
        }
        if (connection == Connection::Closed) {
            lock.unlock();
            const bool opened = open();
            // fail() runs without the lock, like open(), since both may call into the sink.
            if (!opened) fail();
            lock.lock();
            // Connecting may have taken long: look again at what is wanted before sending.
            if (!opened) wake.wait_for(lock, timing.retryInterval, [this] { return !wanted(); });
            continue;
        }
        // Copied under the lock so a publish during the send cannot mix two frames.
        const DmxFrame current = frame;
        const int target = universe;
        lock.unlock();
        const auto now = Clock::now();
        if (sendFrame(target, current)) {
            // With a 25 ms period, next 100 and now 90 give 125. If a send started at 140, 125 <
            // 140 gives 165, so a late loop skips ahead instead of bursting frames.
            next += timing.framePeriod;
            if (next < now) next = now + timing.framePeriod;
        } else {
            fail();
            // After a failure the next round finds the connection closed and opens again one retry
            // interval later.
            next = now + timing.retryInterval;
        }
        lock.lock();
        // Only switching off ends this wait early; setUniverse and publish do not notify and take
        // effect at the next frame.
        wake.wait_until(lock, next, [this] { return !wanted(); });
    }
}

void DmxOutput::Shared::waitWhileOff(std::unique_lock<std::mutex>& lock) {
    setLink(LinkState::Idle);
    wake.wait(lock, [this] { return wanted() || quitting; });
}

// On refusal the connection stays Closed; the caller's fail() sets Refused.
bool DmxOutput::Shared::open() {
    // Another attempt after a refusal keeps the status as it is, so the status line stays still.
    if (link() != LinkState::Refused) setLink(LinkState::Connecting);
    if (!sink->connect()) return false;
    connection = Connection::Open;
    return true;
}

// Moving from universe 1 to 2 sends zeros to 1, then the frame to 2, and litUniverse becomes 2.
// Each success refreshes the state's time, so status() measures hanging from the last good frame.
bool DmxOutput::Shared::sendFrame(int target, const DmxFrame& current) {
    // The universe left behind goes dark like a switched-off output.
    if (litUniverse && *litUniverse != target && !sink->send(*litUniverse, kDarkFrame)) {
        return false;
    }
    if (!sink->send(target, current)) return false;
    litUniverse = target;
    setLink(LinkState::Flowing);
    return true;
}

// Forgetting litUniverse keeps a later connection from sending a dark frame to a universe it never
// lit.
void DmxOutput::Shared::fail() {
    if (connection == Connection::Open) sink->disconnect();
    connection = Connection::Closed;
    litUniverse.reset();
    setLink(LinkState::Refused);
}

// The dark frame's result is ignored; the linger gives the daemon time before the disconnect.
void DmxOutput::Shared::darkenAndClose() {
    if (connection == Connection::Closed) return;
    if (litUniverse) {
        (void)sink->send(*litUniverse, kDarkFrame);
        std::this_thread::sleep_for(timing.lingerAfterLastFrame);
    }
    sink->disconnect();
    connection = Connection::Closed;
    litUniverse.reset();
}

DmxOutput::DmxOutput(std::unique_ptr<FrameSink> sink, OutputTiming timing)
    : shared_(std::make_shared<Shared>(std::move(sink), timing)),
      worker_(std::make_unique<LinkWorker>(
          shared_, [shared = shared_] { shared->run(); }, timing.shutdownWait)) {}

DmxOutput::~DmxOutput() { close(); }

void DmxOutput::close() { worker_->close(); }

void DmxOutput::setSwitch(OutputSwitch position) {
    position_ = position;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->position = position;
    }
    shared_->wake.notify_all();
}

// No notify: the loop takes the universe at its next frame.
void DmxOutput::setUniverse(int universe) {
    universe_ = universe;
    std::lock_guard lock(shared_->mutex);
    shared_->universe = universe;
}

void DmxOutput::publish(const DmxFrame& frame) {
    std::lock_guard lock(shared_->mutex);
    shared_->frame = frame;
}

// Flowing older than hangingAfter means a send is stuck: a send blocked 300 ms against 250 ms
// reports NoConnection.
OutputStatus DmxOutput::status() const {
    if (position_ == OutputSwitch::Off) return OutputStatus::Off;
    const bool hanging = shared_->linkAge() > shared_->timing.hangingAfter;
    switch (shared_->link()) {
        case LinkState::Idle:
            return OutputStatus::Connecting;
        case LinkState::Connecting:
            return hanging ? OutputStatus::NoConnection : OutputStatus::Connecting;
        case LinkState::Connected:
        case LinkState::Flowing:
            return hanging ? OutputStatus::NoConnection : OutputStatus::Sending;
        case LinkState::Refused:
            return OutputStatus::NoConnection;
    }
    return OutputStatus::NoConnection;
}
