// How a save replaces an existing file: refused when the file itself may not be written, in place
// when no new file can take its place, with the rename everywhere else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "file/animation_file.h"
#include "child_process.h"
#include "file/file_error.h"
#include "file/file_io.h"
#include "file_test_support.h"
#include "table/step_counts.h"
#include "file/step_record.h"
#include "table/step_table.h"

namespace {

constexpr int kOldRecords = 6;
constexpr int kNewRecords = 4;

Bytes oldContent() { return Bytes(kOldRecords * kRecordSize, 0xAB); }

// The fresh table with hold time 10 in step 1: four records.
void fillTable(StepTable& table) {
    table.refresh();
    table.setCell(1, 1, "10");
    table.setCell(4, 2, "255");
}

Bytes expectedContent() {
    TempFolder folder;
    StepTable table;
    fillTable(table);
    saveAnimation(table, folder.file("expected.dmx"));
    return readBytes(folder.file("expected.dmx"));
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// The error code of a save, 0 when it succeeds.
int saveCode(const std::string& path, FileIo& io) {
    StepTable table;
    fillTable(table);
    try {
        saveAnimation(table, path, io);
    } catch (const FileError& error) {
        return error.code();
    }
    return 0;
}

int saveCode(const std::string& path) {
    FileIo io;
    return saveCode(path, io);
}

void handTo(const std::string& path, uid_t owner, gid_t group) {
    if (runningAsRoot()) {
        ASSERT_EQ(::chown(path.c_str(), owner, group), 0) << path;
    }
}

// A folder and an old animation in it, both belonging to the user the save runs as.
class OwnFolder : public TempFolder {
public:
    OwnFolder(mode_t folderMode, mode_t fileMode) : target(file("old.dmx")) {
        writeBytes(target, oldContent());
        handTo(target, kNobody, kNogroup);
        handTo(path().string(), kNobody, kNogroup);
        EXPECT_EQ(::chmod(target.c_str(), fileMode), 0);
        EXPECT_EQ(::chmod(path().c_str(), folderMode), 0);
        before = statOf(target);
        namesBefore = names();
    }
    ~OwnFolder() { ::chmod(path().c_str(), 0700); }

    std::string target;
    struct stat before {};
    std::set<std::string> namesBefore;
};

TEST(SaveOverAProtectedFile, ReadOnlyFileIsRefusedAndKeepsItsBytes) {
    OwnFolder folder(0755, 0444);
    const ChildResult result =
        runInChild([&] { return saveCode(folder.target); }, RunAs::Unprivileged);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, FileError::kAccessDenied);
    EXPECT_EQ(readBytes(folder.target), oldContent());
    EXPECT_EQ(statOf(folder.target).st_ino, folder.before.st_ino);
    EXPECT_EQ(statOf(folder.target).st_mode & 0777, 0444u);
    EXPECT_EQ(folder.names(), folder.namesBefore);
}

TEST(SaveOverAProtectedFile, RootKeepsItsRights) {
    if (!runningAsRoot()) GTEST_SKIP() << "needs root";
    OwnFolder folder(0755, 0444);
    EXPECT_EQ(saveCode(folder.target), 0);
    EXPECT_EQ(readBytes(folder.target), expectedContent());
    EXPECT_EQ(statOf(folder.target).st_mode & 0777, 0444u);
    EXPECT_EQ(statOf(folder.target).st_uid, kNobody) << "the new file carries the owner";
}

TEST(SaveInPlace, WritableFileInAFolderThatIsNotWritable) {
    OwnFolder folder(0555, 0644);
    const ChildResult result =
        runInChild([&] { return saveCode(folder.target); }, RunAs::Unprivileged);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readBytes(folder.target), expectedContent()) << "written and cut to its length";
    EXPECT_EQ(statOf(folder.target).st_ino, folder.before.st_ino);
    EXPECT_EQ(folder.names(), folder.namesBefore);
}

