// Numbers of the documents as exact integers: money in kopecks, quantities in
// millionths, so that no sum meets a floating-point rounding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int kMoneyScale = 2;     // kopecks
inline constexpr int kQuantityScale = 6;  // millionths

// "12.5", "-3", "1,25", " 7 " or "1.5e3", as value × 10^scale, rounded half
// away from zero. Empty when it is no number or has more than 15 digits.
std::optional<int64_t> ParseScaled(std::string_view text, int scale);

// a + b, held at the ends of the range rather than wrapping.
int64_t SaturatingAdd(int64_t a, int64_t b);

// Kopecks as "1234.50", "-0.05".
std::string FormatMoney(int64_t kopecks);

// numerator / denominator rounded half away from zero; denominator > 0.
int64_t DivideRounded(int64_t numerator, int64_t denominator);
