/*
 * Keeps one locked session per running program in a recovery folder and finds, judges and prunes
 * the sessions that ended programs left behind. RecoverySession creates a uniquely named lock
 * file, holds an flock on it for its whole life and writes the recovery file through
 * replaceFileContent. EndedSessions scans for NAME.recovery files whose NAME.lock is missing or
 * unlocked and lists them newest first. It caches each file's decode result by path, modification
 * time and size. Files are unlinked only after lockIfFree has found the matching lock free.
 */
#include "file/recovery_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <random>

#include "file/file_error.h"
#include "file/file_io.h"
#include "file/file_path.h"
#include "file/safe_replace.h"

namespace {

constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kRecoverySuffix = ".recovery";
constexpr std::string_view kSessionPrefix = "session-";
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr int kMaxNameAttempts = 100;
// Far more than a full table takes; a longer file is no recovery file of ours.
constexpr std::int64_t kMaxRecoveryBytes = std::int64_t(64) << 20;

// Callers pass a path ending in `from`, e.g. "dir/session-12-345.recovery" with ".recovery" to
// ".lock" gives "dir/session-12-345.lock".
std::string withSuffix(std::string_view path, std::string_view from, std::string_view to) {
    std::string out(path.substr(0, path.size() - from.size()));
    out += to;
    return out;
}

// Creates each prefix that ends before a '/', then the whole path; the search starts at 1 so that
// a leading '/' yields no empty prefix, e.g. "/a/b" makes "/a", then "/a/b". A folder that already
// exists is no failure.
void makeFolders(const std::string& folder) {
    if (folder.empty()) throw FileError(FileError::kPathNotFound);
    for (std::size_t at = 1;; ++at) {
        at = folder.find('/', at);
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) failOn(errno, part);
        if (at == std::string::npos) break;
    }
}

// Locks an existing lock file without waiting: true when no program holds it (the lock is held
// by `fd` then), false when one does.
bool lockIfFree(const std::string& lockPath, UniqueFd& fd) {
    // Read access is enough for flock.
    fd.reset(::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC));
    // A missing lock file counts as free; any other failure to open counts as held.
    if (!fd.valid()) return errno == ENOENT;
    // LOCK_NB makes a lock held by a running program fail at once instead of blocking.
    return ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

std::vector<std::uint8_t> readAll(const std::string& path) {
    FileIo io;
    UniqueFd fd = openRegularFile(path, Access::Read, io);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw FileError::fromErrno(errno);
    // The size is checked before allocating, so an oversized file never gets a buffer.
    if (st.st_size > kMaxRecoveryBytes) throw RecoveryFileError("zu lang");
    std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError::fromErrno(errno);
        // The file shrank while being read; the resize below keeps only the bytes read, and
        // decodeRecovery's length check judges them.
        if (n == 0) break;
        have += std::size_t(n);
    }
    bytes.resize(have);
    return bytes;
}

bool named(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string recoveryFolderPath(const char* stateHome, const char* home) {
    // Only absolute paths count; a relative or empty value falls through to the next choice.
    if (stateHome && stateHome[0] == '/') return joinPath(stateHome, "varolux");
    if (home && home[0] == '/') return joinPath(joinPath(home, ".local/state"), "varolux");
    return {};
}

RecoverySession::RecoverySession(std::string folder) : folder_(std::move(folder)) {
    makeFolders(folder_);
    std::random_device random;
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const std::string name = std::string(kSessionPrefix) + std::to_string(::getpid()) + '-' +
                                 std::to_string(random() % 1000000);
        // Locked under a hidden name first, so that no other program sees it unlocked.
        const std::string hidden = joinPath(folder_, "." + name + ".new");
        // The open is exclusive, and the flock goes on the inode, which the later hard link
        // shares: NAME.lock appears already locked.
        UniqueFd fd(::open(hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode));
        if (!fd.valid()) {
            if (errno == EEXIST) continue;
            failOn(errno, hidden);
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::unlink(hidden.c_str());
            throw FileError::fromErrno(err);
        }
        const std::string lockPath = joinPath(folder_, name + std::string(kLockSuffix));
        const std::string recoveryPath = joinPath(folder_, name + std::string(kRecoverySuffix));
        struct stat st {};
        // An existing NAME.recovery, left by an ended session without a lock file, also makes the
        // name taken, so that no old recovery file is adopted.
        const bool taken = ::lstat(recoveryPath.c_str(), &st) == 0;
        // link fails with EEXIST when another program holds the name, so no lock file is ever
        // overwritten.
        if (taken || ::link(hidden.c_str(), lockPath.c_str()) != 0) {
            const int err = errno;
            ::unlink(hidden.c_str());
            if (taken || err == EEXIST) continue;
            throw FileError::fromErrno(err);
        }
        ::unlink(hidden.c_str());
        lockPath_ = lockPath;
        recoveryPath_ = recoveryPath;
        lock_ = std::move(fd);
        return;
    }
    // A hundred collisions in a row are reported as EEXIST.
    throw FileError::fromErrno(EEXIST);
}

