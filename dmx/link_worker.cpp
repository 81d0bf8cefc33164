/*
 * Starts a link's loop thread and stops it with a bounded wait. After the loop returns, the thread
 * sets done_ under doneMutex_. close() sets quitting, wakes the loop and waits at most
 * shutdownWait_. A finished thread is joined; a blocked one is detached and keeps Shared alive
 * through its own pointer.
 */
#include "dmx/link_worker.h"

#include <utility>

LinkWorker::LinkWorker(std::shared_ptr<LinkShared> shared, std::function<void()> loop,
                       std::chrono::milliseconds shutdownWait)
    : shared_(std::move(shared)), shutdownWait_(shutdownWait) {
    thread_ = std::thread([shared = shared_, loop = std::move(loop)] {
        loop();
        const std::lock_guard lock(shared->doneMutex_);
        shared->done_ = true;
        shared->doneSignal_.notify_all();
    });
}

LinkWorker::~LinkWorker() { close(); }

void LinkWorker::close() {
    // Joining or detaching makes the thread unjoinable, so a second close returns here.
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->quitting = true;
    }
    shared_->wake.notify_all();
    bool finished = false;
    {
        std::unique_lock lock(shared_->doneMutex_);
        finished =
            shared_->doneSignal_.wait_for(lock, shutdownWait_, [this] { return shared_->done_; });
    }
    if (finished) {
        thread_.join();
    } else {
        thread_.detach();
    }
}
