/*
 * Builds a frame from the provider's callbacks: a count above 512 is cut to 512, and a negative
 * one leaves all slots 0.
 */
#include "dmx/frame_provider.h"

#include <algorithm>

DmxFrame FrameProvider::frame() const {
    DmxFrame slots{};
    const int count = std::clamp(channelCount(), 0, kDmxSlots);
    for (int channel = 1; channel <= count; ++channel) {
        slots[channel - 1] =
            static_cast<std::uint8_t>(std::clamp(valueShownNow(channel), 0, kMaxSlotValue));
    }
    return slots;
}
