/*
 * Checks the bytes saveAnimation writes and how loadAnimation rebuilds the table and its counts
 * from them. Each record is 512 bytes: the hold time sits in bytes 0 and 1 and the dim time in
 * bytes 2 and 3, low byte first. The marks are in byte 4, bytes 5 to 7 are zero, and channel n is
 * at byte 7 + n. In the table, column 1 holds the hold time, column 2 the dim time and column 2 +
 * n channel n. CountingIo counts reads and writes and can cut them short with interruptions, to
 * check chunking and carrying on.
 */
#include "file/animation_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "file/file_io.h"
#include "file_test_support.h"
#include "table/step_counts.h"
#include "file/step_record.h"
#include "table/step_table.h"
#include "table_test_support.h"

namespace {

namespace fs = std::filesystem;

// The table as the window shows it at start: 4 steps, 2 channels, refreshed.
class FreshTable {
public:
    // Members are initialized in the order they are declared, so table has to stay above counts,
    // which binds to it.
    FreshTable() : counts(table) { table.refresh(); }
    StepTable table;
    TableCounts counts;
};

// The reference example: hold time 10 in step 1 and channel 2 at 255.
void fillExample(StepTable& table) {
    // Column 1 is the hold time and column 4 is channel 2, both of step 1.
    table.setCell(1, 1, "10");
    table.setCell(4, 1, "255");
    table.refresh();
}

// Slices one record out of the file. For example, index 3 gives bytes 1536 to 2047.
Bytes record(const Bytes& file, std::size_t index) {
    const auto first = file.begin() + std::ptrdiff_t(index * kRecordSize);
    return Bytes(first, first + std::ptrdiff_t(kRecordSize));
}

Bytes recordBytes(std::uint16_t hold, std::uint16_t dim, std::uint8_t marks,
                  const std::vector<std::pair<int, std::uint8_t>>& channels) {
    StepRecord rec;
    rec.HoldTime = hold;
    rec.DimTime = dim;
    rec.Marks = marks;
    // Channel numbers are 1-based, so channel 1 goes to Channels[0].
    for (const auto& [channel, value] : channels) rec.Channels[std::size_t(channel - 1)] = value;
    Bytes out(kRecordSize);
    rec.encode(std::span<std::uint8_t, kRecordSize>(out.data(), kRecordSize));
    return out;
}

Bytes concat(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(AnimationFileSave, ExampleIsByteExact) {
    TempFolder folder;
    FreshTable t;
    fillExample(t.table);
    const std::string path = folder.file("example.dmx");
    saveAnimation(t.table, path);

    const Bytes file = readBytes(path);
    ASSERT_EQ(file.size(), 2048u);
    // Hold time 10 is 0x0A, 0x10 is the first mark, and channel 2 at byte 9 holds 0xFF. The two
    // middle records are all zero, and the last carries only the 0x20 mark.
    Bytes first(kRecordSize, 0);
    first[0] = 0x0A;
    first[4] = 0x10;
    first[9] = 0xFF;
    EXPECT_EQ(record(file, 0), first);
    for (std::size_t i : {1u, 2u}) EXPECT_EQ(record(file, i), Bytes(kRecordSize, 0)) << i;
    Bytes last(kRecordSize, 0);
    last[4] = 0x20;
    EXPECT_EQ(record(file, 3), last);
}

TEST(AnimationFileSave, OneStepIsMarkedFirstOnly) {
    TempFolder folder;
    FreshTable t;
    t.counts.setSteps(1);
    saveAnimation(t.table, folder.file("one.dmx"));
    const Bytes file = readBytes(folder.file("one.dmx"));
    ASSERT_EQ(file.size(), kRecordSize);
    EXPECT_EQ(file[4], kFirstMark);
}

TEST(AnimationFileSave, TimesAreTheirLow16BitsWithinTheLimit) {
    TempFolder folder;
    FreshTable t;
    // "-1" is saved as 0xFFFF, "70000" is held at 65535, and "$1F" is read as hexadecimal 31.
    // Record 2 therefore starts with FF FF 1F 00.
    t.table.setCell(1, 1, "65535");
    t.table.setCell(2, 1, "-1");
    t.table.setCell(1, 2,
                    "70000");  // not refreshed: saved within the limit, as the refresh writes it
    t.table.setCell(2, 2, "$1F");
    saveAnimation(t.table, folder.file("times.dmx"));
    const Bytes file = readBytes(folder.file("times.dmx"));
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(file.begin() + 512, file.begin() + 516), (Bytes{0xFF, 0xFF, 0x1F, 0x00}));
}

TEST(AnimationFileSave, CellsAreSavedAsTheValueTheyStandFor) {
    TempFolder folder;
    FreshTable t;
    // "300" and "-1" both become 255 as channel values. "abc" becomes 0, and " 0x10" with its
    // leading space becomes 16.
    t.table.setCell(3, 2, "300");
    t.table.setCell(4, 2, "-1");
    t.table.setCell(3, 3, "abc");
    t.table.setCell(4, 3, " 0x10");
    saveAnimation(t.table, folder.file("raw.dmx"));
    const Bytes file = readBytes(folder.file("raw.dmx"));
    EXPECT_EQ(file[512 + 8], 255) << "within the limit the refresh applies";
    EXPECT_EQ(file[512 + 9], 255);
    EXPECT_EQ(file[1024 + 8], 0);
    EXPECT_EQ(file[1024 + 9], 16);
    EXPECT_EQ(t.table.cell(3, 2), "300") << "saving does not refresh";
}

TEST(AnimationFileSave, ChannelsPastTheCountAreZero) {
    TempFolder folder;
    FreshTable t;
    t.counts.setChannels(10);
    for (int r = 1; r <= 4; ++r)
        for (int c = 3; c < 13; ++c) t.table.writeCell(c, r, 100 + c);
    t.table.setCell(600, 1, "77");  // past every channel column
    t.counts.setChannels(3);
    saveAnimation(t.table, folder.file("retained.dmx"));
    const Bytes file = readBytes(folder.file("retained.dmx"));
    ASSERT_EQ(file.size(), 4 * kRecordSize);
    for (std::size_t r = 0; r < 4; ++r) {
        const Bytes rec = record(file, r);
        EXPECT_EQ(rec[8], 103);
        EXPECT_EQ(rec[10], 105);
        EXPECT_TRUE(std::all_of(rec.begin() + 11, rec.end(), [](auto b) { return b == 0; })) << r;
        EXPECT_TRUE(std::all_of(rec.begin() + 5, rec.begin() + 8, [](auto b) { return b == 0; }));
    }
}

TEST(AnimationFileSave, ReplacesALongerFileWhole) {
    TempFolder folder;
    const std::string path = folder.file("a.dmx");
    // The file is ten records plus 3 bytes; the save must shrink it to 2048 bytes and leave no
    // other name in the folder.
    writeBytes(path, Bytes(10 * kRecordSize + 3, 0xEE));
    FreshTable t;
    fillExample(t.table);
    saveAnimation(t.table, path);
    EXPECT_EQ(readBytes(path).size(), 2048u);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"a.dmx"}));
}