// Writes past the limit fail with EFBIG once SIGXFSZ no longer ends the process; the reservation
// meets the limit before the first old byte is overwritten.
int saveWithFileSizeLimit(const std::string& path, rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 252;
    return saveCode(path);
}

TEST(SaveInPlace, FullDiskLeavesTheOldBytes) {
    // Smaller than the new content, larger than the old file, so a write would get through.
    constexpr rlim_t kLimit = kNewRecords * kRecordSize - 100;
    OwnFolder folder(0555, 0644);
    writeBytes(folder.target, Bytes(kRecordSize, 0xCD));
    const ChildResult result = runInChild(
        [&] { return saveWithFileSizeLimit(folder.target, kLimit); }, RunAs::Unprivileged);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, FileError::kDiskFull);
    EXPECT_EQ(readBytes(folder.target), Bytes(kRecordSize, 0xCD));
}

TEST(SaveInPlace, AnotherUsersFileInAWorldWritableFolderKeepsItsOwner) {
    if (!runningAsRoot()) GTEST_SKIP() << "needs root to set up a file of another user";
    TempFolder folder;
    const std::string target = folder.file("shared.dmx");
    writeBytes(target, oldContent());
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const struct stat before = statOf(target);

    const ChildResult result = runInChild([&] { return saveCode(target); }, RunAs::Unprivileged);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    const struct stat after = statOf(target);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0666u);
    EXPECT_EQ(readBytes(target), expectedContent());
    EXPECT_EQ(folder.names(), (std::set<std::string>{"shared.dmx"}));
}

enum class Refusal { NewFile, Owner };

// The system refuses a new file in the folder (with the error given: EACCES for the permissions,
// EPERM for a folder marked immutable) or the change of its owner, and can fail the reservation
// of the space; counts what reaches it.
class RefusingIo final : public FileIo {
public:
    RefusingIo(Refusal refusal, int refusalError, int reserveError)
        : refusal_(refusal), refusalError_(refusalError), reserveError_(reserveError) {}
    int open(const char* path, int flags, mode_t mode) override {
        if (refusal_ == Refusal::NewFile && (flags & O_CREAT) != 0) return fail(refusalError_);
        return FileIo::open(path, flags, mode);
    }
    int fchown(int fd, uid_t owner, gid_t group) override {
        return refusal_ == Refusal::Owner ? fail(EPERM) : FileIo::fchown(fd, owner, group);
    }
    // A failing reservation first lengthens the file, as one that fills the disk part way can.
    int fallocate(int fd, off_t offset, off_t length) override {
        ++reservations;
        reserved = length;
        if (reserveError_ == 0) return FileIo::fallocate(fd, offset, length);
        FileIo::fallocate(fd, offset, 2 * length + off_t(kRecordSize));
        return fail(reserveError_);
    }
    int rename(const char* from, const char* to) override {
        ++renames;
        return FileIo::rename(from, to);
    }
    int reservations = 0;
    off_t reserved = 0;
    int renames = 0;

private:
    static int fail(int err) {
        errno = err;
        return -1;
    }
    Refusal refusal_;
    int refusalError_;
    int reserveError_;
};

struct InPlaceCase {
    const char* name;
    Refusal refusal;
    int refusalError;
    int reserveError;
    int code;
};

