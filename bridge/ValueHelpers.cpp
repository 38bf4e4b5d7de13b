// Setters, copy and clearing of host variants. Buffers always come from the
// host's memory manager; without one, or when it refuses, a text variant is
// left with its type code and no data, and the setter reports false.
#include <cstdint>
#include <cstring>

#include "v8napi.h"

void* TV8UserObject::V8Alloc(uint32_t size) {
    if (V8MM == nullptr) return nullptr;
    void* block = nullptr;
    if (!V8MM->table->AllocMemory(V8MM, &block, size)) return nullptr;
    return block;
}

void TV8UserObject::V8ClearVar(PV8Variant V) {
    switch (V8TypeOf(*V)) {
        case VTYPE_PSTR:
        case VTYPE_PWSTR:
        case VTYPE_BLOB:
            if (V->pstrVal != nullptr && V8MM != nullptr)
                V8MM->table->FreeMemory(V8MM, reinterpret_cast<void**>(V));
            break;
        case VTYPE_INTERFACE:
            if (V->pInterfaceVal != nullptr) {
                auto* unknown = static_cast<V8Unknown*>(V->pInterfaceVal);
                unknown->table->Release(unknown);
            }
            break;
        default:
            break;
    }
    std::memset(V, 0, sizeof(V8Variant));
}

bool TV8UserObject::V8Fill(PV8Variant V, uint32_t type, const void* data, uint32_t bytes,
                           uint32_t zeroBytes, uint32_t length) {
    V8ClearVar(V);
    V->vt = type;
    auto* block = static_cast<char*>(V8Alloc(bytes + zeroBytes));
    if (block == nullptr) return false;
    if (bytes > 0) std::memcpy(block, data, bytes);  // an empty view may have no data
    std::memset(block + bytes, 0, zeroBytes);
    V->pstrVal = block;
    V->strLen = length;
    return true;
}

void TV8UserObject::V8CopyVar(const V8Variant* Source, PV8Variant Dest) {
    std::memcpy(Dest, Source, sizeof(V8Variant));
    // Only the source's length is read; a text gets its terminator here.
    uint64_t bytes = 0;
    uint32_t zeroBytes = 0;
    switch (V8TypeOf(*Source)) {
        case VTYPE_PSTR:
            bytes = Source->strLen;
            zeroBytes = 1;
            break;
        case VTYPE_PWSTR:
            bytes = 2ull * Source->wstrLen;
            zeroBytes = 2;
            break;
        case VTYPE_BLOB: bytes = Source->strLen; break;
        default: return;
    }
    if (Source->pstrVal == nullptr) return;
    // Never leave Dest pointing into Source's buffer: the host would free it twice.
    // A length whose block would not fit 32 bits gets no block, as a refusal.
    void* block = bytes + zeroBytes > UINT32_MAX ? nullptr
                                                 : V8Alloc(static_cast<uint32_t>(bytes + zeroBytes));
    Dest->pstrVal = static_cast<char*>(block);
    if (block == nullptr) {
        Dest->strLen = 0;
        return;
    }
    std::memcpy(block, Source->pstrVal, bytes);
    std::memset(static_cast<char*>(block) + bytes, 0, zeroBytes);
}

void TV8UserObject::V8SetBool(PV8Variant V, bool Value) {
    V8ClearVar(V);
    V->vt = VTYPE_BOOL;
    V->bVal = Value;
}

void TV8UserObject::V8SetInt(PV8Variant V, int32_t Value) {
    V8ClearVar(V);
    V->vt = VTYPE_I4;
    V->lVal = Value;
}

void TV8UserObject::V8SetUInt(PV8Variant V, uint32_t Value) {
    V8ClearVar(V);
    V->vt = VTYPE_UINT;
    V->ulVal = Value;
}

void TV8UserObject::V8SetDouble(PV8Variant V, double Value) {
    V8ClearVar(V);
    V->vt = VTYPE_R8;
    V->dblVal = Value;
}

void TV8UserObject::V8SetDate(PV8Variant V, double Value) {
    V8ClearVar(V);
    V->vt = VTYPE_DATE;
    V->date = Value;
}

bool TV8UserObject::V8SetPChar(PV8Variant V, const char* Value) {
    if (Value == nullptr) return true;
    return V8SetString(V, Value);
}

bool TV8UserObject::V8SetString(PV8Variant V, std::string_view Value) {
    // As the pointer form: the text ends at its first zero byte, so that
    // strLen and the terminator the host may look for agree.
    uint32_t n = static_cast<uint32_t>(Value.substr(0, Value.find('\0')).size());
    return V8Fill(V, VTYPE_PSTR, Value.data(), n, 1, n);
}

bool TV8UserObject::V8SetWString(PV8Variant V, std::u16string_view Value) {
    uint32_t n = static_cast<uint32_t>(Value.size());
    return V8Fill(V, VTYPE_PWSTR, Value.data(), 2 * n, 2, n);
}

bool TV8UserObject::V8SetBlob(PV8Variant V, const void* Value, int32_t Length) {
    if (Value == nullptr) return true;
    uint32_t n = Length > 0 ? static_cast<uint32_t>(Length) : 0;
    return V8Fill(V, VTYPE_BLOB, Value, n, 0, n);
}

WCHAR_T* TV8UserObject::V8AllocWideString(std::u16string_view W) {
    auto* block = static_cast<WCHAR_T*>(V8Alloc(static_cast<uint32_t>(2 * W.size() + 2)));
    if (block == nullptr) return nullptr;
    if (!W.empty()) std::memcpy(block, W.data(), 2 * W.size());
    block[W.size()] = 0;
    return block;
}
