/*
 * Turns written numbers into 64-bit integers at a decimal scale, does checked arithmetic on them
 * and writes kopecks back as text. ReadFigure works on the digits themselves, so a fraction is cut
 * and rounded in decimal and never passes through a double. MultiplyDivide takes the signs off,
 * forms a 128-bit product with MultiplyWide, divides it with DivideWide and puts the sign back
 * through Signed. The functions share no state; a result that does not fit comes back empty, or
 * held at the end of the range in the two saturating ones.
 */
#include "Decimal.h"

#include <charconv>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Unsigned 128-bit magnitudes in two halves: the 32-bit builds have no
// 128-bit integer type.
struct Wide {
    uint64_t high = 0, low = 0;
};

// Schoolbook multiplication by 32-bit halves: four partial products, each fitting 64 bits, are
// added at their places.
Wide MultiplyWide(uint64_t a, uint64_t b) {
    uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32, bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
    uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow;
    // Three terms below 2^32 each, so this sum cannot overflow; what it holds above 32 bits is the
    // carry into the high half.
    uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFF) + (highLow & 0xFFFFFFFF);
    Wide product;
    product.low = (middle << 32) | (lowLow & 0xFFFFFFFF);
    product.high = aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
    return product;
}

// Quotient and remainder, bit by bit; empty when the quotient passes 64 bits.
std::optional<uint64_t> DivideWide(Wide dividend, uint64_t divisor, uint64_t& remainder) {
    // The quotient needs more than 64 bits exactly when the high half reaches the divisor. A
    // divisor of 0 ends here too, before any division.
    if (dividend.high >= divisor) return std::nullopt;
    if (dividend.high == 0) {
        remainder = dividend.low % divisor;
        return dividend.low / divisor;
    }
    // Long division in base 2. The rest is below the divisor before every step, so one subtraction
    // for each bit is enough.
    uint64_t rest = dividend.high, quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
        // With a divisor above 2^63 the shift can push a bit out of the rest. The true rest is
        // then certainly above the divisor, and the wrapping subtraction still leaves the right
        // value.
        bool carry = rest >> 63;
        rest = (rest << 1) | ((dividend.low >> bit) & 1);
        quotient <<= 1;
        if (carry || rest >= divisor) {
            rest -= divisor;
            quotient |= 1;
        }
    }
    remainder = rest;
    return quotient;
}

// Negates in unsigned arithmetic, so INT64_MIN gives 2^63 where a signed negation would overflow.
uint64_t Magnitude(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// The signed value of a magnitude, when it fits.
std::optional<int64_t> Signed(uint64_t magnitude, bool negative) {
    if (magnitude <= static_cast<uint64_t>(INT64_MAX))
        return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // 2^63 fits only as a negative number, and negating it as int64_t would overflow, so it is
    // returned by name.
    if (negative && magnitude == static_cast<uint64_t>(INT64_MAX) + 1) return INT64_MIN;
    return std::nullopt;
}

}  // namespace

