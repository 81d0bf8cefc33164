#pragma once

class TStepTable;

// The step count and the channel count: the one source of the table's dimensions. Setting a count
// clamps it to its range; only a change resizes the table (steps + 1 rows, channels + 3 columns)
// and refreshes it. The window implements this with its two count fields.
class StepCounts {
public:
    virtual ~StepCounts() = default;
    [[nodiscard]] virtual int steps() const = 0;
    virtual void setSteps(int steps) = 0;
    [[nodiscard]] virtual int channels() const = 0;
    virtual void setChannels(int channels) = 0;
};

// Gives the table the dimensions of the two counts and refreshes it, whether or not they changed.
void applyCounts(TStepTable& table, const StepCounts& counts);

// The counts as plain numbers, for code that runs without the window.
class TableCounts final : public StepCounts {
public:
    explicit TableCounts(TStepTable& table);
    [[nodiscard]] int steps() const override { return steps_; }
    void setSteps(int steps) override;
    [[nodiscard]] int channels() const override { return channels_; }
    void setChannels(int channels) override;

private:
    TStepTable& table_;
    int steps_;
    int channels_;
};
