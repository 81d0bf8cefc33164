/*
 * Runs the recovery file's jobs on one background thread. write and remove set job_ and state_
 * under mutex_, replacing whatever was pending, and wake the thread. run takes the pending job,
 * performs it unlocked and signals idle_ when nothing new has arrived. After each successful
 * write, sessions taken over and older ended sessions are removed.
 */
#include "file/recovery_writer.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "file/file_error.h"

// thread_ is declared last, so it starts only once session_ and ended_ exist; ended_ gets no
// stream, so damaged files go unreported here.
RecoveryWriter::RecoveryWriter(std::unique_ptr<RecoverySession> session, std::ostream& warnings)
    : session_(std::move(session)),
      warnings_(warnings),
      ended_(session_->folder(), nullptr),
      thread_([this] { run(); }) {}

RecoveryWriter::~RecoveryWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // Joined before session_ is destroyed, so the last job runs while the lock file still exists.
    thread_.join();
}

void RecoveryWriter::write(RecoveryState state) {
    std::optional<RecoveryState> replaced;
    {
        const std::lock_guard lock(mutex_);
        replaced = std::exchange(state_, std::move(state));
        job_ = Job::Write;
    }
    wake_.notify_one();
    // `replaced` is freed here, outside the lock; a waiting state is rarely there.
}

void RecoveryWriter::remove() {
    std::optional<RecoveryState> replaced;
    {
        const std::lock_guard lock(mutex_);
        replaced = std::exchange(state_, std::nullopt);
        // A pending write is dropped: the last request wins.
        job_ = Job::Remove;
    }
    wake_.notify_one();
}

void RecoveryWriter::takeOver(const std::string& recoveryPath) {
    const std::lock_guard lock(mutex_);
    takenOver_.push_back(recoveryPath);
}

std::vector<std::string> RecoveryWriter::takenOver() const {
    const std::lock_guard lock(mutex_);
    return takenOver_;
}

void RecoveryWriter::wait() {
    std::unique_lock lock(mutex_);
    // busy_ covers a job already taken out of job_ but still running.
    idle_.wait(lock, [this] { return job_ == Job::None && !busy_; });
}

void RecoveryWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return job_ != Job::None || stopping_; });
        // A pending job is still done when stopping.
        if (job_ == Job::None && stopping_) return;
        const Job job = std::exchange(job_, Job::None);
        std::optional<RecoveryState> state = std::exchange(state_, std::nullopt);
        busy_ = true;
        lock.unlock();
        perform(job, state);
        state.reset();
        lock.lock();
        busy_ = false;
        // A job queued meanwhile keeps wait() waiting.
        if (job_ == Job::None) idle_.notify_all();
    }
}

void RecoveryWriter::perform(Job job, std::optional<RecoveryState>& state) {
    if (job == Job::Remove) {
        session_->removeRecovery();
        return;
    }
    try {
        session_->write(*state);
    } catch (const FileError& error) {
        report(error.what());
        return;
    } catch (const std::exception& error) {
        report(error.what());
        return;
    }
    reported_ = false;
    // Copied under the lock and removed without it; paths added meanwhile are not in `gone` and
    // wait for the next write.
    std::vector<std::string> gone = takenOver();
    for (const std::string& path : gone) EndedSessions::remove(path);
    {
        const std::lock_guard lock(mutex_);
        std::erase_if(takenOver_, [&gone](const std::string& path) {
            return std::find(gone.begin(), gone.end(), path) != gone.end();
        });
    }
    ended_.removeOlder({session_->recoveryPath()});
}

void RecoveryWriter::report(const std::string& line) {
    // reported_ is cleared after each successful write, so each run of failures gives one line.
    if (reported_) return;
    reported_ = true;
    warnings_ << "Varolux: Sitzung nicht gesichert (" << session_->recoveryPath() << "): " << line
              << ".\n"
              << std::flush;
}