// Scans the digits once for their count and decimal exponent, then builds the magnitude from those
// the scale keeps. "12.5" at scale 2 has 3 digits and exponent -1 + 2 = 1, so 125 × 10 = 1250.
// Text that is no number returns with its text and no value; one too large also sets beyondRange.
Figure ReadFigure(std::string_view text, int scale) {
    Figure figure;
    figure.present = true;
    figure.text = std::string(text);
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The significant digits as written, and where the decimal point falls among them.
    std::string_view digits;
    size_t digitsStart = 0, zeros = 0;  // zeros between the point and the first significant digit
    int64_t exponent = 0;
    bool point = false, any = false, significant = false;
    size_t i = 0;
    size_t kept = 0;  // significant digits seen
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            any = true;
            // Leading zeros are not digits of the value, but those behind the point still move its
            // place.
            if (!significant && c == '0') {
                if (point) ++zeros;
                continue;
            }
            if (!significant) digitsStart = i;
            significant = true;
            ++kept;
            if (point) --exponent;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            // Only an exponent may follow the digits. A second point or comma stops here too, so
            // "1,234.50" is no number.
            break;
        }
    }
    if (!any) return figure;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') return figure;
        std::string_view power = text.substr(i + 1);
        bool powerNegative = false;
        if (!power.empty() && (power.front() == '-' || power.front() == '+')) {
            powerNegative = power.front() == '-';
            power.remove_prefix(1);
        }
        // Four digits at most keep the power within an int.
        if (power.empty() || power.size() > 4) return figure;
        int value = 0;
        for (char c : power) {
            if (c < '0' || c > '9') return figure;
            value = value * 10 + (c - '0');
        }
        exponent += powerNegative ? -value : value;
    }
    // Zero whatever its exponent: "0e9999" is 0, not beyond the range.
    if (!significant) {
        figure.value = 0;
        return figure;
    }
    exponent -= static_cast<int64_t>(zeros);
    // The span may still hold the point; the loop below steps over it.
    digits = text.substr(digitsStart, i - digitsStart);
    exponent += scale;
    // value = (kept digits) × 10^exponent; digits behind the last place decide the rounding only.
    int64_t keep = static_cast<int64_t>(kept) + (exponent < 0 ? exponent : 0);
    // The left side is the digit count of the result, which starts with a nonzero digit; 20 digits
    // never fit. This also bounds the padding loop to 18 turns.
    if (keep + (exponent > 0 ? exponent : 0) > 19) {
        figure.beyondRange = true;
        return figure;
    }
    uint64_t magnitude = 0;
    int64_t taken = 0;
    bool roundUp = false;
    for (char c : digits) {
        if (c < '0' || c > '9') continue;
        if (taken < keep) {
            uint64_t next = 0;
            if (__builtin_mul_overflow(magnitude, 10u, &next) ||
                __builtin_add_overflow(next, static_cast<uint64_t>(c - '0'), &next)) {
                figure.beyondRange = true;
                return figure;
            }
            magnitude = next;
        } else if (taken == keep) {
            // The first dropped digit alone decides: "1.005" at scale 2 keeps 100, drops 5 and
            // gives 101. For "0.0005" keep is -1, so no digit is taken or rounds, and the value is
            // 0.
            roundUp = c >= '5';
        }
        ++taken;
    }
    for (int64_t k = 0; k < exponent; ++k) {
        if (__builtin_mul_overflow(magnitude, 10u, &magnitude)) {
            figure.beyondRange = true;
            return figure;
        }
    }
    if (roundUp && __builtin_add_overflow(magnitude, 1u, &magnitude)) {
        figure.beyondRange = true;
        return figure;
    }
    figure.value = Signed(magnitude, negative);
    figure.beyondRange = !figure.value;
    return figure;
}

std::optional<int64_t> ParseScaled(std::string_view text, int scale) {
    return ReadFigure(text, scale).value;
}

std::optional<int64_t> CheckedAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
    return sum;
}

std::optional<int64_t> CheckedSubtract(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) return std::nullopt;
    return difference;
}

// Rounds the magnitude and applies the sign afterwards, which makes halves go away from zero.
// 1500000 × 333 / 1000000 leaves 499 and a remainder of 500000, half the divisor, so the result is
// 500.
std::optional<int64_t> MultiplyDivide(int64_t a, int64_t b, int64_t divisor) {
    bool negative = (a < 0) != (b < 0);
    uint64_t remainder = 0, d = static_cast<uint64_t>(divisor);
    std::optional<uint64_t> quotient = DivideWide(MultiplyWide(Magnitude(a), Magnitude(b)), d,
                                                  remainder);
    if (!quotient) return std::nullopt;
    // Half away from zero: remainder ≥ divisor - remainder, without 2 × remainder overflowing.
    if (remainder >= d - remainder && ++*quotient == 0) return std::nullopt;
    return Signed(*quotient, negative && *quotient != 0);
}

// A sum overflows only when both terms have the same sign, so the sign of b tells which end was
// passed.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    if (std::optional<int64_t> sum = CheckedAdd(a, b)) return *sum;
    return b < 0 ? INT64_MIN : INT64_MAX;
}

int64_t SaturatingNegate(int64_t value) { return value == INT64_MIN ? INT64_MAX : -value; }

// The sign is written apart from the digits, because -5 has 0 whole roubles and would lose it:
// magnitude 5 gives "-", "0", "." and "05".
std::string FormatMoney(int64_t kopecks) {
    uint64_t magnitude = Magnitude(kopecks);
    char text[32];  // a sign, 20 digits at most, the point and the kopecks
    char* end = text;
    if (kopecks < 0) *end++ = '-';
    end = std::to_chars(end, text + sizeof text, magnitude / 100).ptr;
    *end++ = '.';
    *end++ = static_cast<char>('0' + magnitude % 100 / 10);
    *end++ = static_cast<char>('0' + magnitude % 10);
    return std::string(text, end);
}
