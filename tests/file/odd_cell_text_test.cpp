/*
 * Checks that cell text of any kind survives a save unchanged, is written as the number it reads
 * as, and turns into that number's decimal text on refresh. Each row holds one odd text in its
 * hold, dim and three channel cells. The saved records are then compared byte by byte with the
 * expected value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "file/animation_file.h"
#include "file_test_support.h"
#include "table/step_counts.h"
#include "table/step_limits.h"
#include "file/step_record.h"
#include "table/step_table.h"

namespace {

struct OddText {
    std::string text;
    // The value the text reads as. It is 0 for anything that is not a plain number, including a
    // run of digits too large to hold, such as ten thousand sevens.
    std::int32_t value;
};

// Whatever lands in a cell (a paste, a long press, another alphabet) is kept as it is until the
// refresh, reads as 0 unless it is a number, and saves as that value.
const std::vector<OddText>& oddTexts() {
    static const std::vector<OddText> texts = {
        {std::string(10000, '7'), 0},
        {std::string(10000, '0') + "7", 7},
        {std::string(10000, ' ') + "42", 42},
        {"-" + std::string(9999, '0') + "5", -5},
        {"$" + std::string(10000, 'F'), 0},
        {std::string(10000, 'x'), 0},
        {std::string(5000, '\x01') + std::string(5000, '\xff'), 0},
        {"\x01", 0},
        {"7\x7f", 0},
        {"7\n", 0},
        {"\r7", 0},
        {std::string("7\0", 2), 0},
        {std::string("\0007", 2), 0},
        {"\x1b[31m7", 0},
        {"٣", 0},
        {"７", 0},
        {"−5", 0},
        {"Ⅻ", 0},
        {"五", 0},
        {"Канал 1", 0},
        {"😀", 0},
        {"\xff\xfe\xfd", 0},  // not UTF-8 at all
        {"\xc3", 0},          // a cut-off UTF-8 sequence
    };
    return texts;
}

TEST(OddCellText, KeptUntilTheRefreshSavedAsItsValueAndRefreshedToIt) {
    TempFolder folder;
    StepTable table;
    TableCounts counts(table);
    const auto& texts = oddTexts();
    counts.setSteps(int(texts.size()));
    counts.setChannels(3);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int row = int(i) + 1;
        // Every column from hold through the third channel gets the same text, so each field of
        // the record must carry the same value.
        for (int col = kHoldCol; col <= kFirstChannelCol + 2; ++col)
            table.setCell(col, row, texts[i].text);
    }

    saveAnimation(table, folder.file("odd.dmx"));
    const Bytes saved = readBytes(folder.file("odd.dmx"));
    ASSERT_EQ(saved.size(), texts.size() * kRecordSize);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int row = int(i) + 1;
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(table.cell(kFirstChannelCol, row), texts[i].text) << "the save changes no cell";
        // The value is taken as unsigned so its low bytes can be compared: -5 becomes 0xFFFFFFFB,
        // so both byte pairs must read 0xFFFB and each channel byte 0xFB.
        const auto value = std::uint32_t(texts[i].value);
        const std::uint8_t* rec = saved.data() + i * kRecordSize;
        // Each 16-bit field is stored low byte first, and the channel bytes start at offset 8;
        // bytes 4 to 7 are not checked here.
        EXPECT_EQ(rec[0] | rec[1] << 8, value & 0xFFFF);
        EXPECT_EQ(rec[2] | rec[3] << 8, value & 0xFFFF);
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(rec[8 + ch], value & 0xFF);
    }

    table.refresh();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int row = int(i) + 1;
        SCOPED_TRACE("row " + std::to_string(row));
        // After the refresh each cell reads as the decimal of its value, so the text with leading
        // spaces becomes "42" and any text that is no number becomes "0".
        const std::string refreshed = std::to_string(texts[i].value);
        for (int col = kHoldCol; col <= kFirstChannelCol + 2; ++col)
            EXPECT_EQ(table.cell(col, row), refreshed);
    }
}

}  // namespace
