/*
 * Builds the variants a host passes in and reads text back out of them. Each starts zeroed with
 * its type set; text also gets a buffer through the manager's own table, the same way the library
 * allocates, so it appears in the account until freed.
 */
#include "HostValues.h"

#include <cstring>

namespace {
V8Variant Typed(uint32_t type) {
    V8Variant v{};
    v.vt = type;
    return v;
}

V8Variant Text(HostMemory& memory, uint32_t type, const void* data, uint32_t bytes,
               uint32_t zeroBytes, uint32_t length) {
    V8Variant v = Typed(type);
    void* block = nullptr;
    TV8MemoryManager* manager = memory.Manager();
    // On refusal the variant keeps its text type with a null pointer and zero length, which AnsiOf
    // and WideOf read as empty.
    if (!manager->table->AllocMemory(manager, &block, bytes + zeroBytes)) return v;
    std::memcpy(block, data, bytes);
    std::memset(static_cast<char*>(block) + bytes, 0, zeroBytes);
    v.pstrVal = static_cast<char*>(block);
    v.strLen = length;
    return v;
}
}  // namespace

V8Variant HostEmpty() { return Typed(VTYPE_EMPTY); }

V8Variant HostInt(int32_t value) {
    V8Variant v = Typed(VTYPE_I4);
    v.lVal = value;
    return v;
}

V8Variant HostBool(bool value) {
    V8Variant v = Typed(VTYPE_BOOL);
    v.bVal = value;
    return v;
}

V8Variant HostDouble(double value) {
    V8Variant v = Typed(VTYPE_R8);
    v.dblVal = value;
    return v;
}

V8Variant HostAnsiText(HostMemory& memory, std::string_view bytes) {
    auto n = static_cast<uint32_t>(bytes.size());
    return Text(memory, VTYPE_PSTR, bytes.data(), n, 1, n);
}

V8Variant HostWideText(HostMemory& memory, std::u16string_view text) {
    // Sizes are in bytes but the length is in 16-bit units: "ab" takes 4 bytes plus a 2-byte
    // terminator, with length 2.
    auto n = static_cast<uint32_t>(text.size());
    return Text(memory, VTYPE_PWSTR, text.data(), 2 * n, 2, n);
}

std::string AnsiOf(const V8Variant& value) {
    if (V8TypeOf(value) != VTYPE_PSTR || value.pstrVal == nullptr) return {};
    return std::string(value.pstrVal, value.strLen);
}

std::u16string WideOf(const V8Variant& value) {
    if (V8TypeOf(value) != VTYPE_PWSTR || value.pwstrVal == nullptr) return {};
    return std::u16string(value.pwstrVal, value.wstrLen);
}
