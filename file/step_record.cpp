/*
 * Writes a StepRecord into, and reads it from, its fixed 512-byte form. encode and decode are
 * inverses for HoldTime, DimTime, Marks and the channels; the reserved bytes after Marks are
 * zeroed on encode and ignored on decode.
 */
#include "file/step_record.h"

#include <algorithm>

namespace {

constexpr std::size_t kHoldOffset = 0;
constexpr std::size_t kDimOffset = 2;
constexpr std::size_t kMarksOffset = 4;
constexpr std::size_t kChannelsOffset = 8;

// Low byte first: 0x1234 is stored as 0x34, then 0x12.
void putU16(std::uint8_t* out, std::uint16_t v) noexcept {
    out[0] = static_cast<std::uint8_t>(v & 0xFF);
    out[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t getU16(const std::uint8_t* in) noexcept {
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

}  // namespace

// The channels fill the record exactly from offset 8: 8 + 504 = 512.
static_assert(kChannelsOffset + kRecordChannels == kRecordSize);

void StepRecord::encode(std::span<std::uint8_t, kRecordSize> out) const noexcept {
    putU16(out.data() + kHoldOffset, HoldTime);
    putU16(out.data() + kDimOffset, DimTime);
    // Clears Marks and the three reserved bytes before Marks is set, so no stale bytes from out
    // remain there.
    std::fill(out.begin() + kMarksOffset, out.begin() + kChannelsOffset, std::uint8_t{0});
    out[kMarksOffset] = Marks;
    std::copy(Channels.begin(), Channels.end(), out.begin() + kChannelsOffset);
}

StepRecord StepRecord::decode(std::span<const std::uint8_t, kRecordSize> in) noexcept {
    StepRecord record;
    record.HoldTime = getU16(in.data() + kHoldOffset);
    record.DimTime = getU16(in.data() + kDimOffset);
    record.Marks = in[kMarksOffset];
    std::copy(in.begin() + kChannelsOffset, in.end(), record.Channels.begin());
    return record;
}
