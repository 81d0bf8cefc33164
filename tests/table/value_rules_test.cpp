/*
 * Tests the rules that turn text into numbers and numbers into text. readValue takes optional
 * leading spaces, a sign, then decimal digits or hex after "$", "x" or "0x" in either case. It
 * gives 0 for anything else, including trailing characters, tabs and values outside signed 32
 * bits. writeValue writes plain decimal, and canonicalValue accepts only text exactly as
 * writeValue writes it.
 */
#include "table/value_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

struct ReadCase {
    std::string_view text;
    std::int32_t value;
};

class ReadValueTest : public testing::TestWithParam<ReadCase> {};

// Each parameter pairs a text with the value readValue must return for it.
TEST_P(ReadValueTest, ReadsAsTheRuleSays) {
    EXPECT_EQ(readValue(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadValueTest,
    testing::Values(ReadCase{"7", 7}, ReadCase{"  7", 7}, ReadCase{"+7", 7}, ReadCase{"007", 7},
                    ReadCase{"7 ", 0}, ReadCase{"abc", 0}, ReadCase{"", 0}, ReadCase{" ", 0},
                    ReadCase{"-5", -5}, ReadCase{"- 5", 0}, ReadCase{"+", 0}, ReadCase{"-", 0},
                    ReadCase{"\t7", 0}, ReadCase{"7a", 0}, ReadCase{"1.000", 0}, ReadCase{"1e3", 0},
                    // hexadecimal, every prefix, either case
                    ReadCase{"$1F", 31}, ReadCase{"$1f", 31}, ReadCase{"0x10", 16},
                    ReadCase{"0X10", 16}, ReadCase{"x10", 16}, ReadCase{"X10", 16},
                    ReadCase{"-$10", -16}, ReadCase{" +0xff", 255}, ReadCase{"$", 0},
                    ReadCase{"0x", 0}, ReadCase{"$G", 0}, ReadCase{"00x1", 0}, ReadCase{"$$1", 0},
                    ReadCase{"1F", 0},
                    // the signed 32-bit edges
                    ReadCase{"2147483647", 2147483647}, ReadCase{"2147483648", 0},
                    ReadCase{"-2147483648", INT32_MIN}, ReadCase{"-2147483649", 0},
                    ReadCase{"12345678901", 0}, ReadCase{"00000000000000000001", 1},
                    ReadCase{"$7FFFFFFF", 2147483647}, ReadCase{"$80000000", 0},
                    ReadCase{"-$80000000", INT32_MIN}, ReadCase{"$FFFFFFFF", 0},
                    ReadCase{"99999999999999999999999", 0}));

TEST(WriteValue, WritesPlainDecimal) {
    EXPECT_EQ(writeValue(0), "0");
    EXPECT_EQ(writeValue(255), "255");
    EXPECT_EQ(writeValue(-5), "-5");
    EXPECT_EQ(writeValue(INT32_MIN), "-2147483648");
    EXPECT_EQ(writeValue(INT32_MAX), "2147483647");
}

// "-0" and "007" read as numbers under readValue but are not canonical, since writeValue never
// produces them.
TEST(CanonicalValue, OnlyTheExactWrittenFormIsANumber) {
    EXPECT_EQ(canonicalValue("255"), 255);
    EXPECT_EQ(canonicalValue("-2147483648"), INT32_MIN);
    EXPECT_EQ(canonicalValue("0"), 0);
    for (std::string_view text :
         {"", "-0", "007", "+7", " 7", "7 ", "-", "$1F", "2147483648", "-2147483649", "1.0"}) {
        EXPECT_EQ(canonicalValue(text), std::nullopt) << text;
    }
}

TEST(ValueRules, WritingThenReadingGivesTheNumberBack) {
    // A step of 196612 samples about 21845 values across the whole range, starting at INT32_MIN;
    // each must survive both readValue and canonicalValue.
    for (std::int64_t v = INT32_MIN; v <= INT32_MAX; v += 65537 * 3 + 1) {
        const auto n = static_cast<std::int32_t>(v);
        EXPECT_EQ(readValue(writeValue(n)), n);
        EXPECT_EQ(canonicalValue(writeValue(n)), n);
    }
}

}  // namespace
