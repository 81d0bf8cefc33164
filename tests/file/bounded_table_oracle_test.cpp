// The step table keeps no row past the one just after step 1000, and the loader only scans the
// records it does not keep. Random sequences of every operation, applied to the editor and to a
// plain grid of strings that keeps every row it is given and follows the rules step by step,
// must agree on every cell that can be seen or saved, on both counts and on every saved file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "file/animation_file.h"
#include "table/channel_shift.h"
#include "table/colour_fill.h"
#include "file/file_error.h"
#include "file_test_support.h"
#include "table/random_source.h"
#include "table/step_counts.h"
#include "table/step_limits.h"
#include "file/step_record.h"
#include "table/step_rows.h"
#include "table/step_table.h"
#include "table/switching_sequence.h"
#include "table/value_rules.h"

namespace {

// Every row that can be seen or saved, and every column an operation writes.
constexpr int kComparedRows = kMaxSteps + 2;
// Columns from 0 up to kDenseCols - 1 are compared, whether or not they lie inside the editor's
// current column count.
constexpr int kComparedCols = StepTable::kDenseCols;

// Reference editor: a grid of strings that grows on each write and never drops a row or column.
// Shrinking the step or channel count only moves `rows` and `cols`, so cells past them keep their
// text and can reappear later. This is the unbounded behaviour the bounded StepTable must match.
class PlainEditor {
public:
    // Cells never written read as the empty string, so a read past the grid behaves like any other
    // unwritten cell.
    [[nodiscard]] std::string cell(int c, int r) const {
        if (std::size_t(r) >= grid_.size() || std::size_t(c) >= grid_[std::size_t(r)].size())
            return {};
        return grid_[std::size_t(r)][std::size_t(c)];
    }
    // Rows can be ragged: only the written row is widened to hold column c.
    void set(int c, int r, std::string text) {
        if (std::size_t(r) >= grid_.size()) grid_.resize(std::size_t(r) + 1);
        auto& row = grid_[std::size_t(r)];
        if (std::size_t(c) >= row.size()) row.resize(std::size_t(c) + 1);
        row[std::size_t(c)] = std::move(text);
    }
    [[nodiscard]] std::int32_t value(int c, int r) const { return readValue(cell(c, r)); }

    // An unchanged count returns before refresh, so labels and values stay as they are. Row 0 is
    // the header, so 4 steps give 5 rows.
    void setSteps(int s) {
        s = std::clamp(s, kMinSteps, kMaxSteps);
        if (s == steps) return;
        steps = s;
        rows = s + 1;
        refresh();
    }
    // Column 0 holds the step label, 1 the hold time, 2 the dim time, and channels start at 3, so
    // 2 channels give 5 columns.
    void setChannels(int n) {
        n = std::clamp(n, kMinChannels, kMaxChannels);
        if (n == channels) return;
        channels = n;
        cols = n + 3;
        refresh();
    }

    // Rewrites the labels and every value cell inside rows and cols through readValue and
    // writeValue. Channel values are capped at 255 and times at 65535, so "300" in a channel
    // column becomes the text for 255.
    void refresh() {
        set(1, 0, "Haltezeit");
        set(2, 0, "Dimmzeit");
        for (int c = 3; c < cols; ++c) set(c, 0, "Kanal " + std::to_string(c - 2));
        for (int r = 1; r < rows; ++r) set(0, r, "Schritt " + std::to_string(r));
        for (int c = 1; c < cols; ++c)
            for (int r = 1; r < rows; ++r)
                set(c, r, writeValue(std::min(value(c, r), c >= 3 ? 255 : 65535)));
    }

    // The saved cell is the last channel for a right rotate or a left shift, and the first channel
    // otherwise. A right shift therefore leaves channel 1 unchanged, while a right rotate moves
    // the last channel into channel 1. With two channels, a rotate in either direction swaps
    // columns 3 and 4.
    void shiftChannels(int t, bool right, bool wrap) {
        const int n = cols;
        const std::string s = right == wrap ? cell(n - 1, t) : cell(3, t);
        if (right) {
            for (int c = n - 1; c >= 4; --c) set(c, t, cell(c - 1, t));
            set(3, t, s);
        } else {
            for (int c = 3; c <= n - 2; ++c) set(c, t, cell(c + 1, t));
            set(n - 1, t, s);
        }
    }

