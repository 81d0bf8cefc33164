/*
 * Checks the OLA show text export against the preview playback. An Animation fills a table and its
 * counts from a list of steps, and olaShowText renders it. framesOf parses the result back into
 * frames of universe, slot values and delay. expectPlaysAsThePreview samples Playback on the
 * show's frame grid to check that every moment of the loop shows the same values. Further tests
 * check the universe number, a show refused as too large, and that a failed export through a
 * FileIo leaves the target file as it was.
 */
#include "file/ola_show.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "file/file_error.h"
#include "file/file_io.h"
#include "file_test_support.h"
#include "table/playback.h"
#include "table/step_counts.h"
#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

struct Step {
    int hold;
    int dim;
    std::vector<int> channels;
};

struct ShowFrame {
    int universe = 0;
    std::vector<int> slots;
    PlaybackMillis delay = 0;
};

struct Animation {
    StepTable table;
    TableCounts counts{table};

    // Counts are set before the cells, and cells left unwritten, such as channels past a step's
    // list, stay empty.
    explicit Animation(const std::vector<Step>& steps, int channels) {
        counts.setSteps(int(steps.size()));
        counts.setChannels(channels);
        for (int row = 1; row <= int(steps.size()); ++row) {
            const Step& step = steps[std::size_t(row - 1)];
            table.writeCell(kHoldCol, row, step.hold);
            table.writeCell(kDimCol, row, step.dim);
            for (int i = 0; i < int(step.channels.size()); ++i)
                table.writeCell(kFirstChannelCol + i, row, step.channels[std::size_t(i)]);
        }
    }
    [[nodiscard]] std::string show(int universe = 1) const {
        return olaShowText(table, counts.steps(), counts.channels(), universe);
    }
};

// The show read back line by line, as ola_recorder reads it; a line it would refuse fails the
// test.
std::vector<ShowFrame> framesOf(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    // The first line is the header. After it the show alternates a line of universe and
    // comma-separated slots with a line that holds that frame's delay in milliseconds.
    std::getline(in, line);
    EXPECT_EQ(line, "OLA Show");
    std::vector<ShowFrame> frames;
    while (std::getline(in, line)) {
        ShowFrame frame;
        std::istringstream values(line);
        values >> frame.universe;
        std::string slot;
        // Skips the one character between the universe and the first slot.
        values.get();
        while (std::getline(values, slot, ',')) frame.slots.push_back(std::stoi(slot));
        std::string delay;
        if (!std::getline(in, delay)) {
            ADD_FAILURE() << "a frame without its delay";
            break;
        }
        frame.delay = std::stoll(delay);
        frames.push_back(frame);
    }
    // The show text must end with a newline after the last delay.
    EXPECT_TRUE(text.ends_with('\n'));
    return frames;
}

PlaybackMillis total(const std::vector<ShowFrame>& frames) {
    return std::accumulate(frames.begin(), frames.end(), PlaybackMillis{0},
                           [](PlaybackMillis sum, const ShowFrame& f) { return sum + f.delay; });
}

// Every frame of the preview, played from step 1 on the frame grid, must be the frame of the show
// that runs at that moment; slots past the channel count are 0.
void expectPlaysAsThePreview(const Animation& animation, const std::vector<ShowFrame>& frames) {
    const Playback playback(animation.table, animation.counts.steps(), animation.counts.channels(),
                            kShowFrameMillis);
    // The delays and the preview period are each one full loop. With the two equal, a t below the
    // period never moves index past the last frame.
    ASSERT_EQ(total(frames), playback.period());
    std::vector<std::uint8_t> expected(std::size_t(playback.channels()));
    std::size_t index = 0;
    PlaybackMillis frameEnd = frames.front().delay;
    for (PlaybackMillis t = 0; t < playback.period(); t += kShowFrameMillis) {
        while (t >= frameEnd) frameEnd += frames[++index].delay;
        playback.valuesAt(t, expected);
        const ShowFrame& frame = frames[index];
        ASSERT_EQ(frame.slots.size(), std::size_t(kShowSlots)) << "at " << t << " ms";
        for (int slot = 0; slot < kShowSlots; ++slot) {
            // The show always carries kShowSlots slots, and those past the animation's channels
            // must be 0.
            const int value = slot < playback.channels() ? int{expected[std::size_t(slot)]} : 0;
            ASSERT_EQ(frame.slots[std::size_t(slot)], value)
                << "slot " << slot + 1 << " at " << t << " ms";
        }
    }
    for (std::size_t i = 1; i < frames.size(); ++i) {
        // A frame that changes nothing must be folded into the one before, so no two neighbours
        // may have equal slots.
        EXPECT_NE(frames[i].slots, frames[i - 1].slots)
            << "frame " << i << " repeats the one before";
        // Every delay is a whole number of frames, so frame starts fall on the preview's grid.
        EXPECT_EQ(frames[i].delay % kShowFrameMillis, 0);
    }
}

