#pragma once

#include "table/table_change.h"

class StepTable;

// The step count and the channel count as the operations that set them see them (insert, delete,
// load, generation). Setting a count clamps it to its range.
class StepCounts {
public:
    virtual ~StepCounts() = default;
    [[nodiscard]] virtual int steps() const = 0;
    virtual void setSteps(int steps) = 0;
    [[nodiscard]] virtual int channels() const = 0;
    virtual void setChannels(int channels) = 0;
};

// Gives the table the dimensions of the two counts and refreshes it, whether or not they changed.
void applyCounts(StepTable& table, const StepCounts& counts);

// The two counts of one table, and the rule that ties them to it: a count that changes gives the
// table its dimension (steps + 1 rows, channels + 3 columns), and the table is refreshed. A count
// set to the value it has changes nothing.
class TableCounts final : public StepCounts {
public:
    explicit TableCounts(StepTable& table);
    [[nodiscard]] int steps() const override { return steps_; }
    void setSteps(int steps) override;
    [[nodiscard]] int channels() const override { return channels_; }
    void setChannels(int channels) override;

    // Takes both counts from the table's dimensions, as an undo leaves them.
    void followTable() noexcept;
    // Refreshes the table as a change of a count does.
    void refreshTable();
    // The cells and labels that the refreshes since the last call changed.
    TableChange takeRefreshed();

private:
    StepTable& table_;
    int steps_;
    int channels_;
    TableChange refreshed_;
};