    // Copies column 0 as well, so the step label travels with the row.
    void copyRow(int src, int dst) {
        for (int c = 0; c < cols; ++c) set(c, dst, cell(c, src));
    }
    void copy(int src, int dst) {
        // dst may equal rows, one past the last step, which writes the kept row after the last
        // step. Out-of-range rows are ignored, but the grid is still refreshed either way.
        if (src > 0 && src <= rows && dst > 0 && dst <= rows) copyRow(src, dst);
        refresh();
    }
    // The count grows first, so rows already includes the new step when the shift runs. The shift
    // runs bottom-up so no row is overwritten before it has been copied. Row t keeps its old text
    // as a duplicate. At the step limit setSteps changes nothing, so the old last row moves into
    // the row just past it.
    void insert(int t) {
        setSteps(steps + 1);
        for (int r = rows - 1; r >= t; --r) copyRow(r, r + 1);
    }
    // Pulls up the row just past the last step (index rows), which is why that row must be kept.
    // With t == rows nothing moves. The count never drops below one step.
    void remove(int t) {
        if (t < rows)
            for (int r = t; r <= rows - 1; ++r) copyRow(r + 1, r);
        if (steps > 1) setSteps(steps - 1);
    }
    void fill(int t, Rgb colour) {
        const std::uint8_t parts[] = {colour.red, colour.green, colour.blue};
        // Channel i takes red, green or blue in turn, so 4 channels get red, green, blue, red.
        for (int i = 0; i < channels; ++i) set(3 + i, t, writeValue(parts[i % 3]));
    }

    void generate(int k, int w, std::uint32_t seed) {
        const int n = channels;
        RandomSource random(seed);
        int p = 1;
        // Capping k at n - 1 leaves at least one unlit channel for n ≥ 2, so the search loop below
        // can end. Repeats in init only lower the number of distinct lit channels.
        if (k >= n) k = std::max(1, n - 1);
        std::vector<int> init(static_cast<std::size_t>(k));
        for (int& e : init) e = int(random.rnd(std::uint32_t(n)));
        std::vector<int> lit = init;
        std::size_t idx = 0;
        // 10n + 1 + k/w rows are written below, one more than this count, so the last step lands
        // in the row just after it. For example, n = 2, k = 1, w = 1 sets 21 steps and writes rows
        // 1 to 22. If the count is clamped, rows past the compared range are still written and
        // kept.
        setSteps(k / w + 10 * n);
        // Each step copies hold and dim from step 1, clears every channel and sets the lit
        // channels to "255".
        const auto dostep = [&] {
            set(1, p, cell(1, 1));
            set(2, p, cell(2, 1));
            for (int c = 3; c <= n + 2; ++c) set(c, p, "0");
            for (const int e : lit) set(e + 3, p, "255");
            ++p;
        };
        const auto isLit = [&](int e) { return std::find(lit.begin(), lit.end(), e) != lit.end(); };
        for (int s = 0; s < 10 * n + 1; ++s) {
            dostep();
            for (int j = 0; j < w; ++j) {
                if (n == 1) continue;  // every channel lit: nothing to exchange
                int e;
                do {
                    e = int(random.rnd(std::uint32_t(n)));
                } while (isLit(e));
                // Lit slots are replaced round-robin, so idx keeps its place across steps.
                lit[idx] = e;
                idx = (idx + 1) % std::size_t(k);
            }
        }
        for (int s = 0; s < k / w; ++s) {
            dostep();
            for (int j = 0; j < w; ++j) {
                // The closing steps restore the starting channels, w slots per step.
                lit[idx] = init[idx];
                idx = (idx + 1) % std::size_t(k);
            }
        }
    }

    // A file of whole records; the editor refuses any other and changes nothing.
    void load(const Bytes& file) {
        // Widened to 507 columns (3 plus 504 channels) so writes are not limited to the old size.
        cols = 507;
        rows = 2;
        int count = 0;
        int highest = 1;
        // Hold time is bytes 0 and 1, little-endian, dim time is bytes 2 and 3, and channel i is
        // byte 8 + i.
        for (std::size_t at = 0; at < file.size(); at += kRecordSize) {
            ++count;
            rows = count + 1;
            set(1, count, writeValue(file[at] | file[at + 1] << 8));
            set(2, count, writeValue(file[at + 2] | file[at + 3] << 8));
            for (int i = 0; i < 504; ++i) {
                const std::uint8_t byte = file[at + 8 + std::size_t(i)];
                set(i + 3, count, writeValue(byte));
                // highest is the 1-based index of the last non-zero channel in any record. A byte
                // at channel index 9 gives 10, and with no such byte it stays 1.
                if (byte != 0 && i + 1 > highest) highest = i + 1;
            }
        }
        // Zero records clamp to the minimum step count, and counts above the limit clamp too,
        // although every record stays in the grid.
        setSteps(count);
        setChannels(highest);
        // setSteps and setChannels return early when the count is unchanged, so rows and cols are
        // set here and refresh is called again.
        rows = steps + 1;
        cols = channels + 3;
        refresh();
    }