struct ShowCase {
    const char* name;
    std::vector<Step> steps;
    int channels;
    PlaybackMillis loop;
    std::size_t frames;
};

TEST(OlaShow, PlaysOneLoopAsThePreviewDoes) {
    // Hold and dim count in tenths of a second, and a frame lasts 25 ms. Hold 10 and dim 5 make
    // 1500 ms a step and 4500 ms for three, and a 500 ms fade spans 20 frames. A step with no time
    // still takes one frame, so three of them last 75 ms, and 1000 + 25 + 1000 gives 2025 for two
    // holds around one such step.
    const ShowCase cases[] = {
        // Each fade of 500 ms changes the values at each of its 20 frames but the first, which
        // still shows the step before; then one frame holds. The show begins with that first
        // frame of step 1, which shows the last step.
        {"three steps, hold 10, dim 5",
         {{10, 5, {0, 0}}, {10, 5, {200, 100}}, {10, 5, {40, 250}}},
         2,
         4500,
         1 + 3 * 20},
        {"a small fade changes at fewer frames", {{10, 5, {0}}, {10, 5, {4}}}, 1, 3000, 1 + 2 * 4},
        {"no time: one frame each", {{0, 0, {1}}, {0, 0, {2}}, {0, 0, {3}}}, 1, 75, 3},
        {"no time between two holds",
         {{10, 0, {9, 9}}, {0, 0, {0, 255}}, {10, 0, {9, 9}}},
         2,
         2025,
         3},
        {"dim only", {{0, 3, {0}}, {0, 3, {255}}}, 1, 600, 2 * 12},
        {"nothing changes: one frame", {{10, 5, {7}}, {20, 0, {7}}}, 1, 3500, 1},
        {"values past the limits as the preview shows them",
         {{10, 0, {300, -5}}, {10, 0, {0, 0}}},
         2,
         2000,
         2},
        {"the full width", {{1, 0, std::vector<int>(504, 255)}, {1, 0, {}}}, 504, 200, 2},
    };
    // A fade from 0 to 4 can change at only four of its frames, giving 1 + 2 * 4. The two 300 ms
    // dims give 12 frames each. Steps with equal values collapse to a single frame that lasts the
    // whole 3500 ms loop.
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Animation animation(c.steps, c.channels);
        const std::vector<ShowFrame> frames = framesOf(animation.show());
        EXPECT_EQ(total(frames), c.loop) << "the delays add up to one loop";
        EXPECT_EQ(frames.size(), c.frames);
        expectPlaysAsThePreview(animation, frames);
    }
}

