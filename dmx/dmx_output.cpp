#include "dmx/dmx_output.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "dmx/frame_sink.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the worker is doing, as the window sees it.
enum class Link { Idle, Connecting, Sending, Refused };

constexpr DmxFrame kDarkFrame{};

}  // namespace

struct DmxOutput::Shared {
    Shared(std::unique_ptr<FrameSink> frameSink, OutputTiming outputTiming)
        : timing(outputTiming), sink(std::move(frameSink)) {}

    const OutputTiming timing;
    const std::unique_ptr<FrameSink> sink;

    std::mutex mutex;
    std::condition_variable wake;
    DmxFrame frame{};
    int universe = kInitialUniverse;
    OutputSwitch position = OutputSwitch::Off;
    bool quitting = false;

    // The time is written before the link, so a reader that sees a link sees its time.
    std::atomic<Link> link{Link::Idle};
    std::atomic<Clock::rep> linkTime{0};

    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;

    void run();

private:
    enum class Connection { Closed, Open };
    Connection connection = Connection::Closed;
    std::optional<int> litUniverse;

    bool wanted() const { return position == OutputSwitch::On && !quitting; }
    void setLink(Link state) {
        linkTime.store(Clock::now().time_since_epoch().count());
        link.store(state);
    }
    void waitWhileOff(std::unique_lock<std::mutex>& lock);
    bool open();
    bool sendFrame(int universe, const DmxFrame& frame);
    void fail();
    void darkenAndClose();
    void finish();
};

void DmxOutput::Shared::run() {
    std::unique_lock lock(mutex);
    auto next = Clock::now();
    while (true) {
        if (!wanted()) {
            lock.unlock();
            darkenAndClose();
            lock.lock();
            if (quitting) break;
            waitWhileOff(lock);
            next = Clock::now();
            continue;
        }
        if (connection == Connection::Closed) {
            lock.unlock();
            const bool opened = open();
            if (!opened) fail();
            lock.lock();
            // Connecting may have taken long: look again at what is wanted before sending.
            if (!opened) wake.wait_for(lock, timing.retryInterval, [this] { return !wanted(); });
            continue;
        }
        const DmxFrame current = frame;
        const int target = universe;
        lock.unlock();
        const auto now = Clock::now();
        if (sendFrame(target, current)) {
            next += timing.framePeriod;
            if (next < now) next = now + timing.framePeriod;
        } else {
            fail();
            next = now + timing.retryInterval;
        }
        lock.lock();
        wake.wait_until(lock, next, [this] { return !wanted(); });
    }
    lock.unlock();
    finish();
}

void DmxOutput::Shared::waitWhileOff(std::unique_lock<std::mutex>& lock) {
    setLink(Link::Idle);
    wake.wait(lock, [this] { return wanted() || quitting; });
}

bool DmxOutput::Shared::open() {
    // Another attempt after a refusal keeps the status as it is, so the status line stays still.
    if (link.load() != Link::Refused) setLink(Link::Connecting);
    if (!sink->connect()) return false;
    connection = Connection::Open;
    return true;
}

bool DmxOutput::Shared::sendFrame(int target, const DmxFrame& current) {
    // The universe left behind goes dark like a switched-off output.
    if (litUniverse && *litUniverse != target && !sink->send(*litUniverse, kDarkFrame)) {
        return false;
    }
    if (!sink->send(target, current)) return false;
    litUniverse = target;
    setLink(Link::Sending);
    return true;
}

void DmxOutput::Shared::fail() {
    if (connection == Connection::Open) sink->disconnect();
    connection = Connection::Closed;
    litUniverse.reset();
    setLink(Link::Refused);
}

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

void DmxOutput::Shared::finish() {
    std::lock_guard lock(doneMutex);
    done = true;
    doneSignal.notify_all();
}

DmxOutput::DmxOutput(std::unique_ptr<FrameSink> sink, OutputTiming timing)
    : shared_(std::make_shared<Shared>(std::move(sink), timing)) {
    // The worker keeps the shared state alive on its own, so it can outlive this object when
    // the sink hangs at the end.
    worker_ = std::thread([shared = shared_] { shared->run(); });
}

DmxOutput::~DmxOutput() { close(); }

void DmxOutput::close() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->quitting = true;
    }
    shared_->wake.notify_all();
    bool finished = false;
    {
        std::unique_lock lock(shared_->doneMutex);
        finished = shared_->doneSignal.wait_for(lock, shared_->timing.shutdownWait,
                                                [this] { return shared_->done; });
    }
    if (finished) {
        worker_.join();
    } else {
        worker_.detach();
    }
}

void DmxOutput::setSwitch(OutputSwitch position) {
    position_ = position;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->position = position;
    }
    shared_->wake.notify_all();
}

void DmxOutput::setUniverse(int universe) {
    universe_ = universe;
    std::lock_guard lock(shared_->mutex);
    shared_->universe = universe;
}

void DmxOutput::publish(const DmxFrame& frame) {
    std::lock_guard lock(shared_->mutex);
    shared_->frame = frame;
}

OutputStatus DmxOutput::status() const {
    if (position_ == OutputSwitch::Off) return OutputStatus::Off;
    const Link link = shared_->link.load();
    const Clock::duration age =
        Clock::now().time_since_epoch() - Clock::duration(shared_->linkTime.load());
    const bool hanging = age > shared_->timing.hangingAfter;
    switch (link) {
        case Link::Idle:
            return OutputStatus::Connecting;
        case Link::Connecting:
            return hanging ? OutputStatus::NoConnection : OutputStatus::Connecting;
        case Link::Sending:
            return hanging ? OutputStatus::NoConnection : OutputStatus::Sending;
        case Link::Refused:
            return OutputStatus::NoConnection;
    }
    return OutputStatus::NoConnection;
}
