// Builds a host variant of any type from fuzz input, the way a host could
// hand one over: texts always end in a zero and their lengths never exceed
// the buffer, everything else is arbitrary.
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
            narrow.assign(rest, rest + restSize);
            size_t length = narrow.size();
            narrow.push_back('\0');
            value.pstrVal = narrow.data();
            value.strLen = static_cast<uint32_t>(length ? value.strLen % (length + 1) : 0);
        } else if (type == VTYPE_PWSTR) {
            for (size_t i = 0; i + 1 < restSize; i += 2)
                wide.push_back(static_cast<char16_t>(rest[i] | (rest[i + 1] << 8)));
            size_t length = wide.size();
            wide.push_back(u'\0');
            value.pwstrVal = wide.data();
            value.wstrLen = static_cast<uint32_t>(length ? value.wstrLen % (length + 1) : 0);
        } else if (type == VTYPE_INTERFACE) {
            value.pInterfaceVal = nullptr;
        }
    }
};
