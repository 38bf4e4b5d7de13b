// The UTF-8 decoders over arbitrary bytes: what the strict one takes encodes
// back to exactly the same bytes (so no overlong form or surrogate got
// through), and the lenient one takes anything.
#include "unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<std::u16string> text = Utf8ToUtf16Strict(bytes);
    if (text) {
        if (Utf16ToUtf8(*text) != bytes) __builtin_trap();
        // Surrogates only in pairs.
        for (size_t i = 0; i < text->size(); ++i) {
            char16_t unit = (*text)[i];
            bool high = unit >= 0xD800 && unit <= 0xDBFF;
            bool low = unit >= 0xDC00 && unit <= 0xDFFF;
            if (low) __builtin_trap();
            if (high && !(i + 1 < text->size() && (*text)[i + 1] >= 0xDC00 && (*text)[i + 1] <= 0xDFFF))
                __builtin_trap();
            if (high) ++i;
        }
        if (Utf8ToUtf16(bytes) != *text) __builtin_trap();
    } else if (Utf8ToUtf16(bytes).size() > size) {
        __builtin_trap();
    }
    return 0;
}
