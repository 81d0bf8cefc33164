#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

class StepCounts;
class StepTable;

// The system calls of the file layer whose failures cannot be brought about on demand: a full
// disk, a read-only folder, a failing device. Each behaves like the call of the same name and
// reports a failure by returning -1 with errno set. The public saveAnimation and loadAnimation use
// the real calls; tests pass an object that fails one of them. Not for the window.
class FileIo {
public:
    virtual ~FileIo() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buf, std::size_t count);
    virtual ssize_t write(int fd, const void* buf, std::size_t count);
    virtual int fsync(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    // posix_fallocate, but reporting a failure like the others: -1 with errno set.
    virtual int fallocate(int fd, off_t offset, off_t length);
};

void saveAnimation(const StepTable& table, const std::string& path, FileIo& io);
void loadAnimation(StepTable& table, StepCounts& counts, const std::string& path, FileIo& io);
