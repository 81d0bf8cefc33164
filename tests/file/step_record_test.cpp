/*
 * Checks that a step record encodes to and decodes from its fixed byte layout: two little-endian
 * 16-bit times, a mark byte, three reserved bytes, then one byte per channel from offset 8. The
 * second test encodes the decoded record again and expects the reserved bytes back as zero.
 */
#include "file/step_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using RecordBytes = std::array<std::uint8_t, kRecordSize>;

TEST(StepRecord, EncodesTheLayoutLittleEndian) {
    StepRecord record;
    record.HoldTime = 0x1234;
    record.DimTime = 0xFFFE;
    record.Marks = kLastMark;
    record.Channels[0] = 1;
    record.Channels[1] = 0xFF;
    record.Channels[503] = 0x7F;
    RecordBytes out;
    out.fill(0xAA);  // the reserved bytes must be cleared, not left as found
    record.encode(out);

    // 0x1234 is stored as 34 12 and 0xFFFE as FE FF; byte 4 holds the mark, and channel 0 starts
    // at byte 8, so channel 503 lands in the final byte.
    const RecordBytes expectedHead = {0x34, 0x12, 0xFE, 0xFF, 0x20, 0, 0, 0, 1, 0xFF};
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(out[i], expectedHead[i]) << i;
    for (std::size_t i = 10; i < kRecordSize - 1; ++i) EXPECT_EQ(out[i], 0) << i;
    EXPECT_EQ(out[kRecordSize - 1], 0x7F);
}

TEST(StepRecord, DecodesAndIgnoresTheReservedBytes) {
    RecordBytes in{};
    in[0] = 0x0A;
    in[2] = 0x01;
    in[3] = 0x02;
    in[4] = kFirstMark;
    in[5] = in[6] = in[7] = 0x99;
    in[8 + 6] = 200;
    const StepRecord record = StepRecord::decode(in);
    EXPECT_EQ(record.HoldTime, 10);
    EXPECT_EQ(record.DimTime, 0x0201);
    EXPECT_EQ(record.Marks, kFirstMark);
    EXPECT_EQ(record.Channels[6], 200);

    RecordBytes again;
    record.encode(again);
    in[5] = in[6] = in[7] = 0;
    EXPECT_EQ(again, in);
}

}  // namespace