TEST(AnimationFileSave, RelativeNameInTheWorkingFolder) {
    TempFolder folder;
    const fs::path before = fs::current_path();
    fs::current_path(folder.path());
    FreshTable t;
    EXPECT_NO_THROW(saveAnimation(t.table, "here.dmx"));
    fs::current_path(before);
    EXPECT_EQ(readBytes(folder.file("here.dmx")).size(), 2048u);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"here.dmx"}));
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    // 07777 keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    return st.st_mode & 07777;
}

class UmaskScope {
public:
    // umask returns the mask it replaces, and the destructor puts that mask back.
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(AnimationFileSave, NewFileGetsTheUsualMode) {
    TempFolder folder;
    FreshTable t;
    {
        // A new file gets 0666 minus the umask, so 022 gives 0644 and 027 gives 0640.
        UmaskScope mask(022);
        saveAnimation(t.table, folder.file("a.dmx"));
    }
    {
        UmaskScope mask(027);
        saveAnimation(t.table, folder.file("b.dmx"));
    }
    EXPECT_EQ(modeOf(folder.file("a.dmx")), 0644u);
    EXPECT_EQ(modeOf(folder.file("b.dmx")), 0640u);
}

TEST(AnimationFileSave, ReplacedFileKeepsItsMode) {
    TempFolder folder;
    const std::string path = folder.file("a.dmx");
    writeBytes(path, Bytes(kRecordSize, 1));
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    FreshTable t;
    // The existing file keeps 0604, although umask 022 would give a new file 0644.
    UmaskScope mask(022);
    saveAnimation(t.table, path);
    EXPECT_EQ(modeOf(path), 0604u);
    EXPECT_EQ(readBytes(path).size(), 2048u);
}

TEST(AnimationFileSave, ThroughASymlinkReplacesItsTarget) {
    TempFolder folder;
    fs::create_directory(folder.path() / "real");
    const std::string target = folder.file("real/anim.dmx");
    writeBytes(target, Bytes(kRecordSize, 1));
    // The target is relative, so it resolves against the link's folder, not against the working
    // folder.
    fs::create_symlink("real/anim.dmx", folder.path() / "link.dmx");  // relative to the link

    FreshTable t;
    fillExample(t.table);
    saveAnimation(t.table, folder.file("link.dmx"));

    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.dmx"));
    EXPECT_EQ(readBytes(target).size(), 2048u);
    EXPECT_EQ(readBytes(target)[0], 0x0A);
    EXPECT_EQ(folder.names(), (std::set<std::string>{"link.dmx", "real"}));
    // Only anim.dmx remains in real, so no temporary file is left next to the target.
    EXPECT_EQ(fs::directory_iterator(folder.path() / "real")->path().filename(), "anim.dmx");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "real"), {}), 1);
}

