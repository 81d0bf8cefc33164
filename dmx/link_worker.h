#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// What a DMX link's loop (the output's or the input's) is doing, as the window sees it.
enum class LinkState { Idle, Connecting, Connected, Flowing, Refused };

// The state a link's loop shares with its owner. The loop waits on `wake` under `mutex`, and
// ends its round when `quitting` is set. The state of the link is written without the lock: its
// time before the state, so a reader that sees a state sees its time.
struct LinkShared {
    using Clock = std::chrono::steady_clock;

    std::mutex mutex;
    std::condition_variable wake;
    bool quitting = false;

    void setLink(LinkState state) {
        linkTime_.store(Clock::now().time_since_epoch().count());
        link_.store(state);
    }
    [[nodiscard]] LinkState link() const { return link_.load(); }
    // How long the link has been in its state.
    [[nodiscard]] Clock::duration linkAge() const {
        return Clock::now().time_since_epoch() - Clock::duration(linkTime_.load());
    }

private:
    friend class LinkWorker;
    std::atomic<LinkState> link_{LinkState::Idle};
    std::atomic<Clock::rep> linkTime_{0};
    std::mutex doneMutex_;
    std::condition_variable doneSignal_;
    bool done_ = false;
};

// Runs a link's loop on a thread of its own, which keeps the shared state alive: connecting to a
// daemon that hangs can block for minutes, so closing waits at most the shutdown wait and then
// leaves the thread to end by itself.
class LinkWorker {
public:
    LinkWorker(std::shared_ptr<LinkShared> shared, std::function<void()> loop,
               std::chrono::milliseconds shutdownWait);
    ~LinkWorker();
    LinkWorker(const LinkWorker&) = delete;
    LinkWorker& operator=(const LinkWorker&) = delete;

    // Sets `quitting`, wakes the loop and waits for its end; afterwards the loop runs no more
    // rounds that reach the owner.
    void close();

private:
    std::shared_ptr<LinkShared> shared_;
    std::chrono::milliseconds shutdownWait_;
    std::thread thread_;
};
