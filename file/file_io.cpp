/*
 * Forwards each FileIo call unchanged to the POSIX call of the same name; a test subclass
 * overrides them one at a time.
 */
#include "file/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int FileIo::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileIo::read(int fd, void* buf, std::size_t count) { return ::read(fd, buf, count); }
ssize_t FileIo::write(int fd, const void* buf, std::size_t count) {
    return ::write(fd, buf, count);
}
int FileIo::fsync(int fd) { return ::fsync(fd); }
int FileIo::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileIo::fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int FileIo::fallocate(int fd, off_t offset, off_t length) {
    // posix_fallocate returns its error instead of setting errno, so the error is moved into errno
    // and -1 is returned.
    const int err = ::posix_fallocate(fd, offset, length);
    if (err == 0) return 0;
    errno = err;
    return -1;
}