TEST(AnimationFileSave, ThroughADanglingSymlinkCreatesItsTarget) {
    TempFolder folder;
    fs::create_symlink(folder.file("new.dmx"), folder.path() / "link.dmx");  // absolute
    FreshTable t;
    saveAnimation(t.table, folder.file("link.dmx"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.dmx"));
    EXPECT_EQ(readBytes(folder.file("new.dmx")).size(), 2048u);
}

// Counts the calls that reach the system, and can cut each read and write short.
class CountingIo final : public FileIo {
public:
    // A chunk of 0 passes every call through unchanged. Otherwise each call moves at most chunk
    // bytes, and the call after it fails once with EINTR. Both kinds of call are counted.
    explicit CountingIo(std::size_t chunk = 0) : chunk_(chunk) {}
    ssize_t read(int fd, void* buf, std::size_t count) override {
        ++reads;
        if (interruptNext_) return interrupt();
        return FileIo::read(fd, buf, cut(count));
    }
    ssize_t write(int fd, const void* buf, std::size_t count) override {
        ++writes;
        if (interruptNext_) return interrupt();
        return FileIo::write(fd, buf, cut(count));
    }
    int reads = 0;
    int writes = 0;

private:
    std::size_t cut(std::size_t count) {
        // Marks the next call for interruption whenever chunking is on.
        interruptNext_ = chunk_ != 0;
        return chunk_ != 0 ? std::min(count, chunk_) : count;
    }
    ssize_t interrupt() {
        interruptNext_ = false;
        errno = EINTR;
        return -1;
    }
    std::size_t chunk_;
    bool interruptNext_ = false;
};

TEST(AnimationFileSave, WholeFileInOneWrite) {
    TempFolder folder;
    StepTable table;
    TableCounts counts(table);
    fillFull(table, counts);
    CountingIo io;
    saveAnimation(table, folder.file("full.dmx"), io);
    EXPECT_EQ(io.writes, 1);
    EXPECT_EQ(readBytes(folder.file("full.dmx")).size(), 1000 * kRecordSize);

    StepTable loaded;
    TableCounts loadedCounts(loaded);
    loadAnimation(loaded, loadedCounts, folder.file("full.dmx"), io);
    // One read returns the whole file, and a second read returns 0 at its end.
    EXPECT_EQ(io.reads, 2) << "one read for the file, one that finds its end";
}

TEST(AnimationFile, ShortReadsAndWritesAndInterruptionsAreCarriedOn) {
    TempFolder folder;
    FreshTable t;
    fillExample(t.table);
    t.table.setCell(2, 4, "1234");
    CountingIo chunked(100);
    saveAnimation(t.table, folder.file("a.dmx"), chunked);
    // 2048 bytes in pieces of 100 need 21 successful writes, with an EINTR call between each, so
    // the count is well above 20.
    EXPECT_GT(chunked.writes, 20);
    FreshTable plain;
    fillExample(plain.table);
    plain.table.setCell(2, 4, "1234");
    saveAnimation(plain.table, folder.file("b.dmx"));
    EXPECT_EQ(readBytes(folder.file("a.dmx")), readBytes(folder.file("b.dmx")));

    FreshTable loaded;
    // The same CountingIo is reused, so the first read may be interrupted as well.
    loadAnimation(loaded.table, loaded.counts, folder.file("a.dmx"), chunked);
    EXPECT_EQ(loaded.table.cell(2, 4), "1234");
    EXPECT_EQ(loaded.table.cell(4, 1), "255");
}

// Every cell of the visible table and a margin around it, as text.
std::vector<std::string> visibleCells(const StepTable& table, int margin = 0) {
    std::vector<std::string> cells;
    // A margin reaches cells past the visible size, where retained values stay.
    for (int r = 0; r < table.rowCount() + margin; ++r)
        for (int c = 0; c < table.columnCount() + margin; ++c) cells.push_back(table.cell(c, r));
    return cells;
}

TEST(AnimationFileLoad, ExampleLoadsBack) {
    TempFolder folder;
    FreshTable saved;
    fillExample(saved.table);
    saveAnimation(saved.table, folder.file("example.dmx"));

    StepTable table;
    TableCounts counts(table);
    // The counts held before the load are replaced by the file's: 4 steps and 2 channels, which
    // give 5 rows and 5 columns.
    counts.setSteps(9);
    counts.setChannels(30);
    loadAnimation(table, counts, folder.file("example.dmx"));
    EXPECT_EQ(counts.steps(), 4);
    EXPECT_EQ(counts.channels(), 2);
    EXPECT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.columnCount(), 5);
    EXPECT_EQ(visibleCells(table), visibleCells(saved.table));
    EXPECT_EQ(table.cell(1, 1), "10");
    EXPECT_EQ(table.cell(4, 1), "255");
    EXPECT_EQ(table.cell(4, 0), "Kanal 2");
}

TEST(AnimationFileLoad, RoundTripOfAFullTable) {
    TempFolder folder;
    StepTable table;
    TableCounts counts(table);
    fillFull(table, counts);
    table.refresh();
    saveAnimation(table, folder.file("full.dmx"));

    StepTable loaded;
    TableCounts loadedCounts(loaded);
    loadAnimation(loaded, loadedCounts, folder.file("full.dmx"));
    EXPECT_EQ(loadedCounts.steps(), kMaxSteps);
    EXPECT_EQ(loadedCounts.channels(), kMaxChannels);
    EXPECT_EQ(visibleCells(loaded), visibleCells(table));
    EXPECT_EQ(loaded.cell(2, 1), "65534") << "times are unsigned";
}

TEST(AnimationFileLoad, ChannelCountIsTheHighestNonZeroChannel) {
    const struct {
        std::vector<std::pair<int, std::uint8_t>> second;
        // The channel count is the highest non-zero channel in any record, and at least 1. For
        // example, channel 3 set and channel 2 zero gives 3, and a record with no channels gives
        // 1.
        int channels;
    } cases[] = {
        {{{7, 1}}, 7},
        {{}, 1},
        {{{1, 255}, {504, 3}}, 504},
        {{{3, 9}, {2, 0}}, 3},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        writeBytes(folder.file("a.dmx"),
                   concat({recordBytes(5, 6, 0x10, {}), recordBytes(0, 0, 0x20, c.second)}));
        FreshTable t;
        loadAnimation(t.table, t.counts, folder.file("a.dmx"));
        EXPECT_EQ(t.counts.channels(), c.channels);
        EXPECT_EQ(t.table.columnCount(), c.channels + 3);
        EXPECT_EQ(t.counts.steps(), 2);
        EXPECT_EQ(t.table.cell(1, 1), "5");
        EXPECT_EQ(t.table.cell(2, 1), "6");
    }
}

TEST(AnimationFileLoad, MarksAndReservedBytesAreIgnored) {
    TempFolder folder;
    Bytes odd = concat({recordBytes(1, 2, 0x77, {{2, 9}}), recordBytes(3, 4, 0x00, {})});
    // Bytes 5 to 7 and the marks 0x77 and 0x00 differ from a standard file. A margin of 510
    // compares the hidden columns as well.
    odd[5] = odd[6] = odd[7] = 0xAB;
    odd[512 + 6] = 0xCD;
    writeBytes(folder.file("odd.dmx"), odd);
    writeBytes(folder.file("plain.dmx"),
               concat({recordBytes(1, 2, 0x10, {{2, 9}}), recordBytes(3, 4, 0x20, {})}));
    FreshTable a;
    FreshTable b;
    loadAnimation(a.table, a.counts, folder.file("odd.dmx"));
    loadAnimation(b.table, b.counts, folder.file("plain.dmx"));
    EXPECT_EQ(visibleCells(a.table, 510), visibleCells(b.table, 510));
}

TEST(AnimationFileLoad, SameFileTwiceGivesTheSameTable) {
    TempFolder folder;
    writeBytes(folder.file("a.dmx"),
               concat({recordBytes(1, 2, 0x10, {{2, 9}}), recordBytes(3, 4, 0x00, {}),
                       recordBytes(5, 6, 0x20, {{1, 1}})}));
    FreshTable t;
    loadAnimation(t.table, t.counts, folder.file("a.dmx"));
    const auto first = visibleCells(t.table, 3);
    ASSERT_EQ(t.table.columnCount(), 5);
    // The counts already hold 3 steps and 2 channels, so they resize nothing: the table shrinks
    // back from 507 columns only because the load applies the counts itself.
    loadAnimation(t.table, t.counts, folder.file("a.dmx"));
    EXPECT_EQ(t.table.columnCount(), 5);
    EXPECT_EQ(t.table.rowCount(), 4);
    EXPECT_EQ(visibleCells(t.table, 3), first);
}

TEST(AnimationFileLoad, EmptyFileLeavesOneRefreshedStepAndOneChannel) {
    TempFolder folder;
    writeBytes(folder.file("empty.dmx"), {});
    FreshTable t;
    t.table.setCell(1, 1, "abc");
    t.table.setCell(2, 1, "70000");
    t.table.setCell(3, 1, "300");
    t.table.setCell(3, 2, "300");
    loadAnimation(t.table, t.counts, folder.file("empty.dmx"));
    EXPECT_EQ(t.counts.steps(), 1);
    EXPECT_EQ(t.counts.channels(), 1);
    EXPECT_EQ(t.table.rowCount(), 2);
    EXPECT_EQ(t.table.columnCount(), 4);
    // Step 1 is refreshed: "abc" becomes 0, "70000" becomes 65535 and "300" becomes 255. Row 2 is
    // past the single step, so it is not refreshed.
    EXPECT_EQ(t.table.cell(1, 1), "0");
    EXPECT_EQ(t.table.cell(2, 1), "65535");
    EXPECT_EQ(t.table.cell(3, 1), "255");
    EXPECT_EQ(t.table.cell(3, 2), "300") << "a retained row keeps its text";
    EXPECT_EQ(t.table.cell(0, 1), "Schritt 1");
    EXPECT_EQ(t.table.cell(3, 0), "Kanal 1");
}

TEST(AnimationFileLoad, RowsPastTheLoadedStepsKeepWhatTheyHeld) {
    TempFolder folder;
    writeBytes(folder.file("a.dmx"),
               concat({recordBytes(1, 0, 0x10, {}), recordBytes(2, 0, 0x20, {})}));
    FreshTable t;
    t.table.setCell(1, 3, "33");
    t.table.setCell(3, 4, "hello");
    loadAnimation(t.table, t.counts, folder.file("a.dmx"));
    EXPECT_EQ(t.counts.steps(), 2);
    EXPECT_EQ(t.table.cell(1, 3), "33");
    EXPECT_EQ(t.table.cell(3, 4), "hello");
    // Raising the steps to 4 shows rows 3 and 4 again and refreshes them. Text in a channel column
    // becomes 0, while "33" stays as it is.
    t.counts.setSteps(4);
    EXPECT_EQ(t.table.cell(1, 3), "33");
    EXPECT_EQ(t.table.cell(3, 4), "0") << "refreshed once visible again";
}

TEST(AnimationFileLoad, MoreThanAThousandRecordsAreReadWhole) {
    TempFolder folder;
    std::vector<Bytes> records;
    // Record 1 carries the first mark and record 1001 the last. Steps stop at 1000, and record
    // 1001 becomes a retained row 1001.
    for (int i = 1; i <= 1001; ++i)
        records.push_back(recordBytes(std::uint16_t(i), 0,
                                      i == 1      ? 0x10
                                      : i == 1001 ? 0x20
                                                  : 0,
                                      {{1, std::uint8_t(i % 256)}}));
    records.back() = recordBytes(4242, 17, 0x20, {{504, 99}});
    writeBytes(folder.file("big.dmx"), concat(records));
    FreshTable t;
    loadAnimation(t.table, t.counts, folder.file("big.dmx"));
    EXPECT_EQ(t.counts.steps(), 1000);
    EXPECT_EQ(t.table.rowCount(), 1001);
    EXPECT_EQ(t.counts.channels(), 504) << "record 1001 still counts for the channels";
    EXPECT_EQ(t.table.cell(1, 1000), "1000");
    EXPECT_EQ(t.table.cell(1, 1001), "4242") << "retained row";
    EXPECT_EQ(t.table.cell(2, 1001), "17");
    EXPECT_EQ(t.table.cell(506, 1001), "99");

    saveAnimation(t.table, folder.file("again.dmx"));
    EXPECT_EQ(readBytes(folder.file("again.dmx")).size(), 1000 * kRecordSize)
        << "steps past 1000 are not saved";
}

TEST(AnimationFileLoad, ALongFileCountsChannelsOfRecordsItDoesNotKeep) {
    constexpr std::size_t kRecords = 100000;
    constexpr std::size_t kOnlyNine = 60001;  // the only record with channel 9 set
    TempFolder folder;
    Bytes bytes(kRecords * kRecordSize, 0);
    for (std::size_t r = 0; r < kRecords; ++r) {
        // Each record's hold time is its index mod 256, and channel 1 is 1. Channel 9 is set only
        // in record 60001, far past the kept rows, and channel 6 only in the last record.
        bytes[r * kRecordSize] = std::uint8_t(r);
        bytes[r * kRecordSize + 8] = 1;
    }
    bytes[kOnlyNine * kRecordSize + 8 + 8] = 200;
    bytes[(kRecords - 1) * kRecordSize + 8 + 5] = 3;
    writeBytes(folder.file("long.dmx"), bytes);

    // Both starting counts must give the same result, so the load does not depend on the earlier
    // step count.
    for (const int stepsBefore : {4, 1000}) {
        FreshTable t;
        t.counts.setSteps(stepsBefore);
        CountingIo io;
        loadAnimation(t.table, t.counts, folder.file("long.dmx"), io);
        EXPECT_EQ(t.counts.steps(), 1000);
        EXPECT_EQ(t.counts.channels(), 9);
        EXPECT_EQ(t.table.columnCount(), 12);
        // Row 1000 is record index 999, whose hold time is 999 mod 256, which is 231.
        EXPECT_EQ(t.table.cell(1, 1000), std::to_string(999 % 256));
        EXPECT_EQ(t.table.cell(1, 1001), std::to_string(1000 % 256)) << "the retained row";
        EXPECT_EQ(t.table.cell(11, 1000), "0");
        // 100000 records read one at a time would need 100000 reads, so fewer than 400 shows that
        // the file is read in large chunks.
        EXPECT_LT(io.reads, 400) << "read in chunks, not record by record";
    }
}

}  // namespace
