// The integer parameter reader over arbitrary variants, and the text rules
// over arbitrary 16-bit text.
#include "VariantFromBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzVariant variant(data, size);
    volatile int32_t sink = V8ReadInt(variant.value);
    (void)sink;

    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    int32_t value = 0;
    if (V8TryStrToInt(text, value)) {
        // Whatever converts must be a number written plainly enough to read back.
        int32_t again = 0;
        std::u16string decimal;
        for (char c : std::to_string(value)) decimal += static_cast<char16_t>(c);
        if (!V8TryStrToInt(decimal, again) || again != value) __builtin_trap();
    }
    return 0;
}
