/*
 * Checks that loading an animation file either yields what it reads or fails and leaves the table
 * as it was, when the file changes between opening and the first read. A FileIo subclass runs each
 * case's change once, just before the first read. Each case writes three records, marks two cells,
 * loads and compares the step count, row count and cell 1,1 with the expected values. When the
 * load fails it also checks that the column count and the second marked cell are untouched.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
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

// Another program changes the file after the load has opened it and taken its size, just
// before the first read.
class ChangingIo final : public FileIo {
public:
    ChangingIo(std::string path, std::function<void(const std::string&)> change)
        : path_(std::move(path)), change_(std::move(change)) {}
    ssize_t read(int fd, void* buf, std::size_t count) override {
        // exchange clears change_ before the call, so the change runs only once, before the first
        // real read.
        if (change_) std::exchange(change_, nullptr)(path_);
        return FileIo::read(fd, buf, count);
    }

private:
    std::string path_;
    std::function<void(const std::string&)> change_;
};

// Every byte is zero except the hold-time low byte, so records(3, 10) gives holds 10, 11 and 12.
Bytes records(int count, std::uint8_t firstHold) {
    Bytes bytes(std::size_t(count) * kRecordSize, 0);
    for (int i = 0; i < count; ++i)
        bytes[std::size_t(i) * kRecordSize] = std::uint8_t(firstHold + i);
    return bytes;
}

void appendRecord(const std::string& path) {
    Bytes bytes = readBytes(path);
    const Bytes extra = records(1, 40);
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    writeBytes(path, bytes);
}

// steps is the expected step count afterwards. firstHold is the expected text of cell 1,1.
struct Change {
    const char* name;
    std::function<void(const std::string&)> apply;
    int error;  // 0: the load succeeds
    int steps;
    std::string firstHold;
};

// Lets gtest print a case by its name.
void PrintTo(const Change& change, std::ostream* os) { *os << change.name; }

class FileChangesUnderTheLoad : public testing::TestWithParam<Change> {};

TEST_P(FileChangesUnderTheLoad, LoadsWhatItReadsOrChangesNothing) {
    const Change& change = GetParam();
    TempFolder folder;
    const std::string path = folder.file("a.dmx");
    writeBytes(path, records(3, 10));
    StepTable table;
    TableCounts counts(table);
    table.refresh();
    // Text the load would replace. It shows after a failure that nothing changed.
    table.setCell(1, 1, "abc");
    table.setCell(5, 2, "300");

    ChangingIo io(path, change.apply);
    int error = 0;
    try {
        loadAnimation(table, counts, path, io);
    } catch (const FileError& e) {
        error = e.code();
    }
    EXPECT_EQ(error, change.error);
    EXPECT_EQ(counts.steps(), change.steps);
    EXPECT_EQ(table.rowCount(), change.steps + 1);
    EXPECT_EQ(table.cell(1, 1), change.firstHold);
    // A failed load must not have replaced the 4-step, 5-column table.
    if (change.error != 0) {
        EXPECT_EQ(table.columnCount(), 5);
        EXPECT_EQ(table.cell(5, 2), "300");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileChangesUnderTheLoad,
    testing::Values(
        Change{"Removed", [](const std::string& p) { ::unlink(p.c_str()); }, 0, 3, "10"},
        Change{"ReplacedByAnother",
               [](const std::string& p) {
                   // Written next to the file and renamed over it. The expected results are still
                   // those of the three records written before.
                   writeBytes(p + ".new", records(2, 90));
                   std::rename((p + ".new").c_str(), p.c_str());
               },
               0, 3, "10"},
        Change{"CutToOneRecord", [](const std::string& p) { fs::resize_file(p, kRecordSize); }, 0,
               1, "10"},
        Change{"CutInsideARecord", [](const std::string& p) { fs::resize_file(p, 700); },
               FileError::kReadPastEnd, 4, "abc"},
        Change{"CutToNothing", [](const std::string& p) { fs::resize_file(p, 0); }, 0, 1, "0"},
        Change{"GrownByARecord", appendRecord, 0, 4, "10"},
        Change{"GrownByHalfARecord",
               [](const std::string& p) { fs::resize_file(p, 3 * kRecordSize + 256); },
               FileError::kReadPastEnd, 4, "abc"}),
    [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

}  // namespace
