/*
 * Runs the input's listening loop on a worker thread and answers the window's questions about it.
 * The window writes the switch and universe into Shared under its mutex and notifies `wake`. Each
 * round of run() then closes, connects or receives, and releases the mutex around every
 * FrameSource call so the window never waits on the daemon. A received frame lands in `last`,
 * which the window copies out under the same mutex. status() reads the link state and
 * `linkUniverse` without the lock and sets them against the window's own copies of switch and
 * universe.
 */
#include "dmx/dmx_input.h"

#include <atomic>
#include <utility>

#include "dmx/frame_source.h"
#include "dmx/link_worker.h"

// The link is Connected while it listens and nothing has arrived yet, Flowing once frames come.
struct DmxInput::Shared : LinkShared {
    Shared(std::unique_ptr<FrameSource> frameSource, InputTiming inputTiming)
        : timing(inputTiming), source(std::move(frameSource)) {}

    const InputTiming timing;
    const std::unique_ptr<FrameSource> source;

    int universe = kInitialInputUniverse;
    InputSwitch position = InputSwitch::Off;
    std::optional<DmxFrame> last;
    // The universe a Connected or Flowing link belongs to.
    std::atomic<int> linkUniverse{0};

    void run();

private:
    // The universe the source is connected to, empty while closed; only the loop thread's methods
    // touch it.
    std::optional<int> listenedUniverse;

    bool wanted() const { return position == InputSwitch::On && !quitting; }
    // False after the window picks another universe, so the next round reconnects: connected to 2
    // with 3 wanted gives 2 != 3, and run() calls connect().
    bool listening() const { return listenedUniverse && *listenedUniverse == universe; }
    void close(std::unique_lock<std::mutex>& lock);
    void connect(std::unique_lock<std::mutex>& lock);
    void receive(std::unique_lock<std::mutex>& lock);
};

// Each round looks at the state under the lock. Closing comes before the quit check, so quitting
// still disconnects the source.
void DmxInput::Shared::run() {
    std::unique_lock lock(mutex);
    while (true) {
        if (!wanted()) {
            close(lock);
            if (quitting) break;
            setLink(LinkState::Idle);
            wake.wait(lock, [this] { return wanted() || quitting; });
        } else if (!listening()) {
            connect(lock);
        } else {
            receive(lock);
        }
    }
}

// The frame is dropped even when nothing is connected. The disconnect runs without the lock
// because it may block.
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
    // Copied because the lock is released during the attempt. If the window moves on meanwhile,
    // listening() is false next round and the loop reconnects.
    const int target = universe;
    // Another attempt after a refusal keeps the status as it is, so the status line stays still.
    if (link() != LinkState::Refused) setLink(LinkState::Connecting);
    lock.unlock();
    const bool connected = source->connect(target);
    lock.lock();
    if (connected) {
        listenedUniverse = target;
        last.reset();
        // Lets status() tell whether Connected or Flowing belongs to the universe the window
        // shows: connected to 2 with 3 now set reports Connecting.
        linkUniverse.store(target);
        setLink(LinkState::Connected);
        return;
    }
    setLink(LinkState::Refused);
    // Connecting may have taken long: a new universe or the switch is looked at before waiting.
    wake.wait_for(lock, timing.retryInterval,
                  [this, target] { return !wanted() || universe != target; });
}

// Waits one slice with the lock released. A frame that arrives after a universe change fails
// listening() and is not kept.
void DmxInput::Shared::receive(std::unique_lock<std::mutex>& lock) {
    DmxFrame frame{};
    lock.unlock();
    const FrameSource::Wait result = source->receive(timing.receiveSlice, frame);
    lock.lock();
    switch (result) {
        case FrameSource::Wait::Frame:
            if (!listening()) return;
            last = frame;
            // Setting the state only on change leaves its time at the moment frames began.
            if (link() != LinkState::Flowing) setLink(LinkState::Flowing);
            return;
        case FrameSource::Wait::Quiet:
            return;
        // A universe change does not end this wait, only switching off or quitting.
        case FrameSource::Wait::Lost:
            close(lock);
            setLink(LinkState::Refused);
            wake.wait_for(lock, timing.retryInterval, [this] { return !wanted(); });
            return;
    }
}

// shared_ is declared first, so it exists before the worker's thread starts. The lambda's own copy
// keeps Shared alive if the thread is left running.
DmxInput::DmxInput(std::unique_ptr<FrameSource> source, InputTiming timing)
    : shared_(std::make_shared<Shared>(std::move(source), timing)),
      worker_(std::make_unique<LinkWorker>(
          shared_, [shared = shared_] { shared->run(); }, timing.shutdownWait)) {}

DmxInput::~DmxInput() { close(); }

void DmxInput::close() { worker_->close(); }

// position_ is the window's copy that status() reads. Switching off empties the frame at once,
// before the loop closes.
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
        // Setting the same universe again keeps the frame.
        if (shared_->universe != universe) shared_->last.reset();
        shared_->universe = universe;
    }
    shared_->wake.notify_all();
}

// Idle while on means the loop has not woken yet. Connecting counts as hanging past hangingAfter:
// at 250 ms, an attempt running 300 ms reports NoConnection.
InputStatus DmxInput::status() const {
    if (position_ == InputSwitch::Off) return InputStatus::Off;
    const bool current = shared_->linkUniverse.load() == universe_;
    switch (shared_->link()) {
        case LinkState::Idle:
            return InputStatus::Connecting;
        case LinkState::Connecting:
            return shared_->linkAge() > shared_->timing.hangingAfter ? InputStatus::NoConnection
                                                                     : InputStatus::Connecting;
        case LinkState::Connected:
            return current ? InputStatus::Listening : InputStatus::Connecting;
        case LinkState::Flowing:
            return current ? InputStatus::Receiving : InputStatus::Connecting;
        case LinkState::Refused:
            return InputStatus::NoConnection;
    }
    return InputStatus::NoConnection;
}

std::optional<DmxFrame> DmxInput::lastFrame() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->last;
}
