#include "animation_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "file_error.h"
#include "file_io.h"
#include "step_counts.h"
#include "step_limits.h"
#include "step_record.h"
#include "step_table.h"

int FileIo::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileIo::read(int fd, void* buf, std::size_t count) { return ::read(fd, buf, count); }
ssize_t FileIo::write(int fd, const void* buf, std::size_t count) {
    return ::write(fd, buf, count);
}
int FileIo::fsync(int fd) { return ::fsync(fd); }
int FileIo::rename(const char* from, const char* to) { return ::rename(from, to); }

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kMaxTempAttempts = 100;
constexpr std::size_t kTempBaseLength = 200;  // keeps the temporary name within NAME_MAX
constexpr std::size_t kTempRandomLength = 8;
constexpr mode_t kPermissionBits = 0777;
constexpr std::size_t kUnknownSizeChunk = 64 * 1024;

using Bytes = std::vector<std::uint8_t>;

class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd() { reset(-1); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }
    [[nodiscard]] int get() const noexcept { return fd_; }
    // Closes now and reports what close reports; the descriptor is gone either way.
    [[nodiscard]] int close() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

    void reset(int fd) noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& folder, std::string_view name) {
    std::string joined = folder;
    if (!joined.ends_with('/')) joined += '/';
    joined += name;
    return joined;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A missing file in an existing folder is "not found"; a missing folder on the way makes the
// name itself invalid.
[[noreturn]] void failOn(int err, const std::string& path) {
    if (err == ENOENT && !isFolder(parentOf(path))) throw FileError(FileError::kPathNotFound);
    throw FileError::fromErrno(err);
}

// The system would silently cut the name at an embedded NUL and use another file.
void checkName(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos)
        throw FileError(FileError::kPathNotFound);
}

