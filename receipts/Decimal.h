// Numbers of the documents as exact integers: money in kopecks, quantities in
// millionths, so that no sum meets a floating-point rounding. Every sum and
// product is checked: what 64 bits cannot hold is said so, never wrapped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int kMoneyScale = 2;     // kopecks
inline constexpr int kQuantityScale = 6;  // millionths

// A number as the document writes it, and as read.
struct Figure {
    bool present = false;           // the attribute is there
    std::string text;               // as written
    std::optional<int64_t> value;   // × 10^scale, rounded half away from zero
    bool beyondRange = false;       // a number, but beyond what 64 bits hold at its scale
};

// "12.5", "-3", "1,25", " 7 " or "1.5e3" at the given scale.
Figure ReadFigure(std::string_view text, int scale);

// The value only: empty when no number or beyond the range.
std::optional<int64_t> ParseScaled(std::string_view text, int scale);

// Empty when the result would not fit in 64 bits.
std::optional<int64_t> CheckedAdd(int64_t a, int64_t b);
std::optional<int64_t> CheckedSubtract(int64_t a, int64_t b);

// a × b / divisor rounded half away from zero, exact whatever a × b comes to;
// empty when the quotient does not fit in 64 bits. divisor > 0.
std::optional<int64_t> MultiplyDivide(int64_t a, int64_t b, int64_t divisor);

// a + b, held at the ends of the range rather than wrapping: for running
// totals of many documents, each within the range.
int64_t SaturatingAdd(int64_t a, int64_t b);

// -value, held at INT64_MAX for the one value whose negation does not fit.
int64_t SaturatingNegate(int64_t value);

// Kopecks as "1234.50", "-0.05".
std::string FormatMoney(int64_t kopecks);