TEST(SaveInPlace, WhenNoNewFileCanTakeItsPlace) {
    const InPlaceCase cases[] = {
        {"folder refuses a new file", Refusal::NewFile, EACCES, 0, 0},
        {"immutable folder refuses a new file", Refusal::NewFile, EPERM, 0, 0},
        {"owner cannot be carried", Refusal::Owner, EPERM, 0, 0},
        {"disk full", Refusal::NewFile, EACCES, ENOSPC, FileError::kDiskFull},
        {"quota exceeded", Refusal::Owner, EPERM, EDQUOT, FileError::kDiskFull},
        {"device error", Refusal::NewFile, EACCES, EIO, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refusal == Refusal::Owner && !runningAsRoot()) continue;  // no other owner to set
        TempFolder folder;
        const std::string target = folder.file("old.dmx");
        writeBytes(target, oldContent());
        if (c.refusal == Refusal::Owner) handTo(target, kNobody, kNogroup);
        const struct stat before = statOf(target);

        RefusingIo io(c.refusal, c.refusalError, c.reserveError);
        EXPECT_EQ(saveCode(target, io), c.code);
        EXPECT_EQ(io.renames, 0);
        EXPECT_EQ(io.reservations, 1);
        EXPECT_EQ(io.reserved, off_t(kNewRecords * kRecordSize)) << "the whole new content";
        EXPECT_EQ(readBytes(target), c.code == 0 ? expectedContent() : oldContent());
        const struct stat after = statOf(target);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(folder.names(), (std::set<std::string>{"old.dmx"}));
    }
}

// The immutable mark of a folder, taken off again at the end; set() is false where the file system
// or the process's rights do not allow it.
class ImmutableMark {
public:
    explicit ImmutableMark(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~ImmutableMark() {
        if (set_) change(false);
        if (fd_ >= 0) ::close(fd_);
    }
    ImmutableMark(const ImmutableMark&) = delete;
    ImmutableMark& operator=(const ImmutableMark&) = delete;

    [[nodiscard]] bool set() {
        set_ = change(true);
        return set_;
    }

private:
    bool change(bool on) {
        int flags = 0;
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return false;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
    int fd_;
    bool set_ = false;
};

// No file can be created in an immutable folder, not even by root (EPERM), but the file in it can
// still be written.
TEST(SaveInPlace, WritableFileInAnImmutableFolder) {
    TempFolder folder;
    const std::string target = folder.file("old.dmx");
    writeBytes(target, oldContent());
    const struct stat before = statOf(target);
    ImmutableMark mark(folder.path().string());
    if (!mark.set()) GTEST_SKIP() << "the file system or the rights allow no immutable folder";
    EXPECT_EQ(saveCode(target), 0);
    const struct stat after = statOf(target);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, off_t(kNewRecords * kRecordSize));
    EXPECT_EQ(readBytes(target), expectedContent());
    EXPECT_EQ(folder.names(), (std::set<std::string>{"old.dmx"}));
}

// The new file that takes the old one's place gets its owner and its group, each on its own.
TEST(SaveReplace, OwnerAndGroupCarryOverEachOnItsOwn) {
    if (!runningAsRoot()) GTEST_SKIP() << "needs root to give a file another owner or group";
    const struct {
        uid_t owner;
        gid_t group;
    } cases[] = {{0, kNogroup}, {kNobody, 0}, {kNobody, kNogroup}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.owner << ':' << c.group);
        TempFolder folder;
        const std::string target = folder.file("old.dmx");
        writeBytes(target, oldContent());
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        const struct stat before = statOf(target);
        EXPECT_EQ(saveCode(target), 0);
        const struct stat after = statOf(target);
        EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed into place";
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_mode & 0777, 0640u);
        EXPECT_EQ(readBytes(target), expectedContent());
    }
}

TEST(SaveInPlace, AWritableFolderAndAnOwnerThatCarriesOverUseTheRename) {
    TempFolder folder;
    const std::string target = folder.file("old.dmx");
    writeBytes(target, oldContent());
    const struct stat before = statOf(target);
    struct CountingReservations final : FileIo {
        int fallocate(int fd, off_t offset, off_t length) override {
            ++reservations;
            return FileIo::fallocate(fd, offset, length);
        }
        int reservations = 0;
    } counting;
    EXPECT_EQ(saveCode(target, counting), 0);
    EXPECT_EQ(counting.reservations, 0);
    EXPECT_NE(statOf(target).st_ino, before.st_ino) << "a new file renamed into place";
    EXPECT_EQ(readBytes(target), expectedContent());
}

}  // namespace
