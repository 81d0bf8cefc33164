#include "dmx/dmx_input.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "dmx/frame_source.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the worker is doing, as the window sees it.
enum class Link { Idle, Connecting, Listening, Receiving, Refused };

}  // namespace

struct DmxInput::Shared {
    Shared(std::unique_ptr<FrameSource> frameSource, InputTiming inputTiming)
        : timing(inputTiming), source(std::move(frameSource)) {}

    const InputTiming timing;
    const std::unique_ptr<FrameSource> source;

    std::mutex mutex;
    std::condition_variable wake;
    int universe = kInitialInputUniverse;
    InputSwitch position = InputSwitch::Off;
    bool quitting = false;
    std::optional<DmxFrame> last;

    // The time is written before the link, so a reader that sees a link sees its time.
    std::atomic<Link> link{Link::Idle};
    std::atomic<Clock::rep> linkTime{0};
    // The universe a Listening or Receiving link belongs to.
    std::atomic<int> linkUniverse{0};

    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;

    void run();

private:
    std::optional<int> listenedUniverse;

    bool wanted() const { return position == InputSwitch::On && !quitting; }
    bool listening() const { return listenedUniverse && *listenedUniverse == universe; }
    void setLink(Link state) {
        linkTime.store(Clock::now().time_since_epoch().count());
        link.store(state);
    }
    void close(std::unique_lock<std::mutex>& lock);
    void connect(std::unique_lock<std::mutex>& lock);
    void receive(std::unique_lock<std::mutex>& lock);
    void finish();
};

void DmxInput::Shared::run() {
    std::unique_lock lock(mutex);
    while (true) {
        if (!wanted()) {
            close(lock);
            if (quitting) break;
            setLink(Link::Idle);
            wake.wait(lock, [this] { return wanted() || quitting; });
        } else if (!listening()) {
            connect(lock);
        } else {
            receive(lock);
        }
    }
    lock.unlock();
    finish();
}

void DmxInput::Shared::close(std::unique_lock<std::mutex>& lock) {
    last.reset();
    if (!listenedUniverse) return;
    listenedUniverse.reset();
    lock.unlock();
    source->disconnect();
    lock.lock();
}

void DmxInput::Shared::connect(std::unique_lock<std::mutex>& lock) {
    close(lock);
    const int target = universe;
    // Another attempt after a refusal keeps the status as it is, so the status line stays still.
    if (link.load() != Link::Refused) setLink(Link::Connecting);
    lock.unlock();
    const bool connected = source->connect(target);
    lock.lock();
    if (connected) {
        listenedUniverse = target;
        last.reset();
        linkUniverse.store(target);
        setLink(Link::Listening);
        return;
    }
    setLink(Link::Refused);
    // Connecting may have taken long: a new universe or the switch is looked at before waiting.
    wake.wait_for(lock, timing.retryInterval,
                  [this, target] { return !wanted() || universe != target; });
}

void DmxInput::Shared::receive(std::unique_lock<std::mutex>& lock) {
    DmxFrame frame{};
    lock.unlock();
    const FrameSource::Wait result = source->receive(timing.receiveSlice, frame);
    lock.lock();
    switch (result) {
        case FrameSource::Wait::Frame:
            if (!listening()) return;
            last = frame;
            if (link.load() != Link::Receiving) setLink(Link::Receiving);
            return;
        case FrameSource::Wait::Quiet:
            return;
        case FrameSource::Wait::Lost:
            close(lock);
            setLink(Link::Refused);
            wake.wait_for(lock, timing.retryInterval, [this] { return !wanted(); });
            return;
    }
}

void DmxInput::Shared::finish() {
    std::lock_guard lock(doneMutex);
    done = true;
    doneSignal.notify_all();
}

DmxInput::DmxInput(std::unique_ptr<FrameSource> source, InputTiming timing)
    : shared_(std::make_shared<Shared>(std::move(source), timing)) {
    // The worker keeps the shared state alive on its own, so it can outlive this object when
    // the source hangs at the end.
    worker_ = std::thread([shared = shared_] { shared->run(); });
}

DmxInput::~DmxInput() { close(); }

void DmxInput::close() {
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

void DmxInput::setSwitch(InputSwitch position) {
    position_ = position;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->position = position;
        if (position == InputSwitch::Off) shared_->last.reset();
    }
    shared_->wake.notify_all();
}

void DmxInput::setUniverse(int universe) {
    universe_ = universe;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->universe != universe) shared_->last.reset();
        shared_->universe = universe;
    }
    shared_->wake.notify_all();
}

InputStatus DmxInput::status() const {
    if (position_ == InputSwitch::Off) return InputStatus::Off;
    const Link link = shared_->link.load();
    const bool current = shared_->linkUniverse.load() == universe_;
    const Clock::duration age =
        Clock::now().time_since_epoch() - Clock::duration(shared_->linkTime.load());
    switch (link) {
        case Link::Idle:
            return InputStatus::Connecting;
        case Link::Connecting:
            return age > shared_->timing.hangingAfter ? InputStatus::NoConnection
                                                      : InputStatus::Connecting;
        case Link::Listening:
            return current ? InputStatus::Listening : InputStatus::Connecting;
        case Link::Receiving:
            return current ? InputStatus::Receiving : InputStatus::Connecting;
        case Link::Refused:
            return InputStatus::NoConnection;
    }
    return InputStatus::NoConnection;
}

std::optional<DmxFrame> DmxInput::lastFrame() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->last;
}
