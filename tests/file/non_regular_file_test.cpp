// Only a regular file is loaded or saved. Pipes, sockets and devices are refused at once: each
// case runs in a child process with a time limit, because the faults this guards against are an
// open that waits for the other end of a pipe forever and a device whose data never ends.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file/animation_file.h"
#include "child_process.h"
#include "file/file_error.h"
#include "file_test_support.h"
#include "table/step_counts.h"
#include "file/step_record.h"
#include "table/step_table.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kTimeLimit = std::chrono::seconds(5);
constexpr int kChangedTable = 200;

// A table with something in every kind of place, and everything a load could change.
struct Editor {
    Editor() : counts(table) {
        table.refresh();
        counts.setChannels(6);
        table.setCell(1, 1, "abc");
        table.setCell(3, 2, "300");
        table.setCell(20, 1, "retained");
    }
    [[nodiscard]] std::vector<std::string> snapshot() const {
        std::vector<std::string> cells{
            std::to_string(counts.steps()), std::to_string(counts.channels()),
            std::to_string(table.rowCount()), std::to_string(table.columnCount())};
        for (int r = 0; r <= 6; ++r)
            for (int c = 0; c <= 510; ++c) cells.push_back(table.cell(c, r));
        return cells;
    }
    StepTable table;
    TableCounts counts;
};

// The error code of the load, 0 when it succeeds, kChangedTable when it failed but changed
// something.
int loadCode(const std::string& path) {
    Editor editor;
    const auto before = editor.snapshot();
    try {
        loadAnimation(editor.table, editor.counts, path);
    } catch (const FileError& error) {
        return editor.snapshot() == before ? error.code() : kChangedTable;
    }
    return 0;
}

int saveCode(const std::string& path) {
    Editor editor;
    try {
        saveAnimation(editor.table, path);
    } catch (const FileError& error) {
        return error.code();
    }
    return 0;
}

// A listening Unix socket stays in the folder as a socket file.
void bindSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

enum class Kind { Fifo, Socket, Device };

struct SpecialCase {
    const char* name;
    Kind kind;
    const char* device;  // for Kind::Device
};

const SpecialCase kSpecialCases[] = {
    {"pipe nobody writes or reads", Kind::Fifo, nullptr},
    {"socket", Kind::Socket, nullptr},
    {"endless device", Kind::Device, "/dev/zero"},
    {"empty device", Kind::Device, "/dev/null"},
    {"full device", Kind::Device, "/dev/full"},
};

// The name of the special file, made in `folder`, and whether it stays what it was.
std::string makeSpecial(const TempFolder& folder, const SpecialCase& c) {
    switch (c.kind) {
        case Kind::Fifo: {
            const std::string path = folder.file("pipe");
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
            return path;
        }
        case Kind::Socket: {
            const std::string path = folder.file("sock");
            bindSocket(path);
            return path;
        }
        case Kind::Device:
            return c.device;
    }
    return {};
}

mode_t typeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & S_IFMT;
}

TEST(SpecialFiles, LoadIsRefusedAtOnceAndChangesNothing) {
    for (const auto& c : kSpecialCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = makeSpecial(folder, c);
        if (::access(path.c_str(), F_OK) != 0) continue;
        const ChildResult result =
            runInChild([&] { return loadCode(path); }, RunAs::Self, kTimeLimit);
        ASSERT_TRUE(result.finished) << "the load did not return";
        EXPECT_EQ(result.exitCode, FileError::kAccessDenied);
    }
}

TEST(SpecialFiles, SaveIsRefusedAtOnceAndLeavesThemWhatTheyWere) {
    for (const auto& c : kSpecialCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = makeSpecial(folder, c);
        if (::access(path.c_str(), F_OK) != 0) continue;
        const mode_t type = typeOf(path);
        const auto names = folder.names();
        const ChildResult result =
            runInChild([&] { return saveCode(path); }, RunAs::Self, kTimeLimit);
        ASSERT_TRUE(result.finished) << "the save did not return";
        EXPECT_EQ(result.exitCode, FileError::kAccessDenied);
        EXPECT_EQ(typeOf(path), type);
        EXPECT_EQ(folder.names(), names) << "no temporary file left";
    }
}

TEST(SpecialFiles, ALinkToAPipeIsRefusedAndALinkToAFileWorks) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", folder.path() / "to-pipe.dmx");
    Bytes record(kRecordSize, 0);
    record[0] = 42;
    record[8 + 6] = 1;
    writeBytes(folder.file("real.dmx"), record);
    fs::create_symlink("real.dmx", folder.path() / "to-file.dmx");

    const auto load = [&](const char* name) {
        return runInChild([&] { return loadCode(folder.file(name)); }, RunAs::Self, kTimeLimit);
    };
    const auto save = [&](const char* name) {
        return runInChild([&] { return saveCode(folder.file(name)); }, RunAs::Self, kTimeLimit);
    };
    for (const ChildResult& refused : {load("to-pipe.dmx"), save("to-pipe.dmx")}) {
        ASSERT_TRUE(refused.finished);
        EXPECT_EQ(refused.exitCode, FileError::kAccessDenied);
    }
    const ChildResult loaded = load("to-file.dmx");
    ASSERT_TRUE(loaded.finished);
    EXPECT_EQ(loaded.exitCode, 0);

    Editor editor;
    loadAnimation(editor.table, editor.counts, folder.file("to-file.dmx"));
    EXPECT_EQ(editor.table.cell(1, 1), "42");
    EXPECT_EQ(editor.counts.channels(), 7);
    saveAnimation(editor.table, folder.file("to-file.dmx"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "to-file.dmx"));
    EXPECT_EQ(readBytes(folder.file("real.dmx")).size(), kRecordSize);
}

}  // namespace
