/*
 * Reads and writes a step's colour as channel values: startColour takes channels 1 to 3, and
 * fillColour repeats the three components over as many channels as asked.
 */
#include "table/colour_fill.h"

#include <array>

#include "table/step_limits.h"
#include "table/step_table.h"

namespace {

constexpr std::int32_t kComponentMask = 0xFF;

[[nodiscard]] std::uint8_t lowByte(const StepTable& table, int col, int row) {
    // Only the low byte counts: a read value of 300 gives 44.
    return static_cast<std::uint8_t>(table.readCell(col, row) & kComponentMask);
}

}  // namespace

Rgb startColour(const StepTable& table, int step) {
    return Rgb{lowByte(table, kFirstChannelCol, step), lowByte(table, kFirstChannelCol + 1, step),
               lowByte(table, kFirstChannelCol + 2, step)};
}

void fillColour(StepTable& table, int step, int channels, Rgb colour) {
    const std::array<std::uint8_t, 3> components{colour.red, colour.green, colour.blue};
    for (int i = 0; i < channels; ++i)
        table.writeCell(kFirstChannelCol + i, step, components[std::size_t(i) % components.size()]);
}
