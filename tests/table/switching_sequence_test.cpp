/*
 * Tests generateSequence, which fills a StepTable, whose counts are set through TableCounts, with
 * rows where a fitted number of channels stand at "255" and the rest at "0". From row to row it
 * exchanges lit channels using draws from a seeded RandomSource. The fixture sets the channel
 * count, seeds a source and runs the generator. Helpers read each row's lit set, count set
 * differences and replay draws to learn how many the generator consumed. The checks cover the step
 * count it sets, the copying of step 1's times, the rows written, determinism by seed, refusal of
 * zero counts and termination over many sizes.
 */
#include "table/switching_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "table/random_source.h"
#include "table/step_counts.h"
#include "table/step_table.h"

namespace {

using Channels = std::set<int>;

constexpr std::uint32_t kSeed = 12345u;

// This is the last row written, one past the last step: for 8, 3, 1 it is 80 + 1 + 3 = 84, while
// the step count is 83.
[[nodiscard]] int rowsWritten(int n, int k, int w) { return 10 * n + 1 + k / w; }

// Returns the size of the set difference a minus b; both sets are ordered, as set_difference
// needs.
[[nodiscard]] std::size_t countOnlyIn(const Channels& a, const Channels& b) {
    std::vector<int> only;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
    return only.size();
}

// How many draws took `used` from `seed` to its present state, by replaying them; gives up past
// `limit`.
[[nodiscard]] std::uint64_t drawsSince(std::uint32_t seed, const RandomSource& used,
                                       std::uint64_t limit) {
    RandomSource replay(seed);
    std::uint64_t draws = 0;
    // Each rnd(1) call counts as one draw. If the state is never matched, the result is limit + 1,
    // which fails any check against limit.
    while (replay.state() != used.state() && draws <= limit) {
        (void)replay.rnd(1);
        ++draws;
    }
    return draws;
}

class GeneratorTest : public testing::Test {
protected:
    // The requested lit count is fitted to the channel count before the generator sees it.
    void generate(int n, int k, int w, std::uint32_t seed = kSeed) {
        counts.setChannels(n);
        RandomSource random(seed);
        generateSequence(table, counts, fittedLitCount(k, n), w, random);
    }

    // The channels at "255" in a row; every other channel of the row must be "0".
    [[nodiscard]] Channels litAt(int row) const {
        Channels lit;
        for (int i = 0; i < counts.channels(); ++i) {
            std::int32_t v = -1;
            if (!table.numberAt(3 + i, row, v) || (v != 0 && v != 255)) {
                ADD_FAILURE() << "row " << row << " channel " << i << ": "
                              << table.cell(3 + i, row);
            } else if (v == 255) {
                lit.insert(i);
            }
        }
        return lit;
    }

    // Each row from firstRow to lastRow must have between 1 and k channels lit.
    void expectPatterns(int firstRow, int lastRow, int k) const {
        for (int r = firstRow; r <= lastRow; ++r) {
            const std::size_t lit = litAt(r).size();
            EXPECT_TRUE(lit >= 1 && lit <= std::size_t(k)) << "row " << r << ": " << lit << " lit";
        }
    }

