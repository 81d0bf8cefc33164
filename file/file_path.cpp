/*
 * Path string helpers and the open used by the file services. checkName refuses bad names up
 * front, openRegularFile opens without blocking and checks the type of the file, and failOn turns
 * a failed open into the matching FileError.
 */
#include "file/file_path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "file/file_error.h"
#include "file/file_io.h"
#include "file/unique_fd.h"

namespace {

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// For example, "a/b/c" gives "a/b", "/x" gives "/" and "x" gives ".". A trailing slash is not
// stripped, so "a/" gives "a" while baseOf("a/") gives "".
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

void checkName(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos)
        throw FileError(FileError::kPathNotFound);
}

void failOn(int err, const std::string& path) {
    // stat follows symbolic links, so a parent that is a link to a folder counts as present and
    // the error stays "not found".
    if (err == ENOENT && !isFolder(parentOf(path))) throw FileError(FileError::kPathNotFound);
    throw FileError::fromErrno(err);
}

UniqueFd openRegularFile(const std::string& path, Access access, FileIo& io) {
    const int mode = access == Access::Read ? O_RDONLY : O_WRONLY;
    // Without O_CREAT the file must already exist, so mode is unused. O_NONBLOCK keeps the open of
    // a pipe from waiting for its other end, and O_NOCTTY keeps a terminal from becoming the
    // controlling one.
    UniqueFd fd(io.open(path.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    if (!fd.valid()) {
        // A socket, or a pipe opened for writing while nobody reads it.
        if (errno == ENXIO) throw FileError(FileError::kAccessDenied);
        failOn(errno, path);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw FileError::fromErrno(errno);
    if (!S_ISREG(st.st_mode)) throw FileError(FileError::kAccessDenied);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    // Once the type is known, the nonblocking flag is cleared, so later reads and writes run in
    // normal blocking mode.
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw FileError::fromErrno(errno);
    return fd;
}
