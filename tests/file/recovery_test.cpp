/*
 * Checks the recovery file and the sessions built on it. encodeRecovery and decodeRecovery turn a
 * RecoveryState of counts, write time, table snapshot and show setup into bytes and back. They
 * refuse any file whose length, checksum, version or text index is off. RecoverySession owns the
 * recovery file of one running program, EndedSessions finds and prunes the files of programs that
 * ended, and RecoveryWriter writes in the background and reports failures to a stream. The last
 * test restores a state into a StepDocument as one undoable edit.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "file/recovery_file.h"
#include "file/recovery_folder.h"
#include "file/recovery_writer.h"
#include "file/show_file.h"
#include "file_test_support.h"
#include "table/step_counts.h"
#include "table/step_document.h"
#include "table/step_table.h"
#include "table_test_support.h"

namespace {

// Every cell a session can hold: numbers of each size, negative ones, refreshed labels, text not
// yet refreshed, a retained row and column, and a cell far right of the block.
struct OddTable {
    StepTable table;
    TableCounts counts{table};

    OddTable() {
        counts.setSteps(6);
        counts.setChannels(5);
        table.setCell(1, 1, "12");
        table.setCell(2, 2, "70000");
        table.setCell(3, 3, "-5");
        table.setCell(4, 4, "300");
        table.setCell(5, 5, "  7");
        table.setCell(6, 6, "abc");
        table.setCell(7, 6, "abc");
        table.setCell(3, 1, "\xff\x01 not UTF-8");
        table.setCell(7, 7, "99");          // the row past the last step
        table.setCell(9, 2, "2147483647");  // a column past the last channel
        table.setCell(600, 3, "far right");
        table.setCell(0, 4, "Schritt 17");
    }
    [[nodiscard]] RecoveryState state() const {
        // writtenAt is fixed so the decoded state can be compared, and the setup is left empty.
        return {counts.steps(), counts.channels(), 1'797'000'000, table.snapshot(), {}};
    }
};

// Rows up to the one past the stored ones, columns past the far cell.
Texts everyCell(const StepTable& table) {
    Texts texts;
    // Twelve rows and 610 columns reach past every cell OddTable sets, so any stray cell in the
    // restored table would show.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 610; ++c) texts.push_back(table.cell(c, r));
    return texts;
}

TEST(RecoveryFile, KeepsEveryCellAndBothCounts) {
    const OddTable odd;
    const RecoveryState back = decodeRecovery(encodeRecovery(odd.state()));
    EXPECT_EQ(back.steps, 6);
    EXPECT_EQ(back.channels, 5);
    EXPECT_EQ(back.writtenAt, 1'797'000'000);

    StepTable restored;
    TableCounts counts(restored);
    counts.setSteps(back.steps);
    counts.setChannels(back.channels);
    restored.restore(back.table);
    EXPECT_EQ(everyCell(restored), everyCell(odd.table));
    // Text such as "300" in a cell, and a label far right of the block, come back as the same
    // text.
    EXPECT_EQ(restored.cell(4, 4), "300");
    EXPECT_EQ(restored.cell(600, 3), "far right");
}

TEST(RecoveryFile, RestoreOverAFullTableClearsWhatTheSessionDidNotHold) {
    const OddTable odd;
    StepTable table;
    TableCounts counts(table);
    fillFull(table, counts);
    // A cell far past anything the session holds must also be cleared by the restore.
    table.setCell(700, 900, "gone");
    table.restore(decodeRecovery(encodeRecovery(odd.state())).table);
    // The row and column counts are copied from the source before comparing, so the comparison is
    // about the cells alone.
    table.setRowCount(odd.table.rowCount());
    table.setColumnCount(odd.table.columnCount());
    EXPECT_EQ(everyCell(table), everyCell(odd.table));
    EXPECT_EQ(table.cell(5, 900), "");
    EXPECT_EQ(table.cell(700, 900), "");
}

TEST(RecoveryFile, FullTableTakesAboutOneByteAChannel) {
    StepTable table;
    TableCounts counts(table);
    fillFull(table, counts);
    const auto bytes = encodeRecovery({kMaxSteps, kMaxChannels, 0, table.snapshot(), {}});
    // The bound allows 504 channel bytes plus 32 more for each of 1001 rows.
    EXPECT_LT(bytes.size(), std::size_t(1001 * (504 + 32)));
    StepTable restored;
    restored.restore(decodeRecovery(bytes).table);
    restored.setRowCount(table.rowCount());
    restored.setColumnCount(table.columnCount());
    EXPECT_EQ(snapshot(restored), snapshot(table));
}

TEST(RecoveryFile, Crc32IsTheCommonOne) {
    const std::string check = "123456789";
    // 0xCBF43926 is the standard CRC-32 check value for "123456789".
    EXPECT_EQ(crc32({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}),
              0xCBF43926u);
}

// Only RecoveryFileError counts as a refusal; any other exception escapes and fails the test.
void expectRefused(const Bytes& bytes, const std::string& why) {
    try {
        (void)decodeRecovery(bytes);
        ADD_FAILURE() << why << ": loaded";
    } catch (const RecoveryFileError&) {
    }
}

TEST(RecoveryFile, TornFileIsRefusedWhereverItEnds) {
    const Bytes bytes = encodeRecovery(OddTable().state());
    // Cuts at 0, 10, 20 and so on up to just short of the full size, and every one must be
    // refused.
    for (std::size_t length = 0; length < bytes.size(); length += 10)
        expectRefused(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(length)),
                      "cut at " + std::to_string(length));
    Bytes longer = bytes;
    // Even one extra byte at the end is refused, since the file records its own length.
    longer.push_back(0);
    expectRefused(longer, "one byte more");
}

TEST(RecoveryFile, FlippedByteIsRefusedWhereverItIs) {
    const Bytes bytes = encodeRecovery(OddTable().state());
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        Bytes flipped = bytes;
        // Flipping one bit either changes the summed bytes or the stored sum itself, so every
        // position must be refused.
        flipped[at] ^= 0x04;
        expectRefused(flipped, "byte " + std::to_string(at) + " flipped");
    }
}

// The checksum, over all before it, is in the last four bytes.
Bytes withSoundChecksum(Bytes bytes) {
    // The CRC-32 covers all but the last four bytes and is stored low byte first, so a sum of
    // 0x12345678 is written as 78 56 34 12.
    const std::uint32_t sum = crc32(std::span(bytes).first(bytes.size() - 4));
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + std::size_t(i)] = std::uint8_t(sum >> (8 * i));
    return bytes;
}

// The version field is at offset 8.
Bytes withVersion(Bytes bytes, std::uint32_t version) {
    // The version is four bytes, low byte first, and the checksum is summed again so that only the
    // version check can refuse the file.
    for (int i = 0; i < 4; ++i) bytes[8 + std::size_t(i)] = std::uint8_t(version >> (8 * i));
    return withSoundChecksum(std::move(bytes));
}

// A file written by another program, or damaged and summed again, names only texts it holds.
TEST(RecoveryFile, TextIndexPastTheTextsIsRefusedThoughTheChecksumIsSound) {
    StepTable table;
    table.setCell(3, 1, "abc");
    table.setCell(4, 1, "xyz");
    const Bytes bytes = encodeRecovery({4, 2, 1'797'000'000, table.snapshot(), {}});
    // The second text's cell: the text tag, then its index 1 (of two texts).
    const Bytes secondText{8, 1, 0, 0, 0};
    const auto at = std::search(bytes.begin(), bytes.end(), secondText.begin(), secondText.end());
    ASSERT_NE(at, bytes.end());
    // The pattern must occur exactly once, or the patched byte could land somewhere other than
    // that cell's index.
    ASSERT_EQ(std::search(at + 1, bytes.end(), secondText.begin(), secondText.end()), bytes.end());
    // index points at the low byte of the four-byte text index that follows the tag.
    const auto index = std::size_t(at - bytes.begin()) + 1;
    // With two texts only indexes 0 and 1 name a text; 2, 3 and 255 must all be refused even with
    // a matching checksum.
    for (const std::uint8_t past : {2, 3, 255}) {
        Bytes wrong = bytes;
        wrong[index] = past;
        try {
            (void)decodeRecovery(withSoundChecksum(wrong));
            ADD_FAILURE() << "text index " << int(past) << " of 2 texts loaded";
        } catch (const RecoveryFileError& error) {
            EXPECT_STREQ(error.what(), "Text ohne Eintrag");
        }
    }
    Bytes first = bytes;
    first[index] = 0;
    // Index 0 names the first text and is accepted, and the decoded snapshot still holds both
    // texts.
    EXPECT_EQ(decodeRecovery(withSoundChecksum(first)).table.texts.size(), 2u);
}

TEST(RecoveryFile, FileOfANewerVersionIsRefusedAsSuch) {
    const Bytes bytes = encodeRecovery(OddTable().state());
    // The current version loads, while one higher is refused with its own message.
    EXPECT_NO_THROW((void)decodeRecovery(withVersion(bytes, kRecoveryVersion)));
    try {
        (void)decodeRecovery(withVersion(bytes, kRecoveryVersion + 1));
        ADD_FAILURE() << "newer version loaded";
    } catch (const RecoveryFileError& error) {
        EXPECT_STREQ(error.what(), "aus einer neueren Version");
    }
}

ShowSetup patchedSetup() {
    Fixture bar;
    // The name holds typographic quotes, so non-ASCII text in the setup must survive the round
    // trip.
    bar.name = "LED-Bar „links“";
    bar.start = 4;
    bar.model = "LED BAR";
    bar.channels = {{ChannelRole::Intensity, {}},
                    {ChannelRole::Red, {}},
                    {ChannelRole::Colour, {{0, 9, {255, 0, 0}}}}};
    bar.heads = {{1}, {2}};
    bar.stage = StagePlace{0.5, 0.75};
    // The setup is built afresh on each call, so two calls give equal setups to compare.
    return {Patch({bar}), "/musik/Lied.ogg"};
}

TEST(RecoveryFile, KeepsThePatchAndTheMusic) {
    RecoveryState state = OddTable().state();
    state.setup = patchedSetup();
    const RecoveryState back = decodeRecovery(encodeRecovery(state));
    EXPECT_EQ(back.setup, patchedSetup());
    StepTable restored;
    restored.restore(back.table);
    EXPECT_EQ(everyCell(restored), everyCell(OddTable().table));
}

// A file as the former version wrote it: the same, without the setup after the far cells.
Bytes asFormerVersion(const RecoveryState& state) {
    Bytes bytes = encodeRecovery(state);
    // The removed block is a four-byte field plus an empty encoded show file, which matches only
    // because the state's setup is empty.
    const std::size_t setupBytes = 4 + encodeShowFile({}, {}).size();
    // The block ends just before the four-byte checksum.
    bytes.erase(bytes.end() - 4 - std::ptrdiff_t(setupBytes), bytes.end() - 4);
    // The total length, eight bytes low byte first at offset 12, is set to the shorter size before
    // the version and checksum are rewritten.
    for (int i = 0; i < 8; ++i) bytes[12 + std::size_t(i)] = std::uint8_t(bytes.size() >> (8 * i));
    return withVersion(bytes, 1);
}

TEST(RecoveryFile, FileOfTheFormerVersionIsReadWithoutASetup) {
    const OddTable odd;
    // A version 1 file gives an empty setup with the same counts and cells, while version 0 is
    // refused.
    const RecoveryState back = decodeRecovery(asFormerVersion(odd.state()));
    EXPECT_EQ(back.setup, ShowSetup{});
    EXPECT_EQ(back.steps, odd.counts.steps());
    EXPECT_EQ(back.channels, odd.counts.channels());
    StepTable restored;
    restored.restore(back.table);
    EXPECT_EQ(everyCell(restored), everyCell(odd.table));
    EXPECT_THROW((void)decodeRecovery(withVersion(asFormerVersion(odd.state()), 0)),
                 RecoveryFileError);
}

TEST(RecoveryFolder, FollowsTheStateHome) {
    // An absolute state home gets varolux appended. A null, empty or relative one falls back to
    // .local/state/varolux under the home, and with neither the path is empty.
    EXPECT_EQ(recoveryFolderPath("/s", "/home/u"), "/s/varolux");
    EXPECT_EQ(recoveryFolderPath(nullptr, "/home/u"), "/home/u/.local/state/varolux");
    EXPECT_EQ(recoveryFolderPath("", "/home/u"), "/home/u/.local/state/varolux");
    EXPECT_EQ(recoveryFolderPath("relative", "/home/u"), "/home/u/.local/state/varolux");
    EXPECT_EQ(recoveryFolderPath(nullptr, nullptr), "");
}

RecoveryState stateWith(const char* text) {
    StepTable table;
    table.setCell(1, 1, text);
    // Initial counts, a write time of 0 and one text in cell (1, 1), which firstCell reads back.
    return {kInitialSteps, kInitialChannels, 0, table.snapshot(), {}};
}

std::string firstCell(const std::string& path) {
    StepTable table;
    // Reads the file straight from its path through the static EndedSessions::read.
    table.restore(EndedSessions::read(path).table);
    return table.cell(1, 1);
}

TEST(RecoverySessions, TwoRunningProgramsNeverShareAFileNorSeeEachOtherAsEnded) {
    const TempFolder temp;
    const std::string folder = temp.file("state/varolux");
    RecoverySession first(folder);
    RecoverySession second(folder);
    // Two sessions in the same folder get different files.
    EXPECT_NE(first.recoveryPath(), second.recoveryPath());
    first.write(stateWith("1"));
    second.write(stateWith("2"));
    EXPECT_EQ(firstCell(first.recoveryPath()), "1");
    EXPECT_EQ(firstCell(second.recoveryPath()), "2");
    // Both sessions are still alive, so neither counts as ended and nothing is offered.
    EXPECT_FALSE(EndedSessions(folder, nullptr).newest({}));
}

// A program killed after writing: its lock file stays behind, locked by nobody.
std::string killedSession(const std::string& folder, const char* text) {
    const TempFolder pipeFolder;
    const std::string pathFile = pipeFolder.file("path");
    const ChildResult child = runInChild(
        [&] {
            // The session is allocated and never deleted, and _exit then ends the child without
            // running destructors, so the session is left as a killed program leaves it. The
            // return after _exit only gives the lambda its int type.
            auto* session = new RecoverySession(folder);  // never destroyed: the program dies
            session->write(stateWith(text));
            // The path reaches the parent through a file, since the child's memory is gone once it
            // exits.
            writeBytes(pathFile,
                       Bytes(session->recoveryPath().begin(), session->recoveryPath().end()));
            ::_exit(0);
            return 0;
        },
        RunAs::Self);
    EXPECT_TRUE(child.finished);
    const Bytes path = readBytes(pathFile);
    return std::string(path.begin(), path.end());
}

TEST(RecoverySessions, SessionOfAKilledOrClosedProgramIsOffered) {
    const TempFolder temp;
    const std::string folder = temp.file("varolux");
    const std::string killed = killedSession(folder, "killed");
    ASSERT_TRUE(std::filesystem::exists(killed));
    EndedSessions ended(folder, nullptr);
    // The killed session is offered with its counts, and passing its path in the list excludes it
    // and leaves nothing.
    const auto offered = ended.newest({});
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->recoveryPath, killed);
    EXPECT_EQ(offered->steps, kInitialSteps);
    EXPECT_FALSE(ended.newest({killed}));

    std::string closed;
    {
        // A session closed normally leaves its file behind, and that file is offered too.
        RecoverySession session(folder);
        session.write(stateWith("closed"));
        closed = session.recoveryPath();
    }
    // The killed one was written long before.
    const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ::utimensat(AT_FDCWD, killed.c_str(), past, 0);
    // With the killed file dated back, the closed one is newer and is offered first.
    EXPECT_EQ(ended.newest({})->recoveryPath, closed);
}

TEST(RecoverySessions, DamagedFileIsReportedOnceAndPassedOver) {
    const TempFolder temp;
    const std::string folder = temp.file("varolux");
    const std::string sound = killedSession(folder, "sound");
    // The sound file is dated back so that the damaged one is the newest candidate.
    const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ::utimensat(AT_FDCWD, sound.c_str(), past, 0);
    const std::string damaged = killedSession(folder, "damaged");
    Bytes bytes = readBytes(damaged);
    // One flipped bit in the middle makes the checksum fail.
    bytes[bytes.size() / 2] ^= 1;
    writeBytes(damaged, bytes);

    std::ostringstream warnings;
    EndedSessions ended(folder, &warnings);
    // The damaged file is passed over for the older sound one, and asking twice still gives a
    // single warning line.
    EXPECT_EQ(ended.newest({})->recoveryPath, sound);
    EXPECT_EQ(ended.newest({})->recoveryPath, sound);
    EXPECT_EQ(warnings.str(), "Varolux: Wiederherstellungsdatei " + damaged +
                                  " übergangen: Prüfsumme stimmt nicht.\n");
}

TEST(RecoverySessions, OnlyTheNewestEndedSessionIsKept) {
    const TempFolder temp;
    const std::string folder = temp.file("varolux");
    std::vector<std::string> sessions;
    for (int i = 0; i < 3; ++i) {
        sessions.push_back(killedSession(folder, "x"));
        // Each ended session gets a later time than the one before, so the last one is the newest.
        const timespec when[2] = {{1'000'000'000 + i, 0}, {1'000'000'000 + i, 0}};
        ::utimensat(AT_FDCWD, sessions.back().c_str(), when, 0);
    }
    RecoverySession own(folder);
    own.write(stateWith("own"));
    // removeOlder keeps the newest ended session and the listed own one, and removes the rest.
    EndedSessions(folder, nullptr).removeOlder({own.recoveryPath()});
    EXPECT_FALSE(std::filesystem::exists(sessions[0]));
    EXPECT_FALSE(std::filesystem::exists(sessions[1]));
    EXPECT_TRUE(std::filesystem::exists(sessions[2]));
    EXPECT_TRUE(std::filesystem::exists(own.recoveryPath()));
    // Neither lock file of the removed sessions stays.
    int locks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        locks += entry.path().extension() == ".lock";
    // Two lock files remain, one for the newest ended session and one for the own session.
    EXPECT_EQ(locks, 2);
}

TEST(RecoveryWriterTest, WritesRemovesAndTakesOver) {
    const TempFolder temp;
    const std::string folder = temp.file("varolux");
    const std::string ended = killedSession(folder, "ended");
    std::ostringstream warnings;
    RecoveryWriter writer(std::make_unique<RecoverySession>(folder), warnings);
    // The ended file taken over is gone once the writer has written, and takenOver() is then
    // empty.
    writer.takeOver(ended);
    writer.write(stateWith("first"));
    writer.write(stateWith("second"));
    // Writes run on the writer's thread, and wait blocks until those asked for are done; the later
    // state is the one in the file.
    writer.wait();
    EXPECT_EQ(firstCell(writer.recoveryPath()), "second");
    EXPECT_FALSE(std::filesystem::exists(ended));
    EXPECT_TRUE(writer.takenOver().empty());
    // remove deletes the writer's own file, and the file is checked only after wait.
    writer.remove();
    writer.wait();
    EXPECT_FALSE(std::filesystem::exists(writer.recoveryPath()));
    EXPECT_EQ(warnings.str(), "");
}

// The write that closing the window asks for comes just before the writer ends: it is done, not
// dropped by the stopping thread. Done often, since the two race.
TEST(RecoveryWriterTest, WriteAskedForJustBeforeTheEndIsDone) {
    const TempFolder temp;
    const std::string folder = temp.file("varolux");
    std::ostringstream warnings;
    for (int i = 0; i < 200; ++i) {
        const std::string text = "last " + std::to_string(i);
        std::string path;
        {
            // Destroying the writer right after the write must still carry out that write; 200
            // rounds give the race many chances.
            RecoveryWriter writer(std::make_unique<RecoverySession>(folder), warnings);
            path = writer.recoveryPath();
            writer.write(stateWith(text.c_str()));
        }
        ASSERT_TRUE(std::filesystem::exists(path)) << "round " << i;
        ASSERT_EQ(firstCell(path), text) << "round " << i;
    }
    EXPECT_EQ(warnings.str(), "");
}

TEST(RecoveryWriterTest, FailureCostsOneLineUntilAWriteSucceedsAgain) {
    const TempFolder temp;
    const std::string folder = temp.file("varolux");
    std::ostringstream warnings;
    RecoveryWriter writer(std::make_unique<RecoverySession>(folder), warnings);
    // A folder where the file would go: nothing can replace it.
    std::filesystem::create_directory(writer.recoveryPath());
    // Three failures in a row give a single warning line.
    for (int i = 0; i < 3; ++i) {
        writer.write(stateWith("lost"));
        writer.wait();
    }
    const std::string line = "Varolux: Sitzung nicht gesichert (" + writer.recoveryPath() +
                             "): Dateizugriff verweigert.\n";
    EXPECT_EQ(warnings.str(), line);
    // With the folder gone a write succeeds, and the next failure prints its line again.
    std::filesystem::remove(writer.recoveryPath());
    writer.write(stateWith("kept"));
    writer.wait();
    EXPECT_EQ(firstCell(writer.recoveryPath()), "kept");
    std::filesystem::remove(writer.recoveryPath());
    std::filesystem::create_directory(writer.recoveryPath());
    writer.write(stateWith("lost again"));
    writer.wait();
    EXPECT_EQ(warnings.str(), line + line);
    std::filesystem::remove(writer.recoveryPath());
}

TEST(RecoveryRestore, IsOneUndoStepThatPutsTheOldAnimationBack) {
    const OddTable odd;
    const RecoveryState state = decodeRecovery(encodeRecovery(odd.state()));
    StepDocument document;
    document.setCell(1, 1, "5");
    document.refresh();
    document.setSteps(3);
    const Texts before = everyCell(document.table());
    // The load runs the given function on the table and counts and records it as one edit of kind
    // Restore.
    document.load(
        [&state](StepTable& table, StepCounts& counts) {
            counts.setSteps(state.steps);
            counts.setChannels(state.channels);
            table.restore(state.table);
        },
        EditKind::Restore);
    EXPECT_EQ(document.nextUndo()->kind, EditKind::Restore);
    EXPECT_EQ(document.steps(), 6);
    EXPECT_EQ(everyCell(document.table()), everyCell(odd.table));
    // One undo brings back both the step count and every cell, and redo applies the restored state
    // again.
    document.undo();
    EXPECT_EQ(document.steps(), 3);
    EXPECT_EQ(everyCell(document.table()), before);
    document.redo();
    EXPECT_EQ(everyCell(document.table()), everyCell(odd.table));
}

}  // namespace
