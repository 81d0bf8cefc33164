#include "file/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string_view>

#include "file/file_error.h"
#include "file/file_io.h"
#include "file/file_path.h"
#include "file/unique_fd.h"

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kMaxTempAttempts = 100;
constexpr std::size_t kTempBaseLength = 200;  // keeps the temporary name within NAME_MAX
constexpr std::size_t kTempRandomLength = 8;
constexpr mode_t kPermissionBits = 0777;
constexpr std::size_t kLinkBufferStart = 256;

std::string readLink(const std::string& link) {
    std::string target(kLinkBufferStart, '\0');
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

void closeChecked(UniqueFd& fd) {
    if (fd.close() != 0 && errno != EINTR) throw FileError::fromErrno(errno);
}

[[nodiscard]] bool isRefusal(int err) noexcept { return err == EACCES || err == EPERM; }

// A new file beside the target, removed again unless it has been renamed into place. When the
// folder does not let this process create a file, created() is false; any other failure throws.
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
            if (isRefusal(errno)) return;
            if (errno != EEXIST) failOn(errno, path);
        }
        throw FileError::fromErrno(EEXIST);
    }
    ~TempFile() {
        if (!path_.empty() && !committed_) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    [[nodiscard]] bool created() const noexcept { return !path_.empty(); }
    [[nodiscard]] int fd() const noexcept { return fd_.get(); }
    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    void close() { closeChecked(fd_); }
    void commit() noexcept { committed_ = true; }

private:
    UniqueFd fd_;
    std::string path_;
    bool committed_ = false;
};

// False when the new file cannot take the old file's owner and group: it would change hands.
[[nodiscard]] bool carryOwner(FileIo& io, int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) throw FileError::fromErrno(errno);
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
    return io.fchown(fd, old.st_uid, old.st_gid) == 0;
}

// A file system without Unix permissions (FAT on a memory card) refuses; the save goes on, as a
// plain overwrite would have.
void carryMode(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return;
    if ((now.st_mode & kPermissionBits) != (old.st_mode & kPermissionBits)) {
        [[maybe_unused]] const int refused = ::fchmod(fd, old.st_mode & kPermissionBits);
    }
}

// Makes the rename itself durable. The new file is in place by then, so a failure here is not a
// failed save; some file systems cannot sync a folder at all.
void syncFolder(const std::string& folder, FileIo& io) {
    UniqueFd fd(io.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (fd.valid()) io.fsync(fd.get());
}

void writeAndRename(TempFile& temp, const std::string& target, std::span<const std::uint8_t> data,
                    FileIo& io) {
    writeAll(io, temp.fd(), data);
    if (io.fsync(temp.fd()) != 0) throw FileError::fromErrno(errno);
    temp.close();
    if (io.rename(temp.path().c_str(), target.c_str()) != 0) failOn(errno, target);
    temp.commit();
    syncFolder(parentOf(target), io);
}

// A reservation that fails part way may have lengthened the file; it gets its old length back.
void reserve(UniqueFd& file, off_t length, off_t oldLength, FileIo& io) {
    if (length == 0 || io.fallocate(file.get(), 0, length) == 0) return;
    const int err = errno;
    [[maybe_unused]] const int ignored = ::ftruncate(file.get(), oldLength);
    throw FileError::fromErrno(err);
}

void writeInPlace(UniqueFd& file, off_t oldLength, std::span<const std::uint8_t> data, FileIo& io) {
    const auto length = off_t(data.size());
    reserve(file, length, oldLength, io);
    writeAll(io, file.get(), data);
    if (::ftruncate(file.get(), length) != 0) throw FileError::fromErrno(errno);
    if (io.fsync(file.get()) != 0) throw FileError::fromErrno(errno);
    closeChecked(file);
}

void replaceExisting(const Target& target, std::span<const std::uint8_t> data, FileIo& io) {
    UniqueFd file = openRegularFile(target.path, Access::Write, io);
    struct stat old {};
    if (::fstat(file.get(), &old) != 0) throw FileError::fromErrno(errno);
    {
        TempFile temp(parentOf(target.path), baseOf(target.path), io);
        if (temp.created() && carryOwner(io, temp.fd(), old)) {
            carryMode(temp.fd(), old);
            writeAndRename(temp, target.path, data, io);
            return;
        }
    }
    writeInPlace(file, old.st_size, data, io);
}

}  // namespace

void replaceFileContent(const std::string& path, std::span<const std::uint8_t> data, FileIo& io) {
    checkName(path);
    const Target target = resolveTarget(path);
    if (!target.exists) {
        TempFile temp(parentOf(target.path), baseOf(target.path), io);
        if (!temp.created()) throw FileError(FileError::kAccessDenied);
        writeAndRename(temp, target.path, data, io);
        return;
    }
    if (!S_ISREG(target.st.st_mode)) throw FileError(FileError::kAccessDenied);
    replaceExisting(target, data, io);
}
