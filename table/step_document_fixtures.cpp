/*
 * Implements StepDocument's fixture edits: generating a chase or colour sweep from the patch, and
 * setting one colour on the fixtures in a block. The generators write table_ and counts_ through
 * free functions, then call counts_.takeRefreshed() and report the table as replaced against the
 * dimensions from before.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "fixtures/fixture_colour.h"
#include "table/step_document.h"
#include "table/step_limits.h"

TableChange StepDocument::generateFixtureChase(const FixtureChase& chase) {
    Step recorded(*this, EditKind::Chase, -1, -1);
    const Dimensions before = dimensions();
    ::generateFixtureChase(table_, counts_, patch(), chase);
    counts_.takeRefreshed();
    return recorded.done(replaced(before));
}

TableChange StepDocument::generateFixtureSweep(const ColourSweep& sweep) {
    Step recorded(*this, EditKind::ColourSweep, -1, -1);
    const Dimensions before = dimensions();
    ::generateFixtureSweep(table_, counts_, patch(), sweep);
    counts_.takeRefreshed();
    return recorded.done(replaced(before));
}

// Only channel columns count. Every channel of each fixture found among the block's columns is
// written for the block's rows, including channels outside the block, up to the last existing
// channel. Channels whose colour value is empty are skipped.
TableChange StepDocument::setFixtureColour(CellBlock block, Rgb colour) {
    block = visiblePart(block);
    block.columns.first = std::max(block.columns.first, kFirstChannelCol);
    if (block.empty()) return {};
    const auto fixtures = fixturesAmongColumns(patch(), block.columns);
    if (fixtures.empty()) return {};
    Step recorded(*this, EditKind::FixtureColour, block.columns.first, block.rows.first);
    const int lastChannel = channels();
    IndexSpan written;
    for (const Fixture* fixture : fixtures) {
        const auto values = fixtureColourValues(*fixture, {colour.red, colour.green, colour.blue});
        // Each run of channels that take a value is one write per step.
        int i = 0;
        // A run ends at the first empty value or at the first channel past lastChannel.
        while (i < fixture->channelCount()) {
            if (!values[std::size_t(i)] || fixture->start + i > lastChannel) {
                ++i;
                continue;
            }
            std::vector<std::int32_t> run;
            const int runStart = fixture->start + i;
            while (i < fixture->channelCount() && values[std::size_t(i)] &&
                   fixture->start + i <= lastChannel) {
                run.push_back(*values[std::size_t(i)]);
                ++i;
            }
            // Channels number from 1, so a run starting at channel 5 goes to column 4 +
            // kFirstChannelCol, which is 7.
            const int col = runStart - 1 + kFirstChannelCol;
            for (int row = block.rows.first; row <= block.rows.last; ++row)
                table_.writeCells(col, row, run);
            // written becomes the union of all runs, and the change covers it over the block's
            // rows.
            written.include({col, col + int(run.size()) - 1});
        }
    }
    return recorded.done(cellsOfRows(block.rows, written));
}