    [[nodiscard]] Bytes save() const {
        Bytes out;
        for (int r = 1; r <= rows - 1; ++r) {
            Bytes record(kRecordSize, 0);
            // A single step gets kFirstMark, because the first test wins.
            record[4] = r == 1 ? kFirstMark : r == rows - 1 ? kLastMark : 0;
            const auto hold = std::uint16_t(std::min(value(1, r), 65535));
            const auto dim = std::uint16_t(std::min(value(2, r), 65535));
            record[0] = std::uint8_t(hold);
            record[1] = std::uint8_t(hold >> 8);
            record[2] = std::uint8_t(dim);
            record[3] = std::uint8_t(dim >> 8);
            for (int c = 3; c < cols; ++c)
                record[std::size_t(c) + 5] = std::uint8_t(std::min(value(c, r), 255));
            out.insert(out.end(), record.begin(), record.end());
        }
        return out;
    }

    // Public so that Oracle can read them. The defaults keep rows = steps + 1 and cols = channels
    // + 3.
    int cols = 5;
    int rows = 5;
    int steps = 4;
    int channels = 2;

private:
    std::vector<std::vector<std::string>> grid_;
};

// table is declared before counts, so it is already constructed when counts binds to it.
struct Editor {
    Editor() : counts(table) { table.refresh(); }
    StepTable table;
    TableCounts counts;
};

// Applies the same random operation to the editor and to the plain grid.
class Oracle {
public:
    // Matches the refresh in Editor's constructor.
    explicit Oracle(std::uint32_t seed) : rng_(seed) { plain_.refresh(); }

    void step(int n) {
        // The op bands give edits 18%, refresh 8%, step count 10%, channel count 6%, shift, copy,
        // insert, delete and generate 8% each, fill 4%, load 10% and save 4%. t can be one past
        // the last step.
        const int op = pick(0, 99);
        const int t = pick(1, plain_.rows);
        if (op < 18) {
            const char* texts[] = {"300", "abc", "$1FF", " 70000", "-5", "", "7", "0x10000"};
            // The ranges reach one past the last visible column and row. The texts mix
            // out-of-range, malformed and empty values.
            const int c = pick(0, plain_.cols), r = pick(0, plain_.rows);
            const std::string text = texts[pick(0, 7)];
            editor_.table.setCell(c, r, text);
            plain_.set(c, r, text);
        } else if (op < 26) {
            editor_.table.refresh();
            plain_.refresh();
        } else if (op < 36) {
            // One time in three any count is chosen. Otherwise the count is 990 to 1000, to work
            // near the limit.
            const int s = pick(0, 2) == 0 ? pick(1, 1000) : pick(990, 1000);
            editor_.counts.setSteps(s);
            plain_.setSteps(s);
        } else if (op < 42) {
            const int c = pick(1, 504);
            editor_.counts.setChannels(c);
            plain_.setChannels(c);
        } else if (op < 50) {
            const bool right = pick(0, 1) == 1, wrap = pick(0, 1) == 1;
            shiftChannels(editor_.table, t, right ? ShiftDirection::Right : ShiftDirection::Left,
                          wrap ? ShiftKind::Rotate : ShiftKind::Shift);
            plain_.shiftChannels(t, right, wrap);
        } else if (op < 58) {
            // dst can be 0 or rows + 1, which copy ignores.
            const int dst = pick(0, 1) == 1 ? t + 1 : t - 1;
            copyStep(editor_.table, t, dst);
            plain_.copy(t, dst);
        } else if (op < 66) {
            insertStep(editor_.table, editor_.counts, t);
            plain_.insert(t);
        } else if (op < 74) {
            deleteStep(editor_.table, editor_.counts, t);
            plain_.remove(t);
        } else if (op < 78) {
            // Skipped for both editors, so they stay in step.
            if (plain_.channels < kMinFillChannels) return;
            const Rgb colour{std::uint8_t(pick(0, 255)), std::uint8_t(pick(0, 255)),
                             std::uint8_t(pick(0, 255))};
            fillColour(editor_.table, t, editor_.counts.channels(), colour);
            plain_.fill(t, colour);
        } else if (op < 86) {
            generate();
        } else if (op < 96) {
            load(n);
        } else {
            save(n);
        }
    }

