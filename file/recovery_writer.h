#pragma once

#include <condition_variable>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "file/recovery_file.h"
#include "file/recovery_folder.h"

// Writes this program's recovery file on a thread of its own, so that the window only hands over
// a snapshot. Only the newest request counts: a state handed over while an older one waits
// replaces it. After each write, ended sessions other than the newest are removed, and so is a
// session this program took over. A failure costs the recovery only: one line on `warnings`,
// and no further line until a write has succeeded again.
class RecoveryWriter {
public:
    RecoveryWriter(std::unique_ptr<RecoverySession> session, std::ostream& warnings);
    // Does what was asked last, then ends the thread; the session ends with it.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    void write(RecoveryState state);
    // The state is saved or new: no recovery file.
    void remove();
    // The ended session of this recovery file is this program's own now: it goes once this
    // program's own file has been written.
    void takeOver(const std::string& recoveryPath);
    // Waits until everything asked so far is done.
    void wait();

    [[nodiscard]] const std::string& recoveryPath() const noexcept {
        return session_->recoveryPath();
    }
    [[nodiscard]] const std::string& folder() const noexcept { return session_->folder(); }
    // The ended sessions this program has taken over and not yet removed.
    [[nodiscard]] std::vector<std::string> takenOver() const;

private:
    enum class Job { None, Write, Remove };
    void run();
    void perform(Job job, std::optional<RecoveryState>& state);
    void report(const std::string& line);

    std::unique_ptr<RecoverySession> session_;
    std::ostream& warnings_;
    EndedSessions ended_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    Job job_ = Job::None;
    std::optional<RecoveryState> state_;
    std::vector<std::string> takenOver_;
    bool busy_ = false;
    bool stopping_ = false;
    bool reported_ = false;  // touched on the writer thread only
    std::thread thread_;
};
