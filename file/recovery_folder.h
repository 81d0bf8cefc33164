#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file/recovery_file.h"
#include "file/unique_fd.h"

// The folder of the recovery files: $XDG_STATE_HOME/varolux, or ~/.local/state/varolux when
// XDG_STATE_HOME is unset, empty or not an absolute path. Empty when neither is known.
[[nodiscard]] std::string recoveryFolderPath(const char* stateHome, const char* home);

// Every running program holds one session in the folder: the lock file NAME.lock, which it keeps
// locked (flock) while it runs, and the recovery file NAME.recovery, which only it writes. A
// session whose lock file is gone or not locked belongs to a program that has ended.
class RecoverySession {
public:
    // Makes the folder (and its parents) when missing and a new session in it, locked before its
    // name appears. Throws FileError.
    explicit RecoverySession(std::string folder);
    // The lock file goes; a recovery file that was written stays for the next start.
    ~RecoverySession();
    RecoverySession(const RecoverySession&) = delete;
    RecoverySession& operator=(const RecoverySession&) = delete;

    [[nodiscard]] const std::string& folder() const noexcept { return folder_; }
    [[nodiscard]] const std::string& recoveryPath() const noexcept { return recoveryPath_; }
    // Replaces the recovery file atomically (as a save replaces a file). Throws FileError.
    void write(const RecoveryState& state);
    // Removes the recovery file; nothing to remove is no failure.
    void removeRecovery() noexcept;

private:
    std::string folder_;
    std::string lockPath_;
    std::string recoveryPath_;
    UniqueFd lock_;
};

// A session of a program that has ended, with a sound recovery file.
struct EndedSession {
    std::string recoveryPath;
    std::int64_t writtenAt = 0;
    int steps = 0;
    int channels = 0;
};

// Finds the ended sessions of a folder and judges their recovery files. A file is read again only
// when its size or time changed; a damaged one is reported once, with one line on `warnings`
// (when given), and otherwise left alone.
class EndedSessions {
public:
    EndedSessions(std::string folder, std::ostream* warnings);

    // The newest ended session with a sound file, other than those named in `except`.
    [[nodiscard]] std::optional<EndedSession> newest(const std::vector<std::string>& except);
    // The state the recovery file holds now. Throws RecoveryFileError or FileError.
    [[nodiscard]] static RecoveryState read(const std::string& recoveryPath);
    // Removes every ended session but the newest sound one and those named in `except`, and the
    // lock files of ended sessions that left no recovery file.
    void removeOlder(const std::vector<std::string>& except);
    // Removes the ended session of this recovery file, unless its program runs after all.
    static void remove(const std::string& recoveryPath);

private:
    struct Found {
        std::string recoveryPath;
        std::int64_t modified = 0;  // nanoseconds
        std::int64_t size = 0;
    };
    struct Verdict {
        bool judged = false;
        std::int64_t modified = 0;
        std::int64_t size = 0;
        std::optional<EndedSession> session;
    };
    [[nodiscard]] std::vector<Found> ended(const std::vector<std::string>& except);
    [[nodiscard]] const std::optional<EndedSession>& judge(const Found& found);

    std::string folder_;
    std::ostream* warnings_;
    std::map<std::string, Verdict> verdicts_;
};