    // An ASSERT failure leaves only this function, so the test checks HasFatalFailure afterwards.
    // Cells past rowCount or columnCount are compared too.
    void expectSame(int step) const {
        ASSERT_EQ(editor_.counts.steps(), plain_.steps) << "after step " << step;
        ASSERT_EQ(editor_.counts.channels(), plain_.channels) << "after step " << step;
        ASSERT_EQ(editor_.table.rowCount(), plain_.rows) << "after step " << step;
        ASSERT_EQ(editor_.table.columnCount(), plain_.cols) << "after step " << step;
        for (int r = 0; r < kComparedRows; ++r)
            for (int c = 0; c < kComparedCols; ++c)
                ASSERT_EQ(editor_.table.cell(c, r), plain_.cell(c, r))
                    << "cell " << c << ',' << r << " after step " << step;
    }

private:
    // Both bounds are inclusive.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    void generate() {
        // Channel counts are usually 100 to 130 and one time in five 2 to 20. w is 1 half the
        // time.
        const int n = pick(0, 4) == 0 ? pick(2, 20) : pick(100, 130);
        const int k = pick(1, 100), w = pick(0, 1) == 0 ? 1 : pick(1, 100);
        // One seed is drawn and both generators are seeded with it.
        const auto seed = std::uint32_t(rng_());
        // Set first, because both generators read the channel count.
        editor_.counts.setChannels(n);
        plain_.setChannels(n);
        RandomSource random(seed);
        generateSequence(editor_.table, editor_.counts, fittedLitCount(k, n), w, random);
        plain_.generate(k, w, seed);
    }

    // Records of random length, mostly past what the table keeps, with sparse channel values.
    void load(int n) {
        // The lengths cover nearly empty files, short files, files around the step limit and files
        // well past it.
        const int lengths[] = {pick(0, 3), pick(1, 60), pick(995, 1003), pick(1004, 1400)};
        const int records = lengths[pick(0, 3)];
        const bool partial = pick(0, 9) == 0;
        // A partial file has 100 extra bytes, which the load must refuse.
        Bytes file(std::size_t(records) * kRecordSize + (partial ? 100 : 0), 0);
        const int reach = pick(1, 504);
        for (int r = 0; r < records; ++r) {
            const std::size_t at = std::size_t(r) * kRecordSize;
            file[at] = std::uint8_t(rng_());
            file[at + 3] = std::uint8_t(rng_());
            file[at + 4] = std::uint8_t(rng_());
            for (int j = 0; j < 3; ++j)
                file[at + 8 + std::size_t(pick(0, reach - 1))] = std::uint8_t(pick(0, 255));
        }
        // Now and then the highest channel is set only in a record the table does not keep.
        constexpr int kKeptRecords = StepTable::kStoredRows - 1;
        // A record at index kKeptRecords or later is step kStoredRows or beyond. The channel count
        // must still include its channel at reach or above.
        if (records > kKeptRecords && reach < 504 && pick(0, 1) == 0) {
            const std::size_t at = std::size_t(pick(kKeptRecords, records - 1)) * kRecordSize;
            file[at + 8 + std::size_t(pick(reach, 503))] = std::uint8_t(pick(1, 255));
        }
        // The step number gives each load its own file.
        const std::string path = folder_.file("load" + std::to_string(n) + ".dmx");
        writeBytes(path, file);
        // A refused load must leave the editor unchanged, so plain_ is not loaded either.
        try {
            loadAnimation(editor_.table, editor_.counts, path);
            ASSERT_FALSE(partial) << "a partial record loaded";
        } catch (const FileError& error) {
            ASSERT_TRUE(partial) << error.what();
            ASSERT_EQ(error.code(), FileError::kReadPastEnd);
            return;
        }
        plain_.load(file);
    }

    void save(int n) {
        const std::string path = folder_.file("save" + std::to_string(n) + ".dmx");
        saveAnimation(editor_.table, path);
        ASSERT_EQ(readBytes(path), plain_.save()) << "saved file of step " << n;
    }

    std::mt19937 rng_;
    TempFolder folder_;
    Editor editor_;
    PlainEditor plain_;
};

TEST(BoundedTable, EveryCellThatCanBeSeenOrSavedIsAsInAnUnboundedTable) {
    constexpr int kSteps = 120;
    constexpr int kCompareEvery = 3;  // a full comparison reads half a million cells
    // Each seed starts a fresh Oracle, and the test stops at the first fatal failure.
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Oracle oracle(seed);
        for (int n = 0; n < kSteps; ++n) {
            oracle.step(n);
            if (testing::Test::HasFatalFailure()) return;
            if (n % kCompareEvery == 0 || n == kSteps - 1) oracle.expectSame(n);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

}  // namespace
