/*
 * Turns a variant into its kind and its text, converting both string kinds to UTF-8; a type
 * without a case of its own keeps its number and gets no text.
 */
#include "ShownValue.h"

#include <charconv>

#include "../platform/unicode.h"
#include "HostValues.h"
#include "LibraryText.h"

namespace {

// The shortest digits that read back as the same double, whatever the locale: 0.1 gives 0.1.
// Should the conversion fail, the text is empty.
std::string ShortestDecimal(double value) {
    char digits[32];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, error == std::errc() ? end : digits);
}

}  // namespace

ShownValue Show(const V8Variant& value) {
    switch (V8TypeOf(value)) {
        case VTYPE_EMPTY: return {"empty", ""};
        case VTYPE_I4: return {"int", std::to_string(value.lVal)};
        case VTYPE_BOOL: return {"bool", value.bVal ? "true" : "false"};
        case VTYPE_R8: return {"double", ShortestDecimal(value.dblVal)};
        case VTYPE_PSTR: return {"str", FromLibraryText(AnsiOf(value))};
        case VTYPE_PWSTR: return {"wstr", Utf16ToUtf8(WideOf(value))};
        default: return {"type " + std::to_string(V8TypeOf(value)), ""};
    }
}
