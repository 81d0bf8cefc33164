/*
 * Converts between cell texts and signed 32-bit numbers. readValue() accepts the lenient input
 * forms and gives 0 for anything else. writeValue() and writeValueTo() write decimal text.
 * canonicalValue() accepts only text that writeValue() could have written, so such a text and its
 * number map one to one.
 */
#include "table/value_rules.h"

#include <charconv>
#include <limits>

namespace {

int digitValue(char c, int base) noexcept {
    int d = -1;
    if (c >= '0' && c <= '9') {
        d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
    }
    // A digit must be below the base: 'a' is 10 in base 16 but -1 in base 10.
    return d < base ? d : -1;
}

std::size_t hexPrefixLength(std::string_view s) noexcept {
    if (s.empty()) return 0;
    if (s[0] == '$' || s[0] == 'x' || s[0] == 'X') return 1;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return 2;
    return 0;
}

}  // namespace

std::int32_t readValue(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (const std::size_t prefix = hexPrefixLength(text.substr(i)); prefix > 0) {
        base = 16;
        i += prefix;
    }
    // Nothing left after the blanks, sign and prefix, as in "", "-" or "0x", reads as 0.
    if (i == text.size()) return 0;

    // One past the largest magnitude: -2147483648 is the only value that needs it.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i], base);
        if (d < 0) return 0;
        magnitude = magnitude * base + d;
        // Stopping as soon as the magnitude passes kLimit keeps it within int64 however many
        // digits follow. "2147483648" reaches kLimit and is refused just below, while
        // "-2147483648" is kept.
        if (magnitude > kLimit) return 0;
    }
    if (!negative && magnitude == kLimit) return 0;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::size_t writeValueTo(char* buf, std::int32_t value) noexcept {
    const auto result = std::to_chars(buf, buf + 12, value);
    return static_cast<std::size_t>(result.ptr - buf);
}

std::string writeValue(std::int32_t value) {
    char buf[12];
    return std::string(buf, writeValueTo(buf, value));
}

std::optional<std::int32_t> canonicalValue(std::string_view text) noexcept {
    const std::size_t n = text.size();
    // Eleven characters is the longest written value, "-2147483648", and eleven digits fit in
    // int64 without overflow.
    if (n == 0 || n > 11) return std::nullopt;
    const bool negative = text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    if (first == n) return std::nullopt;
    // "007" and "-0" are refused, since writeValue gives "7" and "0"; a lone "0" passes.
    if (text[first] == '0' && (n - first > 1 || negative)) return std::nullopt;
    std::int64_t magnitude = 0;
    for (std::size_t i = first; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}