// lock_ closes after this body runs, so the flock is released only once the name is gone.
RecoverySession::~RecoverySession() { ::unlink(lockPath_.c_str()); }

void RecoverySession::write(const RecoveryState& state) {
    FileIo io;
    replaceFileContent(recoveryPath_, encodeRecovery(state), io);
}

void RecoverySession::removeRecovery() noexcept { ::unlink(recoveryPath_.c_str()); }

EndedSessions::EndedSessions(std::string folder, std::ostream* warnings)
    : folder_(std::move(folder)), warnings_(warnings) {}

std::vector<EndedSessions::Found> EndedSessions::ended(const std::vector<std::string>& except) {
    std::vector<Found> found;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(kSessionPrefix) || !name.ends_with(kRecoverySuffix)) continue;
        const std::string path = joinPath(folder_, name);
        if (named(except, path)) continue;
        UniqueFd lock;
        // A running program's session is skipped; `lock` is released at the end of each iteration,
        // so the lock is held only while checking.
        if (!lockIfFree(withSuffix(path, kRecoverySuffix, kLockSuffix), lock)) continue;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Nanoseconds, e.g. 10 s and 5 ns give 10000000005.
        found.push_back({path, std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                         std::int64_t(st.st_size)});
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.modified > b.modified; });
    return found;
}

const std::optional<EndedSession>& EndedSessions::judge(const Found& found) {
    // A missing entry is created unjudged, so a path seen for the first time is always read.
    Verdict& verdict = verdicts_[found.recoveryPath];
    if (verdict.judged && verdict.modified == found.modified && verdict.size == found.size)
        return verdict.session;
    verdict.judged = true;
    verdict.modified = found.modified;
    verdict.size = found.size;
    // Cleared first, so a read that throws leaves no session; the verdict stays judged and the
    // warning is not repeated until the size or time changes.
    verdict.session.reset();
    try {
        const RecoveryState state = read(found.recoveryPath);
        verdict.session =
            EndedSession{found.recoveryPath, state.writtenAt, state.steps, state.channels};
    } catch (const std::exception& error) {
        if (warnings_)
            *warnings_ << "Varolux: Wiederherstellungsdatei " << found.recoveryPath
                       << " übergangen: " << error.what() << ".\n";
    }
    return verdict.session;
}

std::optional<EndedSession> EndedSessions::newest(const std::vector<std::string>& except) {
    // The first sound file in newest-first order wins; damaged newer ones are passed over.
    for (const Found& found : ended(except)) {
        if (const auto& session = judge(found)) return session;
    }
    return std::nullopt;
}

RecoveryState EndedSessions::read(const std::string& recoveryPath) {
    return decodeRecovery(readAll(recoveryPath));
}

void EndedSessions::removeOlder(const std::vector<std::string>& except) {
    bool kept = false;
    for (const Found& found : ended(except)) {
        // Damaged files before the kept one stay; those after it go, e.g. A damaged, B sound, C: A
        // stays, B is kept, C is removed.
        if (!kept && judge(found)) {
            kept = true;
            continue;
        }
        if (kept) {
            remove(found.recoveryPath);
            // The cached verdict would otherwise outlive its file.
            verdicts_.erase(found.recoveryPath);
        }
    }
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return;
    std::vector<std::string> leftLocks;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with(kSessionPrefix) && name.ends_with(kLockSuffix))
            leftLocks.push_back(joinPath(folder_, name));
    }
    ::closedir(dir);
    for (const std::string& lockPath : leftLocks) {
        struct stat st {};
        const std::string recoveryPath = withSuffix(lockPath, kLockSuffix, kRecoverySuffix);
        // Any entry under the recovery name, even a link, keeps its lock file.
        if (::lstat(recoveryPath.c_str(), &st) == 0) continue;
        UniqueFd lock;
        if (lockIfFree(lockPath, lock)) ::unlink(lockPath.c_str());
    }
}

void EndedSessions::remove(const std::string& recoveryPath) {
    const std::string lockPath = withSuffix(recoveryPath, kRecoverySuffix, kLockSuffix);
    UniqueFd lock;
    // The lock stays held while both names are unlinked, the recovery file first.
    if (!lockIfFree(lockPath, lock)) return;
    ::unlink(recoveryPath.c_str());
    ::unlink(lockPath.c_str());
}
