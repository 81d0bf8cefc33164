// Reads arbitrary text with the value reading rule and compares it with a slow reading that
// follows the rule word for word; checks that writing a number and reading it back agree, and
// that the table keeps the text and refreshes it to the same value.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "table/step_limits.h"
#include "table/step_table.h"
#include "table/value_rules.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "value_rules_fuzz: %s for \"%.*s\"\n", what, int(text.size()),
                 text.data());
    std::abort();
}

constexpr std::string_view kDecimalDigits = "0123456789";
constexpr std::string_view kHexDigits = "0123456789abcdef";

// Returns the digit's value in base 10 or 16, or -1 if it is not a digit; upper-case A to F fold
// to lower case, which matters only in base 16.
int digitOf(char c, int base) {
    const char lower = (c >= 'A' && c <= 'F') ? char(c - 'A' + 'a') : c;
    const std::string_view digits = base == 16 ? kHexDigits : kDecimalDigits;
    const auto at = digits.find(lower);
    return at == std::string_view::npos ? -1 : int(at);
}

// This is the slow reference rule: leading spaces, an optional sign, an optional hex prefix, then
// digits only. Any other character, an empty digit run, or a result outside int32 reads as 0. For
// example, " -$1F" gives -31 and "12a" gives 0.
std::int32_t referenceRead(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // 0x is tried before x, so "0x1" loses both prefix characters.
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            base = 16;
            text.remove_prefix(prefix.size());
            break;
        }
    }
    if (text.empty()) return 0;
    // 128 bits let a value capped at the int64 maximum be multiplied by 16 and have a digit added
    // without overflow.
    __extension__ __int128 value = 0;
    for (const char c : text) {
        const int digit = digitOf(c, base);
        if (digit < 0) return 0;
        // Past this every further digit only makes the number larger: out of range already.
        if (value <= std::numeric_limits<std::int64_t>::max()) value = value * base + digit;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return std::int32_t(value);
}

std::string printed(std::int32_t value) {
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%d", int(value));
    return std::string(buf, std::size_t(n));
}

// The written text must match printf, the buffer variant must give the same characters, and the
// text must read back as the same value and count as canonical. Twelve bytes hold the longest
// int32 text, -2147483648, at 11 characters.
void checkNumber(std::int32_t value, std::string_view text) {
    const std::string written = writeValue(value);
    if (written != printed(value)) fail("writeValue differs from printf", text);
    char buf[12];
    if (std::string_view(buf, writeValueTo(buf, value)) != written)
        fail("writeValueTo differs from writeValue", text);
    if (readValue(written) != value) fail("written number does not read back", text);
    if (canonicalValue(written) != value) fail("written number is not canonical", text);
}

// The same text goes into a time column and a channel column. Before refresh, the cell keeps the
// text exactly as typed; after refresh, each column shows the value capped at its own maximum,
// with negatives left as they are.
void checkInTable(std::string_view text, std::int32_t value) {
    StepTable table;
    const int row = 1;
    for (const int col : {kHoldCol, kFirstChannelCol}) table.setCell(col, row, text);
    if (table.cell(kFirstChannelCol, row) != text) fail("the table changed the text", text);
    if (table.readCell(kFirstChannelCol, row) != value) fail("readCell differs", text);
    std::int32_t held = 0;
    const bool isNumber = table.numberAt(kFirstChannelCol, row, held);
    // numberAt succeeds only for canonical text, so " 5" and "+5" read as 5 yet are not a number
    // here.
    if (isNumber != canonicalValue(text).has_value() || (isNumber && held != value))
        fail("numberAt differs from canonicalValue", text);
    table.refresh();
    if (table.cell(kHoldCol, row) != writeValue(std::min(value, kMaxTime)))
        fail("refreshed time", text);
    if (table.cell(kFirstChannelCol, row) != writeValue(std::min(value, kMaxBrightness)))
        fail("refreshed channel", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::int32_t value = referenceRead(text);
    if (readValue(text) != value) fail("readValue differs from the reference", text);

    // Canonical means exactly what %d prints: no spaces, no plus sign, no leading zeros, no hex
    // and no "-0".
    const bool isCanonical = printed(value) == text;
    const std::optional<std::int32_t> canonical = canonicalValue(text);
    if (canonical.has_value() != isCanonical || (isCanonical && *canonical != value))
        fail("canonicalValue", text);

    checkNumber(value, text);
    // The first four input bytes are also used as a raw int32, which reaches values such as the
    // int32 extremes that random text rarely spells out.
    if (size >= sizeof(std::int32_t)) {
        std::int32_t raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        checkNumber(raw, text);
    }
    checkInTable(text, value);
    return 0;
}