Bytes readWhole(const std::string& path, FileIo& io) {
    checkName(path);
    UniqueFd fd(io.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (!fd.valid()) failOn(errno, path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw FileError::fromErrno(errno);
    if (S_ISDIR(st.st_mode)) throw FileError(FileError::kAccessDenied);

    // One byte more than the size, so that the first read takes the whole file and the second
    // confirms its end; anything else (a growing file, a pipe) grows the buffer as it comes.
    const std::size_t hint = S_ISREG(st.st_mode) ? std::size_t(st.st_size) : kUnknownSizeChunk;
    Bytes data(hint + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == data.size()) data.resize(data.size() * 2);
        const ssize_t n = io.read(fd.get(), data.data() + size, data.size() - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError::fromErrno(errno);
        }
        if (n == 0) break;
        size += std::size_t(n);
    }
    if (size % kRecordSize != 0) throw FileError(FileError::kReadPastEnd);
    data.resize(size);
    return data;
}

int lastNonZeroChannel(const StepRecord& record) {
    const auto& ch = record.Channels;
    const auto it = std::find_if(ch.rbegin(), ch.rend(), [](std::uint8_t b) { return b != 0; });
    return int(ch.rend() - it);  // 1-based channel number, 0 when all are 0
}

// Fills rows 1 .. count and returns the highest channel holding a value other than 0, or 1.
// Last row first: the store grows once, before any cell changes.
int fillRows(StepTable& table, std::span<const std::uint8_t> data) {
    const int count = int(data.size() / kRecordSize);
    int highest = kMinChannels;
    std::array<std::int32_t, 2 + kRecordChannels> values{};
    for (int row = count; row >= 1; --row) {
        const auto bytes = data.subspan(std::size_t(row - 1) * kRecordSize).first<kRecordSize>();
        const StepRecord record = StepRecord::decode(bytes);
        values[0] = record.HoldTime;
        values[1] = record.DimTime;
        std::copy(record.Channels.begin(), record.Channels.end(), values.begin() + 2);
        table.writeCells(kHoldCol, row, values);
        highest = std::max(highest, lastNonZeroChannel(record));
    }
    return highest;
}

Bytes buildRecords(const StepTable& table) {
    const int steps = std::max(table.rowCount() - 1, 0);
    const int channels =
        std::clamp(table.columnCount() - kExtraCols, 0, static_cast<int>(kRecordChannels));
    Bytes out(std::size_t(steps) * kRecordSize);
    StepRecord record;  // channels past the channel count stay 0 in every record
    std::array<std::int32_t, 2 + kRecordChannels> values{};
    for (int row = 1; row <= steps; ++row) {
        record.Marks = row == 1 ? kFirstMark : row == steps ? kLastMark : std::uint8_t{0};
        table.readCells(kHoldCol, row, std::span(values).first(2 + std::size_t(channels)));
        record.HoldTime = static_cast<std::uint16_t>(values[0]);
        record.DimTime = static_cast<std::uint16_t>(values[1]);
        for (int i = 0; i < channels; ++i)
            record.Channels[std::size_t(i)] = static_cast<std::uint8_t>(values[2 + std::size_t(i)]);
        record.encode(
            std::span(out).subspan(std::size_t(row - 1) * kRecordSize).first<kRecordSize>());
    }
    return out;
}

std::string readLink(const std::string& link) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
        if (n < 0) failOn(errno, link);
        if (std::size_t(n) < target.size()) {
            target.resize(std::size_t(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    return target.starts_with('/') ? target : joinPath(parentOf(link), target);
}

// The file that a save to `path` replaces: the name itself, or the end of its chain of links.
struct Target {
    std::string path;
    bool exists = false;
    struct stat st {};
};

Target resolveTarget(const std::string& path) {
    Target target{path};
    for (int hop = 0;; ++hop) {
        if (::lstat(target.path.c_str(), &target.st) != 0) {
            if (errno != ENOENT) failOn(errno, target.path);
            target.exists = false;
            return target;
        }
        if (!S_ISLNK(target.st.st_mode)) {
            target.exists = true;
            return target;
        }
        if (hop == kMaxLinkHops) throw FileError::fromErrno(ELOOP);
        target.path = readLink(target.path);
    }
}

void writeAll(FileIo& io, int fd, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = io.write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError::fromErrno(errno);
        }
        if (n == 0) throw FileError(FileError::kDiskFull);
        done += std::size_t(n);
    }
}

// A new file beside the target, removed again unless it has been renamed into place.
class TempFile {
public:
    TempFile(const std::string& folder, const std::string& base, FileIo& io) {
        constexpr std::string_view kAlphabet =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device random;
        std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
        for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
            std::string name(1, '.');
            name.append(base, 0, kTempBaseLength);
            name += '.';
            for (std::size_t i = 0; i < kTempRandomLength; ++i) name += kAlphabet[pick(random)];
            name += ".tmp";
            const std::string path = joinPath(folder, name);
            // Mode 0666: the system applies the umask and any default ACL, as for a plain create.
            fd_.reset(io.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (fd_.valid()) {
                path_ = path;
                return;
            }
            if (errno != EEXIST) failOn(errno, path);
        }
        throw FileError::fromErrno(EEXIST);
    }
    ~TempFile() {
        if (!path_.empty() && !committed_) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    [[nodiscard]] int fd() const noexcept { return fd_.get(); }
    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    void close() {
        if (fd_.close() != 0 && errno != EINTR) throw FileError::fromErrno(errno);
    }
    void commit() noexcept { committed_ = true; }

private:
    UniqueFd fd_;
    std::string path_;
    bool committed_ = false;
};

// The replacing file takes the old file's owner and permissions where the system allows it. A
// file system without Unix permissions (FAT on a memory card) refuses; the save goes on, as a
// plain overwrite would have.
void keepOwnerAndMode(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        [[maybe_unused]] const int refused = ::fchown(fd, old.st_uid, old.st_gid);
    }
    if ((now.st_mode & kPermissionBits) != (old.st_mode & kPermissionBits)) {
        [[maybe_unused]] const int refused = ::fchmod(fd, old.st_mode & kPermissionBits);
    }
}

// Makes the rename itself durable. The new file is in place by then, so a failure here is not a
// failed save; some file systems cannot sync a folder at all.
void syncFolder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

void replaceFile(const Target& target, std::span<const std::uint8_t> data, FileIo& io) {
    const std::string folder = parentOf(target.path);
    TempFile temp(folder, baseOf(target.path), io);
    if (target.exists) keepOwnerAndMode(temp.fd(), target.st);
    writeAll(io, temp.fd(), data);
    if (io.fsync(temp.fd()) != 0) throw FileError::fromErrno(errno);
    temp.close();
    if (io.rename(temp.path().c_str(), target.path.c_str()) != 0) failOn(errno, target.path);
    temp.commit();
    syncFolder(folder);
}

// A device or a pipe cannot be replaced by a new file; it is written as it stands.
void writeInPlace(const std::string& path, std::span<const std::uint8_t> data, FileIo& io) {
    UniqueFd fd(io.open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0));
    if (!fd.valid()) failOn(errno, path);
    writeAll(io, fd.get(), data);
    if (fd.close() != 0 && errno != EINTR) throw FileError::fromErrno(errno);
}

}  // namespace

void saveAnimation(const StepTable& table, const std::string& path, FileIo& io) {
    checkName(path);
    const Target target = resolveTarget(path);
    if (target.exists && S_ISDIR(target.st.st_mode)) throw FileError(FileError::kAccessDenied);
    const Bytes data = buildRecords(table);
    if (target.exists && !S_ISREG(target.st.st_mode)) {
        writeInPlace(target.path, data, io);
    } else {
        replaceFile(target, data, io);
    }
}

void loadAnimation(StepTable& table, StepCounts& counts, const std::string& path, FileIo& io) {
    const Bytes data = readWhole(path, io);
    const int count = int(data.size() / kRecordSize);
    table.setColumnCount(kMaxChannels + kExtraCols);
    table.setRowCount(std::max(count, 1) + 1);
    const int highest = fillRows(table, data);
    counts.setSteps(count);
    counts.setChannels(highest);
    applyCounts(table, counts);
}

void saveAnimation(const StepTable& table, const std::string& path) {
    FileIo io;
    saveAnimation(table, path, io);
}

void loadAnimation(StepTable& table, StepCounts& counts, const std::string& path) {
    FileIo io;
    loadAnimation(table, counts, path, io);
}