TEST(OlaShow, EveryFrameGoesToTheUniverseAndTheHeldValuesAreTheSteps) {
    const Animation animation({{10, 5, {10, 20, 30}}, {10, 5, {40, 50, 60}}}, 3);
    const std::vector<ShowFrame> frames = framesOf(animation.show(32767));
    // Universe 32767 is passed through unchanged into every frame.
    for (const ShowFrame& frame : frames) EXPECT_EQ(frame.universe, 32767);
    // The frame after each fade holds the step's own values for its hold time, and on through
    // the first frame of the next fade, which still shows them.
    ASSERT_EQ(frames.size(), 41u);
    // Frame 20 ends step 1's fade and holds for 1000 ms plus the first frame of step 2's fade,
    // 1025 ms in all. Slot 4 lies past the three channels and reads 0.
    EXPECT_EQ(std::vector<int>(frames[20].slots.begin(), frames[20].slots.begin() + 4),
              (std::vector<int>{10, 20, 30, 0}));
    EXPECT_EQ(frames[20].delay, 1025);
    // The last frame holds 1000 ms, and its values carry on into frame 0, which opens the loop
    // with the last step.
    EXPECT_EQ(std::vector<int>(frames[40].slots.begin(), frames[40].slots.begin() + 4),
              (std::vector<int>{40, 50, 60, 0}));
    EXPECT_EQ(frames[40].delay, 1000);
}

TEST(OlaShow, AShowTooLargeToHoldIsRefusedBeforeAnythingIsWritten) {
    TempFolder folder;
    const std::string path = folder.file("old.olashow");
    const Bytes old{'O', 'L', 'D', '\n'};
    writeBytes(path, old);
    const auto names = folder.names();
    // A thousand steps of 504 channels fading from dark to full and back over 6553.5 s each.
    StepTable table;
    // Every one of kMaxSteps rows fades each channel between 255 and 0, so every fade changes
    // every channel through its whole range.
    for (int row = 1; row <= kMaxSteps; ++row) {
        table.writeCell(kHoldCol, row, 0);
        table.writeCell(kDimCol, row, 65535);
        for (int channel = 0; channel < kMaxChannels; ++channel)
            table.writeCell(kFirstChannelCol + channel, row, row % 2 ? 255 : 0);
    }
    // ShowTooLarge is thrown before the file is touched, so the old bytes and the folder's names
    // stay as they were.
    EXPECT_THROW(exportOlaShow(table, kMaxSteps, kMaxChannels, 1, path), ShowTooLarge);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(folder.names(), names);

    // A show just under the bound is written: one long fade of one channel changes it 255 times.
    const Animation fade({{0, 65535, {255}}, {0, 65535, {0}}}, 1);
    const std::vector<ShowFrame> frames = framesOf(fade.show());
    EXPECT_LE(frames.size(), 2 * 257u);
    EXPECT_EQ(total(frames), 2 * 6553500);
}

// A disk that fills up halfway through the write.
class FullDisk final : public FileIo {
public:
    // The first write stores at most 100 bytes, a short write; every later write fails with
    // ENOSPC, which the export must report as kDiskFull.
    ssize_t write(int fd, const void* buf, std::size_t count) override {
        if (written_) {
            errno = ENOSPC;
            return -1;
        }
        written_ = true;
        return FileIo::write(fd, buf, std::min<std::size_t>(count, 100));
    }

private:
    bool written_ = false;
};

TEST(OlaShow, AFailedExportLeavesTheFileItWouldReplace) {
    TempFolder folder;
    const std::string path = folder.file("old.olashow");
    const Bytes old{'O', 'L', 'D', '\n'};
    writeBytes(path, old);
    const auto names = folder.names();
    const Animation animation({{10, 5, {1}}, {10, 5, {2}}}, 1);

    FullDisk io;
    try {
        exportOlaShow(animation.table, 2, 1, 1, path, io);
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), FileError::kDiskFull);
        EXPECT_STREQ(error.what(), "Zu wenig Speicherplatz");
    }
    // The failed export leaves the old file's bytes in place and no other name in the folder.
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(folder.names(), names);

    try {
        // A missing folder is reported as kPathNotFound; the default FileIo is used here.
        exportOlaShow(animation.table, 2, 1, 1, folder.file("nowhere/x.olashow"));
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), FileError::kPathNotFound);
    }

    exportOlaShow(animation.table, 2, 1, 1, path);
    const Bytes written = readBytes(path);
    // A successful export writes exactly the text olaShowText gives for the same table and counts.
    EXPECT_EQ(std::string(written.begin(), written.end()), animation.show());
}

}  // namespace
