/*
 * Checks that saveAnimation and loadAnimation turn each kind of bad path or failing system call
 * into a FileError with a given code and German message. A failed save must leave the folder
 * exactly as it was, and a failed load must leave the table and the counts unchanged. FailingIo is
 * passed as the FileIo and makes one chosen call fail with a chosen errno. Each parameterized case
 * pairs a path builder with that call and the error it expects. A last test uses a real
 * RLIMIT_FSIZE in place of an injected failure.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "file/animation_file.h"
#include "file/file_error.h"
#include "file/file_io.h"
#include "file_test_support.h"
#include "table/step_counts.h"
#include "file/step_record.h"
#include "table/step_table.h"

namespace {

namespace fs = std::filesystem;

// None injects nothing, so the path alone has to cause the error.
enum class Call { None, Open, Read, Write, Fsync, Rename };

// Fails one kind of call with err, as a full disk, a read-only folder or a failing device would.
// A failing read or write first gets part of the data through; a write failing with err 0 writes
// nothing and reports no error, as a short write does.
class FailingIo final : public FileIo {
public:
    FailingIo(Call call, int err) : call_(call), err_(err) {}

    int open(const char* path, int flags, mode_t mode) override {
        return call_ == Call::Open ? fail() : FileIo::open(path, flags, mode);
    }
    ssize_t read(int fd, void* buf, std::size_t count) override {
        if (call_ != Call::Read) return FileIo::read(fd, buf, count);
        // The first read gets at most one record through, so the failure arrives in the middle of
        // the file and not at its start.
        if (!partDone_) {
            partDone_ = true;
            return FileIo::read(fd, buf, std::min(count, kRecordSize));
        }
        return fail();
    }
    ssize_t write(int fd, const void* buf, std::size_t count) override {
        if (call_ != Call::Write) return FileIo::write(fd, buf, count);
        // The first write gets at most 700 bytes through, so the target is partly written when the
        // failure comes. With err 0, later writes return 0 bytes and make no progress.
        if (!partDone_) {
            partDone_ = true;
            return FileIo::write(fd, buf, std::min(count, std::size_t{700}));
        }
        if (err_ == 0) return 0;
        return fail();
    }
    int fsync(int fd) override { return call_ == Call::Fsync ? fail() : FileIo::fsync(fd); }
    int rename(const char* from, const char* to) override {
        return call_ == Call::Rename ? fail() : FileIo::rename(from, to);
    }

private:
    // errno is set before returning -1, as a failing system call does.
    int fail() {
        errno = err_;
        return -1;
    }
    Call call_;
    int err_;
    bool partDone_ = false;
};

// Three records: the first has hold time 9, the first mark and 77 in channel 6 (byte 8 + 5). The
// second is all zero, and the third has the last mark.
Bytes threeRecords() {
    Bytes bytes(3 * kRecordSize, 0);
    bytes[0] = 9;
    bytes[4] = kFirstMark;
    bytes[8 + 5] = 77;
    bytes[2 * kRecordSize + 4] = kLastMark;
    return bytes;
}

// A folder with an old animation, a sub-folder and a link that points to itself.
class FailureFolder : public TempFolder {
public:
    FailureFolder() {
        writeBytes(file("old.dmx"), threeRecords());
        fs::create_directory(path() / "sub");
        // The link is named "loop" and points to "loop", so resolving it never ends.
        fs::create_symlink("loop", path() / "loop");
    }
};

using PathOf = std::string (*)(const TempFolder&);

std::string oldFile(const TempFolder& f) { return f.file("old.dmx"); }
std::string newFile(const TempFolder& f) { return f.file("new.dmx"); }
std::string missingFolder(const TempFolder& f) { return f.file("nowhere/x.dmx"); }
std::string fileAsFolder(const TempFolder& f) { return f.file("old.dmx/x.dmx"); }
std::string emptyName(const TempFolder&) { return ""; }
// The name is 304 characters long, above the 255-byte name limit of the usual Linux filesystems.
std::string longName(const TempFolder& f) { return f.file(std::string(300, 'a') + ".dmx"); }
// Appends "/abcdefgh" until the path is longer than 5000 characters, made of folders that do not
// exist.
std::string longPath(const TempFolder& f) {
    std::string path = f.path().string();
    while (path.size() <= 5000) path += "/abcdefgh";
    return path;
}
std::string embeddedNul(const TempFolder& f) {
    // The length argument keeps the NUL and ".bak" in the string; a plain C string literal would
    // end at the NUL.
    return f.file("old.dmx") + std::string("\0.bak", 5);
}
std::string folderName(const TempFolder& f) { return f.file("sub"); }
std::string linkLoop(const TempFolder& f) { return f.file("loop"); }

const std::string kPathText = "Ungültiger Dateiname";
const std::string kDeniedText = "Dateizugriff verweigert";
const std::string kFullText = "Zu wenig Speicherplatz";

struct Failure {
    const char* name;
    PathOf path;
    Call call;
    int err;
    int code;
    std::string text;
};

std::string nameOf(const testing::TestParamInfo<Failure>& info) { return info.param.name; }

void PrintTo(const Failure& failure, std::ostream* os) { *os << failure.name; }

class AnimationFileSaveFailure : public testing::TestWithParam<Failure> {};

TEST_P(AnimationFileSaveFailure, LeavesTheOldFileAndNoTemporaryFile) {
    const Failure& failure = GetParam();
    FailureFolder folder;
    // The folder's names are taken before the save, so any temporary file left behind shows up as
    // a difference afterwards.
    const auto namesBefore = folder.names();
    StepTable table;
    TableCounts counts(table);
    table.refresh();
    table.setCell(1, 1, "10");

    FailingIo io(failure.call, failure.err);
    try {
        saveAnimation(table, failure.path(folder), io);
        // Reached only if the save returns normally. Any exception other than FileError escapes
        // and fails the test.
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), failure.code);
        EXPECT_EQ(error.what(), failure.text);
    }
    EXPECT_EQ(readBytes(folder.file("old.dmx")), threeRecords());
    EXPECT_EQ(folder.names(), namesBefore);
    EXPECT_TRUE(fs::is_empty(folder.path() / "sub"));
}

// Path problems give code 3, denied access gives 5, too many open files gives 4, and no space
// gives 101. Any errno without its own mapping comes back as its own number, with the text
// "E/A-Fehler" and that number: EBUSY gives 16 and "E/A-Fehler 16". A write that returns 0 counts
// as a full disk.
INSTANTIATE_TEST_SUITE_P(
    Codes, AnimationFileSaveFailure,
    testing::Values(Failure{"MissingFolder", missingFolder, Call::None, 0, 3, kPathText},
                    Failure{"FileAsFolder", fileAsFolder, Call::None, 0, 3, kPathText},
                    Failure{"EmptyName", emptyName, Call::None, 0, 3, kPathText},
                    Failure{"NameTooLong", longName, Call::None, 0, 3, kPathText},
                    Failure{"PathTooLong", longPath, Call::None, 0, 3, kPathText},
                    Failure{"EmbeddedNul", embeddedNul, Call::None, 0, 3, kPathText},
                    Failure{"LinkLoop", linkLoop, Call::None, 0, 3, kPathText},
                    Failure{"FolderAsName", folderName, Call::None, 0, 5, kDeniedText},
                    Failure{"ReadOnlyFolder", oldFile, Call::Open, EROFS, 5, kDeniedText},
                    Failure{"FolderNotWritable", newFile, Call::Open, EACCES, 5, kDeniedText},
                    Failure{"TooManyOpenFiles", oldFile, Call::Open, EMFILE, 4,
                            "Zu viele geöffnete Dateien"},
                    Failure{"DiskFull", oldFile, Call::Write, ENOSPC, 101, kFullText},
                    Failure{"DiskFullNewFile", newFile, Call::Write, ENOSPC, 101, kFullText},
                    Failure{"QuotaExceeded", oldFile, Call::Write, EDQUOT, 101, kFullText},
                    Failure{"ShortWrite", oldFile, Call::Write, 0, 101, kFullText},
                    Failure{"WriteDeviceError", oldFile, Call::Write, EIO, EIO, "E/A-Fehler 5"},
                    Failure{"SyncDeviceError", oldFile, Call::Fsync, EIO, EIO, "E/A-Fehler 5"},
                    Failure{"SyncNoSpace", newFile, Call::Fsync, ENOSPC, 101, kFullText},
                    Failure{"RenameReadOnly", oldFile, Call::Rename, EROFS, 5, kDeniedText},
                    Failure{"RenameBusy", oldFile, Call::Rename, EBUSY, EBUSY, "E/A-Fehler 16"},
                    Failure{"RenameOther", newFile, Call::Rename, EXDEV, EXDEV, "E/A-Fehler 18"}),
    nameOf);

// A save through a symlink that fails must leave the link as a link and leave its target's bytes
// unchanged.
TEST(AnimationFileSaveFailure, ThroughASymlinkLeavesTheLinkAndItsTarget) {
    FailureFolder folder;
    fs::create_symlink("old.dmx", folder.path() / "link.dmx");
    const auto namesBefore = folder.names();
    StepTable table;
    table.refresh();
    FailingIo io(Call::Write, ENOSPC);
    EXPECT_THROW(saveAnimation(table, folder.file("link.dmx"), io), FileError);
    EXPECT_EQ(readBytes(folder.file("old.dmx")), threeRecords());
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.dmx"));
    EXPECT_EQ(folder.names(), namesBefore);
}

// The table with something in every kind of place: text, unrefreshed values, retained cells.
void fillDistinct(StepTable& table, TableCounts& counts) {
    // The channels are set to 6 and then the steps to 3, which gives 9 columns and 4 rows. Column
    // 20 lies past channel 6 and row 9 lies past step 3, so both cells are retained but not shown.
    table.refresh();
    counts.setChannels(6);
    table.setCell(1, 1, "abc");
    table.setCell(3, 2, "300");
    table.setCell(8, 3, "5");
    table.setCell(20, 1, "retained");
    table.setCell(2, 9, "-7");
    counts.setSteps(3);
}

struct State {
    int cols;
    int rows;
    int steps;
    int channels;
    std::vector<std::string> cells;
    bool operator==(const State&) const = default;
};

State stateOf(const StepTable& table, const StepCounts& counts) {
    // Rows 0 to 12 and columns 0 to 511 are taken whatever the visible size, so the retained cells
    // are compared too.
    State state{table.columnCount(), table.rowCount(), counts.steps(), counts.channels(), {}};
    for (int r = 0; r <= 12; ++r)
        for (int c = 0; c <= 511; ++c) state.cells.push_back(table.cell(c, r));
    return state;
}

std::string dataFile(const TempFolder& f) { return f.file("data.dmx"); }
std::string missingFile(const TempFolder& f) { return f.file("none.dmx"); }
std::string danglingLink(const TempFolder& f) { return f.file("dangling"); }
// The trailing NUL is part of the string's length, so it reaches loadAnimation.
std::string dataWithNul(const TempFolder& f) { return f.file("data.dmx") + std::string(1, '\0'); }
std::string dataAsFolder(const TempFolder& f) { return f.file("data.dmx/x.dmx"); }
std::string oddLength(const TempFolder& f) { return f.file("odd.dmx"); }

class AnimationFileLoadFailure : public testing::TestWithParam<Failure> {};

TEST_P(AnimationFileLoadFailure, ChangesNothing) {
    const Failure& failure = GetParam();
    TempFolder folder;
    writeBytes(folder.file("data.dmx"), threeRecords());
    // 1300 bytes is two records of 512 plus 276, so the file does not hold whole records.
    Bytes odd(1300, 0);
    odd[8] = 1;
    writeBytes(folder.file("odd.dmx"), odd);
    fs::create_directory(folder.path() / "sub");
    fs::create_symlink("loop", folder.path() / "loop");
    // The link points to gone.dmx, which is never created, so loading through it finds no file.
    fs::create_symlink("gone.dmx", folder.path() / "dangling");

    StepTable table;
    TableCounts counts(table);
    fillDistinct(table, counts);
    const State before = stateOf(table, counts);

    FailingIo io(failure.call, failure.err);
    try {
        loadAnimation(table, counts, failure.path(folder), io);
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), failure.code);
        EXPECT_EQ(error.what(), failure.text);
    }
    EXPECT_TRUE(stateOf(table, counts) == before);
    // 9 columns are the 6 channels plus three columns before them. 4 rows are the 3 steps plus the
    // header row.
    EXPECT_EQ(table.columnCount(), 9);
    EXPECT_EQ(table.rowCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, AnimationFileLoadFailure,
    testing::Values(
        Failure{"FileNotFound", missingFile, Call::None, 0, 2, "Datei nicht gefunden"},
        Failure{"DanglingLink", danglingLink, Call::None, 0, 2, "Datei nicht gefunden"},
        Failure{"MissingFolder", missingFolder, Call::None, 0, 3, kPathText},
        Failure{"FileAsFolder", dataAsFolder, Call::None, 0, 3, kPathText},
        Failure{"EmptyName", emptyName, Call::None, 0, 3, kPathText},
        Failure{"NameTooLong", longName, Call::None, 0, 3, kPathText},
        Failure{"PathTooLong", longPath, Call::None, 0, 3, kPathText},
        Failure{"EmbeddedNul", dataWithNul, Call::None, 0, 3, kPathText},
        Failure{"LinkLoop", linkLoop, Call::None, 0, 3, kPathText},
        Failure{"FolderAsName", folderName, Call::None, 0, 5, kDeniedText},
        Failure{"LengthNotWholeRecords", oddLength, Call::None, 0, 100,
                "Versuch hinter dem Dateiende zu lesen"},
        Failure{"TooManyOpenFiles", dataFile, Call::Open, EMFILE, 4, "Zu viele geöffnete Dateien"},
        Failure{"TooManyInSystem", dataFile, Call::Open, ENFILE, 4, "Zu viele geöffnete Dateien"},
        Failure{"NotReadable", dataFile, Call::Open, EACCES, 5, kDeniedText},
        Failure{"ReadDeviceError", dataFile, Call::Read, EIO, EIO, "E/A-Fehler 5"},
        Failure{"ReadOther", dataFile, Call::Read, EOVERFLOW, EOVERFLOW, "E/A-Fehler 75"}),
    nameOf);

// Loads data.dmx with no injected failure, so the Open and Read cases above fail only because of
// FailingIo. Channel 6 is the highest non-zero channel, and it shows in column 8 as 77.
TEST(AnimationFileLoadFailure, TheDataFileOfTheseCasesLoads) {
    TempFolder folder;
    writeBytes(folder.file("data.dmx"), threeRecords());
    StepTable table;
    TableCounts counts(table);
    fillDistinct(table, counts);
    loadAnimation(table, counts, folder.file("data.dmx"));
    EXPECT_EQ(counts.steps(), 3);
    EXPECT_EQ(counts.channels(), 6);
    EXPECT_EQ(table.cell(1, 1), "9");
    EXPECT_EQ(table.cell(8, 1), "77");
}

// A real limit instead of an injected failure: writes past RLIMIT_FSIZE fail with EFBIG once
// SIGXFSZ no longer ends the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // SIGXFSZ is ignored before the limit is lowered, so a write past the limit fails with
        // EFBIG instead of ending the process.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &oldAction_);
        ::getrlimit(RLIMIT_FSIZE, &oldLimit_);
        rlimit limit = oldLimit_;
        // Only the soft limit changes, so the destructor can restore the old limit. If setrlimit
        // fails, active() is false.
        limit.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
        ::sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    [[nodiscard]] bool active() const { return active_; }

private:
    struct sigaction oldAction_ {};
    rlimit oldLimit_{};
    bool active_ = false;
};

TEST(AnimationFileSaveFailure, FileSizeLimitIsDiskFull) {
    FailureFolder folder;
    const auto namesBefore = folder.names();
    StepTable table;
    table.refresh();
    int code = 0;
    {
        FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.active());
        try {
            saveAnimation(table, folder.file("old.dmx"));
        } catch (const FileError& error) {
            code = error.code();
        }
    }
    EXPECT_EQ(code, FileError::kDiskFull);
    EXPECT_EQ(readBytes(folder.file("old.dmx")), threeRecords());
    EXPECT_EQ(folder.names(), namesBefore);
}

}  // namespace