    StepTable table;
    TableCounts counts{table};
};

// The fitted count is the requested one, capped at one below the channel count but never below 1.
// For example 8 of 8 gives 7, and 5 of 1 gives 1.
TEST(FittedLitCount, StaysBelowTheChannelCountButAtLeastOne) {
    struct Case {
        int lit, channels, fitted;
    };
    const Case cases[] = {{1, 8, 1},   {3, 8, 3},       {7, 8, 7},      {8, 8, 7},
                          {100, 8, 7}, {2, 2, 1},       {1, 2, 1},      {1, 1, 1},
                          {5, 1, 1},   {100, 101, 100}, {100, 100, 99}, {100, 504, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(fittedLitCount(c.lit, c.channels), c.fitted) << c.lit << " of " << c.channels;
}

// The time values in step 1 are copied into every written row.
TEST_F(GeneratorTest, EightChannelsThreeLitOneChange) {
    constexpr int n = 8, k = 3, w = 1;
    table.setCell(1, 1, "12");
    table.setCell(2, 1, "34");
    generate(n, k, w);
    const int last = rowsWritten(n, k, w);

    // 3 / 1 + 10 * 8 = 83 steps, so the table has 84 rows including the header.
    EXPECT_EQ(counts.steps(), 83);
    EXPECT_EQ(table.rowCount(), 84);
    expectPatterns(1, last, k);
    for (int r = 1; r <= last; ++r) {
        EXPECT_EQ(table.cell(1, r), "12") << r;
        EXPECT_EQ(table.cell(2, r), "34") << r;
    }
    EXPECT_EQ(table.cell(3, last + 1), "") << "one row past the last written stays untouched";

    // Replaying the seed, the first k draws of rnd(n) give the starting channels.
    RandomSource replay(kSeed);
    std::vector<int> init(k);
    for (int& c : init) c = int(replay.rnd(n));
    const Channels first(init.begin(), init.end());
    ASSERT_EQ(first.size(), std::size_t(k)) << "the checks below need distinct starting channels";
    EXPECT_EQ(litAt(1), first);
    // Row i + 2 no longer holds init[i], so the starting channels are retired in order.
    for (int i = 0; i < k; ++i)
        EXPECT_FALSE(litAt(i + 2).contains(init[std::size_t(i)])) << "the exchanges go round";

    // Up to row 82, each row lights exactly one channel that was dark in the row before.
    const int firstClosing = 10 * n + 2;
    for (int r = 1; r < firstClosing; ++r) {
        const Channels before = litAt(r), after = litAt(r + 1);
        EXPECT_EQ(countOnlyIn(after, before), 1u) << "one dark channel lights up after row " << r;
        EXPECT_LE(countOnlyIn(before, after), 1u) << "at most one goes dark after row " << r;
    }
    // 81 exchanges leave the next position at 81 mod 3 = 0, so the closing rows bring back
    // init[0], then init[1]; the last restore is never written.
    EXPECT_TRUE(litAt(firstClosing + 1).contains(init[0]));
    EXPECT_TRUE(litAt(firstClosing + 2).contains(init[0]));
    EXPECT_TRUE(litAt(firstClosing + 2).contains(init[1]));
    // The last row and the first differ by at most one channel each way.
    EXPECT_LE(countOnlyIn(litAt(last), litAt(1)), 1u);
    EXPECT_LE(countOnlyIn(litAt(1), litAt(last)), 1u);
}

// With k = 1 and w = 3, k / w is 0, so the generator sets 80 steps and writes rows 1 to 81 with
// one channel lit each.
TEST_F(GeneratorTest, MoreChangesThanLitChannelsLeaveNoClosingPhase) {
    constexpr int n = 8, k = 1, w = 3;
    generate(n, k, w);
    EXPECT_EQ(counts.steps(), 80);
    for (int r = 1; r <= 10 * n + 1; ++r) EXPECT_EQ(litAt(r).size(), 1u) << r;
    EXPECT_EQ(table.cell(3, 10 * n + 2), "");
}

// 100 channels ask for 1005 steps, which clamp to 1000. The writes run to row 1006, but only rows
// up to 1001 are kept.
TEST_F(GeneratorTest, HundredChannelsWriteIntoRetainedRowsPastTheLastStep) {
    constexpr int n = 100, k = 5, w = 1;
    generate(n, k, w);
    EXPECT_EQ(counts.steps(), 1000);
    EXPECT_EQ(table.rowCount(), 1001);
    ASSERT_EQ(rowsWritten(n, k, w), 1006);
    const int lastKept = StepTable::kStoredRows - 1;
    expectPatterns(1, lastKept, k);
    for (int r = lastKept + 1; r <= 1007; ++r)
        EXPECT_EQ(table.cell(3, r), "") << "row " << r << " is past every row an operation reaches";
}

TEST_F(GeneratorTest, OneChannelStaysLitThroughEveryStep) {
    for (const int w : {1, 5}) {
        SCOPED_TRACE(w);
        StepTable fresh;
        TableCounts freshCounts(fresh);
        freshCounts.setChannels(1);
        RandomSource random(kSeed);
        generateSequence(fresh, freshCounts, fittedLitCount(1, 1), w, random);
        // One channel ask for 10 + 1 / w steps: 11 steps when w is 1, and 10 when w is 5.
        EXPECT_EQ(freshCounts.steps(), 10 + 1 / w);
        const int last = rowsWritten(1, 1, w);
        for (int r = 1; r <= last; ++r) EXPECT_EQ(fresh.cell(3, r), "255") << r;
        EXPECT_EQ(fresh.cell(3, last + 1), "");
        EXPECT_EQ(drawsSince(kSeed, random, 10), 1u) << "only the starting pattern is drawn";
    }
}

struct TimeCase {
    int stepsBefore;
    const char* hold;
    const char* copied;
};

// Times are copied as they stand after setSteps. Going from 4 to 83 steps refreshes, so "abc"
// becomes "0" and " 5" becomes "5". At 83 no refresh happens, so even "70000" is copied unclamped.
TEST_F(GeneratorTest, TimesOfStepOneAreCopiedAsTheyStandAfterTheCountIsSet) {
    // 83 is the count that 8 channels with 3 lit and 1 change ask for: no refresh then.
    const TimeCase cases[] = {{83, "abc", "abc"}, {4, "abc", "0"}, {83, "70000", "70000"}};
    for (const auto& tc : cases) {
        StepTable fresh;
        TableCounts freshCounts(fresh);
        freshCounts.setChannels(8);
        freshCounts.setSteps(tc.stepsBefore);
        fresh.setCell(1, 1, tc.hold);
        fresh.setCell(2, 1, " 5");
        RandomSource random(kSeed);
        generateSequence(fresh, freshCounts, 3, 1, random);
        const char* dim = tc.stepsBefore == 83 ? " 5" : "5";
        for (int r = 1; r <= rowsWritten(8, 3, 1); ++r) {
            EXPECT_EQ(fresh.cell(1, r), tc.copied) << tc.stepsBefore << " row " << r;
            EXPECT_EQ(fresh.cell(2, r), dim) << tc.stepsBefore << " row " << r;
        }
    }
}

// The same seed gives the same texts through the row after the last written and one column past
// the count; a different seed gives different texts.
TEST_F(GeneratorTest, TheSeedDecidesTheWholeSequence) {
    constexpr int n = 12, k = 4, w = 2;
    const auto texts = [](std::uint32_t seed) {
        StepTable t;
        TableCounts c(t);
        c.setChannels(n);
        RandomSource random(seed);
        generateSequence(t, c, k, w, random);
        std::vector<std::string> all;
        for (int r = 0; r <= rowsWritten(n, k, w) + 1; ++r)
            for (int col = 0; col <= t.columnCount(); ++col) all.push_back(t.cell(col, r));
        return all;
    };
    EXPECT_EQ(texts(7u), texts(7u));
    EXPECT_NE(texts(7u), texts(8u));
}

// A lit count or change count of 0 throws std::invalid_argument, and the step count stays at its
// default of 4.
TEST_F(GeneratorTest, RefusesCountsThatCannotBeDivided) {
    RandomSource random(kSeed);
    EXPECT_THROW(generateSequence(table, counts, 0, 1, random), std::invalid_argument);
    EXPECT_THROW(generateSequence(table, counts, 1, 0, random), std::invalid_argument);
    EXPECT_EQ(counts.steps(), 4);
}

struct SweepCase {
    int channels;
    std::vector<int> lits;
    std::vector<int> changes;
};

// Every exchange waits for a dark channel. Expected waits are at most n draws, so four times
// that per exchange is far beyond any honest run and catches a search that never gives up.
TEST(GeneratorSweep, EndsForEveryChannelLitAndChangeCount) {
    const SweepCase cases[] = {
        {1, {1, 100}, {1, 2, 100}},     {2, {1, 2, 100}, {1, 3, 100}}, {3, {1, 2, 3}, {1, 2, 100}},
        {8, {3, 7, 8}, {1, 2, 7, 100}}, {101, {100}, {1, 100}},        {504, {1, 100}, {1, 100}},
    };
    for (const auto& sc : cases) {
        const int n = sc.channels;
        for (const int requested : sc.lits) {
            const int k = fittedLitCount(requested, n);
            for (const int w : sc.changes) {
                SCOPED_TRACE(testing::Message() << "n " << n << " k " << k << " w " << w);
                StepTable table;
                TableCounts counts(table);
                counts.setChannels(n);
                // Each case gets its own seed, derived from n, k and w.
                const std::uint32_t seed = std::uint32_t(n * 10007 + k * 101 + w);
                RandomSource random(seed);
                generateSequence(table, counts, k, w, random);

                // With one channel no exchange happens; otherwise 10n + 1 rows take w exchanges
                // each.
                const std::uint64_t exchanges = n > 1 ? std::uint64_t(10 * n + 1) * w : 0;
                const std::uint64_t bound = std::uint64_t(k) + exchanges * 4 * std::uint64_t(n);
                EXPECT_LE(drawsSince(seed, random, bound), bound);
                EXPECT_EQ(counts.steps(), std::min(1000, k / w + 10 * n));
                // The checked rows stop at 1001, the last row the table keeps.
                const int last = std::min(rowsWritten(n, k, w), StepTable::kStoredRows - 1);
                for (int r = 1; r <= last; ++r) {
                    int lit = 0;
                    for (int c = 3; c < 3 + n; ++c) {
                        std::int32_t v = -1;
                        ASSERT_TRUE(table.numberAt(c, r, v) && (v == 0 || v == 255))
                            << c << ',' << r;
                        lit += v == 255;
                    }
                    ASSERT_TRUE(lit >= 1 && lit <= k) << "row " << r;
                }
                EXPECT_EQ(table.cell(3, last + 1), "");
            }
        }
    }
}

}  // namespace
