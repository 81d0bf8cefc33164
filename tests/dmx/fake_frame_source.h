/*
 * Provides the shared log and the fake source for the DmxInput tests. SourceLog keeps all its
 * state under one mutex with one condition variable. Test-side calls set switches or queue frames,
 * and FakeFrameSource forwards connect, receive and disconnect into it. Every change notifies, so
 * a blocked connect, receive or waitFor checks its condition again. The source holds the log by
 * shared pointer and records Destroyed in its destructor, so the test can read events after the
 * input is gone.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "dmx/frame_source.h"

// What a fake source was asked to do, and what it delivers: the test queues frames or drops the
// connection, and keeps the log after the input and its source are gone.
class SourceLog {
public:
    using Clock = std::chrono::steady_clock;
    enum class Kind { Connect, Disconnect, Destroyed };
    struct Event {
        Kind kind;
        Clock::time_point at;
        // Set only for Connect events; every other kind keeps 0.
        int universe = 0;
    };
    using Condition = std::function<bool(const std::vector<Event>&)>;

    // A refused connect is still recorded as a Connect event.
    void refuseConnects(bool refusing) { set(refusing_, refusing); }
    // A hanging daemon: connect() blocks until released.
    void hangConnects(bool hanging) { set(hanging_, hanging); }
    // The next receive() of the open connection returns this frame.
    void deliver(const DmxFrame& frame) {
        {
            std::lock_guard lock(mutex_);
            // Frames wait in order; each receive() takes the oldest.
            queued_.push_back(frame);
        }
        changed_.notify_all();
    }
    // The open connection is lost; the next one is fine again.
    void dropConnection() { set(dropped_, true); }

    bool waitFor(const Condition& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        // The condition runs under the lock, once at once and again after each notify; false if it
        // still fails at the timeout.
        return changed_.wait_for(lock, timeout, [&] { return condition(events_); });
    }
    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    bool connect(int universe) {
        std::unique_lock lock(mutex_);
        // Waits with no timeout, so a hanging connect blocks its caller until hangConnects(false).
        changed_.wait(lock, [this] { return !hanging_; });
        dropped_ = false;
        // A new connection starts neither lost nor with frames queued for the one before.
        queued_.clear();
        const bool accepted = !refusing_;
        record(lock, {Kind::Connect, Clock::now(), universe});
        return accepted;
    }
    FrameSource::Wait receive(std::chrono::milliseconds timeout, DmxFrame& frame) {
        std::unique_lock lock(mutex_);
        // Wakes early on a drop or a queued frame, otherwise gives up at the timeout.
        changed_.wait_for(lock, timeout, [this] { return dropped_ || !queued_.empty(); });
        // A drop takes precedence over queued frames and lasts until the next connect, so each
        // receive() until then answers Lost.
        if (dropped_) return FrameSource::Wait::Lost;
        if (queued_.empty()) return FrameSource::Wait::Quiet;
        frame = queued_.front();
        queued_.pop_front();
        return FrameSource::Wait::Frame;
    }
    void note(Kind kind) {
        std::unique_lock lock(mutex_);
        record(lock, {kind, Clock::now()});
    }

private:
    // Mutable so that the const events() can lock it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::deque<DmxFrame> queued_;
    bool refusing_ = false;
    bool hanging_ = false;
    bool dropped_ = false;

    template <typename T>
    void set(T& field, T value) {
        {
            std::lock_guard lock(mutex_);
            field = value;
        }
        changed_.notify_all();
    }
    // The caller must hold lock; it is released before the notify so woken threads can take the
    // mutex at once, and stays released on return.
    void record(std::unique_lock<std::mutex>& lock, const Event& event) {
        events_.push_back(event);
        lock.unlock();
        changed_.notify_all();
    }
};

class FakeFrameSource final : public FrameSource {
public:
    explicit FakeFrameSource(std::shared_ptr<SourceLog> log) : log_(std::move(log)) {}
    ~FakeFrameSource() override { log_->note(SourceLog::Kind::Destroyed); }

    bool connect(int universe) override { return log_->connect(universe); }
    Wait receive(std::chrono::milliseconds timeout, DmxFrame& frame) override {
        return log_->receive(timeout, frame);
    }
    void disconnect() override { log_->note(SourceLog::Kind::Disconnect); }

private:
    std::shared_ptr<SourceLog> log_;
};
