#include "Decimal.h"

#include <cstdlib>

namespace {

// Larger values are no number here: sums of many of them still fit.
constexpr int kMaxDigits = 15;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<int64_t> ParseScaled(std::string_view text, int scale) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits as written, and where the decimal point falls among them.
    std::string digits;
    int exponent = 0;
    bool point = false, any = false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (digits.empty() && c == '0') {
                if (point) --exponent;
                continue;
            }
            digits += c;
            if (point) --exponent;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) return std::nullopt;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
        std::string_view power = text.substr(i + 1);
        bool powerNegative = false;
        if (!power.empty() && (power.front() == '-' || power.front() == '+')) {
            powerNegative = power.front() == '-';
            power.remove_prefix(1);
        }
        if (power.empty() || power.size() > 4) return std::nullopt;
        int value = 0;
        for (char c : power) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        exponent += powerNegative ? -value : value;
    }
    if (digits.empty()) return 0;
    exponent += scale;
    // Digits that fall behind the last place decide the rounding only.
    bool roundUp = false;
    if (exponent < 0) {
        size_t keep = static_cast<size_t>(-exponent) >= digits.size()
                          ? 0
                          : digits.size() - static_cast<size_t>(-exponent);
        roundUp = static_cast<size_t>(-exponent) <= digits.size() && digits[keep] >= '5';
        digits.resize(keep);
        exponent = 0;
    }
    if (static_cast<int>(digits.size()) + exponent > kMaxDigits) return std::nullopt;
    int64_t value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    for (int k = 0; k < exponent; ++k) value *= 10;
    value += roundUp;
    return negative ? -value : value;
}

std::string FormatMoney(int64_t kopecks) {
    uint64_t magnitude = kopecks < 0 ? 0 - static_cast<uint64_t>(kopecks) : kopecks;
    std::string cents = std::to_string(magnitude % 100);
    if (cents.size() < 2) cents.insert(0, "0");
    return (kopecks < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

int64_t DivideRounded(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator, remainder = numerator % denominator;
    if (std::llabs(remainder) * 2 >= denominator) quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b < 0 ? INT64_MIN : INT64_MAX;
}
