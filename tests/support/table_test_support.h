#pragma once

#include <string>
#include <vector>

#include "table/step_counts.h"
#include "table/step_limits.h"
#include "table/step_table.h"

using Texts = std::vector<std::string>;

// 1000 steps of 504 channels with distinct values in their limits; not refreshed.
inline void fillFull(StepTable& table, StepCounts& counts) {
    counts.setSteps(kMaxSteps);
    counts.setChannels(kMaxChannels);
    for (int r = 1; r <= kMaxSteps; ++r) {
        table.writeCell(kHoldCol, r, r * 61);
        table.writeCell(kDimCol, r, kMaxTime - r);
        for (int c = kFirstChannelCol; c < kMaxChannels + kExtraCols; ++c)
            table.writeCell(c, r, (r * 7 + c) % (kMaxBrightness + 1));
    }
}

// Every cell of rows 0 to rowCount and columns 0 to columnCount, so that a cell just outside the
// dimensions counts too.
inline Texts snapshot(const StepTable& table) {
    Texts texts;
    for (int r = 0; r <= table.rowCount(); ++r)
        for (int c = 0; c <= table.columnCount(); ++c) texts.push_back(table.cell(c, r));
    return texts;
}

inline Texts channelsOf(const StepTable& table, int step) {
    Texts texts;
    for (int c = kFirstChannelCol; c < table.columnCount(); ++c)
        texts.push_back(table.cell(c, step));
    return texts;
}
