/*
 * Checks that FrameProvider builds a DMX frame from two callbacks, one giving the channel count
 * and one giving a channel's value by 1-based number. Values are clamped to 0..255, slots past the
 * count stay zero, and no channel past the count or past kDmxSlots is ever asked for.
 */
#include "dmx/frame_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct FrameCase {
    const char* name;
    int channelCount;
    std::vector<int> values;  // channel 1 first; channels past it show 99
    std::vector<int> expectedSlots;
};

TEST(FrameProvider, SlotsCarryTheChannelsLimitedAndZeroPastTheCount) {
    std::vector<int> fullTable(504);
    // 504 values stepping by 7 and wrapping at 256.
    for (int i = 0; i < 504; ++i) fullTable[i] = (i * 7) % 256;
    std::vector<int> tooMany(600, 5);
    const FrameCase cases[] = {
        {"two channels", 2, {7, 255, 99}, {7, 255}},
        {"values outside 0..255 are limited", 4, {-5, 256, 1000, 0}, {0, 255, 255, 0}},
        {"no channels", 0, {9}, {}},
        {"the full table", 504, fullTable, fullTable},
        {"more channels than slots", 600, tooMany, std::vector<int>(512, 5)},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        int highestAsked = 0;
        const FrameProvider provider{
            [&] { return c.channelCount; },
            [&](int channel) {
                highestAsked = std::max(highestAsked, channel);
                // Channel 1 reads values[0]; a channel past the list answers 99, which would show
                // in a slot expected to be zero.
                return channel <= static_cast<int>(c.values.size()) ? c.values[channel - 1] : 99;
            }};
        const DmxFrame frame = provider.frame();
        for (int slot = 0; slot < kDmxSlots; ++slot) {
            const int expected =
                slot < static_cast<int>(c.expectedSlots.size()) ? c.expectedSlots[slot] : 0;
            ASSERT_EQ(frame[slot], expected) << "slot " << slot + 1;
        }
        // The highest channel asked for stays within the count and within kDmxSlots, which matters
        // in the case with 600 channels.
        EXPECT_LE(highestAsked, std::min(c.channelCount, kDmxSlots));
    }
}

}  // namespace
