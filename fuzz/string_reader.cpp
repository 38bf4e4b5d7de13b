// The 8-bit string parameter reader over arbitrary variants.
#include "VariantFromBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzVariant variant(data, size);
    std::string text = V8ReadAString(variant.value);
    uint32_t type = V8TypeOf(variant.value);
    // An 8-bit text comes back as its strLen bytes up to a zero byte, unchanged.
    std::string narrow(variant.narrow.begin(), variant.narrow.end());
    if (type == VTYPE_PSTR && text != narrow.substr(0, narrow.find('\0'))) __builtin_trap();
    if (type != VTYPE_PSTR && type != VTYPE_PWSTR && !text.empty()) __builtin_trap();
    return 0;
}
