/*
 * Fills the table with a random on/off sequence. Generation keeps the lit channel list as first
 * drawn and as it now stands, and replaces its entries one after another in a cycle: exchange puts
 * in a dark channel, and restore puts back the first draw. SequenceWriter writes each list as the
 * next step row, from row 1 on.
 */
#include "table/switching_sequence.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "table/random_source.h"
#include "table/step_counts.h"
#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

constexpr std::int32_t kOn = kMaxBrightness;
constexpr std::int32_t kOff = 0;
constexpr int kRandomStepsPerChannel = 10;

// The lit list may name a channel more than once. Counting how often each channel stands in it
// turns the search for a dark channel into a lookup, and tells when there is none to find.
class LitChannels {
public:
    LitChannels(std::vector<int> entries, int channels)
        : entries_(std::move(entries)), uses_(std::size_t(channels), 0) {
        for (const int e : entries_) use(e);
    }

    [[nodiscard]] const std::vector<int>& entries() const noexcept { return entries_; }
    [[nodiscard]] bool isLit(int channel) const { return uses_[std::size_t(channel)] > 0; }
    // With entries {2, 2, 3} over 4 channels, distinct_ is 2, so two channels are dark.
    [[nodiscard]] bool hasDark() const noexcept { return distinct_ < uses_.size(); }

    void replace(std::size_t index, int channel) {
        drop(entries_[index]);
        entries_[index] = channel;
        use(channel);
    }

private:
    void use(int channel) {
        if (uses_[std::size_t(channel)]++ == 0) ++distinct_;
    }
    void drop(int channel) {
        if (--uses_[std::size_t(channel)] == 0) --distinct_;
    }

    std::vector<int> entries_;
    std::vector<int> uses_;
    std::size_t distinct_ = 0;
};

// Made after the count is set, whose refresh may have rewritten the times of step 1.
class SequenceWriter {
public:
    SequenceWriter(StepTable& table, int channels)
        : table_(table),
          channels_(channels),
          hold_(table.cell(kHoldCol, 1)),
          dim_(table.cell(kDimCol, 1)) {}

    void writeStep(const LitChannels& lit) {
        table_.setCell(kHoldCol, row_, hold_);
        table_.setCell(kDimCol, row_, dim_);
        // Every channel is set off before the lit ones are set on, so a channel that went dark is
        // cleared; a channel named twice is written on twice.
        for (int c = kFirstChannelCol; c < kFirstChannelCol + channels_; ++c)
            table_.writeCell(c, row_, kOff);
        for (const int channel : lit.entries())
            table_.writeCell(kFirstChannelCol + channel, row_, kOn);
        ++row_;
    }

private:
    StepTable& table_;
    int channels_;
    std::string hold_;
    std::string dim_;
    int row_ = 1;
};

class Generation {
public:
    // init_ must be declared after channels_ and random_, which draw reads, and before lit_, which
    // is built from a copy of it.
    Generation(int lit, int channels, RandomSource& random)
        : channels_(channels), random_(random), init_(draw(lit)), lit_(init_, channels) {}

    // With every channel lit there is nothing to exchange; only a single channel comes to that
    // when the lit count is fitted.
    void exchange() {
        if (!lit_.hasDark()) return;
        int e;
        do {
            // Ends because a dark channel exists; each draw that names a lit channel is thrown
            // away.
            e = int(random_.rnd(std::uint32_t(channels_)));
        } while (lit_.isLit(e));
        lit_.replace(idx_, e);
        advance();
    }

    // Puts the first draw back at the current entry. A skipped exchange leaves idx_ where it is,
    // but restore always advances it.
    void restore() {
        lit_.replace(idx_, init_[idx_]);
        advance();
    }

    [[nodiscard]] const LitChannels& lit() const noexcept { return lit_; }

private:
    [[nodiscard]] std::vector<int> draw(int count) {
        std::vector<int> channels(static_cast<std::size_t>(count));
        for (int& c : channels) c = int(random_.rnd(std::uint32_t(channels_)));
        return channels;
    }
    void advance() noexcept { idx_ = (idx_ + 1) % init_.size(); }

    int channels_;
    RandomSource& random_;
    std::vector<int> init_;
    LitChannels lit_;
    std::size_t idx_ = 0;
};

}  // namespace

int fittedLitCount(int lit, int channels) {
    // Lit 8 with 8 channels gives 7; with 1 channel it gives 1.
    return lit < channels ? lit : std::max(1, channels - 1);
}

void generateSequence(StepTable& table, StepCounts& counts, int lit, int changes,
                      RandomSource& random) {
    if (lit < 1 || changes < 1)
        throw std::invalid_argument("generateSequence: lit and changes must be at least 1");
    const int channels = counts.channels();
    Generation generation(lit, channels, random);
    // With lit 6 and changes 2, the three closing steps make six restores, one for each entry, so
    // the list ends as first drawn. A lit count not divisible by changes leaves some entries
    // unrestored.
    const int closingSteps = lit / changes;
    const int randomSteps = kRandomStepsPerChannel * channels;
    counts.setSteps(closingSteps + randomSteps);

    SequenceWriter writer(table, channels);
    // s runs from 0 to randomSteps inclusive, and the first step written shows the list as first
    // drawn.
    for (int s = 0; s <= randomSteps; ++s) {
        writer.writeStep(generation.lit());
        for (int j = 0; j < changes; ++j) generation.exchange();
    }
    for (int s = 0; s < closingSteps; ++s) {
        writer.writeStep(generation.lit());
        for (int j = 0; j < changes; ++j) generation.restore();
    }
}
