// Builds a host variant of any type from fuzz input, the way a host could
// hand one over: a text's buffer holds exactly its length, with no terminator
// after it, so that a read past the length shows; everything else is arbitrary.
#pragma once

#include <cstring>
#include <vector>

#include "v8napi.h"

struct FuzzVariant {
    V8Variant value{};
    std::vector<char> narrow;
    std::vector<char16_t> wide;

    FuzzVariant(const uint8_t* data, size_t size) {
        size_t head = size < sizeof value ? size : sizeof value;
        std::memcpy(&value, data, head);
        const uint8_t* rest = data + head;
        size_t restSize = size - head;
        uint32_t type = V8TypeOf(value);
        if (type == VTYPE_PSTR || type == VTYPE_BLOB) {
            value.strLen = static_cast<uint32_t>(value.strLen % (restSize + 1));
            narrow.assign(rest, rest + value.strLen);
            value.pstrVal = narrow.data();
        } else if (type == VTYPE_PWSTR) {
            value.wstrLen = static_cast<uint32_t>(value.wstrLen % (restSize / 2 + 1));
            for (size_t i = 0; i < value.wstrLen; ++i)
                wide.push_back(static_cast<char16_t>(rest[2 * i] | (rest[2 * i + 1] << 8)));
            value.pwstrVal = wide.data();
        } else if (type == VTYPE_INTERFACE) {
            value.pInterfaceVal = nullptr;
        }
    }
};
