// Reading a parameter variant of any type as an integer or as 8-bit text.
#include <cmath>

#include "../platform/platform.h"
#include "v8napi.h"

namespace {

// Turns numbers and text from host variants into plain values, giving 0 or an empty string instead
// of an error. V8ReadInt dispatches on the type code, sending floating values through Truncated
// and wide text through V8TextOf and then V8TryStrToInt. V8TextOf bounds each text before anything
// parses or copies it. No state is kept between calls.
int32_t Truncated(double value) {
    // Toward zero to 64 bits, of which the low 32 are kept; a value that has no
    // 64-bit form reads as 0.
    if (!(std::fabs(value) < 9.2233720368547758e18)) return 0;
    // The range test must come first, since converting an out-of-range double is undefined; NaN
    // fails it too. 4294967297.0 gives 1, and 3000000000.0 wraps to -1294967296.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(value)));
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

template <class Char>
std::basic_string_view<Char> Bounded(const Char* text, uint32_t length) {
    if (text == nullptr) return {};
    size_t n = 0;
    while (n < length && text[n] != 0) ++n;
    return {text, n};
}

}  // namespace

std::string_view V8TextOf(const char* text, uint32_t length) { return Bounded(text, length); }
std::u16string_view V8TextOf(const WCHAR_T* text, uint32_t length) {
    return Bounded(text, length);
}

bool V8TryStrToInt(std::u16string_view text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';

    bool hex = false;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", is no integer.
    if (i == text.size()) return false;

    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        int digit = hex ? HexDigit(text[i]) : (text[i] >= u'0' && text[i] <= u'9' ? text[i] - u'0' : -1);
        if (digit < 0) return false;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Checking after each digit keeps the magnitude within 32 bits, so the next multiplication
        // cannot overflow 64. Decimal allows one more than the positive maximum, for -2147483648.
        if (magnitude > (hex ? 0xFFFFFFFFull : 0x80000000ull)) return false;
    }
    if (hex) {
        uint32_t bits = static_cast<uint32_t>(magnitude);
        // Hex text is a bit pattern: "$FFFFFFFF" gives -1, and "-$1" gives the same through
        // unsigned negation.
        value = static_cast<int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    if (!negative && magnitude > 0x7FFFFFFF) return false;
    // Negating in 64 bits matters for 2147483648, whose negative fits int32_t though it does not
    // itself.
    value = negative ? static_cast<int32_t>(0 - static_cast<int64_t>(magnitude))
                     : static_cast<int32_t>(magnitude);
    return true;
}

int32_t V8ReadInt(const V8Variant& V) {
    switch (V8TypeOf(V)) {
        case VTYPE_I2: return V.shortVal;
        case VTYPE_I4:
        case VTYPE_ERROR: return V.lVal;
        case VTYPE_R4: return Truncated(V.fltVal);
        case VTYPE_R8:
        case VTYPE_DATE: return Truncated(V.dblVal);
        case VTYPE_UI1: return V.ui8Val;
        case VTYPE_PWSTR: {
            int32_t value = 0;
            // Text that fails to parse reads as 0, the same as the text "0".
            return V8TryStrToInt(V8TextOf(V.pwstrVal, V.wstrLen), value) ? value : 0;
        }
        default: return 0;
    }
}

std::string V8ReadAString(const V8Variant& V) {
    switch (V8TypeOf(V)) {
        case VTYPE_PSTR: return std::string(V8TextOf(V.pstrVal, V.strLen));
        case VTYPE_PWSTR: return PlatformToAnsi(V8TextOf(V.pwstrVal, V.wstrLen));
        default: return {};
    }
}
