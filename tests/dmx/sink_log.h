/*
 * Records every call a fake sink receives as a timestamped Event under one mutex, and holds the
 * answers that connect() and send() give. Every new event and every changed setting notifies the
 * same condition variable. waitFor() therefore re-checks its condition after each of them, and a
 * connect() held by hangConnects(true) continues once hanging is set back to false.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "dmx/dmx_frame.h"

// Everything a fake sink was asked to do, and how it answers. The test keeps it, so it can
// still read it after the output and its sink are gone.
class SinkLog {
public:
    using Clock = std::chrono::steady_clock;
    enum class Kind { Connect, Send, Disconnect, Destroyed };
    enum class Answer { Accept, Refuse };
    struct Event {
        Kind kind;
        Clock::time_point at;
        int universe = 0;
        DmxFrame frame{};
    };
    using Condition = std::function<bool(const std::vector<Event>&)>;

    void answerConnects(Answer answer) { set(connectAnswer_, answer); }
    void answerSends(Answer answer) { set(sendAnswer_, answer); }
    // A hanging receiver: connect() blocks until released.
    void hangConnects(bool hanging) { set(hanging_, hanging); }

    bool waitFor(const Condition& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        // The predicate is checked before any waiting, so a condition that already holds returns
        // true at once. The result is false only if the timeout passes with the condition still
        // false.
        return changed_.wait_for(lock, timeout, [&] { return condition(events_); });
    }
    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    bool connect() {
        std::unique_lock lock(mutex_);
        // The wait comes before the answer is read and the event is recorded. A hanging connect
        // therefore leaves no Connect event until it is released, and it uses the answer that is
        // set at the moment of release.
        changed_.wait(lock, [this] { return !hanging_; });
        const bool accepted = connectAnswer_ == Answer::Accept;
        record(lock, {Kind::Connect, Clock::now()});
        return accepted;
    }
    bool send(int universe, std::span<const std::uint8_t, kDmxSlots> frame) {
        std::unique_lock lock(mutex_);
        Event event{Kind::Send, Clock::now(), universe};
        std::copy(frame.begin(), frame.end(), event.frame.begin());
        const bool accepted = sendAnswer_ == Answer::Accept;
        record(lock, event);
        return accepted;
    }
    void note(Kind kind) {
        std::unique_lock lock(mutex_);
        record(lock, {kind, Clock::now()});
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    Answer connectAnswer_ = Answer::Accept;
    Answer sendAnswer_ = Answer::Accept;
    bool hanging_ = false;

    template <typename T>
    void set(T& field, T value) {
        {
            std::lock_guard lock(mutex_);
            field = value;
        }
        changed_.notify_all();
    }
    // The lock is released before notifying, so woken waiters can take the mutex at once. Callers
    // must not use the lock after this call.
    void record(std::unique_lock<std::mutex>& lock, const Event& event) {
        events_.push_back(event);
        lock.unlock();
        changed_.notify_all();
    }
};
